// What a ledger's settings make of its records: the kind and counter-account
// of each (rule order, case), the payment account of both kinds of ledger in
// SKR03 and SKR04, and a year's sums by kind.

#include "export/accounts.h"
#include "export_fixture.h"

#include <QTest>

using namespace selvar;

namespace {

// zuordnen_data and jahresergebnis both use these rules, so a change here shows in both.
// "Einzahlung Bank" contains "Bank" and has to stand before it, and "Porto" stands between the
// two; the rows on rule order rest on this sequence.
const QByteArray Beispiel("Kontenrahmen = SKR03\n"
                          "Einnahmen = 8400\n"
                          "Ausgaben = 4980\n"
                          "\"Einzahlung Bank\" = 1360 Geldtransit\n"
                          "\"Privat\" = 1800 Privat\n"
                          "\"Porto\" = 4910\n"
                          "\"Bank\" = 1200 Geldtransit\n"
                          "\"Überweisung\" = 1890 Privat\n");

Kontierung kontierung(const QByteArray &einstellungen, bool kassenbuch = false)
{
    // No file is read: the text is parsed directly, and the name is only passed along with it.
    return Kontierung(einstellungenAusText(einstellungen, QStringLiteral("K.SLV.einstellungen")), kassenbuch);
}

// "Geldtransit 1360": a record's kind and counter-account.
QString zuordnungText(const Zuordnung &z)
{
    // An empty counter-account would leave "Betrieb " with a blank at its end; trimming makes it
    // "Betrieb", the form the rows without an account expect.
    return (bewegungsartName(z.art) + u' ' + z.gegenkonto).trimmed();
}

} // namespace

// Qt Test runs each private slot as a test and takes its rows from the slot of the same name with
// _data. Since the class stands in a .cpp file, its moc output has to be included at the end.
class AccountsTest : public QObject {
    Q_OBJECT
private slots:
    void zuordnen_data();
    void zuordnen();
    void zahlungskonto_data();
    void zahlungskonto();
    void kassenbuchNachAbschluss();
    void jahresergebnis();
    void einstellungenFehlerhaft();
};

void AccountsTest::zuordnen_data()
{
    QTest::addColumn<QByteArray>("einstellungen");
    QTest::addColumn<QString>("beschreibung");
    QTest::addColumn<qint64>("betrag");
    QTest::addColumn<QString>("zuordnung");

    // "Porto" is a rule in Beispiel, but here the settings are empty: the kind falls back to
    // Betrieb and no account is made up.
    QTest::newRow("no settings: income") << QByteArray() << "Porto" << qint64(10000) << "Betrieb";
    QTest::newRow("no settings: expense") << QByteArray() << "Porto" << qint64(-10000) << "Betrieb";
    // Where no rule matches, the sign of the amount chooses the account: 10000 takes Einnahmen,
    // 8400, and -10000 takes Ausgaben, 4980. An amount of 0 is neither and stays without an
    // account.
    QTest::newRow("no rule: income") << Beispiel << "Honorar Januar" << qint64(10000) << "Betrieb 8400";
    QTest::newRow("no rule: expense") << Beispiel << "Papier" << qint64(-10000) << "Betrieb 4980";
    QTest::newRow("no rule, amount 0") << Beispiel << "Notiz" << qint64(0) << "Betrieb";
    // "Privatentnahme" contains "Privat", and the rule's 1800 takes the place of 4980. The next
    // row shows that a rule, unlike the two default accounts, ignores the sign.
    QTest::newRow("a rule gives the kind") << Beispiel << "Privatentnahme" << qint64(-10000) << "Privat 1800";
    QTest::newRow("a rule, either way") << Beispiel << "Privateinlage" << qint64(10000) << "Privat 1800";
    QTest::newRow("a rule without a kind is the business's")
        << Beispiel << "Porto Januar" << qint64(-1) << "Betrieb 4910";
    QTest::newRow("a refund by a business rule") << Beispiel << "Porto erstattet" << qint64(1) << "Betrieb 4910";
    QTest::newRow("the text anywhere, in any case")
        << Beispiel << "für PORTO und Versand" << qint64(-1) << "Betrieb 4910";
    // Case has to be ignored beyond ASCII too: "ÜBERWEISUNG" must match the rule "Überweisung".
    QTest::newRow("umlauts in another case") << Beispiel << "ÜBERWEISUNG an mich" << qint64(-1) << "Privat 1890";
    // Both rules match, and "Bank" even comes first in the description; only the position in the
    // settings counts.
    QTest::newRow("the first rule in the file's order")
        << Beispiel << "Bank: Porto" << qint64(-1) << "Betrieb 4910"; // "Porto" stands before "Bank"
    QTest::newRow("the longer text first") << Beispiel << "Einzahlung Bank" << qint64(-1) << "Geldtransit 1360";
    // "Einzahlung Bank" is not contained in this text, so the search goes on past "Porto" to
    // "Bank" and its 1200.
    QTest::newRow("the shorter text after it") << Beispiel << "Bank Gebühr" << qint64(-1) << "Geldtransit 1200";
    QTest::newRow("a text on a later line") << Beispiel << "Beleg 17\r\nPorto" << qint64(-1) << "Betrieb 4910";
    // S-porto-pfer: rules look for a run of characters and know no word boundaries.
    QTest::newRow("a part of a word") << Beispiel << "Sportopfer" << qint64(-1) << "Betrieb 4910";
    // One default account never stands in for the other. Income with only Ausgaben set gets no
    // account, and the next row shows the reverse.
    QTest::newRow("no account for income") << QByteArray("Ausgaben = 4980\n") << "Honorar" << qint64(1) << "Betrieb";
    QTest::newRow("no account for expenses") << QByteArray("Einnahmen = 8400\n") << "Papier" << qint64(-1) << "Betrieb";
}

