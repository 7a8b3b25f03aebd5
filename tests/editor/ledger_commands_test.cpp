// The commands of the two dialogs as values: creating an empty ledger, and
// switching to another ledger with the way back to the one in use.

#include "tests/support/editor_fixture.h"

#include <QDir>
#include <QTest>

using namespace selvar;

namespace {

using Stoerung = StoerendesDateiSystem::Stoerung;

// The one-argument form that ersteSaetze takes as its source of records; i goes into both
// parameters of januarSatz. wechseln() calls it again with the last record's number to get the
// description it expects.
Datensatz satz(int i)
{
    return januarSatz(i, i);
}

// "" when the warnings are the expected ones, each found by a part of it;
// what deviates otherwise.
QString warnungenPruefen(const QStringList &warnungen, const QStringList &teile)
{
    // The counts must agree before the loop, since at(i) below may only be called with an index
    // inside both lists.
    if (warnungen.size() != teile.size())
        return QStringLiteral("%1 warnings: %2").arg(warnungen.size()).arg(warnungen.join(u'|'));
    // Warnings are paired by position, so their order counts too: in "auch die bisherige nicht"
    // the chosen file's message has to come before the previous ledger's.
    for (qsizetype i = 0; i < teile.size(); ++i) {
        if (!warnungen.at(i).contains(teile.at(i)))
            return QStringLiteral("warning %1 lacks '%2': %3").arg(i).arg(teile.at(i), warnungen.at(i));
    }
    // Callers compare the result with QString(), so a deviation appears as readable text in the
    // failed QCOMPARE.
    return {};
}

} // namespace

// Qt Test runs each private slot, calling a slot once per row where a _data slot of the same name
// exists. Each call builds its own Editorprobe, so no files or editor state carry over between
// rows.
class LedgerCommandsTest : public QObject {
    Q_OBJECT
private slots:
    void anlegen_data();
    void anlegen();
    void anlegenAufVollerPlatte();
    void wechseln_data();
    void wechseln();
};

// vorher is written only where vorhanden is true, and nachher is compared only where danach is
// true; elsewhere they are just empty placeholders.
void LedgerCommandsTest::anlegen_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("vorhanden");
    QTest::addColumn<QByteArray>("vorher");
    QTest::addColumn<bool>("danach"); // a regular file of that name exists afterwards
    QTest::addColumn<QByteArray>("nachher");
    QTest::addColumn<QStringList>("warnungen");

    // The same two records that anlegen() starts the editor on, so these bytes serve both as
    // another existing ledger and as the expected content of the one in use.
    const QByteArray kassenbuch = kassenbuchBytes(ersteSaetze(2, satz));
    QTest::newRow("fehlende Datei") << "neu.SLV" << false << QByteArray() << true << QByteArray(" ") << QStringList();
    QTest::newRow("leere Datei") << "leer.SLV" << true << QByteArray() << true << QByteArray(" ") << QStringList();
    QTest::newRow("vorhandenes Kassenbuch") << "alt.SLV" << true << kassenbuch << true << kassenbuch << QStringList();
    // The boundary to the row with the empty file: at length 0 a blank is written, at length 1 the
    // content already stays as it is.
    QTest::newRow("ein Byte") << "x.SLV" << true << QByteArray("x") << true << QByteArray("x") << QStringList();
    // vorhanden is false because starten() supplies this file; creating it again must leave both
    // records in place.
    QTest::newRow("das Kassenbuch in Gebrauch")
        << StandardKassenbuch << false << QByteArray() << true << kassenbuch << QStringList();
    QTest::newRow("leerer Name") << "" << false << QByteArray() << false << QByteArray()
                                 << QStringList{u"Es ist kein Dateiname angegeben; es wurde keine Datei angelegt."_qs};
    QTest::newRow("fehlendes Verzeichnis")
        << "fehlt/neu.SLV" << false << QByteArray() << false << QByteArray()
        << QStringList{u"Die Datei „fehlt/neu.SLV“ kann nicht angelegt werden: Datei oder Verzeichnis"_qs};
    // anlegen() makes this folder for every row. danach is false although the name exists, because
    // isFile() does not count a directory.
    QTest::newRow("ein Verzeichnis") << "ordner.SLV" << false << QByteArray() << false << QByteArray()
                                     << QStringList{u"„ordner.SLV“ kann nicht angelegt werden"_qs};
}

