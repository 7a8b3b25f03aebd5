/*
 * Lays out the book of a year block by block and paints it as a PDF. berichtMalen runs
 * Jahresbuchmaler twice, first without a painter to count the pages, then with one, so that each
 * page head can name the total. Both runs must take the same heights in the same order, or that
 * total is wrong: a section therefore asks the page flow for room first and tests malt() only
 * before it draws. The flow calls back for page heads and for the column names and carry-overs of
 * the entries, which read the sums kept so far.
 */
#include "report/report_pages.h"

#include "audit/audit_text.h"
#include "report/page_painter.h"
#include "report/pdf_archive.h"
#include "report/report_chart.h"
#include "report/report_format.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <algorithm>
#include <tuple>

namespace selvar {

namespace {

using pruefungstexte::summeText;
using pruefungstexte::tagText;

// Heights in millimetres; every block has a fixed one, so that counting
// the pages needs no painting.
constexpr double TitelHoehe = 12;
constexpr double TextZeile = 5;
constexpr double TabellenZeile = 5.2;
constexpr double SatzZeile = 4.2;
// Comes to 5 mm. The heads given to the flow and the rows drawn below them both count from this
// height, so it must not differ between them.
constexpr double SpaltenkopfHoehe = SatzZeile + 0.8;
constexpr double DiagrammHoehe = 72;
constexpr double SeitennummerBreite = 35; // kept free of the ledger's name in the page head
constexpr double UnterschriftAbstand = 14;

// A day's close in the entries: the close, and the hash of its entry.
constexpr double AbschlussHoehe = 2 * SatzZeile;
// Room to put a day's close beside the columns of the amounts.
constexpr double AbschlussTextBis = 143;

// A triangle, not a minus sign. It stands in the last, narrow column of the entries, and kopf
// explains it where it occurs.
const QString Minuszeichen = QStringLiteral("▼");

// Monat, Einnahmen, Ausgaben, Monatssaldo, Bestand or Saldo.
const Spalte MonatsSpalten[] = {
    {0, 45, Qt::AlignLeft},         {45, 31.25, Qt::AlignRight},     {76.25, 31.25, Qt::AlignRight},
    {107.5, 31.25, Qt::AlignRight}, {138.75, 31.25, Qt::AlignRight},
};
// Kind, Einnahmen, Ausgaben, Saldo.
const Spalte ErgebnisSpalten[] = {
    {0, 76, Qt::AlignLeft},
    {76, 31.25, Qt::AlignRight},
    {107.25, 31.25, Qt::AlignRight},
    {138.5, 31.5, Qt::AlignRight},
};
// What, Sätze, Einnahmen, Ausgaben, Saldo.
const Spalte AbgleichSpalten[] = {
    {0, 60, Qt::AlignLeft},          {60, 16, Qt::AlignRight},      {76, 31.25, Qt::AlignRight},
    {107.25, 31.25, Qt::AlignRight}, {138.5, 31.5, Qt::AlignRight},
};
// The entries: Nr., Datum, Text, Einnahme, Ausgabe, the running balance,
// and the sign of a day below zero.
enum Buchungsspalte { Nr, Datum, Text, Einnahme, Ausgabe, Laufend, Zeichen };
// Position and width in millimetres, in the order of Buchungsspalte, whose values index this
// table. The columns end at 167 + 3 = 170; the running balance begins at 143, where
// AbschlussTextBis ends the text of a day's close.
const Spalte BuchungsSpalten[] = {
    {0, 11, Qt::AlignRight},       {12, 19, Qt::AlignLeft},   {31, 67, Qt::AlignLeft},    {98, 22.5, Qt::AlignRight},
    {120.5, 22.5, Qt::AlignRight}, {143, 24, Qt::AlignRight}, {167, 3, Qt::AlignHCenter},
};

QString anzahlText(int saetze)
{
    return saetze == 1 ? QStringLiteral("1 Satz")
                       : QStringLiteral("%1 Sätze").arg(tausenderGruppiert(QString::number(saetze)));
}

// One run through the book, counting or painting. The flow keeps its place on the page, so an
// object serves for one call of setzen, and berichtMalen makes a fresh one for the second run.
class Jahresbuchmaler {
public:
    // maler null: the pages are only counted.
    Jahresbuchmaler(const Jahreszahlen &zahlen, const Jahrespruefung &pruefung, const Berichtskopf &kopf,
                    QPdfWriter &schreiber, const Schriften &schriften, QPainter *maler, int seiten)
        : zahlen_(zahlen), pruefung_(pruefung), kopf_(kopf), seiten_(seiten),
          titel_(berichtsTitel(pruefung.istKassenbuch, zahlen.jahr)), laufend_(laufendName(pruefung.istKassenbuch)),
          maler_(maler), s_(schreiber, schriften, maler, [this](int seite) { seiteAnfangen(seite); })
    {
    }

