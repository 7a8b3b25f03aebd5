#include "ledger/windows1252.h"

#include <array>
#include <utility>

namespace selvar {

namespace {

// Characters of the bytes 0x80 … 0x9F; the rest of the code page is Latin-1.
// The five undefined bytes keep their own number.
constexpr std::array<char16_t, 32> obereSteuerzeichen = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

constexpr Utf8Zeichen utf8(char16_t c)
{
    if (c < 0x80)
        return {{char(c)}, 1};
    if (c < 0x800)
        return {{char(0xC0 | c >> 6), char(0x80 | (c & 0x3F))}, 2};
    return {{char(0xE0 | c >> 12), char(0x80 | (c >> 6 & 0x3F)), char(0x80 | (c & 0x3F))}, 3};
}

constexpr char ersatz = '?';

char zeichenNachByte(char16_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return static_cast<char>(c);
    for (std::size_t i = 0; i < obereSteuerzeichen.size(); ++i) {
        if (obereSteuerzeichen[i] == c)
            return static_cast<char>(0x80 + i);
    }
    return ersatz;
}

} // namespace

constexpr std::array<char16_t, 256> Windows1252Zeichen = [] {
    std::array<char16_t, 256> tabelle{};
    for (int b = 0; b < 256; ++b)
        tabelle[b] = b >= 0x80 && b < 0xA0 ? obereSteuerzeichen[b - 0x80] : static_cast<char16_t>(b);
    return tabelle;
}();

constexpr std::array<Utf8Zeichen, 256> Windows1252Utf8 = [] {
    std::array<Utf8Zeichen, 256> tabelle{};
    for (std::size_t b = 0; b < tabelle.size(); ++b)
        tabelle[b] = utf8(Windows1252Zeichen[b]);
    return tabelle;
}();

QString ausWindows1252(QByteArrayView bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    char16_t *ziel = reinterpret_cast<char16_t *>(text.data());
    for (const char b : bytes)
        *ziel++ = windows1252Zeichen(b);
    return text;
}

QByteArray nachWindows1252(QStringView text)
{
    // Written in place: every store encodes a record's thousand characters.
    QByteArray bytes(text.size(), Qt::Uninitialized);
    char *ziel = bytes.data();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        // A character beyond the 16-bit range is one character, so one "?".
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode()))
            ++i;
        *ziel++ = zeichenNachByte(c);
    }
    bytes.truncate(ziel - bytes.constData());
    return bytes;
}

QString inWindows1252(QStringView text)
{
    return ausWindows1252(nachWindows1252(text));
}

namespace {

bool darstellbar(char32_t c)
{
    return c <= 0xFFFF && (c == ersatz || zeichenNachByte(char16_t(c)) != ersatz);
}

// Letters that are no letter with an accent for Unicode, and their base.
constexpr std::pair<char32_t, char32_t> eigeneGrundbuchstaben[] = {
    {U'Ł', U'L'}, {U'ł', U'l'}, {U'Đ', U'D'}, {U'đ', U'd'}, {U'Ħ', U'H'}, {U'ħ', U'h'}, {U'ı', U'i'},
    {U'ȷ', U'j'}, {U'Ŧ', U'T'}, {U'ŧ', U't'}, {U'Ɨ', U'I'}, {U'Ƶ', U'Z'}, {U'ƶ', U'z'},
};

char32_t eigenerGrundbuchstabe(char32_t c)
{
    for (const auto &[buchstabe, grund] : eigeneGrundbuchstaben)
        if (buchstabe == c)
            return grund;
    return 0;
}

// The letter of the code page nearest to the letter c, or an empty text:
// c with as many of its accents, in order, as the code page has a letter
// for, down to its bare base letter.
QString naechsterBuchstabe(char32_t c)
{
    if (const char32_t grund = eigenerGrundbuchstabe(c))
        return QString::fromUcs4(&grund, 1);
    const QList<uint> zerlegt = QString::fromUcs4(&c, 1).normalized(QString::NormalizationForm_KD).toUcs4();
    if (zerlegt.isEmpty() || !QChar::isLetter(zerlegt.first()))
        return {};
    // A ligature or a letter with more than accents has no one base letter.
    for (qsizetype i = 1; i < zerlegt.size(); ++i)
        if (!QChar::isMark(zerlegt.at(i)))
            return {};
    for (qsizetype zeichen = zerlegt.size(); zeichen > 0; --zeichen) {
        const QString teil = QString::fromUcs4(reinterpret_cast<const char32_t *>(zerlegt.constData()), zeichen)
                                 .normalized(QString::NormalizationForm_C);
        const QList<uint> eins = teil.toUcs4();
        if (eins.size() == 1 && darstellbar(eins.first()))
            return teil;
    }
    return {};
}

} // namespace

Windows1252Angleichung fuerWindows1252(QStringView text)
{
    Windows1252Angleichung ergebnis;
    bool alles = true;
    for (const QChar c : text)
        alles = alles && darstellbar(c.unicode());
    if (alles) {
        ergebnis.text = text.toString();
        return ergebnis;
    }
    const QString zusammen = text.toString().normalized(QString::NormalizationForm_C);
    for (const char32_t c : zusammen.toUcs4()) {
        if (darstellbar(c)) {
            ergebnis.text += QChar(char16_t(c));
            continue;
        }
        const QString ersetzt = QChar::isLetter(c) ? naechsterBuchstabe(c) : QString();
        ergebnis.text += ersetzt;
        const Zeichenwechsel wechsel{QString::fromUcs4(&c, 1), ersetzt};
        if (!ergebnis.wechsel.contains(wechsel))
            ergebnis.wechsel.append(wechsel);
    }
    return ergebnis;
}

} // namespace selvar