void LedgerCommandsTest::anlegen()
{
    QFETCH(QString, name);
    QFETCH(bool, vorhanden);
    QFETCH(QByteArray, vorher);
    QFETCH(bool, danach);
    QFETCH(QByteArray, nachher);
    QFETCH(QStringList, warnungen);

    Editorprobe u;
    QVERIFY(QDir(u.ordner.path()).mkdir("ordner.SLV"));
    if (vorhanden)
        QVERIFY(u.schreibenRoh(vorher, name));
    QVERIFY(u.starten(ersteSaetze(2, satz)));
    // Typed but not stored, so a command that reloaded the current record would be noticed by the
    // field comparison at the end.
    u.f().CtlBeschreibung = "in Arbeit";
    const EditorFelder felderVorher = u.f();
    const Global globalVorher = u.g();
    // Taken once the ledger holds its own number, so that a number kept by the command would
    // change the value.
    const std::int16_t freiVorher = u.editor.dateien().freieNummer();

    const Rueckmeldung ergebnis = u.editor.kassenbuchAnlegen(name);

    QCOMPARE(ergebnis.titel, "Datei anlegen");
    QCOMPARE(warnungenPruefen(ergebnis.warnungen, warnungen), QString());
    // The name is tested first, so the row without a name yields false without a look at the file
    // system.
    QCOMPARE(!name.isEmpty() && QFileInfo(u.pfad(name)).isFile(), danach);
    if (danach)
        QCOMPARE(u.inhalt(name), nachher);
    // The editor goes on with its ledger; the command's own handle is closed.
    QCOMPARE(u.editor.dateien().freieNummer(), freiVorher);
    QCOMPARE(u.g().DateiNr, globalVorher.DateiNr);
    QVERIFY(u.editor.dateien().istOffen(u.g().DateiNr));
    QCOMPARE(u.g().Anzahl, globalVorher.Anzahl);
    QCOMPARE(u.g().Dateiname, globalVorher.Dateiname);
    QCOMPARE(u.f().CtlBeschreibung, felderVorher.CtlBeschreibung);
    QCOMPARE(u.f().CtlSatzNr, felderVorher.CtlSatzNr);
    QCOMPARE(u.f().TXT_Datei, felderVorher.TXT_Datei);
}

// A blank byte that cannot be written is passed over like every other step
// after the open: the file stays empty, and nothing is said.
void LedgerCommandsTest::anlegenAufVollerPlatte()
{
    Editorprobe u;
    QVERIFY(u.starten(ersteSaetze(2, satz)));
    // Set only after the start, so that the fault meets the command alone.
    u.system.setzen(Stoerung::PlatzVoll);

    const Rueckmeldung ergebnis = u.editor.kassenbuchAnlegen("neu.SLV");

    u.system.setzen(Stoerung::Keine);
    QCOMPARE(ergebnis.warnungen, QStringList());
    QCOMPARE(u.groesse("neu.SLV"), 0);
    QVERIFY(u.editor.dateien().istOffen(u.g().DateiNr));
}

void LedgerCommandsTest::wechseln_data()
{
    QTest::addColumn<bool>("startGelingt"); // SELVAR.SLV holds three records rather than being a folder
    QTest::addColumn<QString>("gewaehlt");
    QTest::addColumn<bool>("bisherigesWeg"); // SELVAR.SLV becomes a folder after the start
    QTest::addColumn<QString>("offen");      // the ledger open afterwards, empty: none
    QTest::addColumn<QString>("position");   // where a ledger is open
    QTest::addColumn<QStringList>("warnungen");

    const QString bisher = u"Die bisherige Datei „SELVAR.SLV“ wird wieder geöffnet."_qs;
    // The record counts tell the ledgers apart: "5 / 5" can only be kasse.SLV and "3 / 3" only
    // SELVAR.SLV. Both also show that opening lands on the last record.
    QTest::newRow("gewählte Datei") << true << "kasse.SLV" << false << "kasse.SLV"
                                    << "5 / 5" << QStringList();
    QTest::newRow("leerer Name") << true << "" << false << StandardKassenbuch << "3 / 3" << QStringList();
    // One warning carries both sentences, the failure and the return to the previous ledger, with
    // a blank line between them.
    QTest::newRow("zurück zur bisherigen")
        << true << "ordner.SLV" << false << StandardKassenbuch << "3 / 3"
        << QStringList{u"Die Datei „ordner.SLV“ kann nicht geöffnet werden: es ist ein Verzeichnis.\n\n"_qs + bisher};
    // The first warning still announces the return; the second reports that this failed as well,
    // which leaves no ledger open.
    QTest::newRow("auch die bisherige nicht")
        << true << "ordner.SLV" << true << ""
        << ""
        << QStringList{u"„ordner.SLV“ kann nicht geöffnet werden: es ist ein Verzeichnis.\n\n"_qs + bisher,
                       u"Die Datei „SELVAR.SLV“ kann nicht geöffnet werden: es ist ein Verzeichnis."_qs};
    QTest::newRow("ohne bisherige") << false << "ordner.SLV" << false << ""
                                    << ""
                                    << QStringList{
                                           u"„ordner.SLV“ kann nicht geöffnet werden: es ist ein Verzeichnis."_qs};
    QTest::newRow("ohne bisherige, gewählte Datei") << false << "kasse.SLV" << false << "kasse.SLV"
                                                    << "5 / 5" << QStringList();
}

