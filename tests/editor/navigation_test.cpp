// The navigation buttons, "+" with its append and limit, the scroll bar's
// change handling, and that no sequence of actions overwrites a stored record.

#include "editor/write_protection.h"
#include "tests/support/editor_fixture.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTest>

using namespace selvar;

namespace {

using Knopf = void (Editor::*)();

// The caption has to match a key exactly. An unknown one gives a null member pointer, which must
// not be called.
Knopf knopf(const QString &beschriftung)
{
    static const QHash<QString, Knopf> knoepfe{
        {QStringLiteral("Pos1"), &Editor::pos1},   {QStringLiteral("-"), &Editor::minus},
        {QStringLiteral("-10"), &Editor::minus10}, {QStringLiteral("+"), &Editor::plus},
        {QStringLiteral("+10"), &Editor::plus10},  {QStringLiteral("Ende"), &Editor::ende},
    };
    return knoepfe.value(beschriftung);
}

// The parentheses around the member access are needed, because a call binds tighter than the
// operator that applies a member pointer.
void druecken(Editorprobe &u, const QString &beschriftung)
{
    (u.editor.*knopf(beschriftung))();
}

// A button, "Rollen n" (the scroll bar to n) or "Datum" (the focus into the
// date field and out again).
void handeln(Editorprobe &u, const QString &handlung)
{
    if (handlung.startsWith(u"Rollen ")) {
        u.editor.rollGeaendert(handlung.mid(7).toInt());
    } else if (handlung == u"Datum") {
        u.editor.fokusWechsel(std::nullopt, Feld::Datum);
        u.editor.fokusWechsel(Feld::Datum, std::nullopt);
    } else {
        druecken(u, handlung);
    }
}

} // namespace

class NavigationTest : public QObject {
    Q_OBJECT

private slots:
    void bewegungen_data();
    void bewegungen();
    void nachDemAnhaengen();
    void plusOhneBetragTutNichts_data();
    void plusOhneBetragTutNichts();
    void anhaengeGrenze_data();
    void anhaengeGrenze();
    void plus10Ueberlauf();

    void benutzerRollt();
    void erstesRollenKlemmtOhneZweiteBehandlung_data();
    void erstesRollenKlemmtOhneZweiteBehandlung();
    void rollenAusserhalbDesBereichs();
    void bereichEinesFrueherenKassenbuchs();
    void rollFehlerSetztPositionZurueck();

    void neuerSatzOhneEingabe_data();
    void neuerSatzOhneEingabe();
    void neuerSatzMitEingabe_data();
    void neuerSatzMitEingabe();
    void plusAufSchreibgeschuetztem_data();
    void plusAufSchreibgeschuetztem();
    void plusAufLeeremKassenbuch();
    void endeAufLeeremKassenbuch();
    void anhaengenZurueckAnhaengen();
    void zufaelligeFolgen_data();
    void zufaelligeFolgen();
};

// satz is the editor's record and rollWert the value of the scroll bar. They are separate columns
// because they differ after an append. geschrieben lists the records written by the one click.
void NavigationTest::bewegungen_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<QString>("knopf");
    QTest::addColumn<int>("satz");
    QTest::addColumn<QString>("position");
    QTest::addColumn<int>("rollWert");
    QTest::addColumn<QList<int>>("geschrieben");
    // A move stores the edited record it leaves, once.
    QTest::newRow("+10 von 2") << 2 << "+10" << 12 << "12 / 12" << 12 << QList<int>{2};
    QTest::newRow("-10 von 12") << 12 << "-10" << 2 << "2 / 12" << 2 << QList<int>{12};
    // 11 - 10 = 1 is the lowest position this button can reach.
    QTest::newRow("-10 von 11") << 11 << "-10" << 1 << "1 / 12" << 1 << QList<int>{11};
    // 10 - 10 = 0 is no record. The button then does nothing at all instead of stopping at record
    // 1, and the edited text is not stored.
    QTest::newRow("-10 von 10") << 10 << "-10" << 10 << "10 / 12" << 10 << QList<int>{};
    // The same at the upper end: 3 + 10 = 13 is beyond the twelve records, so there is no move to
    // the last one.
    QTest::newRow("+10 von 3") << 3 << "+10" << 3 << "3 / 12" << 3 << QList<int>{};
    QTest::newRow("+ von 5") << 5 << "+" << 6 << "6 / 12" << 6 << QList<int>{5};
    // The append raises position and count to 13, while the scroll bar stays at 12. Record 12 is
    // written on leaving; record 13 is not in the file yet.
    QTest::newRow("+ von 12 haengt an") << 12 << "+" << 13 << "13 / 13" << 12 << QList<int>{12};
    QTest::newRow("Pos1 von 1") << 1 << "Pos1" << 1 << "1 / 12" << 1 << QList<int>{};
    QTest::newRow("Pos1 von 7") << 7 << "Pos1" << 1 << "1 / 12" << 1 << QList<int>{7};
    QTest::newRow("- von 1") << 1 << "-" << 1 << "1 / 12" << 1 << QList<int>{};
    QTest::newRow("- von 7") << 7 << "-" << 6 << "6 / 12" << 6 << QList<int>{7};
    QTest::newRow("Ende von 12") << 12 << "Ende" << 12 << "12 / 12" << 12 << QList<int>{};
    QTest::newRow("Ende von 4") << 4 << "Ende" << 12 << "12 / 12" << 12 << QList<int>{4};
}