void AccountsTest::zuordnen()
{
    QFETCH(QByteArray, einstellungen);
    QFETCH(QString, beschreibung);
    QFETCH(qint64, betrag);
    QFETCH(QString, zuordnung);
    const Datensatz satz = datensatz(QStringLiteral("03.01.2024"), betrag, beschreibung);
    QCOMPARE(zuordnungText(kontierung(einstellungen).zuordnen(satz)), zuordnung);
}

void AccountsTest::zahlungskonto_data()
{
    QTest::addColumn<QByteArray>("einstellungen");
    QTest::addColumn<bool>("kassenbuch");
    QTest::addColumn<QString>("konto");

    QTest::newRow("income and expenses, named") << QByteArray("Zahlungskonto = 1200\n") << false << "1200";
    // A chart alone names no payment account unless the ledger is a cash book.
    QTest::newRow("income and expenses, none by default") << QByteArray("Kontenrahmen = SKR03\n") << false << "";
    QTest::newRow("cash book, SKR03") << QByteArray("Kontenrahmen = SKR03\n") << true << "1000";
    QTest::newRow("cash book, SKR04") << QByteArray("Kontenrahmen = SKR04\nEinnahmen = 4400\n") << true << "1600";
    // The chart's 1600 is widened to the length of the accounts in the settings: with 680000 given
    // it becomes 160000, while 4400 in the row before leaves it at four digits.
    QTest::newRow("cash book, SKR04, six digits")
        << QByteArray("Kontenrahmen = SKR04\n\"Porto\" = 680000\n") << true << "160000";
    // An account named in the settings goes before the chart's 1000.
    QTest::newRow("cash book, named") << QByteArray("Kontenrahmen = SKR03\nZahlungskonto = 1010\n") << true << "1010";
    QTest::newRow("cash book without a chart") << QByteArray("Einnahmen = 8400\n") << true << "";
}

void AccountsTest::zahlungskonto()
{
    QFETCH(QByteArray, einstellungen);
    QFETCH(bool, kassenbuch);
    QFETCH(QString, konto);
    QCOMPARE(kontierung(einstellungen, kassenbuch).zahlungskonto(), konto);
}

// A ledger whose close counted the till is a cash book without "Kassenbuch
// = ja", and takes the chart's cash account.
void AccountsTest::kassenbuchNachAbschluss()
{
    QTemporaryDir ordner;
    QVERIFY(kassenbuchSchreiben(ordner.filePath(u"K.SLV"_qs), {}));
    QVERIFY(dateiSchreiben(ordner.filePath(u"K.SLV.einstellungen"_qs), "Kontenrahmen = SKR04\n"));
    // The same two files are read twice, and only this object differs. The step from no account to
    // 1600 therefore comes from the close alone.
    Abschlussstand abschluesse;
    QCOMPARE(kontierungLesen(posixDateiSystem(), ordner.path(), u"K.SLV"_qs, abschluesse, {}).zahlungskonto(),
             QString());
    abschluesse.hinzu(Tagesabschluss{QDate(2024, 1, 31), 0, Geld(), Geld(), {}});
    QCOMPARE(kontierungLesen(posixDateiSystem(), ordner.path(), u"K.SLV"_qs, abschluesse, {}).zahlungskonto(),
             u"1600"_qs);
}

