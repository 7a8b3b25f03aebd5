#pragma once

// An independent picture of a ledger file, built from what a test typed and
// never from the program's own conversions: the expected 1018-byte records
// and the amount texts a user types and reads.
//
// The tests type only Latin-1 letters and the euro sign, so Windows-1252 is
// Latin-1 plus one character here.

#include "tests/support/records.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringView>
#include <QtEndian>
#include <cstdint>

namespace modell {

constexpr int SatzBytes = 1018;

inline QByteArray textBytes(QStringView text, int breite)
{
    QByteArray bytes;
    for (QChar c : text) {
        if (c == u'\n')
            bytes += "\r\n";
        else if (c == u'€')
            bytes += char(0x80);
        else
            bytes += char(c.unicode());
    }
    bytes.truncate(breite);
    return bytes.leftJustified(breite, ' ');
}

inline QString bytesText(const QByteArray &bytes)
{
    QString text;
    for (int i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
            continue;
        text += b == 0x80 ? QChar(u'€') : QChar(b);
    }
    return text;
}

inline QByteArray satz(QStringView datum, std::int64_t zehntausendstel, QStringView beschreibung)
{
    return selvar::rohSatz(textBytes(datum, 10), zehntausendstel, textBytes(beschreibung, 1000));
}

inline std::int64_t betragVon(const QByteArray &satz)
{
    return qFromLittleEndian<std::int64_t>(satz.constData() + 10);
}
inline QString datumVon(const QByteArray &satz)
{
    return bytesText(satz.left(10));
}
inline QString beschreibungVon(const QByteArray &satz)
{
    return bytesText(satz.mid(18, 1000));
}

// Ten-thousandths of an amount the user typed (digits and at most one "."),
// the fifth decimal and later rounding half to even; 0 without digits.
inline std::int64_t betragAusEingabe(QStringView text)
{
    std::int64_t ganz = 0;
    QString bruch;
    bool nachPunkt = false;
    for (QChar c : text) {
        if (c == u'.' && !nachPunkt)
            nachPunkt = true;
        else if (!c.isDigit())
            break;
        else if (nachPunkt)
            bruch += c;
        else
            ganz = ganz * 10 + c.digitValue();
    }
    const QString vier = bruch.left(4).leftJustified(4, u'0');
    std::int64_t wert = ganz * 10000 + vier.toLongLong();
    const QString rest = bruch.mid(4);
    if (!rest.isEmpty()) {
        const bool spaeterNichtNull = rest.mid(1).count(u'0') != rest.size() - 1;
        const bool ueberHalb = rest[0] > u'5' || (rest[0] == u'5' && spaeterNichtNull);
        const bool genauHalb = rest[0] == u'5' && !spaeterNichtNull;
        if (ueberHalb || (genauHalb && wert % 2 == 1))
            ++wert;
    }
    return wert;
}

// Whether the amount text counts as an amount: a digit other than 0 before
// anything that ends the number.
inline bool istBetrag(QStringView text)
{
    bool nachPunkt = false;
    for (QChar c : text) {
        if (c == u'.' && !nachPunkt)
            nachPunkt = true;
        else if (!c.isDigit())
            return false;
        else if (c != u'0')
            return true;
    }
    return false;
}

// The shortest text of a positive amount, as the amount fields show it.
inline QString betragsText(std::uint64_t zehntausendstel)
{
    QString text = QString::number(zehntausendstel / 10000);
    QString bruch = QString::number(zehntausendstel % 10000).rightJustified(4, u'0');
    while (bruch.endsWith(u'0'))
        bruch.chop(1);
    return bruch.isEmpty() ? text : text + u'.' + bruch;
}

inline QByteArray verketten(const QList<QByteArray> &saetze)
{
    QByteArray alles;
    for (const QByteArray &s : saetze)
        alles += s;
    return alles;
}

} // namespace modell
