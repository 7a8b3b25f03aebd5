// The list entries the run keeps as compact rows: each gives exactly the
// text that the entry had when it was made from the record loaded into the
// editor, and the rows are a snapshot of the moment of the run.

#include "amount_records.h"
#include "evaluation/evaluation.h"
#include "ledger/windows1252.h"
#include "list_column.h"
#include "tests/support/editor_fixture.h"

#include <QTest>
#include <limits>

using namespace selvar;

namespace {

const QLocale Deutsch(QLocale::German, QLocale::Germany);
const QLocale Englisch(QLocale::English, QLocale::UnitedStates);
const qint64 Euro = Geld::ProEinheit;

// The entry as it was made from the record in the editor's buffer: the
// record number, the amount without its sign and the start of the
// description, all as the buffer holds them.
QString eintragAusDemPuffer(int nummer, const Datensatz &satz)
{
    const bool einnahme = satz.Betrag.vorzeichen() > 0;
    return Spalte(ZahlText(nummer), 25) + Spalte(ZahlText(einnahme ? satz.Betrag : -satz.Betrag), 35)
         + satz.Beschreibung.left(einnahme ? 100 : 50);
}

} // namespace

class ListEntriesTest : public QObject {
    Q_OBJECT
private slots:
    void eintrag_data();
    void eintrag();
    void alleSaetzeUeberBlockgrenzen();
    void saetzeHinterDemDateiendeZaehlenOhneEintrag();
    void eintraegeSindEinAbbildDesLaufs();
};

void ListEntriesTest::eintrag_data()
{
    QTest::addColumn<int>("nummer");
    QTest::addColumn<qint64>("zehntausendstel");
    QTest::addColumn<QString>("beschreibung");
    QTest::addColumn<QString>("erwartet");
    QTest::addColumn<QLocale>("locale");

    const QString achtzig = u"Miete Büro "_qs.repeated(8).left(80);
    QVERIFY(achtzig.size() == 80);
    const qint64 groesster = std::numeric_limits<qint64>::max();
    const QString tausend = u"0123456789abcdefghi "_qs.repeated(50);
    const QByteArray undefiniert("\x81\x8D\x8F\x90\x9D");
    struct Fall {
        const char *name;
        int nummer;
        qint64 zehntausendstel;
        QString beschreibung;
        QString erwartet; // empty: the entry as it was made from the record in the buffer
    };
    const Fall faelle[] = {
        {"satz 7, einnahme 250, 80 zeichen", 7, 250 * Euro, achtzig,
         u" 7"_qs + blanks(24) + u" 250"_qs + blanks(32) + achtzig + blanks(20)},
        {"satz 7, ausgabe 250, 80 zeichen gekuerzt", 7, -250 * Euro, achtzig,
         u" 7"_qs + blanks(24) + u" 250"_qs + blanks(32) + achtzig.left(50)},
        {"satz 12345", 12345, 15 * Euro / 10, u"x"_qs,
         u" 12345"_qs + blanks(20) + u" 1.5"_qs + blanks(32) + u"x"_qs + blanks(99)},
        {"vier dezimalen ungerundet", 2, -12345, QString(),
         u" 2"_qs + blanks(24) + u" 1.2345"_qs + blanks(29) + blanks(50)},
        {"zeilenumbruch bleibt", 3, 1 * Euro, u"Zeile 1\r\nZeile 2"_qs,
         u" 3"_qs + blanks(24) + u" 1"_qs + blanks(34) + u"Zeile 1\r\nZeile 2"_qs + blanks(84)},
        {"groesste einnahme", 1, groesster, u"Honorar"_qs, {}},
        {"groesste ausgabe", 2, -groesster, u"Miete"_qs, {}},
        {"kleinste einnahme", 3, 1, QString(), {}},
        {"satz 32767", 32767, 100 * Euro, u"letzter"_qs, {}},
        {"1000 zeichen, einnahme", 5, 7 * Euro, tausend, {}},
        {"1000 zeichen, ausgabe", 5, -7 * Euro, tausend, {}},
        {"zeilenumbrueche aller art", 6, 3 * Euro, u"Zeile 1\r\nZeile 2\rZeile 3\nZeile 4"_qs, {}},
        {"cr lf am schnitt der ausgabe", 7, -3 * Euro, QString(49, u'a') + u"\r\nweiter"_qs, {}},
        {"undefinierte bytes, einnahme", 8, 5 * Euro, u"vor "_qs + ausWindows1252(undefiniert) + u" nach"_qs, {}},
        {"undefinierte bytes am ende, ausgabe", 8, -5 * Euro, QString(45, u'b') + ausWindows1252(undefiniert), {}},
        {"obere zeichen, am ende ein geschuetztes blank", 9, 2 * Euro, ausWindows1252("\x80 \x9F \xFF \xE4\t\xA0"), {}},
        {"nullbytes statt blanks", 10, 2 * Euro, u"abc"_qs + QString(997, QChar(0)), {}},
        {"fuehrende blanks", 11, -2 * Euro, u"   eingerückt"_qs, {}},
        {"acht zeichen, dann blanks", 13, 2 * Euro, u"12345678"_qs, {}},
        {"blanks mitten im text", 14, 2 * Euro, u"ab"_qs + blanks(20) + u"cd"_qs, {}},
    };
    for (const Fall &fall : faelle) {
        const QString erwartet = !fall.erwartet.isEmpty()
                                   ? fall.erwartet
                                   : eintragAusDemPuffer(fall.nummer, satzMit(fall.zehntausendstel, fall.beschreibung));
        for (const QLocale &locale : {Deutsch, Englisch})
            QTest::addRow("%s, %s", fall.name, qPrintable(locale.name()))
                << fall.nummer << fall.zehntausendstel << fall.beschreibung << erwartet << locale;
    }
}