    // The order of the calls is the order of the book. The page the flow stands on at the end is
    // the number of pages, which the counting run hands to the painting one.
    int setzen()
    {
        kopf();
        buchungen();
        ergebnis();
        monate();
        diagramm();
        abgleich();
        saetzeOhneDatum();
        pruefung();
        fuss();
        return s_.fluss().seite();
    }

private:
    double mm(double wert) const { return s_.mm(wert); }
    QString jahrText() const { return QString::number(zahlen_.jahr); }
    Seitenfluss &fluss() { return s_.fluss(); }

    void seiteAnfangen(int seite)
    {
        // In the counting run seiten_ is still 0, but nothing is drawn that could show it.
        if (!s_.malt())
            return;
        const QRectF zeile(0, 0, mm(SeitenBreite), mm(KopfzeilenHoehe - 4));
        s_.text(s_.klein, zeile.adjusted(0, 0, -mm(SeitennummerBreite), 0), Qt::AlignLeft,
                QStringLiteral("%1 · %2").arg(titel_, kopf_.kassenbuch), Grau);
        s_.text(s_.klein, zeile, Qt::AlignRight, QStringLiteral("Seite %1 von %2").arg(seite).arg(seiten_), Grau);
        s_.linie(zeile.bottom(), Grau);
    }

    void kopf()
    {
        const QStringList zeilen = {
            QStringLiteral("Inhaber: %1").arg(inhaberText(kopf_.inhaber)),
            QStringLiteral("Zeitraum: %1").arg(zeitraumText(zahlen_.jahr)),
            QStringLiteral("Datei: %1").arg(kopf_.kassenbuch),
            erstelltText(kopf_.erstellt),
        };
        // Title and lines are taken as one block, 12 + 4 * 5 + 2 = 34 mm, so no page break can
        // fall between them.
        const double y = fluss().platz(mm(TitelHoehe + zeilen.size() * TextZeile + 2));
        if (s_.malt()) {
            s_.text(s_.titel, QRectF(0, y, mm(SeitenBreite), mm(TitelHoehe)), Qt::AlignLeft, titel_);
            for (qsizetype i = 0; i < zeilen.size(); ++i)
                s_.text(s_.normal,
                        QRectF(0, y + mm(TitelHoehe + double(i) * TextZeile), mm(SeitenBreite), mm(TextZeile)),
                        Qt::AlignLeft, zeilen[i]);
        }
        s_.hinweis(QStringLiteral("Nach Datum, an einem Tag nach Nummer; die Nummer des Datensatzes ist die "
                                  "Belegnummer. Vom Text steht die erste Zeile, „…“ zeigt, dass er weitergeht (ganz "
                                  "in „selvar --csv“). %1")
                       .arg(pruefung_.istKassenbuch
                                ? QStringLiteral("Bestand: der Kassenbestand nach jeder Buchung, ab dem Übertrag aus "
                                                 "den Sätzen früherer Jahre.")
                                : QStringLiteral("Saldo: die Einnahmen weniger die Ausgaben nach jeder Buchung, ab "
                                                 "dem Übertrag aus den Sätzen früherer Jahre.")));
        // The same condition as for the sign in buchungsZeile, so the note stands exactly where a
        // row will carry the sign. It depends on the figures alone, which keeps both runs alike.
        if (pruefung_.istKassenbuch
            && std::any_of(zahlen_.saetze.begin(), zahlen_.saetze.end(),
                           [](const Berichtssatz &s) { return s.tagImMinus; }))
            s_.hinweis(QStringLiteral("%1 markiert die Buchungen eines Tages, an dessen Ende der Kassenbestand unter "
                                      "null liegt (Kassenminus).")
                           .arg(Minuszeichen));
        if (!pruefung_.abschluesse.empty())
            s_.hinweis(
                QStringLiteral("Nach einem abgeschlossenen Tag steht sein Abschluss: der Bestand, der gezählte "
                               "Betrag, die Differenz und die Prüfsumme seines Eintrags im Änderungsprotokoll."));
    }

    // The column names of a table of records, and below them the line of a
    // row in the columns of the entries.
    void spaltenNamen(const QStringList &namen, double y)
    {
        // Runs over the names, not the columns, so a table may name fewer: the entries give six
        // and leave the sign's column bare, the records without a date give five and leave out the
        // running balance too.
        for (qsizetype i = 0; i < namen.size(); ++i)
            s_.ungekuerzt(s_.kleinFett, s_.zelle(BuchungsSpalten[i], y, mm(SpaltenkopfHoehe)),
                          BuchungsSpalten[i].ausrichtung, namen[i]);
        s_.linie(y + mm(SpaltenkopfHoehe));
    }

    QRectF zelle(Buchungsspalte spalte, double y) const { return s_.zelle(BuchungsSpalten[spalte], y, mm(SatzZeile)); }

