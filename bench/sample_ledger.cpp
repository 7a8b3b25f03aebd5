/*
 * Draws made-up records from a random generator with a fixed seed and writes them as a ledger
 * file. All values of a list come from one generator in a fixed order, so the same count gives the
 * same records, and a longer list begins with those of a shorter one. The ledger can be written in
 * the calling process or in a child that draws the records itself. The journal is made from a
 * ledger on disk, which must therefore be written first.
 */
#include "bench/sample_ledger.h"

#include "export/journal_export.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

namespace selvar {

namespace {

// The engine's sequence is fixed by the C++ standard, but that of the distributions is not:
// another standard library may draw other records.
constexpr std::uint64_t Saat = 20240305;

const QStringList Woerter = {
    u"Miete"_qs,     u"Büro"_qs,     u"Material"_qs,     u"Rechnung"_qs, u"Nr."_qs,         u"Kunde"_qs,
    u"Müller"_qs,    u"Schröder"_qs, u"Straße"_qs,       u"Honorar"_qs,  u"für"_qs,         u"März"_qs,
    u"Porto"_qs,     u"Telefon"_qs,  u"Fahrtkosten"_qs,  u"Bahn"_qs,     u"Tankstelle"_qs,  u"Beratung"_qs,
    u"Lieferung"_qs, u"Werkzeug"_qs, u"Software"_qs,     u"Lizenz"_qs,   u"Überweisung"_qs, u"bar"_qs,
    u"Quittung"_qs,  u"Gebühr"_qs,   u"Versicherung"_qs, u"Zinsen"_qs,   u"Spende"_qs,      u"Fortbildung"_qs,
    u"und"_qs,       u"mit"_qs,      u"vom"_qs,          u"Anteil"_qs,   u"Kaffee"_qs,      u"Drucker"_qs,
};

// The drawing of one ledger, always in the same order.
class Ziehung {
public:
    // Both bounds can be drawn. Every draw moves the generator on, so adding, dropping or
    // reordering calls changes the records that follow.
    int ganz(int von, int bis) { return std::uniform_int_distribution<int>(von, bis)(zufall_); }
    bool mitWahrscheinlichkeit(double p) { return std::bernoulli_distribution(p)(zufall_); }

    // Most descriptions are short, a few fill much of the field.
    int beschreibungsLaenge()
    {
        if (mitWahrscheinlichkeit(0.02))
            return ganz(300, BeschreibungBreite);
        // The median is 40 characters, and about two thirds of the lengths lie between 24 and 66.
        const double laenge = std::lognormal_distribution<double>(std::log(40.0), 0.5)(zufall_);
        return std::clamp(int(laenge), 3, BeschreibungBreite);
    }

    QString beschreibung()
    {
        const int laenge = beschreibungsLaenge();
        QString text;
        // Adds words until the length is reached, then cuts, if need be within a word: for length
        // 8, "Miete Bahn" becomes "Miete Ba".
        while (text.size() < laenge) {
            if (!text.isEmpty())
                text += u' ';
            text += Woerter.at(ganz(0, int(Woerter.size()) - 1));
            if (mitWahrscheinlichkeit(0.1))
                text += QString::number(ganz(1, 9999));
        }
        text.truncate(laenge);
        if (mitWahrscheinlichkeit(0.12)) {
            // One to three blanks become line breaks (CR LF, as the editor stores them).
            for (int i = ganz(1, 3); i > 0; --i) {
                // Searches from a random place onwards; where no blank follows, this break is
                // dropped.
                const qsizetype blank = text.indexOf(u' ', ganz(0, int(text.size()) - 1));
                if (blank > 0)
                    text.replace(blank, 1, u"\r\n"_qs);
            }
            // Each break adds one character, so a full text may have grown by up to three.
            text.truncate(BeschreibungBreite);
        }
        return text;
    }

    // Cents from 1 € to about 5000 €, spread evenly over the orders of
    // magnitude; 2 % with four decimals.
    std::int64_t betrag()
    {
        const double euro = std::exp(std::uniform_real_distribution<double>(0.0, std::log(5000.0))(zufall_));
        // Rounded to cents, then scaled: 12.3456 € gives 1235 cents and 123500. Adding 3 * 10 + 7
        // below would make it 123537, or 12.3537 €.
        std::int64_t zehntausendstel = std::llround(euro * 100) * 100;
        if (mitWahrscheinlichkeit(0.02))
            zehntausendstel += ganz(0, 9) * 10 + ganz(1, 9); // the fourth decimal is never 0
        return mitWahrscheinlichkeit(0.5) ? zehntausendstel : -zehntausendstel;
    }

private:
    std::mt19937_64 zufall_{Saat};
};

} // namespace

QList<Datensatz> beispielSaetze(int anzahl)
{
    Ziehung ziehung;
    const QDate jahresAnfang(2024, 1, 1);
    QList<Datensatz> saetze;
    saetze.reserve(anzahl);
    for (int i = 0; i < anzahl; ++i) {
        Datensatz satz;
        // 2024 is a leap year, so days 0 to 365 reach from 1 January to 31 December. The dates are
        // not sorted and may repeat.
        satz.Datum = HeuteText(jahresAnfang.addDays(ziehung.ganz(0, 365)));
        satz.Betrag = Geld::ausZehntausendsteln(ziehung.betrag());
        satz.Beschreibung = Festtext(ziehung.beschreibung(), BeschreibungBreite);
        saetze.append(satz);
    }
    return saetze;
}

// A false result can leave a file with only some of the records.
bool kassenbuchSchreiben(const QString &pfad, const QList<Datensatz> &saetze)
{
    QFile datei(pfad);
    if (!datei.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    for (const Datensatz &satz : saetze) {
        const SatzBytes bytes = satzKodieren(satz);
        if (datei.write(bytes.data(), SatzLaenge) != SatzLaenge)
            return false;
    }
    return true;
}

bool kassenbuchImEigenenProzess(const QString &pfad, int anzahl)
{
    const pid_t kind = ::fork();
    // The memory for the records goes with the child. _exit keeps it from writing out stdio
    // buffers copied from the parent a second time; the ledger's QFile is already closed by then.
    if (kind == 0)
        ::_exit(kassenbuchSchreiben(pfad, beispielSaetze(anzahl)) ? 0 : 1);
    int status = 0;
    // A failed fork (-1) gives false, as does a child ended by a signal, which has no exit status
    // to read.
    return kind > 0 && ::waitpid(kind, &status, 0) == kind && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool journalDateiSchreiben(const QString &kassenbuch, const QString &journal)
{
    QFile datei(journal);
    if (!datei.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    bool geschrieben = true;
    journalSchreiben(posixDateiSystem(), QFileInfo(kassenbuch).path(), kassenbuch,
                     [&](const QByteArray &text) { geschrieben = geschrieben && datei.write(text) == text.size(); });
    return geschrieben;
}

} // namespace selvar