void NavigationTest::bewegungen()
{
    QFETCH(int, start);
    QFETCH(QString, knopf);
    QFETCH(int, satz);
    QFETCH(QList<int>, geschrieben);
    Editorprobe u;
    // With its log begun, so that the store reads no more than its record.
    QVERIFY(u.schreiben(ersteSaetze(12, nummerierterSatz)));
    QVERIFY(dateiSchreiben(protokollPfad(u.pfad()), protokollFuer(u.inhalt())));
    u.editor.start();
    QList<Datensatz> saetze = ersteSaetze(12, nummerierterSatz);
    u.editor.rollGeaendert(start);
    QCOMPARE(u.g().Satz, start);
    u.geschriebeneSaetze();
    u.geleseneSaetze();
    u.editor.ansageAbholen();

    u.f().CtlBeschreibung = QStringLiteral("geändert");
    druecken(u, knopf);
    QCOMPARE(u.g().Satz, satz);
    QTEST(u.f().CtlSatzNr, "position");
    QTEST(int(u.f().CtlRoll.wert), "rollWert");
    QCOMPARE(u.geschriebeneSaetze(), geschrieben);
    // A move reads the record it goes to once, and a screen reader hears
    // where the editor now stands.
    const bool bewegt = satz != start;
    // (The store of the record left reads its old bytes for the log.)
    QList<int> gelesen = u.geleseneSaetze();
    gelesen.removeAll(start);
    QCOMPARE(gelesen, bewegt && satz <= 12 ? QList<int>{satz} : QList<int>{});
    const QString angehaengt = satz > 12 ? QStringLiteral("neuer ") : QString();
    QCOMPARE(u.editor.ansageAbholen(),
             bewegt ? angehaengt + QStringLiteral("Datensatz %1 von %2").arg(satz).arg(u.g().Anzahl) : QString());
    QCOMPARE(u.editor.ansageAbholen(), QString());
    // Only the record left changed; the records moved past were not written.
    if (!geschrieben.isEmpty())
        saetze[start - 1].Beschreibung = Festtext(QStringLiteral("geändert"), BeschreibungBreite);
    QCOMPARE(u.inhalt(), kassenbuchBytes(saetze));
    if (geschrieben.isEmpty()) {
        QCOMPARE(u.f().CtlBeschreibung, QStringLiteral("geändert")); // nothing happened
    } else if (satz <= 12) {
        QCOMPARE(u.f().CtlDatum, nummerierterSatz(satz).Datum);
        QCOMPARE(u.f().CtlBeschreibung, ohneFuellung(nummerierterSatz(satz).Beschreibung.replace("\r\n", "\n")));
    } else {
        QCOMPARE(u.f().CtlDatum, FesterTagText);
        QCOMPARE(u.f().CtlBeschreibung, QString());
        QCOMPARE(u.f().CtlRoll.maximum, 13);
    }
}

void NavigationTest::nachDemAnhaengen()
{
    Editorprobe u;
    QVERIFY(u.starten(ersteSaetze(12, nummerierterSatz)));
    u.editor.plus();
    QCOMPARE(u.f().CtlSatzNr, QStringLiteral("13 / 13"));
    // The count says 13 but the file still has twelve records: an append reaches the disk when the
    // record is stored.
    QCOMPARE(u.groesse(), 12 * SatzLaenge);
    QCOMPARE(u.f().CtlEin, LeererBetrag);
    QCOMPARE(u.f().CtlAus, LeererBetrag);
    u.geschriebeneSaetze();

    // Neither click leaves record 13: it is the last one already, and 13 + 10 is beyond the count.
    // So the blank record is not written.
    u.editor.ende();
    u.editor.plus10();
    QVERIFY(u.geschriebeneSaetze().isEmpty());
    QCOMPARE(u.g().Satz, 13);

    // Set past the key filter, which would have made the comma a point. Reading stops at the
    // comma, so 4 is stored, as an expense of -40000 ten-thousandths.
    u.f().CtlAus = QStringLiteral("4,5");
    u.editor.minus();
    QCOMPARE(u.f().CtlSatzNr, QStringLiteral("12 / 13"));
    // Leaving the appended record stores it, and the file grows by one record.
    QCOMPARE(u.groesse(), 13 * SatzLaenge);
    QCOMPARE(u.gespeichert(13), datensatz(FesterTagText, -40000, QString()));
    QCOMPARE(u.geschriebeneSaetze(), QList<int>{13}); // the position was 12 already
}