    // A row of sums under the entries: its label, income and expenses, the
    // running balance (each where given).
    void summenZeile(double y, const QString &was, const std::optional<Summen> &summen,
                     const std::optional<Geld> &laufend)
    {
        // Only draws at y; the caller has already taken the room. A value not given leaves its
        // column blank, which tells it apart from a sum of zero.
        s_.text(s_.kleinFett, zelle(Text, y), Qt::AlignLeft, was);
        if (summen) {
            s_.summe(s_.kleinFett, zelle(Einnahme, y), summen->einnahmen);
            s_.summe(s_.kleinFett, zelle(Ausgabe, y), summen->ausgaben);
        }
        if (laufend)
            s_.summe(s_.kleinFett, zelle(Laufend, y), *laufend);
    }

    // The head of every page of the entries: the column names, then the
    // carry-over, from the year before on the first page.
    void buchungsKopf(double y)
    {
        // True for the first head after buchungen has reset the flag. Later heads show the sums
        // carried over from the page before instead of the year before's balance.
        const bool vorjahr = !kopfGezeigt_;
        kopfGezeigt_ = true;
        if (!s_.malt())
            return;
        spaltenNamen({QStringLiteral("Nr."), QStringLiteral("Datum"), QStringLiteral("Text"),
                      QStringLiteral("Einnahme"), QStringLiteral("Ausgabe"), laufend_},
                     y);
        const double zeile = y + mm(SpaltenkopfHoehe);
        if (vorjahr)
            summenZeile(zeile, QStringLiteral("Übertrag aus dem Vorjahr"), std::nullopt, zahlen_.vortrag());
        else
            summenZeile(zeile, QStringLiteral("Übertrag"), bisher_, laufendBisher_);
        s_.linie(zeile + mm(SatzZeile), Grau);
    }

    // The carry-over at the bottom of a page the entries go on from.
    void uebertragFuss(double y)
    {
        if (!s_.malt())
            return;
        // The foot shows the same figures as the head of the next page, as both read bisher_ and
        // laufendBisher_ before the next row is added.
        s_.linie(y, Grau);
        summenZeile(y, QStringLiteral("Übertrag"), bisher_, laufendBisher_);
    }

    void buchungen()
    {
        // Set before the section begins, because its head reads all three: the sums start at
        // nothing, the running balance at the carry-over.
        kopfGezeigt_ = false;
        bisher_ = Summen{};
        laufendBisher_ = zahlen_.vortrag();
        // The head, its carry-over, the first row and the foot on one page.
        fluss().zusammenHalten(mm(SpaltenkopfHoehe + 3 * SatzZeile));
        // The heights must match what the callbacks draw: the head has the column names and one
        // row, 5 + 4.2 = 9.2 mm, the foot one row of 4.2 mm.
        fluss().abschnitt(
            mm(SpaltenkopfHoehe + SatzZeile), [this](double y) { buchungsKopf(y); }, mm(SatzZeile),
            [this](double y) { uebertragFuss(y); });
        // Merges two lists, so both must be in order of their days. The comparison is strict: a
        // close waits until all rows of its own day are placed. With rows on the 3rd, 3rd and 5th
        // and closes of the 3rd and 4th, both closes come just before the row of the 5th.
        auto abschluss = pruefung_.abschluesse.begin();
        int index = 0;
        for (const Berichtssatz &satz : zahlen_.saetze) {
            for (; abschluss != pruefung_.abschluesse.end() && abschluss->abschluss.tag < satz.datum; ++abschluss)
                abschlussZeilen(*abschluss);
            // The index counts entries alone, so a close between two rows does not disturb the
            // alternation of the shading.
            buchungsZeile(satz, index++);
        }
        // Closes of days on or after the last entry, or all of them in a year without entries.
        for (; abschluss != pruefung_.abschluesse.end(); ++abschluss)
            abschlussZeilen(*abschluss);
        if (zahlen_.saetze.empty())
            s_.hinweis(QStringLiteral("Im Jahr %1 gibt es keine Buchungen.").arg(jahrText()));
        // Taken before the section ends, so that the column names and the carry-over still stand
        // above the sum if it falls on a new page.
        const double y = fluss().platz(mm(SatzZeile));
        if (s_.malt()) {
            s_.linie(y);
            summenZeile(y, QStringLiteral("Summe %1").arg(jahrText()), zahlen_.jahresSumme, zahlen_.endbestand());
        }
        fluss().ende();
    }

    // The date of the rows of a day, written once for all of them.
    const QString &tagesText(QDate tag)
    {
        // tag_ starts as an invalid date and so differs from the first valid day. The reference
        // returned is to the cached text, which changes with the next different day.
        if (tag != tag_) {
            tag_ = tag;
            tagesText_ = tagText(tag);
        }
        return tagesText_;
    }

    // A row's description: its first line, with "…" where it goes on.
    QString beschreibung(const Berichtssatz &satz) const
    {
        const QString zeile = zahlen_.ersteZeile(satz);
        return satz.mehrZeilen ? zeile + u' ' + Ellipse : zeile;
    }

