// Failing writes and syncs, a real size limit and a killed process.

#include "faults_test.h"

#include "child_process.h"
#include "fault_fixture.h"

#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/resource.h>

using namespace stoerprobe;
using Stoerung = StoerendesDateiSystem::Stoerung;

namespace {

// The record i that the appending children type.
void neuenSatzEintippen(Editor &e, int i)
{
    // The remainder keeps the day between 01 and 28, padded to two digits, so the date stays valid
    // however far i runs: i = 30 gives 03.04.2024. The amount differs for each i, which lets a
    // record in the file be traced to the store that wrote it.
    e.felder().CtlDatum = QStringLiteral("%1.04.2024").arg(i % 28 + 1, 2, 10, QChar(u'0'));
    e.felder().CtlEin = QString::number(i * 100 + 1);
    e.felder().CtlBeschreibung = QStringLiteral("Satz %1 ä").arg(i);
}
QByteArray neuerSatz(int i)
{
    // Builds the bytes expected for what neuenSatzEintippen types with the same i, so the two must
    // change together. The amount is in ten-thousandths here: i = 3 types "301" and is expected as
    // 3010000.
    return modell::satz(QStringLiteral("%1.04.2024").arg(i % 28 + 1, 2, 10, QChar(u'0')),
                        std::int64_t(i * 100 + 1) * 10000, QStringLiteral("Satz %1 ä").arg(i));
}
void bedienen(Editor &e, const QString &bedienung)
{
    // Turns a data row's text into the editor call. A misspelt operation ends in qFatal, so a row
    // can't pass without having done anything.
    if (bedienung == u"Pos1")
        e.pos1();
    else if (bedienung == u"-")
        e.minus();
    else if (bedienung == u"Ende")
        e.ende();
    else if (bedienung == u"Rollbalken")
        e.rollGeaendert(2);
    else if (bedienung == u"Auswertung") {
        // The evaluation is in this list because it stores the edited record too: with a failing
        // sync it has to throw just as a move does.
        Auswertungsanzeige anzeige;
        auswerten(e, anzeige, QLocale::c());
    } else
        qFatal("unknown operation");
}
} // namespace

void Stoerfaelle::schreibFehler_data()
{
    // The rows below stream their values in this column order. The last two columns give the
    // record shown and the record count after the retry has succeeded, not after the failure.
    QTest::addColumn<QString>("lage");
    QTest::addColumn<QString>("bedienung");
    QTest::addColumn<int>("stoerung");
    QTest::addColumn<int>("errnoWert");
    QTest::addColumn<int>("satzDanach");
    QTest::addColumn<int>("anzahlDanach");

    const struct {
        const char *name;
        Stoerung stoerung;
        int errnoWert;
    } stoerungen[] = {{"Platte voll", Stoerung::PlatzVoll, ENOSPC},
                      {"halber Satz, dann voll", Stoerung::KurzDannVoll, ENOSPC},
                      {"Sichern scheitert", Stoerung::SichernEA, EIO}};
    for (const auto &s : stoerungen) {
        // Record 2 is edited and Pos1 leaves it for record 1, while the count stays at 3.
        QTest::addRow("Satz 2 von 3 speichern, Pos1: %s", s.name) << "vorhanden"
                                                                  << "Pos1" << int(s.stoerung) << s.errnoWert << 1 << 3;
        // The append makes a fourth record and "-" goes from there to record 3, so 3 and 4 are
        // expected.
        QTest::addRow("neuen Satz 4 anhaengen, -: %s", s.name) << "anhaengen"
                                                               << "-" << int(s.stoerung) << s.errnoWert << 3 << 4;
    }
    QTest::newRow("neuen Satz 4 anhaengen, Rollbalken: halber Satz, dann voll")
        << "anhaengen"
        << "Rollbalken" << int(Stoerung::KurzDannVoll) << ENOSPC << 2 << 4;
    // With no records in the file, the typed one is record 1 and also the last, so Ende stays on
    // it.
    QTest::newRow("leeres Kassenbuch, Ende: Platte voll") << "leer"
                                                          << "Ende" << int(Stoerung::PlatzVoll) << ENOSPC << 1 << 1;
    QTest::newRow("leeres Kassenbuch, Ende: halber Satz, dann voll")
        << "leer"
        << "Ende" << int(Stoerung::KurzDannVoll) << ENOSPC << 1 << 1;
    QTest::newRow("leeres Kassenbuch, Auswertung: Sichern scheitert")
        << "leer"
        << "Auswertung" << int(Stoerung::SichernEA) << EIO << 1 << 1;
}

