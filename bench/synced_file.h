#pragma once

#include <QByteArray>
#include <QString>

namespace selvar {

// Writes the bytes as the whole file and waits until they reach the
// device, so that no write-back of them falls into a measurement.
void dateiSchreiben(const QString &pfad, const QByteArray &bytes);

// The file von copied whole to nach, a block at a time, and synced so.
void dateiKopieren(const QString &von, const QString &nach);

} // namespace selvar