    void buchungsZeile(const Berichtssatz &satz, int index)
    {
        // Room first, sums after: a page break inside platz draws foot and head with the sums so
        // far, and this row must not be in them yet. With 100 carried and a row of 20 opening the
        // new page, both carry-overs say 100.
        const double y = fluss().platz(mm(SatzZeile));
        bisher_.hinzu(satz.betrag);
        // Taken from the record, not added up here, so the carry-over repeats exactly the balance
        // printed in the last row.
        laufendBisher_ = satz.bestand;
        if (!s_.malt())
            return;
        // Drawn before the texts, which it would otherwise cover.
        if (index % 2 == 1)
            s_.flaeche(QRectF(0, y, mm(SeitenBreite), mm(SatzZeile)), Zebra);
        const Schrift &f = s_.klein;
        s_.text(f, zelle(Text, y), Qt::AlignLeft, beschreibung(satz));
        std::vector<Zahlzelle> zahlen{{zelle(Nr, y), QString::number(satz.nummer)},
                                      {zelle(Datum, y), tagesText(satz.datum), Qt::black, Qt::AlignLeft}};
        // A record of zero leaves both amount columns blank; berichtsBetrag gives no sign, so the
        // column alone tells income from expense.
        if (satz.betrag.vorzeichen() != 0)
            zahlen.push_back(
                {zelle(satz.betrag.vorzeichen() > 0 ? Einnahme : Ausgabe, y), berichtsBetrag(satz.betrag)});
        zahlen.push_back(Seitenmaler::summenZelle(zelle(Laufend, y), satz.bestand));
        s_.zahlen(f, zahlen);
        if (pruefung_.istKassenbuch && satz.tagImMinus)
            s_.text(f, s_.feld(BuchungsSpalten[Zeichen], y, mm(SatzZeile)), Qt::AlignHCenter, Minuszeichen, Negativ);
    }

    // A day's close: what it fixed and counted, and its entry's hash.
    void abschlussZeilen(const Abschlusseintrag &eintrag)
    {
        // Both lines are taken as one block, so the hash stays with its close. The carried sums
        // are left alone, since a close moves no money.
        const double y = fluss().platz(mm(AbschlussHoehe));
        if (!s_.malt())
            return;
        const Tagesabschluss &a = eintrag.abschluss;
        s_.linie(y, Grau, BuchungsSpalten[Datum].x);
        s_.zahl(s_.kleinFett, zelle(Datum, y), tagText(a.tag), Qt::black, Qt::AlignLeft);
        // The difference is the counted amount less the balance: 98 counted against 100 gives -2.
        // Without a count there is none to show.
        const QString was = a.gezaehlt ? QStringLiteral("Tagesabschluss: gezählt %1, Differenz %2")
                                             .arg(berichtsSumme(*a.gezaehlt), berichtsSumme(*a.gezaehlt - a.bestand))
                                       : QStringLiteral("Tagesabschluss, nicht gezählt");
        const double links = BuchungsSpalten[Text].x;
        // Runs from 31 to 143 mm, across the two amount columns, which a close leaves empty.
        s_.text(s_.kleinFett, s_.zelle(Spalte{links, AbschlussTextBis - links, Qt::AlignLeft}, y, mm(SatzZeile)),
                Qt::AlignLeft, was);
        s_.summe(s_.kleinFett, zelle(Laufend, y), a.bestand);
        s_.ungekuerzt(
            s_.fest, s_.zelle(Spalte{links, SeitenBreite - links, Qt::AlignLeft}, y + mm(SatzZeile), mm(SatzZeile)),
            Qt::AlignLeft,
            QStringLiteral("Eintrag %1, Prüfsumme %2").arg(eintrag.eintrag.nr).arg(summeText(eintrag.eintrag.summe)),
            Grau);
    }

    // A row of a table of sums: its label and up to four sums.
    template <std::size_t N>
    void tabellenZeile(const Spalte (&spalten)[N], const QStringList &texte, const QList<std::optional<Geld>> &betraege,
                       bool fett, bool zebra)
    {
        const double y = fluss().platz(mm(TabellenZeile));
        if (!s_.malt())
            return;
        // Shading first, then the line and the texts over it.
        if (zebra)
            s_.flaeche(QRectF(0, y, mm(SeitenBreite), mm(TabellenZeile)), Zebra);
        if (fett)
            s_.linie(y);
        const Schrift &f = fett ? s_.tabelleFett : s_.tabelle;
        for (qsizetype i = 0; i < texte.size(); ++i) {
            const QRectF box = s_.zelle(spalten[i], y, mm(TabellenZeile));
            // A label in a right-aligned column is a number given as text, such as the count of
            // records in abgleich, and is set like the sums beside it.
            if (spalten[i].ausrichtung & Qt::AlignRight)
                s_.zahl(f, box, texte[i]);
            else
                s_.text(f, box, Qt::AlignLeft, texte[i]);
        }
        // The sums fill the last columns: in a table of five, three sums begin at column 5 - 3 =
        // 2, after two labels. There must be no more sums than columns, or this unsigned
        // difference wraps round.
        const std::size_t erste = N - std::size_t(betraege.size());
        for (qsizetype i = 0; i < betraege.size(); ++i)
            if (betraege[i])
                s_.summe(f, s_.zelle(spalten[erste + std::size_t(i)], y, mm(TabellenZeile)), *betraege[i]);
    }

