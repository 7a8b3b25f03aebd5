#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringView>
#include <array>
#include <cstdint>
#include <cstring>

namespace selvar {

// One byte to one character. The five bytes that Windows-1252 leaves
// undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the control characters of
// the same number, as on Windows, so every byte sequence decodes and encodes
// back unchanged.
QString ausWindows1252(QByteArrayView bytes);
// The character of each byte, and of one byte, as ausWindows1252 gives it.
extern const std::array<char16_t, 256> Windows1252Zeichen;
inline char16_t windows1252Zeichen(char byte)
{
    return Windows1252Zeichen[static_cast<unsigned char>(byte)];
}

// The UTF-8 bytes of the character of each byte, for a text written straight
// from a record's bytes: one to three of them.
struct Utf8Zeichen {
    char bytes[3];
    std::uint8_t laenge;
};
extern const std::array<Utf8Zeichen, 256> Windows1252Utf8;

// The character of the byte as UTF-8 at ziel, which has room for three
// bytes; gives the end of what it wrote.
inline char *utf8Schreiben(char *ziel, char byte)
{
    const Utf8Zeichen &zeichen = Windows1252Utf8[static_cast<unsigned char>(byte)];
    std::memcpy(ziel, zeichen.bytes, sizeof zeichen.bytes);
    return ziel + zeichen.laenge;
}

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