void ListEntriesTest::eintrag()
{
    QFETCH(int, nummer);
    QFETCH(qint64, zehntausendstel);
    QFETCH(QString, beschreibung);
    QFETCH(QString, erwartet);
    QFETCH(QLocale, locale);
    Editorprobe kassenbuch;
    QVERIFY(satzSchreibenAn(kassenbuch.pfad(), nummer, satzMit(zehntausendstel, beschreibung)));
    kassenbuch.editor.start();
    Auswertungsanzeige anzeige;

    auswerten(kassenbuch.editor, anzeige, locale);

    const bool einnahme = zehntausendstel > 0;
    const Listeneintraege &liste = einnahme ? anzeige.KomboEin : anzeige.KomboAus;
    QCOMPARE(liste.size(), 1);
    QCOMPARE(liste.at(0), erwartet);
    QVERIFY((einnahme ? anzeige.KomboAus : anzeige.KomboEin).isEmpty());
    QCOMPARE(liste.at(0).size(), einnahme ? 162 : 112);
    QCOMPARE(anzeige.TXT_SatzNr, u' ' + QString::number(nummer));
}

// Many records, read in blocks: every entry belongs to its record.
void ListEntriesTest::alleSaetzeUeberBlockgrenzen()
{
    QList<Datensatz> saetze;
    for (int i = 1; i <= 300; ++i) {
        const qint64 zehntausendstel = i % 7 == 0 ? 0 : i % 2 == 1 ? i * Euro + i : -i * Euro;
        saetze.append(satzMit(zehntausendstel, QStringLiteral("Satz %1").arg(i)));
    }
    Editorprobe kassenbuch;
    QVERIFY(kassenbuch.starten(saetze));
    Auswertungsanzeige anzeige;

    auswerten(kassenbuch.editor, anzeige, Deutsch);

    QStringList erwartetEin;
    QStringList erwartetAus;
    for (int i = 1; i <= saetze.size(); ++i) {
        const Datensatz &satz = saetze[i - 1];
        if (satz.Betrag.vorzeichen() != 0)
            (satz.Betrag.vorzeichen() > 0 ? erwartetEin : erwartetAus).append(eintragAusDemPuffer(i, satz));
    }
    QCOMPARE(anzeige.KomboEin.size(), erwartetEin.size());
    QCOMPARE(anzeige.KomboAus.size(), erwartetAus.size());
    for (qsizetype i = 0; i < erwartetEin.size(); ++i)
        QCOMPARE(anzeige.KomboEin.at(i), erwartetEin[i]);
    for (qsizetype i = 0; i < erwartetAus.size(); ++i)
        QCOMPARE(anzeige.KomboAus.at(i), erwartetAus[i]);
}

// Another program shortened the file after it was opened: the records that
// now lie wholly or in part past its end read as blank records, which are
// counted and get no entry.
void ListEntriesTest::saetzeHinterDemDateiendeZaehlenOhneEintrag()
{
    QList<qint64> betraege;
    for (int i = 1; i <= 200; ++i)
        betraege.append(i * Euro);
    Editorprobe kassenbuch;
    QVERIFY(kassenbuch.starten(saetzeMit(betraege)));
    Editor &editor = kassenbuch.editor;
    editor.pos1();
    const qint64 gekuerzt = 150 * SatzLaenge + SatzLaenge / 2;
    QVERIFY(QFile::resize(kassenbuch.pfad(), gekuerzt));
    Auswertungsanzeige anzeige;

    auswerten(editor, anzeige, Deutsch);

    QCOMPARE(anzeige.TXT_SatzNr, u" 200"_qs);
    QCOMPARE(anzeige.KomboEin.size(), 150);
    QCOMPARE(anzeige.Txt_Ein, u"11325,00 €"_qs); // 1 + 2 + … + 150
    QCOMPARE(editor.felder().CtlSatzNr, u"1 / 200"_qs);
    QCOMPARE(QFileInfo(kassenbuch.pfad()).size(), gekuerzt);
}

// Editing after the run changes no entry, and a copy of the entries (the
// one the window's list shows) keeps them through the next run.
void ListEntriesTest::eintraegeSindEinAbbildDesLaufs()
{
    Editorprobe kassenbuch;
    QVERIFY(kassenbuch.starten(QList<Datensatz>{satzMit(10 * Euro, u"alt"_qs), satzMit(-20 * Euro, u"auch alt"_qs)}));
    Editor &editor = kassenbuch.editor;
    Auswertungsanzeige anzeige;
    auswerten(editor, anzeige, Deutsch);
    const QString einVorher = anzeige.KomboEin.at(0);
    const Listeneintraege kopie = anzeige.KomboEin;

    editor.pos1();
    editor.felder().CtlEin = u"99"_qs;
    editor.felder().CtlBeschreibung = u"neu"_qs;
    editor.ende();
    QCOMPARE(kassenbuch.gespeichert(1).Betrag, betrag(99 * Euro));
    QCOMPARE(anzeige.KomboEin.at(0), einVorher);

    auswerten(editor, anzeige, Deutsch);
    QVERIFY(anzeige.KomboEin.at(0).startsWith(u" 1"_qs + QString(24, u' ') + u" 99 "_qs));
    QVERIFY(!(anzeige.KomboEin == kopie));
    QCOMPARE(kopie.at(0), einVorher);
    QCOMPARE(kopie.size(), 1);
}

QTEST_GUILESS_MAIN(ListEntriesTest)
#include "list_entries_test.moc"