    // Needs a name for each column, as the loop runs over the columns; an empty one leaves the
    // column unnamed.
    template <std::size_t N>
    void tabellenKopf(const Spalte (&spalten)[N], const QStringList &namen)
    {
        const double y = fluss().platz(mm(TabellenZeile));
        if (!s_.malt())
            return;
        for (std::size_t i = 0; i < N; ++i)
            s_.ungekuerzt(s_.tabelleFett, s_.zelle(spalten[i], y, mm(TabellenZeile)), spalten[i].ausrichtung,
                          namen[qsizetype(i)]);
        s_.linie(y + mm(TabellenZeile));
    }

    // The year's movements by the kinds the settings' rules give them, and
    // the business's result, which leaves out what the running balance
    // also carries: private money and money moved between own accounts.
    void ergebnis()
    {
        // Set only where the settings give accounts; otherwise the book has no such section, not
        // an empty one.
        if (!zahlen_.ergebnis)
            return;
        const Jahresergebnis &e = *zahlen_.ergebnis;
        // Six rows: the column names, three kinds, all entries and the result. The count has to
        // follow when a row is added, or the table may be torn apart.
        fluss().zusammenHalten(mm(UeberschriftHoehe + 6 * TabellenZeile + 2 * HinweisZeile));
        s_.ueberschrift(QStringLiteral("Ergebnis des Jahres"));
        tabellenKopf(ErgebnisSpalten,
                     {QString(), QStringLiteral("Einnahmen"), QStringLiteral("Ausgaben"), QStringLiteral("Saldo")});
        const auto zeile = [&](const QString &was, const Bewegungssumme &s, bool zebra) {
            tabellenZeile(ErgebnisSpalten, {was}, {s.zufluss, s.abfluss, s.zufluss - s.abfluss}, false, zebra);
        };
        zeile(QStringLiteral("Betrieb"), e.betrieb, true);
        zeile(QStringLiteral("Privat (Einlagen und Entnahmen)"), e.privat, false);
        zeile(QStringLiteral("Geldtransit (zwischen eigenen Konten)"), e.geldtransit, true);
        const Summen &jahr = zahlen_.jahresSumme;
        tabellenZeile(ErgebnisSpalten, {QStringLiteral("Alle Buchungen %1").arg(jahrText())},
                      {jahr.einnahmen, jahr.ausgaben, jahr.saldo()}, true, false);
        // The two empty values hold their places, so that the result lands in the last column,
        // under "Saldo".
        tabellenZeile(ErgebnisSpalten, {QStringLiteral("Ergebnis %1").arg(jahrText())},
                      {std::nullopt, std::nullopt, e.ergebnis()}, true, false);
        s_.hinweis(QStringLiteral("Nach den Regeln der Einstellungsdatei. Das Ergebnis sind die Einnahmen weniger die "
                                  "Ausgaben des Betriebs; Einlagen, Entnahmen und Geldtransit zählen nicht dazu, "
                                  "wohl aber zum %1.")
                       .arg(laufend_));
    }

    void monate()
    {
        // Fifteen rows: the column names, the carry-over, twelve months and the year.
        fluss().zusammenHalten(mm(UeberschriftHoehe + 15 * TabellenZeile + 2 * HinweisZeile));
        s_.ueberschrift(QStringLiteral("Monate"));
        tabellenKopf(MonatsSpalten, {QStringLiteral("Monat"), QStringLiteral("Einnahmen"), QStringLiteral("Ausgaben"),
                                     QStringLiteral("Monatssaldo"), laufend_});
        // Three values are left blank because the carry-over has only a balance; it is the start
        // from which the months' balances go on.
        tabellenZeile(MonatsSpalten, {QStringLiteral("Übertrag aus dem Vorjahr")},
                      {std::nullopt, std::nullopt, std::nullopt, zahlen_.vortrag()}, false, false);
        for (int monat = 1; monat <= 12; ++monat) {
            const Monatszahlen &m = zahlen_.monate[std::size_t(monat - 1)];
            // Odd months are shaded, so January stands out from the plain carry-over above it and
            // December is plain above the year's sum.
            tabellenZeile(MonatsSpalten, {monatsname(monat)},
                          {m.summen.einnahmen, m.summen.ausgaben, m.summen.saldo(), m.bestand}, false, monat % 2 == 1);
        }
        const Summen &jahr = zahlen_.jahresSumme;
        tabellenZeile(MonatsSpalten, {QStringLiteral("Jahr %1").arg(jahrText())},
                      {jahr.einnahmen, jahr.ausgaben, jahr.saldo(), zahlen_.endbestand()}, true, false);
        s_.hinweis(QStringLiteral("%1 am Monatsende, ab dem Übertrag aus den Sätzen früherer Jahre.").arg(laufend_));
        s_.hinweis(ohneDatumHinweis());
    }

