/*
 * Draws the random input of a test sequence: the ledger files it starts with and the user actions
 * that follow. The helpers in the unnamed namespace build typed texts, names and records, mixing
 * plausible input with odd and empty input. zufaelligeAktion looks at the model session's focus,
 * lists and record count, so that focus keys and list picks are drawn only where they apply. All
 * randomness comes from the generator passed in; rollZiel and beschreiben draw nothing.
 */
#include "user_actions.h"

#include "tests/support/ledger_model.h"

#include <QStringList>
#include <algorithm>
#include <array>

namespace {

using modell::Fokus;
using modell::Knopf;

QString aus(QRandomGenerator &zufall, const QStringList &liste)
{
    // The list must not be empty. Its entries are built before the pick, so draws made inside them
    // count even when another entry is chosen.
    return liste.at(zufall.bounded(int(liste.size())));
}

QString zeichenfolge(QRandomGenerator &zufall, const QString &alphabet, int von, int bis)
{
    QString text;
    // bounded excludes its upper end, so bis + 1 makes bis itself a possible length.
    for (int n = zufall.bounded(von, bis + 1); n > 0; --n)
        text += alphabet.at(zufall.bounded(int(alphabet.size())));
    return text;
}

QString betragsTasten(QRandomGenerator &zufall)
{
    switch (zufall.bounded(10)) {
    case 0: return aus(zufall, {QString(), QStringLiteral("0"), QStringLiteral("0,00"), QStringLiteral("abc")});
    case 1:
        return aus(zufall, {QStringLiteral(",5"), QStringLiteral("12a,3.4"), QStringLiteral("1.2,3"),
                            QStringLiteral("-7+e/"), QStringLiteral("0.00001"), QStringLiteral("2.50005")});
    default: {
        // Eight draws in ten land here. Leading zeros are possible, and as the decimals may number
        // zero, a text can end in its separator, as in "12,".
        QString text = zeichenfolge(zufall, QStringLiteral("0123456789"), 1, 7);
        if (zufall.bounded(2))
            text += (zufall.bounded(2) ? u',' : u'.') + zeichenfolge(zufall, QStringLiteral("0123456789"), 0, 5);
        return text;
    }
    }
}

QString beschreibungsTasten(QRandomGenerator &zufall)
{
    static const QStringList woerter{QStringLiteral("Miete"),  QStringLiteral("Brötchen"), QStringLiteral("Straße"),
                                     QStringLiteral("Gebühr"), QStringLiteral("12,50"),    QStringLiteral("€"),
                                     QStringLiteral("Ärger"),  QStringLiteral("x")};
    QString text;
    // Zero to three words, so the text may be empty; the separator after the last word stays.
    for (int n = zufall.bounded(4); n > 0; --n)
        text += aus(zufall, woerter) + (zufall.bounded(5) == 0 ? u'\n' : u' ');
    return text;
}

QString datumsTasten(QRandomGenerator &zufall)
{
    return aus(zufall, {QStringLiteral("1.2.2024"), QStringLiteral("31.12.2024 abends"), QString(),
                        QStringLiteral("05.03.2024"), zeichenfolge(zufall, QStringLiteral("0123456789. aä"), 1, 12)});
}

QString neuerName(QRandomGenerator &zufall, int folge)
{
    // The remainders keep the names few, so that later draws can hit a ledger created earlier:
    // folge 1 and folge 4 both give NEU1.SLV.
    return aus(zufall,
               {QStringLiteral("SELVAR.SLV"), QStringLiteral("B.SLV"), QStringLiteral("NEU%1.SLV").arg(folge % 3),
                QStringLiteral("neu%1").arg(folge % 2), QString(), QStringLiteral("fehlt/X.SLV")});
}

QByteArray zufallsSatz(QRandomGenerator &zufall)
{
    std::int64_t betrag = 0;
    switch (zufall.bounded(10)) {
    case 0: break;
    case 1:
        // The cast comes before the multiplication because the product reaches 9,999,990,000,000,
        // too much for a 32-bit int.
        betrag = std::int64_t(zufall.bounded(1000000)) * 10'000'000 + zufall.bounded(10000); // beyond 10^11
        break;
    default: betrag = std::int64_t(zufall.bounded(1, 100000000));
    }
    if (zufall.bounded(3) == 0)
        betrag = -betrag;
    return modell::satz(datumsTasten(zufall), betrag, beschreibungsTasten(zufall));
}

QByteArray zufallsKassenbuch(QRandomGenerator &zufall, int hoechstens)
{
    QByteArray inhalt;
    // At least one record, so hoechstens must be 1 or more; zufaelligeDateien adds the empty file
    // as a case of its own.
    for (int n = zufall.bounded(1, hoechstens + 1); n > 0; --n)
        inhalt += zufallsSatz(zufall);
    return inhalt;
}

} // namespace

