// The close of a day through the editor: German amounts as the dialog reads
// and shows them, the count by notes and coins, what the dialog is given
// when it opens and when it is refused, the close with the till's difference
// booked first, and what the close fixes: read-only fields, refused stores
// that keep what was typed, moves as before.

#include "editor/german_amounts.h"
#include "editor/write_protection.h"
#include "tests/support/editor_fixture.h"

#include <QTest>

using namespace selvar;

namespace {

using Stoerung = StoerendesDateiSystem::Stoerung;

const QDate Heute = festerTag();

// Balances at the days' ends: 01.03 100, 04.03 -30, 05.03 -10, 07.03 -20;
// record 5 has no date.
QList<Datensatz> saetze()
{
    return {datensatz("01.03.2024", 1000000, "Wechselgeld"), datensatz("04.03.2024", -1300000, "Einkauf"),
            datensatz("05.03.2024", 200000, "Verkauf"), datensatz("07.03.2024", -100000, "Miete"),
            datensatz("Januar", 50000, "ohne Datum")};
}

QDate tagAus(const QString &text)
{
    return QDate::fromString(text, QStringLiteral("dd.MM.yyyy"));
}

QString geldText(const std::optional<Geld> &betrag)
{
    return betrag ? zahlTextGetrimmt(*betrag) : QStringLiteral("-");
}

// The last close as the ledger's log on the disk holds it: ‹05.03.2024 90 90›
// (day, balance, count or "-"), empty where there is none.
QString abschlussImProtokoll(const Editorprobe &u)
{
    Dateien leser(posixDateiSystem(), u.ordner.path());
    leser.oeffnen(u.pfad(), 1, SatzLaenge, Zugang::NurLesen);
    const std::optional<Tagesabschluss> &a = leser.abschluesse(1).letzter;
    return a ? QStringLiteral("%1 %2 %3").arg(HeuteText(a->tag), geldText(a->bestand), geldText(a->gezaehlt))
             : QString();
}

bool einstellen(const Editorprobe &u, const QByteArray &text)
{
    return dateiSchreiben(u.pfad() + QStringLiteral(".einstellungen"), text);
}

// Closes the day of the records above in an editor of its own.
bool abschliessen(Editorprobe &u, const QString &tag, const QString &gezaehlt = {})
{
    Abschlussformular formular = u.editor.abschlussBeginnen();
    formular.tag = tagAus(tag);
    formular.gezaehlt = gezaehlt;
    return u.editor.tagAbschliessen(formular, [](const QString &) { return true; });
}

} // namespace

class DayCloseTest : public QObject {
    Q_OBJECT

private slots:
    void gezaehlterBetrag_data();
    void gezaehlterBetrag();
    void betragZiffern_data();
    void betragZiffern();
    void formular();

    void beginnen();
    void beginnenAbgewiesen_data();
    void beginnenAbgewiesen();
    void abschluss_data();
    void abschluss();
    void differenzNachDemNeuenSatz_data();
    void differenzNachDemNeuenSatz();
    void abschlussScheitertNachDerBuchung();

    void festgeschriebeneFelder();
    void festgeschriebenBleibtGetippt();
    void neuerSatzAmGeschlossenenTag();
};

void DayCloseTest::gezaehlterBetrag_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("betrag"); // "-": none

    QTest::newRow("thousands and decimal comma") << "1.234,50"
                                                 << "1234.5";
    QTest::newRow("decimal comma") << "1234,50"
                                   << "1234.5";
    QTest::newRow("decimal point") << "1234.50"
                                   << "1234.5";
    QTest::newRow("one decimal after a point") << "1234.5"
                                               << "1234.5";
    QTest::newRow("a point before three digits groups them") << "1.234"
                                                             << "1234";
    QTest::newRow("millions") << "1.234.567"
                              << "1234567";
    QTest::newRow("thousands and one decimal") << "12.345,6"
                                               << "12345.6";
    QTest::newRow("blanks around it") << " 12 "
                                      << "12";
    QTest::newRow("cents") << "0,05"
                           << "0.05";
    QTest::newRow("zero") << "0"
                          << "0";
    QTest::newRow("empty") << ""
                           << "-";
    QTest::newRow("nothing after the comma") << "12,"
                                             << "-";
    QTest::newRow("nothing before the comma") << ",5"
                                              << "-";
    QTest::newRow("a third decimal") << "12,345"
                                     << "-";
    QTest::newRow("four decimals after a point") << "1.2345"
                                                 << "-";
    QTest::newRow("points out of place") << "1.23,50"
                                         << "-";
    QTest::newRow("a point before the decimal point") << "1.234.5"
                                                      << "-";
    QTest::newRow("two commas") << "1,2,3"
                                << "-";
    QTest::newRow("a sign") << "-5"
                            << "-";
    QTest::newRow("the euro sign") << "5 €"
                                   << "-";
    QTest::newRow("more than Geld holds") << "99999999999999999999"
                                          << "-";
}