    QString ohneDatumHinweis() const
    {
        const Summen &ohne = zahlen_.ohneDatumSumme;
        // With no such record the note says so, rather than being left out.
        if (ohne.saetze == 0)
            return QStringLiteral("Alle Sätze der Datei haben ein gültiges Datum.");
        const bool einer = ohne.saetze == 1;
        return QStringLiteral("%1 ohne gültiges Datum (Saldo %2) %3 in keinem Monat und keinem %4; %5 am Ende.")
            .arg(anzahlText(ohne.saetze), berichtsSumme(ohne.saldo()),
                 einer ? QStringLiteral("zählt") : QStringLiteral("zählen"), laufend_,
                 einer ? QStringLiteral("er steht") : QStringLiteral("sie stehen"));
    }

    void diagramm()
    {
        fluss().zusammenHalten(mm(UeberschriftHoehe + DiagrammHoehe));
        s_.ueberschrift(QStringLiteral("Verlauf"));
        const double y = fluss().platz(mm(DiagrammHoehe));
        if (!s_.malt())
            return;
        // A copy, so that the smaller size for the labels does not reach the font the other
        // sections use.
        QFont beschriftung = s_.klein.font;
        beschriftung.setPointSizeF(7.5);
        // The only place that uses the painter directly; it may be null, and the test of malt()
        // above keeps the counting run away from it.
        diagrammMalen(*maler_, QRectF(0, y, mm(SeitenBreite), mm(DiagrammHoehe)), zahlen_, beschriftung,
                      QStringLiteral("%1 am Monatsende").arg(laufend_));
    }

    void abgleich()
    {
        // Six rows: the column names, the four groups and the total.
        fluss().zusammenHalten(mm(UeberschriftHoehe + 6 * TabellenZeile + HinweisZeile));
        s_.ueberschrift(QStringLiteral("Abgleich mit der Auswertung"));
        tabellenKopf(AbgleichSpalten, {QString(), QStringLiteral("Sätze"), QStringLiteral("Einnahmen"),
                                       QStringLiteral("Ausgaben"), QStringLiteral("Saldo")});
        const auto zeile = [&](const QString &was, const Summen &s, bool fett, bool zebra) {
            tabellenZeile(AbgleichSpalten, {was, tausenderGruppiert(QString::number(s.saetze))},
                          {s.einnahmen, s.ausgaben, s.saldo()}, fett, zebra);
        };
        zeile(QStringLiteral("Frühere Jahre"), zahlen_.frueher, false, true);
        zeile(QStringLiteral("Jahr %1").arg(jahrText()), zahlen_.jahresSumme, false, false);
        zeile(QStringLiteral("Spätere Jahre"), zahlen_.spaeter, false, true);
        zeile(QStringLiteral("Ohne gültiges Datum"), zahlen_.ohneDatumSumme, false, false);
        // The total is read from the figures and not added up here, so a reader can check the four
        // groups above against it.
        zeile(QStringLiteral("Alle Sätze"), zahlen_.gesamt, true, false);
        s_.hinweis(QStringLiteral("„Alle Sätze“ zeigt, was „Auswertung“ für diese Datei zeigt."));
    }

