/*
 * Opens a ledger for reading only, hands its decoded records in order to a visitor, and turns text
 * fields and amounts into plain text. The constructor fixes the record count once, and durchlaufen
 * later reads through the same file number up to that count. The text functions work on their
 * arguments alone.
 */
#include "evaluation/export.h"

#include <algorithm>
#include <vector>

namespace selvar {

namespace {

// Records read with one call: few system calls, little memory.
constexpr std::size_t SaetzeJeBlock = 64;

} // namespace

KassenbuchLeser::KassenbuchLeser(DateiSystem &system, const QString &ordner, const QString &kassenbuch)
    : dateien_(system, ordner), nummer_(dateien_.freieNummer())
{
    dateien_.oeffnen(kassenbuch, nummer_, SatzLaenge, Zugang::NurLesen);
    anzahl_ = kassenbuchSatzAnzahl(dateien_, nummer_);
}

void KassenbuchLeser::durchlaufen(const std::function<bool(SatzNr, const Datensatz &)> &besuchen) const
{
    std::vector<char> block(SaetzeJeBlock * SatzLaenge);
    SatzBytes bytes;
    // erster moves on only in the inner loop, so here it is the next record to visit. A ledger of
    // 130 records is asked for in blocks of 64, 64 and 2.
    for (int erster = 1; erster <= anzahl_;) {
        const std::size_t verlangt = std::min<std::size_t>(SaetzeJeBlock, std::size_t(anzahl_ - erster + 1));
        const std::size_t gelesen = dateien_.bytesLesen(nummer_, std::int64_t(erster - 1) * SatzLaenge,
                                                        block.data(), verlangt * SatzLaenge);
        // The division drops a record that was read only in part.
        const std::size_t ganze = gelesen / SatzLaenge;
        for (std::size_t i = 0; i < ganze; ++i, ++erster) {
            std::copy_n(block.data() + i * SatzLaenge, SatzLaenge, bytes.begin());
            if (!besuchen(SatzNr(erster), satzDekodieren(bytes)))
                return;
        }
        if (ganze < verlangt)
            return; // the file got shorter since it was counted
    }
}

QString feldText(QStringView feld)
{
    QString text = feld.toString();
    // Done before trimming, so that NUL padding at the end goes too.
    text.replace(QChar(u'\0'), QChar(u' '));
    return ohneEndeLeerzeichen(std::move(text));
}

QString ohneEndeLeerzeichen(QString text)
{
    qsizetype ende = text.size();
    while (ende > 0 && text[ende - 1] == u' ')
        --ende;
    text.truncate(ende);
    return text;
}

QString betragsgroesse(Geld betrag, QChar dezimalzeichen, int mindestStellen)
{
    // ZahlText is exact over the whole range, the lowest amount included.
    QString text = zahlTextGetrimmt(betrag);
    if (text.startsWith(u'-'))
        text.remove(0, 1);
    qsizetype punkt = text.indexOf(u'.');
    if (punkt < 0) {
        // The old length is where the appended point lands: "12" gives punkt 2 and no decimals
        // yet, so two zeros follow when mindestStellen is 2.
        punkt = text.size();
        text += u'.';
    }
    const qsizetype stellen = text.size() - punkt - 1;
    if (stellen < mindestStellen)
        text.append(QString(mindestStellen - stellen, u'0'));
    text[punkt] = dezimalzeichen;
    return text;
}

} // namespace selvar