void LedgerCommandsTest::wechseln()
{
    QFETCH(bool, startGelingt);
    QFETCH(QString, gewaehlt);
    QFETCH(bool, bisherigesWeg);
    QFETCH(QString, offen);
    QFETCH(QString, position);
    QFETCH(QStringList, warnungen);

    Editorprobe u;
    QDir ordner(u.ordner.path());
    QVERIFY(ordner.mkdir("ordner.SLV"));
    QVERIFY(u.schreiben(ersteSaetze(5, satz), "kasse.SLV"));
    if (startGelingt) {
        QVERIFY(u.starten(ersteSaetze(3, satz)));
    } else {
        // A folder in the ledger's place makes start() throw, so the switch begins with no ledger
        // to return to.
        QVERIFY(ordner.mkdir(StandardKassenbuch));
        QVERIFY_THROWS_EXCEPTION(DateiFehler, u.editor.start());
    }
    // The file has to go first, as mkdir fails on a name that is taken. The way back opens by name
    // and so meets the folder.
    if (bisherigesWeg)
        QVERIFY(QFile::remove(u.pfad()) && ordner.mkdir(StandardKassenbuch));
    u.f().CtlBeschreibung = "nicht gespeichert";
    // kassenbuchWechseln() has no parameter and takes the chosen name from here; after a return to
    // the previous ledger the field must name that one again.
    u.g().Dateiname = gewaehlt;
    // Discards what the start left to announce, so the checks below see only what the switch says.
    u.editor.ansageAbholen();

    const Rueckmeldung ergebnis = u.editor.kassenbuchWechseln();

    QCOMPARE(ergebnis.titel, "Datei öffnen");
    QCOMPARE(warnungenPruefen(ergebnis.warnungen, warnungen), QString());
    QCOMPARE(u.editor.offenesKassenbuch(), offen);
    if (offen.isEmpty()) {
        // The window names no ledger and no position, as after a start that failed.
        QVERIFY_THROWS_EXCEPTION(KeinKassenbuchFehler, u.editor.kassenbuchNoetig());
        QCOMPARE(u.f().TXT_Datei, QString());
        QCOMPARE(u.f().CtlSatzNr, AnfangsPosition);
        QCOMPARE(u.editor.ansageAbholen(), QString());
        return;
    }
    QCOMPARE(u.f().CtlSatzNr, position);
    QCOMPARE(u.f().TXT_Datei, offen);
    QCOMPARE(u.g().Dateiname, offen);
    // The last record is also the current one, so one number fills both places of the
    // announcement: "kasse.SLV, Datensatz 5 von 5".
    const int letzter = u.g().Anzahl;
    // The unsaved text from above is gone even where SELVAR.SLV is open again. The stored
    // description is padded to its width, hence ohneFuellung before comparing.
    QCOMPARE(u.f().CtlBeschreibung, ohneFuellung(satz(letzter).Beschreibung));
    // A screen reader hears which ledger is open now, and where.
    QCOMPARE(u.editor.ansageAbholen(), QStringLiteral("%1, Datensatz %2 von %2").arg(offen).arg(letzter));
}

// Runs on a QCoreApplication, so the tests need no display.
QTEST_GUILESS_MAIN(LedgerCommandsTest)
#include "ledger_commands_test.moc"
