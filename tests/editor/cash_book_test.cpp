// A cash book in the editor: which ledgers are cash books (their settings
// file, a close that counted the till), and the note after a store that puts
// a day's end below zero that was not before.

#include "editor/german_amounts.h"
#include "tests/support/editor_fixture.h"

#include <QFile>
#include <QTest>

using namespace selvar;

namespace {

// Balances at the days' ends: 01.03 100, 03.03 -30, 04.03 10.
QList<Datensatz> saetze()
{
    return {datensatz("01.03.2024", 1000000, "Wechselgeld"), datensatz("03.03.2024", -1300000, "Einkauf"),
            datensatz("04.03.2024", 400000, "Verkauf")};
}

bool einstellen(const Editorprobe &u, const QByteArray &text)
{
    return dateiSchreiben(u.pfad() + QStringLiteral(".einstellungen"), text);
}

// The fields of record n as the user types them, then its store: betrag
// with its sign, an expense below zero; a new record starts blank.
void speichern(Editorprobe &u, int n, const QString &datum, const QString &betrag, const QString &beschreibung = {})
{
    if (n <= u.g().Anzahl)
        u.editor.satzAufrufen(SatzNr(n));
    else
        u.editor.EditorLeeren();
    u.f().CtlDatum = datum;
    const bool ausgabe = betrag.startsWith(u'-');
    u.f().CtlEin = ausgabe ? LeererBetrag : betrag;
    u.f().CtlAus = ausgabe ? betrag.mid(1) : LeererBetrag;
    if (!beschreibung.isEmpty())
        u.editor.beschreibungBearbeitet(beschreibung);
    u.editor.SatzSchreiben(SatzNr(n));
}

} // namespace

class CashBookTest : public QObject {
    Q_OBJECT

private slots:
    void kassenbuch_data();
    void kassenbuch();
    void nachDerSpeicherung_data();
    void nachDerSpeicherung();
    void satzanzahlVonAussen();
};

void CashBookTest::kassenbuch_data()
{
    QTest::addColumn<QByteArray>("einstellungen"); // empty: no file; "->": a link to a good one
    QTest::addColumn<bool>("gezaehlt");            // a close with a count in the log
    QTest::addColumn<bool>("kassenbuch");
    QTest::addColumn<QString>("hinweis"); // a part of the one note; empty: none

    QTest::newRow("neither") << QByteArray() << false << false << "";
    QTest::newRow("its settings") << QByteArray("# Ladenkasse\nKassenbuch = ja\n") << false << true << "";
    QTest::newRow("its settings say no") << QByteArray("Kassenbuch = nein\n") << false << false << "";
    QTest::newRow("a counted close") << QByteArray() << true << true << "";
    QTest::newRow("a line that cannot be read")
        << QByteArray("Kassenbuch = jein\n") << false << false
        << "SELVAR.SLV.einstellungen“ ist Zeile 1 fehlerhaft: „Kassenbuch“ ist „ja“ oder „nein“, nicht „jein“. Bis "
           "sie berichtigt ist, gelten die Voreinstellungen.";
    QTest::newRow("a bad line beside a counted close")
        << QByteArray("Kasse = ja\n") << true << true << "ist Zeile 1 fehlerhaft: der Schlüssel „Kasse“ ist unbekannt";
    QTest::newRow("a link") << QByteArray("->") << false << false
                            << "wurde nicht gelesen, weil sie eine symbolische Verknüpfung ist";
}

// Read at every open of the ledger, at the start and from the open dialog;
// the note goes with the open's other notes, and a bad line refuses no open.
void CashBookTest::kassenbuch()
{
    QFETCH(QByteArray, einstellungen);
    QFETCH(bool, gezaehlt);
    QFETCH(bool, kassenbuch);
    QFETCH(QString, hinweis);

    Editorprobe u;
    QVERIFY(u.schreiben(saetze()));
    if (gezaehlt) {
        Dateien dateien(posixDateiSystem(), u.ordner.path());
        dateien.oeffnen(u.pfad(), 1, SatzLaenge);
        dateien.tagAbschliessen(1, QDate(2024, 3, 1), Geld::ausZehntausendsteln(1000000),
                                Geld::ausZehntausendsteln(1000000));
    }
    const QString pfad = u.pfad() + QStringLiteral(".einstellungen");
    if (einstellungen == "->")
        QVERIFY(dateiSchreiben(u.pfad("gut"), "Kassenbuch = ja\n") && QFile::link(u.pfad("gut"), pfad));
    else if (!einstellungen.isEmpty())
        QVERIFY(einstellen(u, einstellungen));

    for (const bool ausDemDialog : {false, true}) {
        if (ausDemDialog)
            u.editor.kassenbuchOeffnen();
        else
            u.editor.start();
        QCOMPARE(u.editor.istKassenbuch(), kassenbuch);
        const QStringList hinweise = u.editor.hinweiseAbholen();
        QCOMPARE(hinweise.size(), hinweis.isEmpty() ? 0 : 1);
        if (!hinweis.isEmpty())
            QVERIFY2(hinweise.first().contains(hinweis), qPrintable(hinweise.first()));
        QCOMPARE(u.f().CtlSatzNr, QStringLiteral("3 / 3"));
    }
}