void DayCloseTest::gezaehlterBetrag()
{
    QFETCH(QString, text);
    QFETCH(QString, betrag);
    QCOMPARE(geldText(selvar::gezaehlterBetrag(text)), betrag);
}

void DayCloseTest::betragZiffern_data()
{
    QTest::addColumn<qint64>("zehntausendstel");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << qint64(0) << "0,00";
    QTest::newRow("thousands") << qint64(12345000) << "1.234,50";
    QTest::newRow("a negative cent amount") << qint64(-500) << "-0,05";
    QTest::newRow("four decimals, shown whole") << qint64(123456) << "12,3456";
    QTest::newRow("millions") << qint64(1000000000000) << "100.000.000,00";
    QTest::newRow("the lowest Geld") << std::numeric_limits<qint64>::min() << "-922.337.203.685.477,5808";
}

void DayCloseTest::betragZiffern()
{
    QFETCH(qint64, zehntausendstel);
    QFETCH(QString, text);
    QCOMPARE(selvar::betragZiffern(Geld::ausZehntausendsteln(zehntausendstel)), text);
    QCOMPARE(betragText(Geld::ausZehntausendsteln(zehntausendstel)), text + QStringLiteral("\u00A0€"));
}

// The balance of the day chosen, the difference as the count is typed, and
// the count by notes and coins.
void DayCloseTest::formular()
{
    Editorprobe u;
    QVERIFY(u.starten(saetze()));
    Abschlussformular f = u.editor.abschlussBeginnen();
    QCOMPARE(f.tag, Heute);
    QCOMPARE(f.sollbestandText(), QStringLiteral("-10,00\u00A0€"));
    f.tag = tagAus("02.03.2024");
    QCOMPARE(f.sollbestandText(), QStringLiteral("100,00\u00A0€"));

    const QList<std::pair<QString, QString>> getippt{{"", ""},
                                                     {"9", "-91,00\u00A0€"},
                                                     {"95", "-5,00\u00A0€"},
                                                     {"100", "0,00\u00A0€"},
                                                     {"100,5", "+0,50\u00A0€"},
                                                     {"100,5x", "kein Betrag"}};
    for (const auto &[text, differenz] : getippt) {
        f.gezaehlt = text;
        QCOMPARE(f.differenzText(), differenz);
    }

    Zaehlung zaehlung;
    zaehlung.stueck[0] = 1;  // 500 €
    zaehlung.stueck[4] = 2;  // 20 €
    zaehlung.stueck[14] = 3; // 1 Cent
    f.zaehlungUebernehmen(zaehlung);
    QCOMPARE(f.gezaehlt, QStringLiteral("540,03"));
    QCOMPARE(f.differenzText(), QStringLiteral("+440,03\u00A0€"));
    QCOMPARE(stueckelungen()[4].name, QStringLiteral("20 €"));
    QVERIFY(stueckelungen()[6].schein && !stueckelungen()[7].schein);
}

