#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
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

// One character of a text that the code page cannot hold, and what stands
// for it; nach is empty where nothing does.
struct Zeichenwechsel {
    QString von;
    QString nach;
    bool operator==(const Zeichenwechsel &) const = default;
};

// A text as it may enter a field whose text the ledger stores: letters with
// accents joined into one where the code page has that letter (e + U+0301
// is é); a letter the code page lacks becomes the nearest one it has, its
// base letter without the accent (ź is z, Ł is L, ı is i); every other
// character it cannot hold (arrows, emoji, CJK, a lone accent) is left out.
// Each distinct character changed is named once, in the order of the text.
struct Windows1252Angleichung {
    QString text;
    QList<Zeichenwechsel> wechsel;
};
Windows1252Angleichung fuerWindows1252(QStringView text);

} // namespace selvar
