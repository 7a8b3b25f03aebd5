#include "editor/description.h"

#include "ledger/windows1252.h"

namespace selvar {

namespace {

// Whether text holds a character of two halves at i.
bool istZeichenpaar(const QString &text, qsizetype i)
{
    return text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
}

// Text the user put in, as the file holds it: CR LF for each line break
// (a CR counts as one as well), "?" for a character that Windows-1252 lacks.
QString neuerDateiText(QStringView text)
{
    QString mitUmbruechen;
    mitUmbruechen.reserve(text.size() + text.count(u'\n'));
    for (QChar c : text) {
        if (c == u'\n' || c == u'\r')
            mitUmbruechen.append(QStringLiteral("\r\n"));
        else
            mitUmbruechen.append(c);
    }
    return inWindows1252(mitUmbruechen);
}

// Two pieces of file text joined. A lone CR before a lone LF would make one
// CR LF of two line breaks: the CR gets an LF of its own.
QString verbunden(const QString &links, const QString &rechts)
{
    if (links.endsWith(u'\r') && rechts.startsWith(u'\n'))
        return links + u'\n' + rechts;
    return links + rechts;
}

// A stored description without the blanks that fill it up to its width.
QString ohneFuellung(const QString &gespeichert)
{
    qsizetype laenge = gespeichert.size();
    while (laenge > 0 && gespeichert.at(laenge - 1) == u' ')
        --laenge;
    return gespeichert.left(laenge);
}

} // namespace

Beschreibungstext::Beschreibungstext(const QString &gespeichert)
    : feld_(einheitlicheZeilenumbrueche(ohneFuellung(gespeichert))), datei_(ohneFuellung(gespeichert))
{
}

// A line break of the field can stand for two characters of the file
// (CR LF), and a character beyond 16 bits, two in the field, for one "?".
qsizetype Beschreibungstext::dateiStelle(qsizetype feldStelle) const
{
    qsizetype stelle = 0;
    for (qsizetype i = 0; i < feldStelle; ++i) {
        if (istZeichenpaar(feld_, i)) {
            ++i;
            ++stelle;
            continue;
        }
        const bool crlf = datei_.at(stelle) == u'\r' && stelle + 1 < datei_.size() && datei_.at(stelle + 1) == u'\n';
        stelle += crlf ? 2 : 1;
    }
    return stelle;
}

// The part of the field's text an edit changed lies between the longest
// common beginning and the longest common end of the texts before and after.
// Outside it the file keeps its bytes.
QString Beschreibungstext::dateiTextNach(const QString &text) const
{
    if (text == feld_)
        return datei_;
    const qsizetype alt = feld_.size();
    const qsizetype neu = text.size();
    qsizetype vorne = 0;
    while (vorne < alt && vorne < neu && feld_.at(vorne) == text.at(vorne))
        ++vorne;
    qsizetype hinten = 0;
    while (hinten < alt - vorne && hinten < neu - vorne && feld_.at(alt - 1 - hinten) == text.at(neu - 1 - hinten))
        ++hinten;
    // A character of two halves is changed whole.
    if (vorne > 0 && feld_.at(vorne - 1).isHighSurrogate())
        --vorne;
    if (hinten > 0 && feld_.at(alt - hinten).isLowSurrogate())
        --hinten;
    const QString davor = datei_.left(dateiStelle(vorne));
    const QString danach = datei_.mid(dateiStelle(alt - hinten));
    const QString mitte = neuerDateiText(QStringView(text).mid(vorne, neu - vorne - hinten));
    return verbunden(verbunden(davor, mitte), danach);
}

void Beschreibungstext::bearbeitet(const QString &text)
{
    datei_ = dateiTextNach(text);
    feld_ = text;
}

qsizetype Beschreibungstext::dateiLaenge(const QString &text) const
{
    return dateiTextNach(text).size();
}

} // namespace selvar
