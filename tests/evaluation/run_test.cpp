// The evaluation run over a ledger and the jump from a list entry.

#include "amount_records.h"
#include "evaluation/evaluation.h"
#include "tests/support/editor_fixture.h"

#include <QTest>
#include <limits>

using namespace selvar;

// Runs auswerten over ledgers built by Editorprobe and checks both sides of it: the figures,
// colour and entries in the Auswertungsanzeige, and the state of the editor and the ledger file
// afterwards. A run first stores what the editor holds, then goes through the records and returns
// to the record it started from. An overflow or a failed read instead leaves the editor on the
// record where the run stopped. Further tests pass an entry's text to ListenWahl and follow the
// jump to its record. The declaration here lets SaldoFarbe travel in a QVariant, which a test
// table column needs.
Q_DECLARE_METATYPE(SaldoFarbe)

namespace {

const QLocale Deutsch(QLocale::German, QLocale::Germany);
// Amounts in the tables are raw ten-thousandths; 100 * Euro is the count that shows as 100,00 €.
const qint64 Euro = Geld::ProEinheit;

} // namespace

class RunTest : public QObject {
    Q_OBJECT
private slots:
    void zahlen_data();
    void zahlen();
    void ansage();
    void kehrtZumAusgangssatzZurueck();
    void getipptesWirdGespeichertUndGezaehlt_data();
    void getipptesWirdGespeichertUndGezaehlt();
    void ausgabeBleibtImKassenbuchNegativ();
    void listenWahlAufAktuellenSatzTutNichts();
    void listenWahlSpeichertUndSpringt();
    void neuerSatzOhneEingabe();
    void fehlerBeendetDenLauf_data();
    void fehlerBeendetDenLauf();
    void ueberlaufLaesstKeinGedrehtesVorzeichen();
};

void RunTest::zahlen_data()
{
    QTest::addColumn<QList<qint64>>("betraege");
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("anzahl");
    QTest::addColumn<QString>("einnahmen");
    QTest::addColumn<QString>("ausgaben");
    QTest::addColumn<QString>("saldo");
    QTest::addColumn<SaldoFarbe>("farbe");
    QTest::addColumn<int>("einEintraege");
    QTest::addColumn<int>("ausEintraege");

    const QLocale englisch(QLocale::English, QLocale::UnitedStates);

    // The editor's new record, which nothing was typed into, is neither
    // stored nor counted.
    QTest::newRow("leeres kassenbuch") << QList<qint64>{} << Deutsch << u" 0"_qs << u"0,00 €"_qs << u"0,00 €"_qs
                                       << u"0,00 €"_qs << SaldoFarbe::Blau << 0 << 0;
    QTest::newRow("alles null") << QList<qint64>{0, 0, 0} << Deutsch << u" 3"_qs << u"0,00 €"_qs << u"0,00 €"_qs
                                << u"0,00 €"_qs << SaldoFarbe::Blau << 0 << 0;
    QTest::newRow("100 ein, 150 aus") << QList<qint64>{100 * Euro, -150 * Euro} << Deutsch << u" 2"_qs << u"100,00 €"_qs
                                      << u"150,00 €"_qs << u"-50,00 €"_qs << SaldoFarbe::Rot << 1 << 1;
    QTest::newRow("saldo genau null") << QList<qint64>{50 * Euro, 0, -50 * Euro} << Deutsch << u" 3"_qs << u"50,00 €"_qs
                                      << u"50,00 €"_qs << u"0,00 €"_qs << SaldoFarbe::Blau << 1 << 1;
    QTest::newRow("englisch") << QList<qint64>{0} << englisch << u" 1"_qs << u"0.00 €"_qs << u"0.00 €"_qs
                              << u"0.00 €"_qs << SaldoFarbe::Blau << 0 << 0;
    QTest::newRow("vier stellen summiert vor dem runden")
        << QList<qint64>{12345, 50, -12390} << Deutsch << u" 3"_qs << u"1,24 €"_qs << u"1,24 €"_qs << u"0,00 €"_qs
        << SaldoFarbe::Blau << 2 << 1;
    QTest::newRow("saldo -0,005") << QList<qint64>{-50} << Deutsch << u" 1"_qs << u"0,00 €"_qs << u"0,01 €"_qs
                                  << u"-0,01 €"_qs << SaldoFarbe::Rot << 0 << 1;
    QTest::newRow("saldo -0,0049 rot als null") << QList<qint64>{1, -50} << Deutsch << u" 2"_qs << u"0,00 €"_qs
                                                << u"0,01 €"_qs << u"0,00 €"_qs << SaldoFarbe::Rot << 1 << 1;
}

