// The evaluation run over a ledger and the jump from a list entry.

#include "evaluation/evaluation.h"
#include "test_ledger.h"

#include <QTest>
#include <limits>

using namespace selvar;

Q_DECLARE_METATYPE(SaldoFarbe)

namespace {

const QLocale Deutsch(QLocale::German, QLocale::Germany);
const qint64 Euro = Geld::ProEinheit;

QString blanks(int anzahl) { return QString(anzahl, u' '); }

} // namespace

class RunTest : public QObject {
    Q_OBJECT
private slots:
    void zahlen_data();
    void zahlen();
    void eintrag_data();
    void eintrag();
    void kehrtZumAusgangssatzZurueck();
    void getipptesWirdGespeichertUndGezaehlt_data();
    void getipptesWirdGespeichertUndGezaehlt();
    void ausgabeBleibtImKassenbuchNegativ();
    void listenWahlAufAktuellenSatzTutNichts();
    void listenWahlSpeichertUndSpringt();
    void ueberlaufBeendetDenLauf_data();
    void ueberlaufBeendetDenLauf();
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

    // The run's first store puts the editor's new record into the empty
    // ledger and counts it.
    QTest::newRow("leeres kassenbuch") << QList<qint64>{} << Deutsch << u" 1"_qs << u"0,00 €"_qs
                                       << u"0,00 €"_qs << u"0,00 €"_qs << SaldoFarbe::Blau << 0 << 0;
    QTest::newRow("alles null") << QList<qint64>{0, 0, 0} << Deutsch << u" 3"_qs << u"0,00 €"_qs
                                << u"0,00 €"_qs << u"0,00 €"_qs << SaldoFarbe::Blau << 0 << 0;
    QTest::newRow("100 ein, 150 aus") << QList<qint64>{100 * Euro, -150 * Euro} << Deutsch << u" 2"_qs
                                      << u"100,00 €"_qs << u"150,00 €"_qs << u"-50,00 €"_qs
                                      << SaldoFarbe::Rot << 1 << 1;
    QTest::newRow("saldo genau null") << QList<qint64>{50 * Euro, 0, -50 * Euro} << Deutsch << u" 3"_qs
                                      << u"50,00 €"_qs << u"50,00 €"_qs << u"0,00 €"_qs
                                      << SaldoFarbe::Blau << 1 << 1;
    QTest::newRow("englisch") << QList<qint64>{0} << englisch << u" 1"_qs << u"0.00 €"_qs
                              << u"0.00 €"_qs << u"0.00 €"_qs << SaldoFarbe::Blau << 0 << 0;
    QTest::newRow("vier stellen summiert vor dem runden")
        << QList<qint64>{12345, 50, -12390} << Deutsch << u" 3"_qs << u"1,24 €"_qs << u"1,24 €"_qs
        << u"0,00 €"_qs << SaldoFarbe::Blau << 2 << 1;
    QTest::newRow("saldo -0,005") << QList<qint64>{-50} << Deutsch << u" 1"_qs << u"0,00 €"_qs
                                  << u"0,01 €"_qs << u"-0,01 €"_qs << SaldoFarbe::Rot << 0 << 1;
    QTest::newRow("saldo -0,0049 rot als null") << QList<qint64>{1, -50} << Deutsch << u" 2"_qs
                                                << u"0,00 €"_qs << u"0,01 €"_qs << u"0,00 €"_qs
                                                << SaldoFarbe::Rot << 1 << 1;
}

void RunTest::zahlen()
{
    QFETCH(QList<qint64>, betraege);
    QFETCH(QLocale, locale);
    TestKassenbuch kassenbuch(betraege);
    Auswertungsanzeige anzeige;

    // A second run replaces everything the first one showed.
    for (int lauf = 0; lauf < 2; ++lauf) {
        Auswerten(kassenbuch.editor, anzeige, locale);
        QTEST(anzeige.TXT_SatzNr, "anzahl");
        QTEST(anzeige.Txt_Ein, "einnahmen");
        QTEST(anzeige.TXT_Aus, "ausgaben");
        QTEST(anzeige.TXT_Saldo, "saldo");
        QTEST(anzeige.saldoFarbe, "farbe");
        QTEST(int(anzeige.KomboEin.size()), "einEintraege");
        QTEST(int(anzeige.KomboAus.size()), "ausEintraege");
    }
}