void NavigationTest::plusOhneBetragTutNichts_data()
{
    QTest::addColumn<int>("anzahl");
    QTest::addColumn<int>("start");
    QTest::addColumn<QString>("ein");
    QTest::addColumn<QString>("aus");
    // Without an amount "+" refuses in the middle of the ledger too, although there is a next
    // record to go to.
    QTest::newRow("mitten") << 12 << 5 << "0.00"
                            << "0.00";
    // A text that is no number and an empty field count as no amount, just like 0.00.
    QTest::newRow("am Ende") << 12 << 12 << "abc"
                             << "";
    QTest::newRow("leeres Kassenbuch") << 0 << 1 << "0.00"
                                       << "0.00";
}

void NavigationTest::plusOhneBetragTutNichts()
{
    QFETCH(int, anzahl);
    QFETCH(int, start);
    Editorprobe u;
    QVERIFY(u.starten(ersteSaetze(anzahl, nummerierterSatz)));
    u.editor.rollGeaendert(start);
    QFETCH(QString, ein);
    QFETCH(QString, aus);
    u.f().CtlEin = ein;
    u.f().CtlAus = aus;
    u.f().CtlBeschreibung = QStringLiteral("getippt");
    u.geschriebeneSaetze();

    u.editor.plus();
    QCOMPARE(u.g().Satz, start);
    QCOMPARE(u.g().Anzahl, anzahl);
    QCOMPARE(u.f().CtlBeschreibung, QStringLiteral("getippt"));
    QVERIFY(u.geschriebeneSaetze().isEmpty());

    // The other moves still leave such a record.
    u.editor.pos1();
    u.editor.ende();
    QCOMPARE(u.g().Satz, u.g().Anzahl);
    QCOMPARE(u.gespeichert(start).Beschreibung, Festtext(QStringLiteral("getippt"), BeschreibungBreite));
}

// At 10000 records "+" stops appending. 9999 of 10000 is a plain move and 9999 of 9999 still
// appends the last one allowed. A file with 10005 records opens in full but is not made longer.
void NavigationTest::anhaengeGrenze_data()
{
    QTest::addColumn<int>("anzahl");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("nachPlus");
    QTest::newRow("9999 von 10000") << 10000 << 9999 << 10000;
    QTest::newRow("10000 von 10000") << 10000 << 10000 << 10000;
    QTest::newRow("anderswo geschrieben") << 10005 << 10005 << 10005;
    QTest::newRow("Anhaengen bis zur Grenze") << 9999 << 9999 << 10000;
}

void NavigationTest::anhaengeGrenze()
{
    QFETCH(int, anzahl);
    QFETCH(int, start);
    QFETCH(int, nachPlus);
    Editorprobe u;
    QVERIFY(u.schreibenLeer(anzahl));
    u.editor.start();
    QCOMPARE(u.g().Satz, anzahl); // also beyond the scroll bar's first maximum
    u.editor.rollGeaendert(start);
    QCOMPARE(u.g().Satz, start);

    // With no amount "+" would refuse for that reason, and the limit would not be tested.
    u.f().CtlEin = QStringLiteral("5");
    u.editor.plus();
    QCOMPARE(u.g().Satz, nachPlus);

    // On the last record at the limit "+" changes nothing, typed text included.
    u.f().CtlEin = QStringLiteral("6");
    u.f().CtlBeschreibung = QStringLiteral("getippt");
    // Copies, not references, so they keep the state before the click.
    const EditorFelder vorher = u.f();
    const Global zustand = u.g();
    const qint64 groesse = u.groesse();
    // In two of the rows the first "+" has stored record 9999; that write must not count below.
    u.geschriebeneSaetze();
    u.editor.plus();
    QCOMPARE(u.g().Satz, zustand.Satz);
    QCOMPARE(u.g().Anzahl, zustand.Anzahl);
    QCOMPARE(u.g().Puffer, zustand.Puffer);
    QCOMPARE(u.f().CtlBeschreibung, vorher.CtlBeschreibung);
    QCOMPARE(u.f().CtlEin, vorher.CtlEin);
    QCOMPARE(u.f().CtlSatzNr, vorher.CtlSatzNr);
    QCOMPARE(u.f().CtlRoll.maximum, vorher.CtlRoll.maximum);
    QVERIFY(u.geschriebeneSaetze().isEmpty());
    QCOMPARE(u.groesse(), groesse);
}