QString Aktion::beschreiben() const
{
    // Both tables are indexed by the enumerator's value, so their order must follow modell::Knopf
    // and modell::Fokus.
    static const char *const knoepfe[] = {"Pos1", "-", "-10", "+", "+10", "Ende"};
    static const char *const felder[] = {"CtlDatum", "CtlEin", "CtlAus", "CtlBeschreibung", "-"};
    switch (art) {
    case Art::Knopf: return QStringLiteral("Knopf %1").arg(QLatin1String(knoepfe[int(knopf)]));
    case Art::Tippen:
        // The line break is replaced in a copy, which keeps the description on one line and leaves
        // the text to be typed unchanged.
        return QStringLiteral("%1 ← ‹%2›").arg(QLatin1String(felder[int(feld)]), QString(text).replace(u'\n', u'¶'));
    case Art::FokusTaste:
        return QStringLiteral("Taste %1")
            .arg(taste == Qt::Key_Up     ? "Hoch"
                 : taste == Qt::Key_Down ? "Runter"
                                         : "Enter");
    case Art::Rollen:
        return rollAktion == QAbstractSlider::SliderNoAction
                 ? QStringLiteral("Rollbalken auf %1").arg(wert)
                 : QStringLiteral("Rollbalken Aktion %1").arg(int(rollAktion));
    case Art::Auswerten: return QStringLiteral("Auswertung");
    case Art::ListenWahl: return QStringLiteral("%1 Eintrag %2").arg(einnahmen ? "KomboEin" : "KomboAus").arg(index);
    case Art::Anlegen: return QStringLiteral("Anlegen ‹%1› %2").arg(text, ok ? "OK" : "Abbrechen");
    case Art::Oeffnen: return QStringLiteral("Öffnen OK");
    }
    return {};
}

int rollZiel(const Rollstand &s, const Aktion &a)
{
    // Dragging keeps this value; the step and end actions overwrite it.
    int ziel = a.wert;
    switch (a.rollAktion) {
    case QAbstractSlider::SliderSingleStepAdd: ziel = s.wert + s.kleinerSchritt; break;
    case QAbstractSlider::SliderSingleStepSub: ziel = s.wert - s.kleinerSchritt; break;
    case QAbstractSlider::SliderPageStepAdd: ziel = s.wert + s.grosserSchritt; break;
    case QAbstractSlider::SliderPageStepSub: ziel = s.wert - s.grosserSchritt; break;
    case QAbstractSlider::SliderToMinimum: ziel = s.minimum; break;
    case QAbstractSlider::SliderToMaximum: ziel = s.maximum; break;
    default: break;
    }
    // With wert 9995, a page step of 10 and maximum 10000, the sum 10005 becomes 10000. std::clamp
    // needs minimum <= maximum.
    return std::clamp(ziel, s.minimum, s.maximum);
}

Aktion zufaelligeAktion(QRandomGenerator &zufall, const modell::Sitzung &sitzung, int folge)
{
    Aktion a;
    // One throw out of 100 picks the kind by rising thresholds. A branch whose extra condition
    // fails passes its share on: 64 to 69 become scroll actions when no field has the focus, and
    // 87 to 93 become Anlegen when both lists are empty.
    const int wurf = zufall.bounded(100);
    if (wurf < 34) {
        a.art = Aktion::Art::Knopf;
        a.knopf = Knopf(zufall.bounded(6));
    } else if (wurf < 64) {
        a.art = Aktion::Art::Tippen;
        a.feld = Fokus(zufall.bounded(4));
        a.text = a.feld == Fokus::Datum        ? datumsTasten(zufall)
               : a.feld == Fokus::Beschreibung ? beschreibungsTasten(zufall)
                                               : betragsTasten(zufall);
    } else if (wurf < 70 && sitzung.fokus != Fokus::Anderes) {
        a.art = Aktion::Art::FokusTaste;
        // Enter in the description makes a new line at the caret, not a focus move.
        const std::array tasten{Qt::Key_Up, Qt::Key_Down, Qt::Key_Return};
        a.taste = tasten[zufall.bounded(sitzung.fokus == Fokus::Beschreibung ? 2 : 3)];
    } else if (wurf < 80) {
        a.art = Aktion::Art::Rollen;
        const int art = zufall.bounded(8);
        // 0 and 1 mean dragging; 2 to 7 map to slider actions 1 to 6, SliderSingleStepAdd to
        // SliderToMaximum, which leaves out SliderMove.
        a.rollAktion = art < 2 ? QAbstractSlider::SliderNoAction : QAbstractSlider::SliderAction(art - 1);
        // Reaches past both ends to exercise the clamping: with 5 records, -2 to 8.
        a.wert = zufall.bounded(-2, sitzung.anzahl + 4);
    } else if (wurf < 87) {
        a.art = Aktion::Art::Auswerten;
    } else if (wurf < 94 && !(sitzung.listeEin.isEmpty() && sitzung.listeAus.isEmpty())) {
        a.art = Aktion::Art::ListenWahl;
        // A coin decides only when both lists have entries; otherwise the filled one is taken, so
        // the index below is drawn from at least one entry.
        a.einnahmen = sitzung.listeAus.isEmpty() || (!sitzung.listeEin.isEmpty() && zufall.bounded(2));
        a.index = zufall.bounded(int((a.einnahmen ? sitzung.listeEin : sitzung.listeAus).size()));
    } else if (wurf < 97) {
        a.art = Aktion::Art::Anlegen;
        a.text = neuerName(zufall, folge);
        a.ok = zufall.bounded(4) != 0;
    } else {
        a.art = Aktion::Art::Oeffnen;
    }
    return a;
}

QMap<QString, QByteArray> zufaelligeDateien(QRandomGenerator &zufall)
{
    QMap<QString, QByteArray> dateien;
    // Seven in ten sequences start with 1 to 25 records; the missing, empty and one-blank files
    // get one in ten each.
    switch (zufall.bounded(10)) {
    case 0: break; // no SELVAR.SLV: the start-up creates it
    case 1: dateien.insert(QStringLiteral("SELVAR.SLV"), QByteArray()); break;
    case 2: dateien.insert(QStringLiteral("SELVAR.SLV"), QByteArray(" ")); break;
    default: dateien.insert(QStringLiteral("SELVAR.SLV"), zufallsKassenbuch(zufall, 25));
    }
    if (zufall.bounded(2))
        dateien.insert(QStringLiteral("B.SLV"), zufallsKassenbuch(zufall, 5));
    return dateien;
}