void Stoerfaelle::schreibFehler()
{
    QFETCH(QString, lage);
    QFETCH(QString, bedienung);
    QFETCH(int, stoerung);
    QFETCH(int, errnoWert);
    QFETCH(int, satzDanach);
    QFETCH(int, anzahlDanach);

    QTemporaryDir verzeichnis;
    const QString pfad = verzeichnis.filePath(QStringLiteral("KASSE.SLV"));
    QList<QByteArray> saetze = lage == u"leer" ? QList<QByteArray>() : dreiSaetze();
    QVERIFY(selvar::dateiSchreiben(pfad, modell::verketten(saetze)));

    StoerendesDateiSystem system;
    Editor e(system, verzeichnis.path(), festerTag);
    oeffnen(e, pfad);
    if (lage == u"vorhanden")
        e.minus();
    else if (lage == u"anhaengen")
        e.plus();
    // The one-based number of the record that the operation will store. Opening leaves the editor
    // on the last of the three records, so minus reaches 2 and plus reaches the new record 4; the
    // empty ledger starts on record 1.
    const int gespeichert = lage == u"vorhanden" ? 2 : lage == u"anhaengen" ? 4 : 1;
    eintippen(e);

    // Typing changes only the fields, so the file must still equal the records set up. This copy
    // is the reference for the byte comparison after the failure.
    const QByteArray vorher = selvar::dateiInhalt(pfad);
    QCOMPARE(vorher, modell::verketten(saetze));
    const QString standVorher = stand(e);

    // The fault is switched on only now, so that opening, moving and typing run undisturbed and
    // the operation under test is what meets it.
    system.setzen(Stoerung(stoerung));
    try {
        bedienen(e, bedienung);
        // Reached only if nothing was thrown. The fault is lifted before the test reports the
        // failure.
        system.setzen(Stoerung::Keine);
        QFAIL("the operation went on although its store failed");
    } catch (const DateiFehler &fehler) {
        system.setzen(Stoerung::Keine);
        QCOMPARE(meldungsMangel(fehler, pfad, errnoWert), QString());
    }
    // A failed store must leave the editor as it was, typed text included; the retry below depends
    // on that, since nothing is typed again.
    QCOMPARE(stand(e), standVorher);

    // Only the record in flight may hold new bytes; an append is taken back.
    const QByteArray nachher = selvar::dateiInhalt(pfad);
    QCOMPARE(nachher.size(), vorher.size());
    // Byte offset of the record in flight. For record 2 it is one record length; for an append of
    // record 4 it is three, which equals the old file size, so no existing byte falls inside the
    // record and all of them must be unchanged.
    const qsizetype ab = qsizetype(gespeichert - 1) * modell::SatzBytes;
    for (qsizetype i = 0; i < nachher.size(); ++i) {
        const bool imSatz = i >= ab && i < ab + modell::SatzBytes;
        // Old and new bytes may be mixed inside the record, because a short write can leave its
        // first part new and the rest old. A byte that is neither fails the test.
        const bool erlaubt = nachher[i] == vorher[i] || (imSatz && nachher[i] == Eingetippt[i - ab]);
        QVERIFY2(erlaubt, qPrintable(QStringLiteral("byte %1 changed").arg(i)));
    }

    // Once the fault is gone the same operation stores the whole record.
    bedienen(e, bedienung);
    // Record 2 of 3 is replaced in place; record 4 of 3, or record 1 of an empty ledger, is added
    // at the end.
    if (gespeichert <= saetze.size())
        saetze[gespeichert - 1] = Eingetippt;
    else
        saetze.append(Eingetippt);
    QCOMPARE(selvar::dateiInhalt(pfad), modell::verketten(saetze));
    QCOMPARE(e.global().Satz, SatzNr(satzDanach));
    QCOMPARE(e.global().Anzahl, SatzNr(anzahlDanach));
}