// 32767 is the largest 16-bit signed number. 32757 + 10 just reaches it, whereas 32758 + 10 =
// 32768 does not fit and raises an overflow error instead of being taken as a position beyond the
// count.
void NavigationTest::plus10Ueberlauf()
{
    Editorprobe u;
    QVERIFY(u.schreibenLeer(32767));
    u.editor.start();
    u.editor.rollGeaendert(32757);
    u.editor.plus10();
    QCOMPARE(u.f().CtlSatzNr, QStringLiteral("32767 / 32767"));

    u.editor.rollGeaendert(32758);
    u.f().CtlEin = QStringLiteral("5");
    u.geschriebeneSaetze();
    QVERIFY_THROWS_EXCEPTION(UeberlaufFehler, u.editor.plus10());
    // The sum fails before anything is stored, so position, typed amount and file are as before.
    QCOMPARE(u.g().Satz, 32758);
    QCOMPARE(u.f().CtlEin, QStringLiteral("5"));
    QVERIFY(u.geschriebeneSaetze().isEmpty());
}

void NavigationTest::benutzerRollt()
{
    Editorprobe u;
    QVERIFY(u.starten(ersteSaetze(12, nummerierterSatz)));
    u.editor.rollGeaendert(3);
    u.f().CtlEin = QStringLiteral("33");
    u.geschriebeneSaetze();

    u.editor.rollGeaendert(9);
    QCOMPARE(u.geschriebeneSaetze(), QList<int>{3});
    // 33 is 330000 ten-thousandths; the record held 32500 before, so the typed amount has replaced
    // it.
    QCOMPARE(u.gespeichert(3).Betrag, Geld::ausZehntausendsteln(330000));
    QCOMPARE(u.f().CtlSatzNr, QStringLiteral("9 / 12"));
    QCOMPARE(u.f().CtlDatum, nummerierterSatz(9).Datum);
    const Rollbalken &roll = u.f().CtlRoll;
    // The range after a move runs from 1 to the number of records.
    QCOMPARE(roll.minimum, 1);
    QCOMPARE(roll.maximum, 12);
    QCOMPARE(roll.wert, 9);
    QCOMPARE(roll.kleinerSchritt, 1);
    QCOMPARE(roll.grosserSchritt, 10);
}

void NavigationTest::erstesRollenKlemmtOhneZweiteBehandlung_data()
{
    QTest::addColumn<int>("anzahl");
    QTest::addColumn<QList<int>>("geschrieben");
    QTest::addColumn<QString>("ein");                            // typed into the income field first; empty: nothing
    QTest::newRow("ein Satz") << 1 << QList<int>{} << QString(); // stored unchanged
    QTest::newRow("leeres Kassenbuch, Betrag getippt") << 0 << QList<int>{1} << u"5"_qs;
}

// After a start on one record or none the range is still 1 … 10000; the
// handling's own range clamps the position back without a second run.
void NavigationTest::erstesRollenKlemmtOhneZweiteBehandlung()
{
    QFETCH(int, anzahl);
    Editorprobe u;
    QVERIFY(u.starten(ersteSaetze(anzahl, nummerierterSatz)));
    QCOMPARE(u.f().CtlRoll.maximum, 10000);
    QFETCH(QString, ein);
    if (!ein.isEmpty())
        u.f().CtlEin = ein;

    u.editor.rollGeaendert(5000);
    QTEST(u.geschriebeneSaetze(), "geschrieben");
    QCOMPARE(u.g().Satz, 1);
    QCOMPARE(u.g().Anzahl, 1); // an empty ledger counts the record just stored
    QCOMPARE(u.f().CtlSatzNr, QStringLiteral("1 / 1"));
    QCOMPARE(u.f().CtlRoll.wert, 1);
    QCOMPARE(u.f().CtlRoll.maximum, 1);
    QCOMPARE(u.groesse(), SatzLaenge);
}

void NavigationTest::rollenAusserhalbDesBereichs()
{
    Editorprobe u;
    QVERIFY(u.starten(ersteSaetze(12, nummerierterSatz)));
    u.editor.rollGeaendert(20000); // clamps to 12, the position it has
    QVERIFY(u.geschriebeneSaetze().isEmpty());
    // A value below the range clamps to 1. Unlike the call above this is a real move, away from
    // record 12.
    u.editor.rollGeaendert(-5);
    QCOMPARE(u.g().Satz, 1);
    QCOMPARE(u.f().CtlRoll.wert, 1);
    QVERIFY(u.geschriebeneSaetze().isEmpty()); // record 12 was not edited
}