    void saetzeOhneDatum()
    {
        fluss().zusammenHalten(mm(UeberschriftHoehe + 2 * HinweisZeile + SpaltenkopfHoehe + SatzZeile));
        s_.ueberschrift(QStringLiteral("Sätze ohne gültiges Datum"));
        // Leaves before a section is begun, so there is none to end.
        if (zahlen_.ohneDatum.empty()) {
            s_.hinweis(QStringLiteral("Die Datei enthält keine Sätze ohne gültiges Datum."));
            return;
        }
        s_.hinweis(QStringLiteral("Ihr Datumstext, wie er in der Datei steht, ist kein Datum (TT.MM.JJJJ). Sie zählen "
                                  "in keinem Monat und keinem %1 und stehen im Buch jedes Jahres, da ihr Jahr nicht "
                                  "feststeht.")
                       .arg(laufend_));
        // Hides the method of the same name within this function. Unlike the head of the entries
        // it has no carry-over, and the section gets no foot.
        const auto kopf = [this](double y) {
            if (s_.malt())
                spaltenNamen({QStringLiteral("Nr."), QStringLiteral("Datumstext"), QStringLiteral("Text"),
                              QStringLiteral("Einnahme"), QStringLiteral("Ausgabe")},
                             y);
        };
        fluss().abschnitt(mm(SpaltenkopfHoehe), kopf);
        int index = 0;
        for (const Berichtssatz &satz : zahlen_.ohneDatum) {
            const double y = fluss().platz(mm(SatzZeile));
            if (!s_.malt())
                continue;
            if (index++ % 2 == 1)
                s_.flaeche(QRectF(0, y, mm(SeitenBreite), mm(SatzZeile)), Zebra);
            s_.zahl(s_.klein, zelle(Nr, y), QString::number(satz.nummer));
            // The date column shows the text as the file has it, in quotation marks, since no date
            // could be read from it.
            s_.ungekuerzt(s_.klein, zelle(Datum, y), Qt::AlignLeft, u'„' + zahlen_.datumText(satz) + u'“');
            s_.text(s_.klein, zelle(Text, y), Qt::AlignLeft, beschreibung(satz));
            if (satz.betrag.vorzeichen() > 0)
                s_.zahl(s_.klein, zelle(Einnahme, y), berichtsBetrag(satz.betrag));
            else if (satz.betrag.vorzeichen() < 0)
                s_.zahl(s_.klein, zelle(Ausgabe, y), berichtsBetrag(satz.betrag));
        }
        // Ended before the sum is placed, other than in buchungen: if the sum falls on a new page,
        // no column names are repeated above it.
        fluss().ende();
        const double y = fluss().platz(mm(SatzZeile));
        if (s_.malt()) {
            s_.linie(y);
            // No running balance is given, because these records count in none.
            summenZeile(y, QStringLiteral("Summe"), zahlen_.ohneDatumSumme, std::nullopt);
        }
        const Summen &summen = zahlen_.ohneDatumSumme;
        s_.hinweis(QStringLiteral("%1, Saldo %2.").arg(anzahlText(summen.saetze), berichtsSumme(summen.saldo())));
    }

    void pruefung()
    {
        fluss().zusammenHalten(mm(UeberschriftHoehe + 3 * HinweisZeile));
        s_.ueberschrift(QStringLiteral("Prüfung"));
        s_.hinweis(
            QStringLiteral("Was „selvar --pruefen %1“ an der Datei und ihrem Änderungsprotokoll findet, soweit es "
                           "das Jahr %2 betrifft oder keinen Tag hat.")
                .arg(kopf_.kassenbuch, jahrText()));
        // A finding without a day starts directly with its text; each is a note of its own, so a
        // long list can go on over several pages.
        for (const Pruefbefund &befund : pruefung_.befunde)
            s_.hinweis((befund.tag ? tagText(*befund.tag) + QStringLiteral("  ") : QString()) + befund.text, Qt::black);
        const std::size_t anzahl = pruefung_.befunde.size();
        QString summe = anzahl == 0 ? QStringLiteral("Keine Befunde zum Jahr %1.").arg(jahrText())
                      : anzahl == 1 ? QStringLiteral("1 Befund zum Jahr %1.").arg(jahrText())
                                    : QStringLiteral("%1 Befunde zum Jahr %2.").arg(anzahl).arg(jahrText());
        // Findings of other years are only counted here, and the text names the command that shows
        // them all.
        if (pruefung_.andereJahre > 0)
            summe += QStringLiteral(" %1; alle zeigt „selvar --pruefen %2“.")
                         .arg(pruefung_.andereJahre == 1
                                  ? QStringLiteral("1 weiterer betrifft ein anderes Jahr")
                                  : QStringLiteral("%1 weitere betreffen andere Jahre").arg(pruefung_.andereJahre),
                              kopf_.kassenbuch);
        s_.hinweis(pruefung_.geprueft + u' ' + summe);
    }

    QString festschreibungText() const
    {
        // Asked first: with a log that was not checked, a missing date must not read as "not
        // closed".
        if (!pruefung_.protokollGeprueft)
            return QStringLiteral("Festschreibung nicht festzustellen: das Änderungsprotokoll ist nicht geprüft.");
        if (!pruefung_.festgeschriebenBis)
            return QStringLiteral("Nicht festgeschrieben");
        return QStringLiteral("Festgeschrieben bis %1").arg(tagText(*pruefung_.festgeschriebenBis));
    }

