/*
 * Holds the values of the close dialog and works out its texts from them. The counted amount lives
 * as text in gezaehlt, whether typed or summed from notes and coins, and zaehlung() parses it anew
 * whenever the difference is asked for. The balance is likewise looked up for the current tag, in
 * the balances handed over at construction.
 */
#include "editor/close_form.h"

#include "editor/german_amounts.h"

#include <utility>

namespace selvar {

namespace {

constexpr std::int64_t KleinsterSchein = 500; // cents

Stueckelung stueck(std::int64_t cent, const QString &name)
{
    // ProEinheit / 100 is one cent in Geld's units. From 500 cents up a piece counts as a note: 5
    // € does, 2 € does not.
    return {Geld::ausZehntausendsteln(cent * (Geld::ProEinheit / 100)), name, cent >= KleinsterSchein};
}

} // namespace

const std::array<Stueckelung, StueckelungsAnzahl> &stueckelungen()
{
    // Built at the first call and kept, so the returned reference stays valid. Zaehlung::stueck is
    // matched to this order by index alone.
    static const std::array<Stueckelung, StueckelungsAnzahl> alle{
        stueck(50000, QStringLiteral("500 €")), stueck(20000, QStringLiteral("200 €")),
        stueck(10000, QStringLiteral("100 €")), stueck(5000, QStringLiteral("50 €")),
        stueck(2000, QStringLiteral("20 €")),   stueck(1000, QStringLiteral("10 €")),
        stueck(500, QStringLiteral("5 €")),     stueck(200, QStringLiteral("2 €")),
        stueck(100, QStringLiteral("1 €")),     stueck(50, QStringLiteral("50 Cent")),
        stueck(20, QStringLiteral("20 Cent")),  stueck(10, QStringLiteral("10 Cent")),
        stueck(5, QStringLiteral("5 Cent")),    stueck(2, QStringLiteral("2 Cent")),
        stueck(1, QStringLiteral("1 Cent")),
    };
    return alle;
}

Geld Zaehlung::summe() const
{
    // At most 500 € times the largest int: the products fit, the sum is checked.
    Geld summe;
    for (std::size_t i = 0; i < stueck.size(); ++i)
        summe = summe + Geld::ausZehntausendsteln(stueckelungen()[i].wert.zehntausendstel() * stueck[i]);
    return summe;
}

Abschlussformular::Abschlussformular(QDate ersterTag, QDate letzterTag, bool kassenbuch, Tagesbestaende bestaende)
    : tag(letzterTag), ersterTag_(ersterTag), letzterTag_(letzterTag), kassenbuch_(kassenbuch),
      bestaende_(std::move(bestaende))
{
}

Geld Abschlussformular::sollbestand() const
{
    return bestaende_.bestandAm(tag);
}

QString Abschlussformular::sollbestandText() const
{
    return betragText(sollbestand());
}

std::optional<Geld> Abschlussformular::zaehlung() const
{
    return gezaehlterBetrag(gezaehlt);
}

QString Abschlussformular::differenzText() const
{
    if (gezaehlt.trimmed().isEmpty())
        return {};
    const std::optional<Geld> betrag = zaehlung();
    if (!betrag)
        return QStringLiteral("kein Betrag");
    // The difference can leave Geld's range while an amount is still being typed; the field then
    // shows words instead of passing the exception on.
    try {
        const Geld differenz = *betrag - sollbestand();
        // Only a surplus gets its sign here: 105,00 counted against 100,00 gives "+5,00 €".
        return (differenz > Geld() ? QStringLiteral("+") : QString()) + betragText(differenz);
    } catch (const UeberlaufFehler &) {
        return QStringLiteral("zu groß");
    }
}

void Abschlussformular::zaehlungUebernehmen(const Zaehlung &zaehlung)
{
    gezaehlt = betragZiffern(zaehlung.summe());
}

QString Abschlussformular::zaehlungsHinweis() const
{
    // This only informs; Editor::tagAbschliessen is what refuses a cash book without a count.
    return kassenbuch_ ? QStringLiteral("Die Datei ist ein Kassenbuch: Der gezählte Bestand ist anzugeben.")
                       : QStringLiteral("Leer lassen, wenn die Kasse nicht gezählt wird; eine Zählung macht die "
                                        "Datei zum Kassenbuch.");
}

} // namespace selvar