// Opening the dialog stores what was typed, as a move does, and offers the
// days after the last close up to today.
void DayCloseTest::beginnen()
{
    Editorprobe u;
    QVERIFY(u.starten(saetze()));
    u.f().CtlDatum = QStringLiteral("06.03.2024");
    Abschlussformular f = u.editor.abschlussBeginnen();
    QCOMPARE(u.gespeichert(5).Datum, Festtext(QStringLiteral("06.03.2024"), DatumBreite));
    QCOMPARE(f.ersterTag(), FruehesterAbschlusstag);
    QCOMPARE(f.letzterTag(), Heute);
    QVERIFY(!f.kassenbuch());

    f.tag = tagAus("02.03.2024");
    QVERIFY(u.editor.tagAbschliessen(f, [](const QString &) { return true; }));
    f = u.editor.abschlussBeginnen();
    QCOMPARE(f.ersterTag(), tagAus("03.03.2024"));
    QCOMPARE(f.tag, Heute);
}

void DayCloseTest::beginnenAbgewiesen_data()
{
    QTest::addColumn<QString>("fall");
    QTest::addColumn<QString>("meldung");
    QTest::newRow("read-only") << "nur lesen"
                               << "„SELVAR.SLV“ ist nur zum Lesen geöffnet.";
    QTest::newRow("a foreign file at the log's name") << "fremdes Protokoll"
                                                      << "hat kein eigenes Änderungsprotokoll „SELVAR.SLV.protokoll“";
    QTest::newRow("today closed already") << "heute abgeschlossen"
                                          << "Die Bücher sind bis zum 05.03.2024 abgeschlossen";
}

// Where no day can be closed, the dialog does not open.
void DayCloseTest::beginnenAbgewiesen()
{
    QFETCH(QString, fall);
    QFETCH(QString, meldung);
    Editorprobe u;
    QVERIFY(u.schreiben(saetze()));
    if (fall == u"fremdes Protokoll")
        QVERIFY(dateiSchreiben(u.pfad() + QStringLiteral(".protokoll"), "fremd"));
    if (fall == u"nur lesen")
        u.system.setzen(Stoerung::KeinSchreibrecht, StoerendesDateiSystem::Ziel::Kassenbuch);
    u.editor.start();
    if (fall == u"heute abgeschlossen")
        QVERIFY(abschliessen(u, FesterTagText));
    const QByteArray vorher = u.inhalt();
    try {
        u.editor.abschlussBeginnen();
        QFAIL("the dialog opened");
    } catch (const Fehler &fehler) {
        QVERIFY2(fehler.meldung().startsWith(u"Der Tag kann nicht abgeschlossen werden: "),
                 qPrintable(fehler.meldung()));
        QVERIFY2(fehler.meldung().contains(meldung), qPrintable(fehler.meldung()));
    }
    QCOMPARE(u.inhalt(), vorher);
}

void DayCloseTest::abschluss_data()
{
    QTest::addColumn<bool>("kassenbuch"); // its settings say so
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QString>("gezaehlt");
    QTest::addColumn<bool>("ja");          // the answer to the question on the difference
    QTest::addColumn<QString>("frage");    // a part of it; empty: none asked
    QTest::addColumn<QString>("ergebnis"); // the close in the log, "zurück" or a part of the refusal
    QTest::addColumn<qint64>("differenz"); // the record booked; 0: none

    const QString heute = FesterTagText;
    QTest::newRow("no count, the balance below zero") << false << heute << "" << true << ""
                                                      << "05.03.2024 -10 -" << qint64(0);
    QTest::newRow("a count without a difference") << false << "02.03.2024"
                                                  << "100,00" << true << ""
                                                  << "02.03.2024 100 100" << qint64(0);
    QTest::newRow("more counted, booked") << false << "02.03.2024"
                                          << "1.000,5" << true
                                          << "Gezählt sind 1.000,50\u00A0€, das Kassenbuch weist für das Ende des "
                                             "02.03.2024 einen Bestand von 100,00\u00A0€ aus: "
                                             "eine Differenz von 900,50\u00A0€.\n\nSoll die Differenz als Einnahme "
                                             "„Kassendifferenz“ vom 02.03.2024 gebucht"
                                          << "02.03.2024 1000.5 1000.5" << qint64(9005000);
    QTest::newRow("less counted, booked") << true << "01.03.2024"
                                          << "97.5" << true << "als Ausgabe „Kassendifferenz“ vom 01.03.2024"
                                          << "01.03.2024 97.5 97.5" << qint64(-25000);
    QTest::newRow("less counted, not booked") << false << "01.03.2024"
                                              << "97,5" << false << "eine Differenz von -2,50\u00A0€"
                                              << "zurück" << qint64(0);
    QTest::newRow("a cash book without a count") << true << "01.03.2024"
                                                 << " " << true << ""
                                                 << "Für ein Kassenbuch ist der gezählte Bestand" << qint64(0);
    QTest::newRow("no amount") << false << "01.03.2024"
                               << "12,345" << true << ""
                               << "„12,345“ ist kein Betrag" << qint64(0);
    QTest::newRow("a count where the balance is below zero")
        << false << heute << "10" << true << ""
        << "Der Kassenbestand am Ende des 05.03.2024 steht bei -10,00\u00A0€, unter null." << qint64(0);
    QTest::newRow("a cash book below zero") << true << "04.03.2024"
                                            << "0" << true << ""
                                            << "am Ende des 04.03.2024 steht bei -30,00\u00A0€" << qint64(0);
    QTest::newRow("a day after today") << false << "06.03.2024"
                                       << "" << true << ""
                                       << "Der 06.03.2024 liegt nach dem heutigen Tag." << qint64(0);
}