    // How far the books are closed, the log's state to check later, and the
    // lines to sign, on one page.
    void fuss()
    {
        // No error text means that the log is merely still empty; otherwise the error itself is
        // the reason given.
        const QString ohneStand = pruefung_.protokollFehler.isEmpty()
                                    ? QStringLiteral("Das Änderungsprotokoll enthält noch keinen Eintrag.")
                                    : pruefung_.protokollFehler;
        const QString stand = pruefung_.stand
                                ? QStringLiteral("Stand des Änderungsprotokolls beim Druck: Eintrag %1, Prüfsumme")
                                      .arg(pruefung_.stand->nr)
                                : QStringLiteral("Kein Stand des Änderungsprotokolls: %1").arg(ohneStand);
        const QString pruefen =
            QStringLiteral("Ob die Geschichte der Datei seit diesem Druck unverändert ist, sagt „selvar --pruefen "
                           "%1 --anker PRÜFSUMME“; ohne Selvar lässt es sich mit sha256sum nachrechnen (man "
                           "selvar, Abschnitt ANKER).")
                .arg(kopf_.kassenbuch);
        // One line more than is written, as a gap: with a state three lines are filled and four
        // taken, without one two and three.
        const int textzeilen = pruefung_.stand ? 4 : 3;
        const double hoehe = textzeilen * TextZeile + UnterschriftAbstand + 2 * TextZeile;
        // With a state this is 10 + 4 * 5 + 14 + 10 = 54 mm, the sum of the two blocks placed
        // below, and the note between them. The note's height is measured, as it contains the
        // ledger's name.
        fluss().zusammenHalten(mm(2 * TextZeile + hoehe) + (pruefung_.stand ? s_.hinweisHoehe(pruefen) : 0));
        // The first 10 mm stay free above the text, and the line is drawn in the middle of them.
        const double y = fluss().platz(mm(2 * TextZeile + textzeilen * TextZeile)) + mm(2 * TextZeile);
        if (s_.malt()) {
            s_.linie(y - mm(TextZeile));
            const auto zeile = [&](int i, const Schrift &f, const QString &inhalt) {
                s_.ungekuerzt(f, QRectF(0, y + mm(i * TextZeile), mm(SeitenBreite), mm(TextZeile)), Qt::AlignLeft,
                              inhalt);
            };
            zeile(0, s_.normal, festschreibungText());
            zeile(1, s_.normal, stand);
            if (pruefung_.stand)
                zeile(2, s_.fest, summeText(pruefung_.stand->summe));
        }
        if (pruefung_.stand)
            s_.hinweis(pruefen);
        // Leaves 14 mm to write in above the line; the caption goes directly below it.
        const double unterschrift = fluss().platz(mm(UnterschriftAbstand + 2 * TextZeile)) + mm(UnterschriftAbstand);
        if (!s_.malt())
            return;
        // Two lines side by side, from 0 to 75 mm and from 95 mm to the right edge.
        for (const auto &[von, bis, was] : {std::tuple{0.0, 75.0, QStringLiteral("Ort, Datum")},
                                            std::tuple{95.0, SeitenBreite, QStringLiteral("Unterschrift")}}) {
            s_.linie(unterschrift, Qt::black, von, bis);
            s_.text(s_.klein, QRectF(mm(von), unterschrift, mm(bis - von), mm(TextZeile)), Qt::AlignLeft, was, Grau);
        }
    }

    const Jahreszahlen &zahlen_;
    const Jahrespruefung &pruefung_;
    const Berichtskopf &kopf_;
    int seiten_;
    const QString titel_;
    const QString laufend_;
    // Null in the counting run. Used directly by diagramm alone; the rest draws through s_.
    QPainter *maler_;
    // What the entries carry over at a page break: the year's sums and the
    // running balance after the last entry placed.
    bool kopfGezeigt_ = false;
    Summen bisher_;
    Geld laufendBisher_;
    QDate tag_;
    QString tagesText_;
    // Declared last, so that every member its callback reads is already constructed. The callback
    // holds this, so an object must stay where it was made.
    Seitenmaler s_;
};

} // namespace

int berichtMalen(const Jahreszahlen &zahlen, const Jahrespruefung &pruefung, const Berichtskopf &kopf, QIODevice &ziel)
{
    QPdfWriter schreiber(&ziel);
    // Resolution and page layout come before the fonts and the counting, as both runs have to
    // measure against the same page. The side margins of 20 mm leave 170 of A4's 210 mm, the width
    // the columns add up to.
    schreiber.setResolution(Aufloesung);
    schreiber.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(20, 15, 20, 15),
                                        QPageLayout::Millimeter));
    const Schriften schriften(&schreiber);
    const int seiten = Jahresbuchmaler(zahlen, pruefung, kopf, schreiber, schriften, nullptr, 0).setzen();
    // Called after the counting, so that the time this takes does not come between the two
    // moments. An empty owner is passed on as empty, because inhaberText would make it "–" and the
    // metadata would name a dash as the author.
    archivierbarMachen(schreiber, berichtsTitel(pruefung.istKassenbuch, zahlen.jahr),
                       kopf.inhaber.isEmpty() ? QString() : inhaberText(kopf.inhaber));
    QPainter maler(&schreiber);
    Jahresbuchmaler(zahlen, pruefung, kopf, schreiber, schriften, &maler, seiten).setzen();
    // Ended explicitly, so that the document is written out to ziel before the function returns.
    maler.end();
    return seiten;
}

} // namespace selvar