void Stoerfaelle::leseFehler_data()
{
    QTest::addColumn<QString>("bedienung");
    QTest::newRow("+10") << "+10";
    QTest::newRow("Ende") << "Ende";
    QTest::newRow("Rollbalken") << "Rollbalken";
    QTest::newRow("Listenwahl") << "Listenwahl";
}

// The record a move goes to cannot be read: the editor stays on the record
// it shows, so that the next move stores that record where it belongs and
// never over the one that could not be read.
void Stoerfaelle::leseFehler()
{
    QFETCH(QString, bedienung);
    QTemporaryDir verzeichnis;
    const QString pfad = verzeichnis.filePath(QStringLiteral("KASSE.SLV"));
    QList<QByteArray> saetze;
    // Twelve records, so that +10 from record 1 lands on 11 and Ende on 12, both beyond the
    // readable part set below.
    for (int i = 1; i <= 12; ++i)
        saetze.append(modell::satz(QStringLiteral("%1.01.2024").arg(i, 2, 10, QChar(u'0')), i * 10000,
                                   QStringLiteral("Satz %1").arg(i)));
    QVERIFY(selvar::dateiSchreiben(pfad, modell::verketten(saetze)));
    StoerendesDateiSystem system;
    Editor e(system, verzeichnis.path(), festerTag);
    oeffnen(e, pfad);
    e.rollGeaendert(2); // the scroll range fits the ledger from here on
    e.pos1();
    const QString standVorher = stand(e);

    // Ten record lengths is the offset where record 11 starts, so records 1 to 10 stay readable
    // and the four moves all aim past them.
    system.lesenScheitertAb(off_t(10) * modell::SatzBytes);
    QVERIFY_THROWS_EXCEPTION(DateiFehler, [&] {
        if (bedienung == u"+10")
            e.plus10();
        else if (bedienung == u"Ende")
            e.ende();
        else if (bedienung == u"Rollbalken")
            e.rollGeaendert(11);
        else
            ListenWahl(e, QStringLiteral(" 11"));
    }());
    system.lesenScheitertAb(-1);
    QCOMPARE(stand(e), standVorher);

    // Two moves with reading restored: had the failed move left the editor with the wrong record
    // number, they could store the shown record in the wrong place, and the comparison of the file
    // would show it.
    e.ende();
    e.pos1();
    QCOMPARE(e.global().Satz, SatzNr(1));
    QCOMPARE(selvar::dateiInhalt(pfad), modell::verketten(saetze));
}

void Stoerfaelle::plattenVoll_data()
{
    QTest::addColumn<qint64>("spielraum");
    // Two new records fit, and the third is cut off after 509 bytes, so the write that meets the
    // limit can be a short one.
    QTest::newRow("Grenze mitten im dritten neuen Satz") << qint64(2 * modell::SatzBytes + 509);
    QTest::newRow("Grenze am Ende des zweiten neuen Satzes") << qint64(2 * modell::SatzBytes);
}