void RunTest::zahlen()
{
    QFETCH(QList<qint64>, betraege);
    QFETCH(QLocale, locale);
    Editorprobe kassenbuch;
    QVERIFY(kassenbuch.starten(saetzeMit(betraege)));
    Auswertungsanzeige anzeige;

    // A second run replaces everything the first one showed.
    for (int lauf = 0; lauf < 2; ++lauf) {
        // For the empty ledger the second pass also shows that the record stored by the first run
        // is not added again: the count stays 1.
        auswerten(kassenbuch.editor, anzeige, locale);
        QTEST(anzeige.TXT_SatzNr, "anzahl");
        QTEST(anzeige.Txt_Ein, "einnahmen");
        QTEST(anzeige.TXT_Aus, "ausgaben");
        QTEST(anzeige.TXT_Saldo, "saldo");
        QTEST(anzeige.saldoFarbe, "farbe");
        // QTEST looks up the column by the type of the actual value, so the size is cast to the
        // int the column was declared with.
        QTEST(int(anzeige.KomboEin.size()), "einEintraege");
        QTEST(int(anzeige.KomboAus.size()), "ausEintraege");
    }
}

// A screen reader hears the four figures of a run as the labels show them.
void RunTest::ansage()
{
    Editorprobe kassenbuch;
    QVERIFY(kassenbuch.starten(saetzeMit(QList<qint64>{100 * Euro, -150 * Euro})));
    Auswertungsanzeige anzeige;
    auswerten(kassenbuch.editor, anzeige, Deutsch);
    // The announcement joins the shown texts, so it carries the same rounding, decimal sign and
    // minus sign as the labels.
    QCOMPARE(kassenbuch.editor.ansageAbholen(),
             u"Anzahl Datensätze 2, Summe Einnahme 100,00 €, Summe Ausgaben 150,00 €, Saldo -50,00 €"_qs);
}

void RunTest::kehrtZumAusgangssatzZurueck()
{
    QList<qint64> betraege;
    for (int i = 1; i <= 10; ++i)
        betraege.append(i * Euro);
    // The starting record becomes an expense, the kind whose sign the run drops while it adds up;
    // a buffer not loaded again would show up below.
    betraege[2] = -30 * Euro;
    Editorprobe kassenbuch;
    QVERIFY(kassenbuch.starten(saetzeMit(betraege)));
    Editor &editor = kassenbuch.editor;
    // Puts the editor on record 3 directly, setting the number, loading the record and showing the
    // position, in place of a move from the last record.
    editor.global().Satz = 3;
    editor.SatzLesen(3);
    editor.PositionZeigen();
    Auswertungsanzeige anzeige;

    auswerten(editor, anzeige, Deutsch);

    QCOMPARE(editor.global().Satz, SatzNr(3));
    QCOMPARE(editor.felder().CtlSatzNr, u"3 / 10"_qs);
    QCOMPARE(anzeige.TXT_SatzNr, u" 10"_qs);
    QCOMPARE(editor.felder().CtlEin, u"0.00"_qs);
    // The expense field holds the magnitude, while the buffer checked next keeps the sign.
    QCOMPARE(editor.felder().CtlAus, u"30"_qs);
    // The buffer is loaded again, not left with the magnitude of the run.
    QCOMPARE(editor.global().Puffer, satzMit(-30 * Euro));
    QCOMPARE(anzeige.KomboEin.size(), 9);
    QCOMPARE(anzeige.KomboAus.size(), 1);
    // Record 3 is in the other list, so index 2 of the income list is record 4. An entry's place
    // in its list therefore does not give its record number; the number at its start does.
    QVERIFY(anzeige.KomboEin.at(1).startsWith(u" 2 "));
    QVERIFY(anzeige.KomboEin.at(2).startsWith(u" 4 "));
}

void RunTest::getipptesWirdGespeichertUndGezaehlt_data()
{
    QTest::addColumn<QList<qint64>>("betraege");
    QTest::addColumn<QString>("ausgabe");
    QTest::addColumn<QString>("anzahl");
    QTest::addColumn<QString>("ausgaben");

    // The editor stands on the last record after starting, so the typed 75.5 replaces the 0 of
    // record 2: 100 + 75.5 = 175.50.
    QTest::newRow("letzter satz") << QList<qint64>{-100 * Euro, 0} << u"75,5"_qs << u" 2"_qs << u"175,50 €"_qs;
    // The typed amount goes into the new record, which the run stores first and then counts as the
    // only one.
    QTest::newRow("leeres kassenbuch") << QList<qint64>{} << u"20"_qs << u" 1"_qs << u"20,00 €"_qs;
}