void DayCloseTest::abschluss()
{
    QFETCH(bool, kassenbuch);
    QFETCH(QString, tag);
    QFETCH(QString, gezaehlt);
    QFETCH(bool, ja);
    QFETCH(QString, frage);
    QFETCH(QString, ergebnis);
    QFETCH(qint64, differenz);

    Editorprobe u;
    if (kassenbuch)
        QVERIFY(einstellen(u, "Kassenbuch = ja\n"));
    QVERIFY(u.starten(saetze()));
    QCOMPARE(u.editor.istKassenbuch(), kassenbuch);
    Abschlussformular formular = u.editor.abschlussBeginnen();
    QCOMPARE(formular.kassenbuch(), kassenbuch);
    formular.tag = tagAus(tag);
    formular.gezaehlt = gezaehlt;
    const QByteArray vorher = u.inhalt();
    QStringList fragen;
    const auto antworten = [&](const QString &text) {
        fragen.append(text);
        return ja;
    };

    bool abgeschlossen = false;
    try {
        abgeschlossen = u.editor.tagAbschliessen(formular, antworten);
    } catch (const Fehler &fehler) {
        QVERIFY2(fehler.meldung().startsWith(u"Der Tag kann nicht abgeschlossen werden: "),
                 qPrintable(fehler.meldung()));
        QVERIFY2(fehler.meldung().contains(ergebnis), qPrintable(fehler.meldung()));
    }
    QCOMPARE(fragen.size(), frage.isEmpty() ? 0 : 1);
    if (!frage.isEmpty())
        QVERIFY2(fragen.first().contains(frage), qPrintable(fragen.first()));
    if (!abgeschlossen) {
        QCOMPARE(u.inhalt(), vorher);
        QCOMPARE(abschlussImProtokoll(u), QString());
        QCOMPARE(u.editor.istKassenbuch(), kassenbuch);
        return;
    }
    QCOMPARE(abschlussImProtokoll(u), ergebnis);
    const QByteArray gebucht = differenz == 0
                                 ? QByteArray()
                                 : rohSatz(tag.toLatin1(), differenz, QByteArrayLiteral("Kassendifferenz"));
    QCOMPARE(u.inhalt(), vorher + gebucht);
    QCOMPARE(u.g().Anzahl, differenz == 0 ? 5 : 6);
    QCOMPARE(u.g().Satz, 5);
    QCOMPARE(u.f().CtlSatzNr, differenz == 0 ? QStringLiteral("5 / 5") : QStringLiteral("5 / 6"));
    QCOMPARE(u.editor.istKassenbuch(), kassenbuch || !gezaehlt.isEmpty());
    QCOMPARE(u.editor.ansageAbholen(), QStringLiteral("Die Bücher sind bis zum %1 abgeschlossen.").arg(tag));
}

void DayCloseTest::differenzNachDemNeuenSatz_data()
{
    QTest::addColumn<QString>("getippt"); // into the new record's income; empty: nothing
    QTest::newRow("typed") << "17";
    QTest::newRow("left untouched") << "";
}