// A real size limit: the child appends records until the kernel refuses the
// write, then lifts the limit and retries.
void Stoerfaelle::plattenVoll()
{
    QFETCH(qint64, spielraum);
    QTemporaryDir verzeichnis;
    const QString pfad = verzeichnis.filePath(QStringLiteral("VOLL.SLV"));
    QList<QByteArray> saetze = dreiSaetze();
    QVERIFY(selvar::dateiSchreiben(pfad, modell::verketten(saetze)));
    // The limit counts from the start of the file, so the three existing records are added to the
    // headroom: five whole records fit in both rows.
    const rlim_t grenze = rlim_t(saetze.size() * modell::SatzBytes + spielraum);

    // The limit is set in a child because it applies to the whole process and would otherwise hit
    // the test's own writes as well.
    const KindErgebnis kind = imKindAusfuehren(
        [&](Bericht &bericht) {
            rlimit r{};
            ::getrlimit(RLIMIT_FSIZE, &r);
            // Only the soft limit is lowered; the hard limit stays, so the child can raise the
            // soft one again without privileges. SIGXFSZ has to be ignored, since by default it
            // kills the process, whereas ignored it makes the write fail with EFBIG.
            r.rlim_cur = grenze;
            ::setrlimit(RLIMIT_FSIZE, &r);
            ::signal(SIGXFSZ, SIG_IGN);
            Editor e(posixDateiSystem(), verzeichnis.path(), festerTag);
            oeffnen(e, pfad);
            e.plus();
            // Ten is only an upper bound. The ledger has room for two more records, so the third
            // append fails at the latest, and the failure branch returns.
            for (int i = 0; i < 10; ++i) {
                neuenSatzEintippen(e, i);
                const QString vorher = stand(e);
                try {
                    e.plus();
                    // Sent only after plus has returned, so the parent counts just those records
                    // whose store was confirmed.
                    bericht.melden("GESPEICHERT " + QByteArray::number(i));
                } catch (const DateiFehler &fehler) {
                    // Line breaks in the message are replaced because the parent reads the reports
                    // line by line.
                    bericht.melden("FEHLER " + fehler.meldung().toUtf8().replace('\n', ' '));
                    bericht.melden(stand(e) == vorher ? "STAND GLEICH" : "STAND GEAENDERT " + stand(e).toUtf8());
                    r.rlim_cur = r.rlim_max;
                    ::setrlimit(RLIMIT_FSIZE, &r);
                    // Repeats the move without typing again, so it succeeds with the right bytes
                    // only if the failed attempt kept the fields.
                    e.plus();
                    bericht.melden("WIEDERHOLT " + QByteArray::number(i));
                    return;
                }
            }
        },
        {}, 20000);

    QVERIFY2(kind.beendet && kind.exitStatus == 0, kind.zeilen.join('\n').constData());
    int fehler = 0;
    for (const QByteArray &zeile : kind.zeilen) {
        // The expected ledger is rebuilt from the reports: "GESPEICHERT 1" and "WIEDERHOLT 1" both
        // append the record for i = 1.
        if (zeile.startsWith("GESPEICHERT ") || zeile.startsWith("WIEDERHOLT "))
            saetze.append(neuerSatz(zeile.mid(zeile.indexOf(' ') + 1).toInt()));
        if (zeile.startsWith("FEHLER ")) {
            ++fehler;
            const QString meldung = QString::fromUtf8(zeile.mid(7));
            QVERIFY2(meldung.contains(u"VOLL.SLV") && meldung.contains(systemGrund(EFBIG)), zeile.constData());
        }
        QVERIFY2(!zeile.startsWith("STAND GEAENDERT"), zeile.constData());
    }
    // Which store finds the limit depends on the change log too, which is
    // longer than the ledger: the one refused, and stored once retried.
    QCOMPARE(fehler, 1);
    QVERIFY2(kind.zeilen.last().startsWith("WIEDERHOLT "), kind.zeilen.join('\n').constData());
    QCOMPARE(selvar::dateiInhalt(pfad), modell::verketten(saetze));
    // The log, read on its own, must arrive at the same records as the ledger, so neither may keep
    // a trace of the refused attempt.
    QCOMPARE(protokollLesen(selvar::dateiInhalt(protokollPfad(pfad))).stand, modell::verketten(saetze));
}

void Stoerfaelle::absturz_data()
{
    QTest::addColumn<int>("nachSpeicherungen");
    QTest::newRow("nach 3 Speicherungen") << 3;
    QTest::newRow("nach 150 Speicherungen") << 150;
}