void AccountsTest::jahresergebnis()
{
    // Only the year 2024 counts. The records of 31.12.2023 and 01.01.2025 lie just outside it, and
    // "Januar" is no date, so none of the three reaches a sum; "Notiz" with amount 0 adds nothing.
    const Kassenbuchbytes quelle(kassenbuchBytes({
        satzAusBytes("03.01.2024", 1000000, "Honorar"),
        satzAusBytes("04.01.2024", -20000, "Porto"),
        satzAusBytes("05.01.2024", -5000000, "Einzahlung Bank"),
        satzAusBytes("06.01.2024", -300000, "Privatentnahme"),
        satzAusBytes("07.01.2024", 100000, "Privateinlage"),
        satzAusBytes("08.01.2024", 15000, "Porto erstattet"),
        satzAusBytes("31.12.2023", 7770000, "Honorar Dezember"),
        satzAusBytes("01.01.2025", -7770000, "Papier"),
        satzAusBytes("Januar", 990000, "Honorar ohne Datum"),
        satzAusBytes("09.01.2024", 0, "Notiz"),
    }));
    Jahresergebnis erwartet;
    // Income stands first, expenses second and without their sign: 1000000 + 15000 = 1015000 for
    // the fee and the refunded postage, 20000 for the postage.
    erwartet.betrieb = {Geld::ausZehntausendsteln(1015000), Geld::ausZehntausendsteln(20000)};
    erwartet.privat = {Geld::ausZehntausendsteln(100000), Geld::ausZehntausendsteln(300000)};
    erwartet.geldtransit = {Geld(), Geld::ausZehntausendsteln(5000000)};
    // The qualifier is needed because the test slot of the same name hides the function under test
    // inside this class.
    const Jahresergebnis ergebnis = selvar::jahresergebnis(quelle, kontierung(Beispiel), 2024);
    QCOMPARE(ergebnis, erwartet);
    // Only the business counts towards the result: 1015000 - 20000 = 995000. The private sums and
    // the 5000000 in transit stay out of it.
    QCOMPARE(ergebnis.ergebnis(), Geld::ausZehntausendsteln(995000));

    // Without settings, all of the year is the business's.
    const Jahresergebnis ohne = selvar::jahresergebnis(quelle, Kontierung(), 2024);
    // The same records without rules: 1000000 + 100000 + 15000 = 1115000 in, 20000 + 5000000 +
    // 300000 = 5320000 out.
    QCOMPARE(ohne.betrieb, (Bewegungssumme{Geld::ausZehntausendsteln(1115000), Geld::ausZehntausendsteln(5320000)}));
    QCOMPARE(ohne.privat, Bewegungssumme());
    QCOMPARE(ohne.geldtransit, Bewegungssumme());
}

// A line that cannot be read fails every reader of the settings, with the
// file and the line.
void AccountsTest::einstellungenFehlerhaft()
{
    QTemporaryDir ordner;
    QVERIFY(kassenbuchSchreiben(ordner.filePath(u"K.SLV"_qs), {}));
    QVERIFY(dateiSchreiben(ordner.filePath(u"K.SLV.einstellungen"_qs), "Einnahmen = 8400\n\"Porto\" = 491\n"));
    try {
        kontierungLesen(posixDateiSystem(), ordner.path(), u"K.SLV"_qs, {}, {});
        // Reached only when nothing was thrown; without it the test would pass on settings that
        // were silently accepted.
        QFAIL("the settings were taken");
    } catch (const Fehler &f) {
        // The comparison starts at the file's name and leaves open the text before it, as the
        // temporary folder has another name on each run.
        QVERIFY2(f.meldung().contains(u"K.SLV.einstellungen“ ist Zeile 2 fehlerhaft: die Regel „Porto“"),
                 qPrintable(f.meldung()));
    }
}

QTEST_GUILESS_MAIN(AccountsTest)
#include "accounts_test.moc"