// A new record after "+" is left as a move leaves it when the dialog opens:
// stored where something was typed, else not. The booked difference follows
// the last stored record, and the editor's record follows it and overwrites
// nothing.
void DayCloseTest::differenzNachDemNeuenSatz()
{
    QFETCH(QString, getippt);
    Editorprobe u;
    QVERIFY(u.starten(saetze()));
    u.editor.plus();
    if (!getippt.isEmpty())
        u.f().CtlEin = getippt;
    // The 2nd ends at 100 either way: 20 more counted.
    QVERIFY(abschliessen(u, "02.03.2024", QStringLiteral("120")));
    const int gebucht = getippt.isEmpty() ? 6 : 7;
    if (!getippt.isEmpty())
        QCOMPARE(u.gespeichert(6), datensatz(FesterTagText, 170000, ""));
    QCOMPARE(u.gespeichert(gebucht), datensatz("02.03.2024", 200000, "Kassendifferenz"));
    QCOMPARE(u.groesse(), gebucht * SatzLaenge);
    QCOMPARE(u.f().CtlSatzNr, getippt.isEmpty() ? QStringLiteral("7 / 6") : QStringLiteral("6 / 7"));
    QVERIFY(!u.f().festgeschrieben);

    u.editor.ende();
    QCOMPARE(u.f().CtlSatzNr, QStringLiteral("%1 / %1").arg(gebucht));
    QCOMPARE(u.f().CtlBeschreibung, QStringLiteral("Kassendifferenz"));
    QCOMPARE(u.groesse(), gebucht * SatzLaenge);
}

// The close fails once the difference is booked: the record stays, as a
// store does, and the cash book's balances count it.
void DayCloseTest::abschlussScheitertNachDerBuchung()
{
    Editorprobe u;
    QVERIFY(einstellen(u, "Kassenbuch = ja\n"));
    QVERIFY(u.starten(saetze()));
    Abschlussformular formular = u.editor.abschlussBeginnen();
    formular.tag = tagAus("01.03.2024");
    formular.gezaehlt = QStringLiteral("150");
    // The booked record's entry reaches the log; the close's does not.
    u.system.setzen(Stoerung::SichernEA, StoerendesDateiSystem::Ziel::Protokoll, 0, 1);
    QVERIFY_THROWS_EXCEPTION(DateiFehler, u.editor.tagAbschliessen(formular, [](const QString &) { return true; }));
    u.system.setzen(Stoerung::Keine);
    QCOMPARE(u.gespeichert(6), datensatz("01.03.2024", 500000, "Kassendifferenz"));
    QCOMPARE(abschlussImProtokoll(u), QString());
    QCOMPARE(u.f().CtlSatzNr, QStringLiteral("5 / 6"));
    u.editor.hinweiseAbholen();

    // With the booked 50 the 4th ends at 20 and the 7th at 30: 40 less on
    // the 1st puts both below zero.
    u.editor.pos1();
    u.f().CtlEin = QStringLiteral("60");
    u.editor.SatzSchreiben(1);
    const QStringList hinweise = u.editor.hinweiseAbholen();
    QCOMPARE(hinweise.size(), 1);
    QVERIFY2(
        hinweise.first().contains(u"an 2 Tagen, zuerst am Ende des 04.03.2024, unter null gefallen: -20,00\u00A0€"),
        qPrintable(hinweise.first()));
}