// After the open-ledger dialog the range can still belong to the ledger
// opened before.
void NavigationTest::bereichEinesFrueherenKassenbuchs()
{
    Editorprobe u;
    QVERIFY(u.starten(ersteSaetze(12, nummerierterSatz)));
    u.editor.rollGeaendert(5);
    QVERIFY(u.schreiben(ersteSaetze(20, nummerierterSatz), QStringLiteral("gross.slv")));
    QVERIFY(u.schreiben(ersteSaetze(3, nummerierterSatz), QStringLiteral("klein.slv")));

    u.g().Dateiname = QStringLiteral("gross.slv");
    u.editor.kassenbuchOeffnen();
    // Opening a ledger does not adjust the range: it still ends at 12, although the editor stands
    // on record 20 of 20.
    QCOMPARE(u.f().CtlRoll.maximum, 12);
    u.geschriebeneSaetze();
    // A move asks for a position beyond the old range: still one move.
    u.editor.minus();
    QCOMPARE(u.g().Satz, 19);
    QCOMPARE(u.f().CtlRoll.wert, 19);
    QCOMPARE(u.f().CtlRoll.maximum, 20);
    QVERIFY(u.geschriebeneSaetze().isEmpty());

    u.g().Dateiname = QStringLiteral("klein.slv");
    u.editor.kassenbuchOeffnen();
    // 10 is within the range left over from the twenty records, so the first clamp lets it
    // through; the new count of 3 then stops it.
    u.editor.rollGeaendert(10); // beyond the three records
    QCOMPARE(u.g().Satz, 3);
    QCOMPARE(u.f().CtlRoll.wert, 3);
    QCOMPARE(u.f().CtlSatzNr, QStringLiteral("3 / 3"));
    QVERIFY(u.geschriebeneSaetze().isEmpty());
}

void NavigationTest::rollFehlerSetztPositionZurueck()
{
    Editorprobe u;
    QVERIFY(u.starten(ersteSaetze(12, nummerierterSatz)));
    // One ten-thousandth above the largest amount a signed 64-bit count of ten-thousandths can
    // hold, 922337203685477.5807.
    u.f().CtlEin = QStringLiteral("922337203685477.5808");
    QVERIFY_THROWS_EXCEPTION(UeberlaufFehler, u.editor.rollGeaendert(4));
    // The scroll bar had already been moved when storing record 12 failed. It has to go back, or
    // it would show another record than the one in the window.
    QCOMPARE(u.f().CtlRoll.wert, 12);
    QCOMPARE(u.g().Satz, 12);

    // A second cause with the same outcome: the amount is fine now, but the write fails.
    u.system.setzen(StoerendesDateiSystem::Stoerung::PlatzVoll);
    u.f().CtlEin = QStringLiteral("1");
    QVERIFY_THROWS_EXCEPTION(DateiFehler, u.editor.rollGeaendert(4));
    QCOMPARE(u.f().CtlRoll.wert, 12);
    QCOMPARE(u.g().Satz, 12);
}

void NavigationTest::neuerSatzOhneEingabe_data()
{
    QTest::addColumn<int>("anzahl"); // records of the ledger; 0: the new record is its first
    QTest::addColumn<QStringList>("handlungen");
    QTest::addColumn<int>("satz");
    QTest::addColumn<QString>("position");
    QTest::newRow("+, Pos1") << 12 << QStringList{"+", "Pos1"} << 1 << "1 / 12";
    QTest::newRow("+, -") << 12 << QStringList{"+", "-"} << 12 << "12 / 12";
    QTest::newRow("+, -10") << 12 << QStringList{"+", "-10"} << 3 << "3 / 12";
    QTest::newRow("+, Rollen") << 12 << QStringList{"+", "Rollen 5"} << 5 << "5 / 12";
    // The scroll bar still stands on record 12 after the append.
    QTest::newRow("+, Rollen ans neue Ende") << 12 << QStringList{"+", "Rollen 13"} << 12 << "12 / 12";
    // "Ende" and "+" on the new record do nothing.
    QTest::newRow("+, Ende, +, -") << 12 << QStringList{"+", "Ende", "+", "-"} << 12 << "12 / 12";
    QTest::newRow("+, Datum, Pos1") << 12 << QStringList{"+", "Datum", "Pos1"} << 1 << "1 / 12";
    // On an empty ledger there is no record to go to: the new one stays.
    QTest::newRow("leer, Ende") << 0 << QStringList{"Ende"} << 1 << "1 / 0";
    QTest::newRow("leer, Datum, Rollen") << 0 << QStringList{"Datum", "Rollen 5000", "Ende"} << 1 << "1 / 0";
}

