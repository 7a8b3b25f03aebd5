#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace selvar {

// One byte to one character. The five bytes that Windows-1252 leaves
// undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the control characters of
// the same number, as on Windows, so every byte sequence decodes and encodes
// back unchanged.
QString ausWindows1252(QByteArrayView bytes);
// One character to one byte; a character that the code page cannot hold
// becomes "?".
QByteArray nachWindows1252(QStringView text);
// What a ledger can hold of a text: the text with "?" for every character
// that the code page cannot hold.
QString inWindows1252(QStringView text);

} // namespace selvar