void RunTest::eintrag_data()
{
    QTest::addColumn<int>("nummer");
    QTest::addColumn<qint64>("zehntausendstel");
    QTest::addColumn<QString>("beschreibung");
    QTest::addColumn<QString>("erwartet");

    const QString achtzig = u"Miete Büro "_qs.repeated(8).left(80);
    QVERIFY(achtzig.size() == 80);

    QTest::newRow("satz 7, einnahme 250, 80 zeichen")
        << 7 << 250 * Euro << achtzig << u" 7"_qs + blanks(24) + u" 250"_qs + blanks(32) + achtzig + blanks(20);
    QTest::newRow("satz 7, ausgabe 250, 80 zeichen gekuerzt")
        << 7 << -250 * Euro << achtzig << u" 7"_qs + blanks(24) + u" 250"_qs + blanks(32) + achtzig.left(50);
    QTest::newRow("satz 12345")
        << 12345 << 15 * Euro / 10 << u"x"_qs << u" 12345"_qs + blanks(20) + u" 1.5"_qs + blanks(32) + u"x"_qs + blanks(99);
    QTest::newRow("vier dezimalen ungerundet")
        << 2 << -12345ll << QString() << u" 2"_qs + blanks(24) + u" 1.2345"_qs + blanks(29) + blanks(50);
    QTest::newRow("zeilenumbruch bleibt")
        << 3 << 1 * Euro << u"Zeile 1\r\nZeile 2"_qs
        << u" 3"_qs + blanks(24) + u" 1"_qs + blanks(34) + u"Zeile 1\r\nZeile 2"_qs + blanks(84);
}

void RunTest::eintrag()
{
    QFETCH(int, nummer);
    QFETCH(qint64, zehntausendstel);
    QFETCH(QString, beschreibung);
    QFETCH(QString, erwartet);
    TestKassenbuch kassenbuch(SatzNr(nummer), satzMit(zehntausendstel, beschreibung));
    Auswertungsanzeige anzeige;

    Auswerten(kassenbuch.editor, anzeige, Deutsch);

    const bool einnahme = zehntausendstel > 0;
    const QStringList &liste = einnahme ? anzeige.KomboEin : anzeige.KomboAus;
    QCOMPARE(liste, QStringList{erwartet});
    QVERIFY((einnahme ? anzeige.KomboAus : anzeige.KomboEin).isEmpty());
    QCOMPARE(liste.first().size(), einnahme ? 162 : 112);
    QCOMPARE(anzeige.TXT_SatzNr, u' ' + QString::number(nummer));
}

void RunTest::kehrtZumAusgangssatzZurueck()
{
    QList<qint64> betraege;
    for (int i = 1; i <= 10; ++i)
        betraege.append(i * Euro);
    betraege[2] = -30 * Euro;
    TestKassenbuch kassenbuch(betraege);
    Editor &editor = kassenbuch.editor;
    editor.global().Satz = 3;
    editor.SatzLesen(3);
    editor.PositionZeigen();
    Auswertungsanzeige anzeige;

    Auswerten(editor, anzeige, Deutsch);

    QCOMPARE(editor.global().Satz, SatzNr(3));
    QCOMPARE(editor.felder().CtlSatzNr, u"3 / 10"_qs);
    QCOMPARE(anzeige.TXT_SatzNr, u" 10"_qs);
    QCOMPARE(editor.felder().CtlEin, u"0.00"_qs);
    QCOMPARE(editor.felder().CtlAus, u"30"_qs);
    // The buffer is loaded again, not left with the magnitude of the run.
    QCOMPARE(editor.global().Puffer, satzMit(-30 * Euro));
    QCOMPARE(anzeige.KomboEin.size(), 9);
    QCOMPARE(anzeige.KomboAus.size(), 1);
    QVERIFY(anzeige.KomboEin[1].startsWith(u" 2 "));
    QVERIFY(anzeige.KomboEin[2].startsWith(u" 4 "));
}

void RunTest::getipptesWirdGespeichertUndGezaehlt_data()
{
    QTest::addColumn<QList<qint64>>("betraege");
    QTest::addColumn<QString>("ausgabe");
    QTest::addColumn<QString>("anzahl");
    QTest::addColumn<QString>("ausgaben");

    QTest::newRow("letzter satz") << QList<qint64>{-100 * Euro, 0} << u"75,5"_qs << u" 2"_qs << u"175,50 €"_qs;
    QTest::newRow("leeres kassenbuch") << QList<qint64>{} << u"20"_qs << u" 1"_qs << u"20,00 €"_qs;
}

void RunTest::getipptesWirdGespeichertUndGezaehlt()
{
    QFETCH(QList<qint64>, betraege);
    QFETCH(QString, ausgabe);
    TestKassenbuch kassenbuch(betraege);
    Editor &editor = kassenbuch.editor;
    const SatzNr satz = editor.global().Satz;
    // The field filter has already made the comma a point when the run starts.
    editor.felder().CtlAus = ausgabe.replace(u',', u'.');
    Auswertungsanzeige anzeige;

    Auswerten(editor, anzeige, Deutsch);

    QTEST(anzeige.TXT_SatzNr, "anzahl");
    QTEST(anzeige.TXT_Aus, "ausgaben");
    QCOMPARE(kassenbuch.gespeichert(satz).Betrag, -GeldAusText(ausgabe));
    QCOMPARE(editor.felder().CtlAus, ausgabe);
}