void RunTest::getipptesWirdGespeichertUndGezaehlt()
{
    QFETCH(QList<qint64>, betraege);
    QFETCH(QString, ausgabe);
    Editorprobe kassenbuch;
    QVERIFY(kassenbuch.starten(saetzeMit(betraege)));
    Editor &editor = kassenbuch.editor;
    // Remembered before the run, so that the stored amount is looked for in the record that was
    // being edited.
    const SatzNr satz = editor.global().Satz;
    // The field filter has already made the comma a point when the run starts.
    editor.felder().CtlAus = ausgabe.replace(u',', u'.');
    Auswertungsanzeige anzeige;

    auswerten(editor, anzeige, Deutsch);

    QTEST(anzeige.TXT_SatzNr, "anzahl");
    QTEST(anzeige.TXT_Aus, "ausgaben");
    // The replace above changed ausgabe in place, so it holds the form with the point here. The
    // field has a magnitude and the ledger a negative amount, hence the minus.
    QCOMPARE(kassenbuch.gespeichert(satz).Betrag, -geldAusText(ausgabe));
    QCOMPARE(editor.felder().CtlAus, ausgabe);
}

void RunTest::ausgabeBleibtImKassenbuchNegativ()
{
    Editorprobe kassenbuch;
    QVERIFY(kassenbuch.starten(saetzeMit(QList<qint64>{-150 * Euro})));
    const QByteArray vorher = kassenbuch.inhalt();
    Auswertungsanzeige anzeige;

    auswerten(kassenbuch.editor, anzeige, Deutsch);

    // Compares the whole file byte by byte. The run adds up the magnitude 150, and neither the
    // file nor the buffer may be left with it.
    QCOMPARE(kassenbuch.inhalt(), vorher);
    QCOMPARE(kassenbuch.gespeichert(1).Betrag, betrag(-150 * Euro));
    QCOMPARE(kassenbuch.editor.global().Puffer.Betrag, betrag(-150 * Euro));
    QVERIFY(anzeige.KomboAus.at(0).startsWith(u" 1"_qs + blanks(24) + u" 150 "_qs));
}

void RunTest::listenWahlAufAktuellenSatzTutNichts()
{
    Editorprobe kassenbuch;
    QVERIFY(kassenbuch.starten(saetzeMit(QList<qint64>{Euro, 2 * Euro, 3 * Euro})));
    Editor &editor = kassenbuch.editor;
    Auswertungsanzeige anzeige;
    auswerten(editor, anzeige, Deutsch);
    const QByteArray vorher = kassenbuch.inhalt();
    // Typed but not stored: choosing the entry of the current record must neither save this text
    // nor load the record over it.
    editor.felder().CtlEin = u"99"_qs;

    // Fetching empties the announcement. The run's own text is dropped here, so that the check
    // below sees only what ListenWahl adds.
    editor.ansageAbholen();
    // The last income entry belongs to record 3, on which the editor stands again after the run.
    ListenWahl(editor, anzeige.KomboEin.at(anzeige.KomboEin.size() - 1));

    QCOMPARE(editor.ansageAbholen(), QString());
    QCOMPARE(kassenbuch.inhalt(), vorher);
    QCOMPARE(editor.global().Satz, SatzNr(3));
    QCOMPARE(editor.felder().CtlEin, u"99"_qs);
}

void RunTest::listenWahlSpeichertUndSpringt()
{
    Editorprobe kassenbuch;
    QVERIFY(kassenbuch.starten(saetzeMit(QList<qint64>{Euro, -2 * Euro, 3 * Euro})));
    Editor &editor = kassenbuch.editor;
    Auswertungsanzeige anzeige;
    auswerten(editor, anzeige, Deutsch);
    // The scroll value is noted because a jump from the list moves the record but leaves CtlRoll
    // as it was.
    const SatzNr rollVorher = editor.felder().CtlRoll.wert;
    editor.felder().CtlEin = u"99"_qs;

    // The only expense entry is that of record 2. The editor is on record 3, so this is a real
    // jump, and the typed 99 has to reach record 3 before record 2 replaces it in the fields.
    ListenWahl(editor, anzeige.KomboAus.at(0));

    QCOMPARE(kassenbuch.gespeichert(3).Betrag, betrag(99 * Euro));
    QCOMPARE(editor.global().Satz, SatzNr(2));
    QCOMPARE(editor.felder().CtlSatzNr, u"2 / 3"_qs);
    // The run's announcement was not fetched before; the jump's message has taken its place and is
    // not appended to it.
    QCOMPARE(editor.ansageAbholen(), u"Datensatz 2 von 3"_qs);
    QCOMPARE(editor.felder().CtlAus, u"2"_qs);
    QCOMPARE(editor.felder().CtlEin, u"0.00"_qs);
    QCOMPARE(editor.felder().CtlRoll.wert, rollVorher);
}

