#pragma once

#include <QByteArray>
#include <QString>

namespace selvar {

// Writes the bytes as the whole file and waits until they reach the
// device, so that no write-back of them falls into a measurement.
void dateiSchreiben(const QString &pfad, const QByteArray &bytes);

} // namespace selvar