void RunTest::ausgabeBleibtImKassenbuchNegativ()
{
    TestKassenbuch kassenbuch(QList<qint64>{-150 * Euro});
    const QByteArray vorher = kassenbuch.inhalt();
    Auswertungsanzeige anzeige;

    Auswerten(kassenbuch.editor, anzeige, Deutsch);

    QCOMPARE(kassenbuch.inhalt(), vorher);
    QCOMPARE(kassenbuch.gespeichert(1).Betrag, betrag(-150 * Euro));
    QCOMPARE(kassenbuch.editor.global().Puffer.Betrag, betrag(-150 * Euro));
    QVERIFY(anzeige.KomboAus.first().startsWith(u" 1"_qs + blanks(24) + u" 150 "_qs));
}

void RunTest::listenWahlAufAktuellenSatzTutNichts()
{
    TestKassenbuch kassenbuch(QList<qint64>{Euro, 2 * Euro, 3 * Euro});
    Editor &editor = kassenbuch.editor;
    Auswertungsanzeige anzeige;
    Auswerten(editor, anzeige, Deutsch);
    const QByteArray vorher = kassenbuch.inhalt();
    editor.felder().CtlEin = u"99"_qs;

    ListenWahl(editor, anzeige.KomboEin.last());

    QCOMPARE(kassenbuch.inhalt(), vorher);
    QCOMPARE(editor.global().Satz, SatzNr(3));
    QCOMPARE(editor.felder().CtlEin, u"99"_qs);
}

void RunTest::listenWahlSpeichertUndSpringt()
{
    TestKassenbuch kassenbuch(QList<qint64>{Euro, -2 * Euro, 3 * Euro});
    Editor &editor = kassenbuch.editor;
    Auswertungsanzeige anzeige;
    Auswerten(editor, anzeige, Deutsch);
    const SatzNr rollVorher = editor.felder().CtlRoll.wert;
    editor.felder().CtlEin = u"99"_qs;

    ListenWahl(editor, anzeige.KomboAus.first());

    QCOMPARE(kassenbuch.gespeichert(3).Betrag, betrag(99 * Euro));
    QCOMPARE(editor.global().Satz, SatzNr(2));
    QCOMPARE(editor.felder().CtlSatzNr, u"2 / 3"_qs);
    QCOMPARE(editor.felder().CtlAus, u"2"_qs);
    QCOMPARE(editor.felder().CtlEin, u"0.00"_qs);
    QCOMPARE(editor.felder().CtlRoll.wert, rollVorher);
}

void RunTest::ueberlaufBeendetDenLauf_data()
{
    QTest::addColumn<QList<qint64>>("betraege");
    QTest::addColumn<int>("einEintraege");
    QTest::addColumn<int>("ausEintraege");
    QTest::addColumn<int>("satz");

    const qint64 groesster = std::numeric_limits<qint64>::max();
    const qint64 kleinster = std::numeric_limits<qint64>::min();
    QTest::newRow("einnahmen") << QList<qint64>{groesster, 1, -5} << 1 << 0 << 2;
    QTest::newRow("ausgaben") << QList<qint64>{-groesster, 5, -1} << 1 << 1 << 3;
    QTest::newRow("kleinster betrag") << QList<qint64>{7, kleinster, 3} << 1 << 0 << 2;
}

void RunTest::ueberlaufBeendetDenLauf()
{
    QFETCH(QList<qint64>, betraege);
    TestKassenbuch kassenbuch(betraege);
    const QByteArray vorher = kassenbuch.inhalt();
    Auswertungsanzeige anzeige;
    anzeige.KomboAus = QStringList{u"vom letzten Lauf"_qs};

    QVERIFY_THROWS_EXCEPTION(UeberlaufFehler, Auswerten(kassenbuch.editor, anzeige, Deutsch));

    QTEST(int(anzeige.KomboEin.size()), "einEintraege");
    QTEST(int(anzeige.KomboAus.size()), "ausEintraege");
    QTEST(int(kassenbuch.editor.global().Satz), "satz");
    QVERIFY(anzeige.TXT_SatzNr.isEmpty());
    QVERIFY(anzeige.TXT_Saldo.isEmpty());
    QCOMPARE(anzeige.saldoFarbe, SaldoFarbe::Anfang);
    QCOMPARE(kassenbuch.inhalt(), vorher);
}

QTEST_GUILESS_MAIN(RunTest)
#include "run_test.moc"