// A record appended with "+" that nothing was typed into is neither stored
// nor counted by the run, which ends on the ledger's last record, nor by a
// list jump; on an empty ledger the run leaves the new record as it was.
void RunTest::neuerSatzOhneEingabe()
{
    Editorprobe kassenbuch;
    QVERIFY(kassenbuch.starten(saetzeMit(QList<qint64>{Euro, -2 * Euro, 3 * Euro})));
    Editor &editor = kassenbuch.editor;
    const QByteArray vorher = kassenbuch.inhalt();
    Auswertungsanzeige anzeige;
    editor.plus();
    auswerten(editor, anzeige, Deutsch);
    QCOMPARE(anzeige.TXT_SatzNr, u" 3"_qs);
    QCOMPARE(editor.felder().CtlSatzNr, u"3 / 3"_qs);
    QCOMPARE(editor.felder().CtlEin, u"3"_qs);

    editor.plus();
    ListenWahl(editor, anzeige.KomboEin.at(0));
    QCOMPARE(editor.felder().CtlSatzNr, u"1 / 3"_qs);
    QVERIFY(kassenbuch.geschriebeneSaetze().isEmpty());
    QCOMPARE(kassenbuch.inhalt(), vorher);

    Editorprobe leer;
    leer.editor.start();
    const EditorFelder felder = leer.f();
    auswerten(leer.editor, anzeige, Deutsch);
    QCOMPARE(anzeige.TXT_SatzNr, u" 0"_qs);
    QCOMPARE(leer.g().Satz, SatzNr(1));
    QCOMPARE(leer.f().CtlSatzNr, u"1 / 0"_qs);
    QCOMPARE(leer.f().CtlBeschreibung, felder.CtlBeschreibung);
    QCOMPARE(leer.groesse(), 0);
}

void RunTest::fehlerBeendetDenLauf_data()
{
    QTest::addColumn<QList<qint64>>("betraege");
    QTest::addColumn<int>("lesefehlerAb"); // records from here on cannot be read; 0: none
    QTest::addColumn<int>("einEintraege");
    QTest::addColumn<int>("ausEintraege");
    // This column and the four after it describe the editor after the error: record number, shown
    // position, both amount fields and the signed amount in the buffer.
    QTest::addColumn<int>("satz");
    QTest::addColumn<QString>("position");
    QTest::addColumn<QString>("ein");
    QTest::addColumn<QString>("aus");
    QTest::addColumn<qint64>("puffer");

    const qint64 groesster = std::numeric_limits<qint64>::max();
    const qint64 kleinster = std::numeric_limits<qint64>::min();
    // A sum out of range stops on the record just loaded.
    QTest::newRow("einnahmen") << QList<qint64>{groesster, 1, -5} << 0 << 1 << 0 << 2 << u"2 / 3"_qs << u"0.0001"_qs
                               << u"0.00"_qs << qint64(1);
    // Record 1 already brings the expenses to the largest value, so the 1 of record 3 no longer
    // fits. The income of record 2 has been entered by then, and the failing record gets no entry.
    QTest::newRow("ausgaben") << QList<qint64>{-groesster, 5, -1} << 0 << 1 << 1 << 3 << u"3 / 3"_qs << u"0.00"_qs
                              << u"0.0001"_qs << qint64(-1);
    // The magnitude of the smallest qint64 is one above the largest, so the run fails on this
    // record alone, without any earlier expense. The field can still show the magnitude, and the
    // buffer keeps the negative amount.
    QTest::newRow("kleinster betrag") << QList<qint64>{7, kleinster, 3} << 0 << 1 << 0 << 2 << u"2 / 3"_qs << u"0.00"_qs
                                      << u"922337203685477.5808"_qs << kleinster;
    // The sum would be (groesster - 2) + 5, which is 3 too much, so record 2 stops the run.
    QTest::newRow("ausgabe ueber 922 billionen, dann 0,0005")
        << QList<qint64>{-(groesster - 2), -5} << 0 << 0 << 1 << 2 << u"2 / 2"_qs << u"0.00"_qs << u"0.0005"_qs
        << qint64(-5);

    // A failed read stops on the record read before it, which the editor
    // then stands on and shows. The reads go in blocks of 128 records: the
    // error is found at its record inside a block and at a block's first
    // record.
    QList<qint64> viele;
    // Odd records are income and even ones expenses. The read error rows below all stop on an even
    // record, so a lost sign would show in the buffer.
    for (int i = 1; i <= 140; ++i)
        viele.append(i % 2 == 1 ? i * Euro : -i * Euro);
    QTest::newRow("lesefehler in satz 3")
        << viele << 3 << 1 << 1 << 2 << u"2 / 140"_qs << u"0.00"_qs << u"2"_qs << -2 * Euro;
    // Record 129 opens the second block. The 128 records of the first are complete, giving 128 / 2
    // = 64 entries in each list.
    QTest::newRow("lesefehler in satz 129")
        << viele << 129 << 64 << 64 << 128 << u"128 / 140"_qs << u"0.00"_qs << u"128"_qs << -128 * Euro;
    // Record 131 is the third of its block. Records 129 and 130 before it still count, which makes
    // 65 entries in each list.
    QTest::newRow("lesefehler in satz 131")
        << viele << 131 << 65 << 65 << 130 << u"130 / 140"_qs << u"0.00"_qs << u"130"_qs << -130 * Euro;
}