// A record appended with "+", or the first of an empty ledger, that is left
// as the program filled it (the date fill included) is not stored when the
// editor leaves it: the ledger keeps its bytes and its count.
void NavigationTest::neuerSatzOhneEingabe()
{
    QFETCH(int, anzahl);
    QFETCH(QStringList, handlungen);
    Editorprobe u;
    QVERIFY(u.starten(ersteSaetze(anzahl, nummerierterSatz)));
    const QByteArray vorher = u.inhalt();
    const EditorFelder amAnfang = u.f();

    for (const QString &handlung : handlungen)
        handeln(u, handlung);
    QVERIFY(u.geschriebeneSaetze().isEmpty());
    QCOMPARE(u.inhalt(), vorher);
    QCOMPARE(u.g().Anzahl, anzahl);
    QTEST(int(u.g().Satz), "satz");
    QTEST(u.f().CtlSatzNr, "position");
    if (anzahl > 0) {
        QCOMPARE(u.f().CtlRoll.maximum, anzahl);
    } else {
        QCOMPARE(u.f().CtlEin, amAnfang.CtlEin);
        QCOMPARE(u.f().CtlBeschreibung, amAnfang.CtlBeschreibung);
    }

    // The next record typed is appended after the ledger's last one.
    u.editor.ende();
    u.f().CtlEin = QStringLiteral("7");
    u.editor.plus();
    QCOMPARE(u.geschriebeneSaetze(), QList<int>{std::max(anzahl, 1)});
    QCOMPARE(u.g().Anzahl, std::max(anzahl, 1) + 1);
}

void NavigationTest::neuerSatzMitEingabe_data()
{
    QTest::addColumn<int>("anzahl"); // 0: the new record is the first of an empty ledger
    QTest::addColumn<int>("feld");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("gespeichert");
    const QByteArray heute = FesterTagText.toLatin1();
    QTest::newRow("Datum") << 12 << int(Feld::Datum) << "01.04.2024" << rohSatz("01.04.2024", 0, "");
    QTest::newRow("Ausgabe") << 12 << int(Feld::Aus) << "4.5" << rohSatz(heute, -45000, "");
    QTest::newRow("nur eine Beschreibung") << 12 << int(Feld::Beschreibung) << "Notiz" << rohSatz(heute, 0, "Notiz");
    QTest::newRow("leer, Beschreibung") << 0 << int(Feld::Beschreibung) << "Notiz" << rohSatz("", 0, "Notiz");
}

// A new record that was typed into is stored as any other when it is left.
void NavigationTest::neuerSatzMitEingabe()
{
    QFETCH(int, anzahl);
    QFETCH(int, feld);
    QFETCH(QString, text);
    Editorprobe u;
    QVERIFY(u.starten(ersteSaetze(anzahl, nummerierterSatz)));
    if (anzahl > 0)
        u.editor.plus();
    QString *const felder[] = {&u.f().CtlDatum, &u.f().CtlEin, &u.f().CtlAus, &u.f().CtlBeschreibung};
    *felder[feld] = text;
    u.geschriebeneSaetze();

    u.editor.rollGeaendert(2);
    QCOMPARE(u.geschriebeneSaetze(), QList<int>{anzahl + 1});
    QCOMPARE(u.g().Anzahl, anzahl + 1);
    QTEST(u.inhalt().mid(anzahl * SatzLaenge), "gespeichert");
}

void NavigationTest::plusAufSchreibgeschuetztem_data()
{
    QTest::addColumn<QString>("ein");
    QTest::newRow("mit Betrag") << QStringLiteral("5");
    // On a ledger that can be written, a missing amount makes "+" do nothing in silence. Here it
    // must still give the reason, so the protection outweighs the missing amount.
    QTest::newRow("ohne Betrag") << QStringLiteral("0.00");
}

// A ledger that may not be written: "+" on its last record appends nothing
// and says why, in the words the window shows, where the record has an
// amount; without one "+" does nothing, as on any ledger. The moves before
// it work.
void NavigationTest::plusAufSchreibgeschuetztem()
{
    Editorprobe u;
    QVERIFY(u.schreiben(ersteSaetze(3, nummerierterSatz)));
    u.system.setzen(StoerendesDateiSystem::Stoerung::KeinSchreibrecht, StoerendesDateiSystem::Ziel::Kassenbuch);
    u.editor.start();
    QCOMPARE(u.f().schreibschutz, Schreibschutz::OhneSchreibrecht);
    QCOMPARE(u.f().TXT_Datei, StandardKassenbuch + SchreibgeschuetztZusatz);
    QCOMPARE(u.editor.ansageAbholen(),
             StandardKassenbuch + SchreibgeschuetztZusatz + QStringLiteral(", Datensatz 3 von 3"));
    u.editor.pos1();
    u.editor.plus();
    QCOMPARE(u.g().Satz, 2);

    u.editor.ende();
    QFETCH(QString, ein);
    u.f().CtlEin = ein;
    const bool mitBetrag = TextWert(ein) > 0;
    try {
        u.editor.plus();
        QVERIFY2(!mitBetrag, "appended to a read-only ledger");
    } catch (const NurLesendFehler &f) {
        QVERIFY2(mitBetrag, "told why a record without an amount cannot be appended");
        QVERIFY2(f.meldung().contains(StandardKassenbuch), qPrintable(f.meldung()));
        QVERIFY2(f.meldung().contains(schreibschutzGrund(Schreibschutz::OhneSchreibrecht)), qPrintable(f.meldung()));
    }
    QCOMPARE(u.g().Satz, 3);
    QCOMPARE(u.g().Anzahl, 3);
    QCOMPARE(u.f().CtlSatzNr, QStringLiteral("3 / 3"));
    QCOMPARE(u.f().CtlEin, ein);
    QCOMPARE(u.inhalt(), kassenbuchBytes(ersteSaetze(3, nummerierterSatz)));

    // A ledger that may be written shows no reason.
    u.system.setzen(StoerendesDateiSystem::Stoerung::Keine);
    u.editor.kassenbuchOeffnen();
    QCOMPARE(u.f().schreibschutz, Schreibschutz::Keiner);
    QCOMPARE(u.f().TXT_Datei, StandardKassenbuch);
    QCOMPARE(schreibschutzGrund(Schreibschutz::Keiner), QString());
}