void CashBookTest::nachDerSpeicherung_data()
{
    QTest::addColumn<bool>("kassenbuch");
    QTest::addColumn<int>("satz");
    QTest::addColumn<QString>("datum");
    QTest::addColumn<QString>("betrag");
    QTest::addColumn<QString>("hinweis"); // empty: none

    const QString danach = u". Eine Kasse kann nicht weniger als nichts enthalten. Der Datensatz ist gespeichert."_qs;
    QTest::newRow("the last day below zero")
        << true << 4 << "04.03.2024"
        << "-20"
        << "Mit dieser Speicherung ist der Kassenbestand am Ende des 04.03.2024 unter null gefallen: -10,00\u00A0€"
               + danach;
    QTest::newRow("back-dated, two days") << true << 4 << "01.03.2024"
                                          << "-150"
                                          << "Mit dieser Speicherung ist der Kassenbestand an 2 Tagen, zuerst am Ende "
                                             "des 01.03.2024, unter null gefallen: -50,00\u00A0€"
                                                 + danach;
    QTest::newRow("to an earlier day with no records before")
        << true << 1 << "28.02.2024"
        << "-0.05"
        << "an 2 Tagen, zuerst am Ende des 28.02.2024, unter null gefallen: -0,05\u00A0€" + danach;
    QTest::newRow("income taken back") << true << 3 << "04.03.2024"
                                       << "20"
                                       << "am Ende des 04.03.2024 unter null gefallen: -10,00\u00A0€" + danach;
    QTest::newRow("deeper on a day below zero already") << true << 2 << "03.03.2024"
                                                        << "-140"
                                                        << "";
    QTest::newRow("out of the minus") << true << 2 << "03.03.2024"
                                      << "-90"
                                      << "";
    QTest::newRow("the description only") << true << 3 << "04.03.2024"
                                          << "40"
                                          << "";
    QTest::newRow("no day") << true << 4 << "Januar"
                            << "-1000"
                            << "";
    QTest::newRow("after the last day, above zero") << true << 4 << "09.03.2024"
                                                    << "-10"
                                                    << "";
    QTest::newRow("an income and expense record") << false << 4 << "04.03.2024"
                                                  << "-20"
                                                  << "";
}

// What the note says, once, after the store that made it; the store has
// happened either way.
void CashBookTest::nachDerSpeicherung()
{
    QFETCH(bool, kassenbuch);
    QFETCH(int, satz);
    QFETCH(QString, datum);
    QFETCH(QString, betrag);
    QFETCH(QString, hinweis);

    Editorprobe u;
    if (kassenbuch)
        QVERIFY(einstellen(u, "Kassenbuch = ja\n"));
    QVERIFY(u.starten(saetze()));
    QCOMPARE(u.editor.hinweiseAbholen(), QStringList());

    speichern(u, satz, datum, betrag, QStringLiteral("neu"));
    const QStringList hinweise = u.editor.hinweiseAbholen();
    QCOMPARE(hinweise.size(), hinweis.isEmpty() ? 0 : 1);
    if (!hinweis.isEmpty())
        QVERIFY2(hinweise.first().endsWith(hinweis), qPrintable(hinweise.first()));
    QCOMPARE(u.gespeichert(satz).Datum, Festtext(datum, DatumBreite));
    QCOMPARE(u.editor.hinweiseAbholen(), QStringList());

    // The same store once more, and any store that keeps the days as they
    // are, says nothing.
    speichern(u, satz, datum, betrag, QStringLiteral("wieder"));
    QCOMPARE(u.editor.hinweiseAbholen(), QStringList());
}

// Where another program added records, the balances are read anew from the
// file: the next store is judged with them.
void CashBookTest::satzanzahlVonAussen()
{
    Editorprobe u;
    QVERIFY(einstellen(u, "Kassenbuch = ja\n"));
    QVERIFY(u.starten(saetze()));
    QVERIFY(satzSchreibenAn(u.pfad(), 4, datensatz("05.03.2024", -50000, "von außen")));
    u.f().CtlBeschreibung = QStringLiteral("geändert");
    QVERIFY_THROWS_EXCEPTION(DateiFehler, u.editor.SatzSchreiben(3));
    u.editor.hinweiseAbholen();
    u.editor.SatzSchreiben(3);

    // 10 - 5 - 6 below zero only with the record from outside.
    speichern(u, 5, "06.03.2024", "-6");
    const QStringList hinweise = u.editor.hinweiseAbholen();
    QCOMPARE(hinweise.size(), 1);
    QVERIFY2(hinweise.first().contains(u"am Ende des 06.03.2024 unter null gefallen: -1,00\u00A0€"),
             qPrintable(hinweise.first()));
}

QTEST_GUILESS_MAIN(CashBookTest)
#include "cash_book_test.moc"