// The run stops where the error arises; what it did before stays done, and
// the editor shows the record where it stopped, its buffer as the file
// holds it (never the magnitude the run takes of an expense). The next move
// stores that record as it was, and over no other.
void RunTest::fehlerBeendetDenLauf()
{
    QFETCH(QList<qint64>, betraege);
    QFETCH(int, lesefehlerAb);
    Editorprobe kassenbuch;
    StoerendesDateiSystem &system = kassenbuch.system;
    QVERIFY(kassenbuch.starten(saetzeMit(betraege)));
    const QByteArray vorher = kassenbuch.inhalt();
    Auswertungsanzeige anzeige;
    anzeige.KomboAus.anhaengen(9, betrag(Euro), satzKodieren(satzMit(-Euro, u"vom letzten Lauf"_qs)));
    if (lesefehlerAb > 0)
        system.lesenScheitertAb(off_t(lesefehlerAb - 1) * SatzLaenge);

    if (lesefehlerAb > 0)
        QVERIFY_THROWS_EXCEPTION(DateiFehler, auswerten(kassenbuch.editor, anzeige, Deutsch));
    else
        QVERIFY_THROWS_EXCEPTION(UeberlaufFehler, auswerten(kassenbuch.editor, anzeige, Deutsch));

    const Editor &editor = kassenbuch.editor;
    QTEST(int(anzeige.KomboEin.size()), "einEintraege");
    QTEST(int(anzeige.KomboAus.size()), "ausEintraege");
    QTEST(int(editor.global().Satz), "satz");
    QTEST(editor.felder().CtlSatzNr, "position");
    QTEST(editor.felder().CtlEin, "ein");
    QTEST(editor.felder().CtlAus, "aus");
    QTEST(qint64(editor.global().Puffer.Betrag.zehntausendstel()), "puffer");
    QCOMPARE(editor.felder().CtlBeschreibung, QString());
    QVERIFY(anzeige.TXT_SatzNr.isEmpty());
    QVERIFY(anzeige.TXT_Saldo.isEmpty());
    QCOMPARE(anzeige.saldoFarbe, SaldoFarbe::Anfang);
    QCOMPARE(kassenbuch.inhalt(), vorher);

    system.lesenScheitertAb(-1);
    kassenbuch.editor.pos1();
    QCOMPARE(kassenbuch.inhalt(), vorher);
}

// After the overflow the editor stands on the small expense. Setting its
// amount to 0 keeps the amount that the buffer holds, so that the next move
// stores the file's own -0.0005 and leaves the file as it was.
void RunTest::ueberlaufLaesstKeinGedrehtesVorzeichen()
{
    Editorprobe kassenbuch;
    QVERIFY(kassenbuch.starten(saetzeMit(QList<qint64>{-(std::numeric_limits<qint64>::max() - 2), -5})));
    const QByteArray vorher = kassenbuch.inhalt();
    Editor &editor = kassenbuch.editor;
    Auswertungsanzeige anzeige;
    QVERIFY_THROWS_EXCEPTION(UeberlaufFehler, auswerten(editor, anzeige, Deutsch));

    editor.felder().CtlAus = u"0"_qs;
    editor.pos1();

    // Had the buffer kept the magnitude from the run, the move would have stored +5 here and
    // turned the expense into income.
    QCOMPARE(kassenbuch.gespeichert(2).Betrag, betrag(-5));
    QCOMPARE(kassenbuch.inhalt(), vorher);
    QCOMPARE(editor.global().Satz, SatzNr(1));
}

// The guiless main creates a QCoreApplication, so these tests run without a display. The moc
// include after it is needed because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(RunTest)
#include "run_test.moc"