void NavigationTest::plusAufLeeremKassenbuch()
{
    Editorprobe u;
    u.editor.start();
    u.f().CtlDatum = QStringLiteral("01.01.2024");
    u.f().CtlEin = QStringLiteral("5");
    u.editor.plus();
    // One click does two things: it stores record 1, which makes the count 1, and appends record
    // 2.
    QCOMPARE(u.f().CtlSatzNr, QStringLiteral("2 / 2"));
    QCOMPARE(u.g().Satz, 2);
    QCOMPARE(u.g().Anzahl, 2);
    // "keine" is the text the window shows at the start; it is stored because the test did not
    // replace it.
    QCOMPARE(u.gespeichert(1), datensatz(QStringLiteral("01.01.2024"), 50000, QStringLiteral("keine")));
    QCOMPARE(u.groesse(), SatzLaenge);
    QCOMPARE(u.f().CtlDatum, FesterTagText);
    // The starting range of 10000 grows by the one appended record, as no move has yet fitted it
    // to the ledger.
    QCOMPARE(u.f().CtlRoll.maximum, 10001);
    QCOMPARE(u.f().CtlRoll.wert, 1);
}

void NavigationTest::endeAufLeeremKassenbuch()
{
    Editorprobe u;
    u.editor.start();
    u.f().CtlDatum = QStringLiteral("x");
    u.f().CtlAus = QStringLiteral("3");
    u.editor.ende();
    // Ende does not change the position here, yet it stores record 1 and so makes the count 1.
    QCOMPARE(u.f().CtlSatzNr, QStringLiteral("1 / 1"));
    QCOMPARE(u.g().Satz, 1);
    QCOMPARE(u.groesse(), SatzLaenge);
    // The date is not checked on storing: a single letter is kept and shown again padded to the
    // width of the field.
    QCOMPARE(u.f().CtlDatum, Festtext(QStringLiteral("x"), DatumBreite));
    QCOMPARE(u.f().CtlAus, QStringLiteral("3"));
}

void NavigationTest::anhaengenZurueckAnhaengen()
{
    Editorprobe u;
    u.editor.start();
    // The amount is set along with the text because "+" refuses a record without one.
    const auto tippen = [&u](const QString &was) {
        u.f().CtlEin = QStringLiteral("1");
        u.f().CtlBeschreibung = was;
    };
    tippen(QStringLiteral("A"));
    u.editor.ende();
    u.editor.plus();
    tippen(QStringLiteral("B"));
    // Stores B as record 2 and goes back to record 1, so that the next "+" has to move and not
    // append.
    u.editor.minus();
    u.editor.plus(); // back to B
    QCOMPARE(u.f().CtlBeschreibung.trimmed(), QStringLiteral("B"));
    u.editor.plus(); // append record 3
    tippen(QStringLiteral("C"));
    // Stores C as record 3 by way of the scroll bar, so storing is tried through a third path
    // besides Ende and \"-\".
    u.editor.rollGeaendert(1);
    u.editor.ende();
    u.editor.plus(); // append record 4, left unstored
    QCOMPARE(u.f().CtlSatzNr, QStringLiteral("4 / 4"));

    // The fourth record is counted in the window but not in the file, which holds the three that
    // were left.
    QCOMPARE(u.groesse(), 3 * SatzLaenge);
    QStringList gespeichert;
    for (int n = 1; n <= 3; ++n)
        gespeichert.append(u.gespeichert(n).Beschreibung.trimmed());
    QCOMPARE(gespeichert, (QStringList{"A", "B", "C"}));
}

// The seeds are fixed, so a row plays the same sequence on each run and a failure can be repeated.
void NavigationTest::zufaelligeFolgen_data()
{
    QTest::addColumn<quint32>("saat");
    QTest::addColumn<int>("anfangsSaetze");
    QTest::newRow("leer, Saat 1") << 1u << 0;
    QTest::newRow("leer, Saat 2") << 2u << 0;
    QTest::newRow("drei Saetze, Saat 3") << 3u << 3;
    QTest::newRow("drei Saetze, Saat 4") << 4u << 3;
}