// After a close of the 5th, the records that existed then and are dated on
// or before it, or on no day, are fixed: their fields say so; the moves go
// over them as before and write nothing.
void DayCloseTest::festgeschriebeneFelder()
{
    Editorprobe u;
    QVERIFY(u.starten(saetze()));
    QVERIFY(!u.f().festgeschrieben);
    QVERIFY(abschliessen(u, FesterTagText));
    u.geschriebeneSaetze();

    const QList<bool> fest{true, true, true, false, true};
    for (int satz = 5; satz >= 1; --satz) {
        if (satz < 5)
            u.editor.minus();
        QCOMPARE(u.g().Satz, satz);
        QCOMPARE(u.f().festgeschrieben.has_value(), fest[satz - 1]);
        QCOMPARE(nurLesbar(u.f()), fest[satz - 1]);
        const QString grund = feldschutzGrund(u.f());
        QCOMPARE(grund.contains(u"festgeschrieben durch den Abschluss vom 05.03.2024"), fest[satz - 1]);
    }
    u.editor.ende();
    u.editor.rollGeaendert(2);
    u.editor.pos1();
    u.editor.plus10();
    QCOMPARE(u.geschriebeneSaetze(), QList<int>());

    // A ledger opened anew knows its fixed records from its log.
    u.editor.kassenbuchOeffnen();
    QCOMPARE(u.f().festgeschrieben, std::optional(Heute));
    u.editor.plus();
    QVERIFY(!u.f().festgeschrieben);
}

// A store the close refuses changes nothing and does not move; the fields
// keep what was typed and the buffer the record as loaded.
void DayCloseTest::festgeschriebenBleibtGetippt()
{
    Editorprobe u;
    QVERIFY(u.starten(saetze()));
    QVERIFY(abschliessen(u, FesterTagText));
    const QByteArray vorher = u.inhalt();

    // Record 3 is fixed; record 4 is not, but may not be moved into a closed day.
    for (const auto &[satz, feld, text, meldung] :
         {std::tuple{3, &EditorFelder::CtlEin, u"999"_qs, u"Der Datensatz 3 ist festgeschrieben"_qs},
          std::tuple{4, &EditorFelder::CtlDatum, u"04.03.2024"_qs, u"Der 04.03.2024 ist festgeschrieben"_qs}}) {
        u.editor.rollGeaendert(satz);
        const Datensatz geladen = u.g().Puffer;
        u.f().*feld = text;
        for (void (Editor::*bewegung)() : {&Editor::minus, &Editor::ende}) {
            try {
                (u.editor.*bewegung)();
                QFAIL("the store was not refused");
            } catch (const FestgeschriebenFehler &fehler) {
                QVERIFY2(fehler.meldung().contains(meldung), qPrintable(fehler.meldung()));
                QVERIFY(fehler.meldung().endsWith(u"als neuer Datensatz an einem offenen Tag gebucht."));
            }
            QCOMPARE(u.g().Satz, satz);
            QCOMPARE(u.f().*feld, text);
            QCOMPARE(u.g().Puffer, geladen);
            QCOMPARE(u.inhalt(), vorher);
        }
        QVERIFY_THROWS_EXCEPTION(FestgeschriebenFehler, u.editor.rollGeaendert(1));
        QCOMPARE(u.f().CtlRoll.wert, satz);
        u.editor.SatzLesen(satz); // the change given up
    }
}

// A new record dated on the closed day (today's, as "+" gives it) is refused
// with what was typed kept, and stored once it has an open day.
void DayCloseTest::neuerSatzAmGeschlossenenTag()
{
    Editorprobe u;
    QVERIFY(u.starten(saetze()));
    QVERIFY(abschliessen(u, FesterTagText));
    u.editor.plus();
    QCOMPARE(u.f().CtlDatum, FesterTagText);
    u.f().CtlEin = QStringLiteral("5");
    u.f().CtlBeschreibung = QStringLiteral("zu spät");
    QVERIFY_THROWS_EXCEPTION(FestgeschriebenFehler, u.editor.plus());
    QCOMPARE(u.g().Satz, 6);
    QCOMPARE(u.f().CtlSatzNr, QStringLiteral("6 / 6"));
    QCOMPARE(u.f().CtlEin, QStringLiteral("5"));
    QCOMPARE(u.f().CtlBeschreibung, QStringLiteral("zu spät"));
    QCOMPARE(u.groesse(), 5 * SatzLaenge);

    u.f().CtlDatum = QStringLiteral("06.03.2024");
    u.editor.plus();
    QCOMPARE(u.gespeichert(6), datensatz("06.03.2024", 50000, "zu spät"));
    QCOMPARE(u.f().CtlSatzNr, QStringLiteral("7 / 7"));
}

QTEST_GUILESS_MAIN(DayCloseTest)
#include "day_close_test.moc"