// The child stores record after record through the scroll bar and reports
// each store before and after; SIGKILL comes at an arbitrary point, also in
// the middle of a record's write.
void Stoerfaelle::absturz()
{
    QFETCH(int, nachSpeicherungen);
    QTemporaryDir verzeichnis;
    const QString pfad = verzeichnis.filePath(QStringLiteral("ABSTURZ.SLV"));
    QList<QByteArray> saetze = dreiSaetze() + dreiSaetze();
    QVERIFY(selvar::dateiSchreiben(pfad, modell::verketten(saetze)));

    // Counted in the parent as reports arrive; once it reaches the row's number, the callback
    // returns true and the child is killed.
    int fertig = 0;
    const KindErgebnis kind = imKindAusfuehren(
        [&](Bericht &bericht) {
            Editor e(posixDateiSystem(), verzeichnis.path(), festerTag);
            oeffnen(e, pfad);
            e.minus();
            for (int k = 0;; ++k) {
                neuenSatzEintippen(e, k);
                // Taken before the move, because rollGeaendert changes the current record and the
                // report must name the one being stored.
                const SatzNr satz = e.global().Satz;
                bericht.melden("BEGINN " + QByteArray::number(satz) + ' ' + QByteArray::number(k));
                // Goes round the six records: 5 leads to 6, 6 to 1, 1 to 2. The target always
                // differs from the current record, so each call leaves the edited record and
                // stores it.
                e.rollGeaendert(satz % 6 + 1);
                bericht.melden("FERTIG");
            }
        },
        [&](const QList<QByteArray> &zeilen) { return zeilen.last() == "FERTIG" && ++fertig >= nachSpeicherungen; },
        20000);
    QVERIFY2(kind.getoetet, kind.zeilen.join('\n').constData());

    // Zero means no store is open. After the loop, a nonzero number names the record whose store
    // was begun but not confirmed.
    int offenerSatz = 0;
    QByteArray offenerInhalt;
    for (const QByteArray &zeile : kind.zeilen) {
        const QList<QByteArray> teile = zeile.split(' ');
        if (teile[0] == "BEGINN") {
            offenerSatz = teile[1].toInt();
            offenerInhalt = neuerSatz(teile[2].toInt());
        } else if (teile[0] == "FERTIG") {
            // Only the confirmation moves the content into the expected records. "BEGINN 5 0"
            // alone leaves record 5 with its earlier content there.
            saetze[offenerSatz - 1] = offenerInhalt;
            offenerSatz = 0;
        } else {
            QFAIL(zeile.constData());
        }
    }
    // The next program that opens the ledger completes a store the kill
    // cut off; after that every record is whole, old or new, and the log
    // leaves the ledger as it is.
    {
        // Opening alone is enough to finish the interrupted store; no editor is involved, so
        // nothing else can change the records before they are compared.
        Dateien dateien(posixDateiSystem(), verzeichnis.path());
        dateien.oeffnen(pfad, dateien.freieNummer(), SatzLaenge);
        dateien.alleSchliessen();
    }
    const QByteArray datei = selvar::dateiInhalt(pfad);
    QVERIFY(protokollStimmt(selvar::dateiInhalt(protokollPfad(pfad)), datei));
    QCOMPARE(datei.size(), saetze.size() * modell::SatzBytes);
    for (int i = 0; i < saetze.size(); ++i) {
        const QByteArray imDatei = datei.mid(i * modell::SatzBytes, modell::SatzBytes);
        // The store in flight may have been lost or completed, so its record may hold the old or
        // the new content. The other records must hold exactly what was last confirmed.
        const bool unterwegs = offenerSatz == i + 1 && imDatei == offenerInhalt;
        QVERIFY2(imDatei == saetze[i] || unterwegs, qPrintable(QStringLiteral("record %1 lost a store").arg(i + 1)));
    }
}
// Supplies the program's one main function for all of the class's test slots, including those
// defined in other source files; a second one would not link.
QTEST_MAIN(Stoerfaelle)