// Random clicks, scrolls, edits and reopenings. Every description typed
// carries the record it was typed on; a stored record may only move forward
// from its first content to texts typed on it later, never to another
// record's text and never back to a blank.
void NavigationTest::zufaelligeFolgen()
{
    QFETCH(quint32, saat);
    QFETCH(int, anfangsSaetze);
    qInfo("Saat %u", saat);
    QRandomGenerator zufall(saat);
    Editorprobe u;
    QVERIFY(u.starten(ersteSaetze(anfangsSaetze, nummerierterSatz)));

    QHash<int, int> stand; // record → 0 blank, 1 as at the start, n ≥ 2 typed text n
    // 0 and 1 are taken by the blank and the starting content, so typed texts count from 2.
    int naechsterText = 2;
    static const QRegularExpression getippt(QStringLiteral("^auf (\\d+) #(\\d+)$"));
    static const QStringList knoepfe{"Pos1", "-", "-10", "+", "+10", "Ende"};

    for (int schritt = 0; schritt < 300; ++schritt) {
        QString aktion;
        // 0 to 6 with equal chance. 5 and 6 press a button, and so does 4 except for one time in
        // ten, when the ledger is reopened.
        switch (zufall.bounded(7)) {
        case 0:
            // The text names the record it is typed on and a rising number, so the check below can
            // tell both a wrong record and an older text from the stored bytes alone.
            u.f().CtlBeschreibung = QStringLiteral("auf %1 #%2").arg(u.g().Satz).arg(naechsterText++);
            aktion = QStringLiteral("Beschreibung");
            break;
        case 1:
            // Half of the time an amount from 1 to 99, otherwise none, so that "+" is also tried
            // where it refuses. The leave handler then runs as on a real change of field and may
            // clear the other amount.
            u.f().CtlEin = zufall.bounded(2) ? QString::number(zufall.bounded(1, 100)) : LeererBetrag;
            u.editor.einVerlassen();
            aktion = QStringLiteral("Ein ") + u.f().CtlEin;
            break;
        case 2:
            u.f().CtlAus = zufall.bounded(2) ? QString::number(zufall.bounded(1, 100)) : LeererBetrag;
            u.editor.ausVerlassen();
            aktion = QStringLiteral("Aus ") + u.f().CtlAus;
            break;
        case 3: {
            // The upper bound is excluded, so the values run from -1 to two beyond the count and
            // test the clamping at both ends.
            const int wert = zufall.bounded(-1, u.g().Anzahl + 3);
            u.editor.rollGeaendert(wert);
            aktion = QStringLiteral("Rollen %1").arg(wert);
            break;
        }
        case 4:
            if (zufall.bounded(10) == 0) {
                u.editor.kassenbuchOeffnen();
                aktion = QStringLiteral("Oeffnen");
                break;
            }
            [[fallthrough]];
        default: aktion = knoepfe[zufall.bounded(knoepfe.size())]; druecken(u, aktion);
        }
        const QByteArray wo = QStringLiteral("Schritt %1 (%2), %3").arg(schritt).arg(aktion, u.f().CtlSatzNr).toUtf8();

        const int imFile = int(u.groesse() / SatzLaenge);
        // The count may exceed the file, since an appended record is counted before it is stored.
        // The reverse would mean that records are hidden from the user.
        QVERIFY2(u.g().Anzahl >= imFile, wo);
        // One above the count is allowed for the empty ledger, where the editor stands on record 1
        // of 0.
        QVERIFY2(u.g().Satz >= 1 && u.g().Satz <= u.g().Anzahl + 1, wo);
        for (int n = 1; n <= imFile; ++n) {
            const QString text = u.gespeichert(n).Beschreibung.trimmed();
            int jetzt = 0;
            if (text.startsWith(QStringLiteral("Satz "))) {
                // The line break belongs to the comparison: without it the text of record 12 would
                // also pass for record 1.
                QVERIFY2(text.startsWith(QStringLiteral("Satz %1\r\n").arg(n)), wo);
                jetzt = 1;
            } else if (const auto treffer = getippt.match(text); treffer.hasMatch()) {
                // A text typed on another record here means that a move stored the window's
                // contents in the wrong place.
                QVERIFY2(treffer.captured(1).toInt() == n, wo);
                jetzt = treffer.captured(2).toInt();
            } else {
                // blank after an append, or the window's first text
                QVERIFY2(text.isEmpty() || text == QStringLiteral("keine"), wo);
            }
            // Going from 1 to 5 is a later edit and fine; from 5 to 1, or from 1 to 0, means a
            // stored record was overwritten with something older or blank. Records new in the file
            // start from 0.
            QVERIFY2(jetzt >= stand.value(n, 0), wo);
            stand[n] = jetzt;
        }
    }
}

QTEST_GUILESS_MAIN(NavigationTest)
#include "navigation_test.moc"
