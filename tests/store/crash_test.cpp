// Crash points, store by store: the file system crashes after every call
// that changes it, the device keeps, drops or tears what was not synced,
// and the ledger opened again holds every record with its old or its new
// bytes and the old or the new length; a store that was confirmed stays.
// A program that reads the ledger before it is rolled back already sees
// what the rollback will leave, and a crash during the rollback changes
// none of that. A journal rolls back only the ledger state its store could
// have left: a backup put over the ledger after the crash, a journal made
// up to harm the ledger and a file of someone else's at the journal's name
// all stay as they are.

#include "store/ledger_file.h"
#include "tests/support/crash_file_system.h"
#include "tests/support/ledger_files.h"
#include "tests/support/records.h"

#include <QCryptographicHash>
#include <QTest>
#include <QtEndian>

#include <functional>

using namespace selvar;
using Nachlass = AbsturzDateiSystem::Nachlass;

namespace {

const QString Ordner = QStringLiteral("/sim");
const QString Pfad = Ordner + QStringLiteral("/KASSE.SLV");
const Nachlass Nachlaesse[] = {Nachlass::Verwerfen, Nachlass::Behalten, Nachlass::Zerreissen};

Datensatz testSatz(int i)
{
    return datensatz(QStringLiteral("%1.05.2024").arg(i), i * 12345, QStringLiteral("Satz %1 ").repeated(100).arg(i));
}

QByteArray mitSatz(QByteArray bytes, int satz, const Datensatz &daten)
{
    const qsizetype ab = qsizetype(satz - 1) * SatzLaenge;
    if (bytes.size() < ab + SatzLaenge)
        bytes.resize(ab + SatzLaenge, '\0');
    const SatzBytes neu = satzKodieren(daten);
    std::copy(neu.begin(), neu.end(), bytes.begin() + ab);
    return bytes;
}

QByteArray gesehen(Dateien &dateien)
{
    QByteArray bytes(qsizetype(dateien.laenge(1)), '\0');
    bytes.truncate(qsizetype(dateien.bytesLesen(1, 0, bytes.data(), std::size_t(bytes.size()))));
    return bytes;
}

// Runs arbeit and tells whether it got to its end before the crash.
bool bisZumAbsturz(const std::function<void()> &arbeit)
{
    try {
        arbeit();
        return true;
    } catch (const AbsturzDateiSystem::Absturz &) {
        return false;
    }
}

// The open that rolls back, and its close.
void wiederOeffnen(AbsturzDateiSystem &system)
{
    Dateien dateien(system, Ordner);
    dateien.oeffnen(Pfad, 1, SatzLaenge);
    dateien.alleSchliessen();
}

// After the machine came back: what a reader sees, what the next editing
// program finds, and what is left once it closed the ledger again.
void pruefen(AbsturzDateiSystem system, const QByteArray &alt, const QByteArray &neu, bool bestaetigt)
{
    QByteArray ansicht;
    if (system.existiert(Pfad)) {
        Dateien leser(system, Ordner);
        leser.oeffnen(Pfad, 1, SatzLaenge, Zugang::NurLesen);
        ansicht = gesehen(leser);
    }
    Dateien dateien(system, Ordner);
    dateien.oeffnen(Pfad, 1, SatzLaenge);
    const QByteArray danach = gesehen(dateien);
    QCOMPARE(danach, system.inhalt(Pfad)); // nothing pending after the rollback
    dateien.alleSchliessen();

    QCOMPARE(system.inhalt(Pfad), danach);
    QVERIFY2(danach == alt || danach == neu,
             qPrintable(QStringLiteral("%1 bytes, neither old nor new").arg(danach.size())));
    if (bestaetigt)
        QCOMPARE(danach, neu);
    QCOMPARE(ansicht, danach);
    QVERIFY(!system.existiert(journalPfad(Pfad)));
}

QByteArray saetze(int von, int bis)
{
    QByteArray bytes;
    for (int i = von; i <= bis; ++i)
        bytes += kassenbuchBytes({testSatz(i)});
    return bytes;
}

// What the store of record satz into alt is about to change.
Vorzustand speicherungVon(const QByteArray &alt, int satz, const QByteArray &neu)
{
    const qsizetype ab = qsizetype(satz - 1) * SatzLaenge;
    return Vorzustand{ab, alt.size(), alt.mid(ab, SatzLaenge), neu};
}

// A journal of the layout of earlier versions (1082 bytes, "SLVJRNL1",
// without the new bytes), written as they wrote it.
QByteArray altesJournal(const Vorzustand &v)
{
    QByteArray inhalt(1082, '\0');
    std::memcpy(inhalt.data(), "SLVJRNL1", 8);
    qToLittleEndian<qint64>(v.ab, inhalt.data() + 8);
    qToLittleEndian<qint64>(v.laenge, inhalt.data() + 16);
    qToLittleEndian<qint32>(qint32(v.bytes.size()), inhalt.data() + 24);
    std::memcpy(inhalt.data() + 32, v.bytes.constData(), std::size_t(v.bytes.size()));
    const QByteArray summe = QCryptographicHash::hash(inhalt.left(1050), QCryptographicHash::Sha256);
    std::memcpy(inhalt.data() + 1050, summe.constData(), 32);
    return inhalt;
}

} // namespace

class AbsturzTest : public QObject {
    Q_OBJECT

private slots:
    void absturzpunkte_data();
    void absturzpunkte();
    void sicherungNachAbsturz_data();
    void sicherungNachAbsturz();
    void gepflanzteJournale_data();
    void gepflanzteJournale();
    void fremdeDateiAmJournal_data();
    void fremdeDateiAmJournal();
};

void AbsturzTest::absturzpunkte_data()
{
    QTest::addColumn<bool>("vorhanden");
    QTest::addColumn<QByteArray>("anfang");
    QTest::addColumn<int>("zuvor"); // a record stored before, in the same session
    QTest::addColumn<int>("satz");

    QByteArray drei;
    for (int i = 1; i <= 3; ++i)
        drei = mitSatz(drei, i, testSatz(i));
    QTest::newRow("Satz 2 von 3 ueberschreiben") << true << drei << 0 << 2;
    QTest::newRow("an 3 Saetze anhaengen") << true << drei << 0 << 4;
    QTest::newRow("hinter einem angebrochenen Satz anhaengen") << true << drei.left(2 * SatzLaenge + 700) << 0 << 3;
    QTest::newRow("ins leere Kassenbuch") << true << QByteArray() << 0 << 1;
    QTest::newRow("ins neue Kassenbuch eines Leerzeichens") << true << QByteArray(" ") << 0 << 1;
    QTest::newRow("fehlendes Kassenbuch, beim Oeffnen angelegt") << false << QByteArray() << 0 << 1;
    QTest::newRow("zweite Speicherung, das Journal besteht") << true << drei << 1 << 3;
    QTest::newRow("zweite Speicherung desselben Satzes") << true << drei << 3 << 3;
}

void AbsturzTest::absturzpunkte()
{
    QFETCH(bool, vorhanden);
    QFETCH(QByteArray, anfang);
    QFETCH(int, zuvor);
    QFETCH(int, satz);

    AbsturzDateiSystem leer;
    if (vorhanden)
        leer.anlegen(Pfad, anfang);
    const QByteArray alt = zuvor > 0 ? mitSatz(anfang, zuvor, testSatz(50)) : anfang;
    const Datensatz gespeichert = testSatz(satz + 10);
    const QByteArray neu = mitSatz(alt, satz, gespeichert);
    QVERIFY(neu != alt);

    // The store, cut off after the given number of changing calls.
    // The store, cut off after the given number of changing calls; for a
    // missing ledger the open that makes it counts as well.
    const auto speichern = [&](AbsturzDateiSystem &system, std::optional<int> grenze) {
        Dateien dateien(system, Ordner);
        if (!vorhanden)
            system.absturzNach(grenze);
        dateien.oeffnen(Pfad, 1, SatzLaenge);
        if (zuvor > 0)
            dateien.datensatzSchreiben(1, zuvor, testSatz(50));
        if (vorhanden)
            system.absturzNach(grenze);
        dateien.datensatzSchreiben(1, satz, gespeichert);
        bisZumAbsturz([&] { dateien.alleSchliessen(); });
    };
    AbsturzDateiSystem durchlauf = leer;
    speichern(durchlauf, std::nullopt);
    const int aufrufe = durchlauf.aufrufe();
    QVERIFY(aufrufe >= 6); // journal, its sync, record, its sync, invalidation, its sync

    int faelle = 0;
    for (int k = 0; k <= aufrufe; ++k) {
        for (const Nachlass nachlass : Nachlaesse) {
            AbsturzDateiSystem system = leer;
            // Confirmed: the store returned; the crash came later, if at all.
            const bool bestaetigt = bisZumAbsturz([&] { speichern(system, k); });
            system.neustart(nachlass);
            pruefen(system, alt, neu, bestaetigt);
            if (QTest::currentTestFailed()) {
                qWarning("crash after %d calls, device state %d", k, int(nachlass));
                return;
            }

            // A second crash in the middle of the rollback.
            AbsturzDateiSystem probe = system;
            probe.absturzNach(std::nullopt);
            wiederOeffnen(probe);
            for (int j = 0; j < probe.aufrufe(); ++j) {
                for (const Nachlass zweiter : Nachlaesse) {
                    AbsturzDateiSystem nochmals = system;
                    nochmals.absturzNach(j);
                    bisZumAbsturz([&] { wiederOeffnen(nochmals); });
                    nochmals.neustart(zweiter);
                    pruefen(nochmals, alt, neu, bestaetigt);
                    if (QTest::currentTestFailed()) {
                        qWarning("crash after %d calls, device state %d, then after %d in the rollback, %d", k,
                                 int(nachlass), j, int(zweiter));
                        return;
                    }
                    ++faelle;
                }
            }
            ++faelle;
        }
    }
    qInfo("%d calls, %d crashes checked", aufrufe, faelle);
}

void AbsturzTest::sicherungNachAbsturz_data()
{
    QTest::addColumn<int>("satz");
    QTest::addColumn<QByteArray>("sicherung");
    for (const int satz : {2, 4}) {
        const QByteArray zeile = satz == 2 ? "overwrite of record 2, " : "append of record 4, ";
        QTest::newRow(zeile + "an older copy of 2 records") << satz << saetze(1, 2);
        QTest::newRow(zeile + "an archive of 8 records") << satz << saetze(1, 8);
        QTest::newRow(zeile + "another ledger of the length after the store")
            << satz << saetze(7, 6 + std::max(satz, 3));
    }
}

// The user puts a backup in the ledger's place after a crash at any point
// of a store: the next open applies nothing to it, the backup stays byte for
// byte, a reader sees it as it is, and a journal that holds the store stays
// too, with the ledger open for reading only and a message naming it.
void AbsturzTest::sicherungNachAbsturz()
{
    QFETCH(int, satz);
    QFETCH(QByteArray, sicherung);
    AbsturzDateiSystem leer;
    leer.anlegen(Pfad, saetze(1, 3));
    const auto speichern = [&](AbsturzDateiSystem &system, std::optional<int> grenze) {
        Dateien dateien(system, Ordner);
        dateien.oeffnen(Pfad, 1, SatzLaenge);
        system.absturzNach(grenze);
        dateien.datensatzSchreiben(1, satz, testSatz(satz + 10));
        bisZumAbsturz([&] { dateien.alleSchliessen(); });
    };
    AbsturzDateiSystem durchlauf = leer;
    speichern(durchlauf, std::nullopt);

    int nurLesend = 0;
    for (int k = 0; k <= durchlauf.aufrufe(); ++k) {
        for (const Nachlass nachlass : Nachlaesse) {
            AbsturzDateiSystem system = leer;
            bisZumAbsturz([&] { speichern(system, k); });
            system.neustart(nachlass);
            system.anlegen(Pfad, sicherung);
            const QByteArray journal = system.inhalt(journalPfad(Pfad));
            const bool mitSpeicherung = journalDekodieren(journal).has_value();

            Dateien leser(system, Ordner);
            leser.oeffnen(Pfad, 1, SatzLaenge, Zugang::NurLesen);
            QCOMPARE(gesehen(leser), sicherung);
            Dateien dateien(system, Ordner);
            dateien.oeffnen(Pfad, 1, SatzLaenge);
            const QStringList hinweise = dateien.hinweiseAbholen();
            QCOMPARE(gesehen(dateien), sicherung);
            const bool geschuetzt = dateien.nurLesend(1);
            if (geschuetzt) {
                ++nurLesend;
                QVERIFY(mitSpeicherung);
                QCOMPARE(dateien.schreibschutz(1), Schreibschutz::JournalPasstNicht);
                QCOMPARE(hinweise.size(), 1);
                QVERIFY2(hinweise.first().contains(u"„KASSE.SLV-journal“") && hinweise.first().contains(u"verschieben"),
                         qPrintable(hinweise.first()));
                QVERIFY_THROWS_EXCEPTION(DateiFehler, dateien.datensatzSchreiben(1, 1, testSatz(20)));
            }
            dateien.alleSchliessen();
            QCOMPARE(system.inhalt(Pfad), sicherung);
            if (geschuetzt)
                QCOMPARE(system.inhalt(journalPfad(Pfad)), journal);
            if (QTest::currentTestFailed()) {
                qWarning("crash after %d calls, device state %d", k, int(nachlass));
                return;
            }
        }
    }
    QVERIFY(nurLesend > 0);
}

void AbsturzTest::gepflanzteJournale_data()
{
    QTest::addColumn<QByteArray>("journal");
    QTest::addColumn<bool>("nurLesend"); // a journal that holds a store the ledger does not fit
    const QByteArray zehn = saetze(1, 10);
    const QByteArray satz1 = zehn.left(SatzLaenge);
    const auto gepflanzt = [](std::int64_t ab, std::int64_t laenge, const QByteArray &alt, const QByteArray &neu) {
        return journalKodieren(Vorzustand{ab, laenge, alt, neu});
    };
    QTest::newRow("cut to 0 bytes") << gepflanzt(0, 0, {}, satz1) << true;
    QTest::newRow("cut in the middle of record 6") << gepflanzt(
        5 * SatzLaenge, 5 * SatzLaenge + 500, zehn.mid(5 * SatzLaenge, 500), zehn.mid(5 * SatzLaenge, SatzLaenge))
                                                   << true;
    QTest::newRow("record 2 whose bytes the ledger does not hold")
        << gepflanzt(SatzLaenge, zehn.size(), kassenbuchBytes({testSatz(30)}), kassenbuchBytes({testSatz(31)})) << true;
    QTest::newRow("of the earlier layout") << altesJournal(speicherungVon(zehn, 2, {})) << true;
    // Not a journal of a store the program makes: it holds none.
    QTest::newRow("grown sparse to 3 GiB") << gepflanzt(3LL << 30, 3LL << 30, {}, satz1) << false;
    QTest::newRow("grown sparse to 1 TiB") << gepflanzt(1LL << 40, 1LL << 40, {}, satz1) << false;
    QTest::newRow("a record at no record's place")
        << gepflanzt(500, zehn.size(), zehn.mid(500, SatzLaenge), zehn.mid(500, SatzLaenge)) << false;
}

// A journal made up to harm the ledger changes nothing in it: the ledger
// keeps its ten records byte for byte, and a reader shows them as they are.
void AbsturzTest::gepflanzteJournale()
{
    QFETCH(QByteArray, journal);
    QFETCH(bool, nurLesend);
    const QByteArray zehn = saetze(1, 10);
    AbsturzDateiSystem system;
    system.anlegen(Pfad, zehn);
    system.anlegen(journalPfad(Pfad), journal);

    Dateien leser(system, Ordner);
    leser.oeffnen(Pfad, 1, SatzLaenge, Zugang::NurLesen);
    QCOMPARE(gesehen(leser), zehn);
    QCOMPARE(leser.hinweiseAbholen().size(), nurLesend ? 1 : 0);
    Dateien dateien(system, Ordner);
    dateien.oeffnen(Pfad, 1, SatzLaenge);
    QCOMPARE(dateien.nurLesend(1), nurLesend);
    QCOMPARE(gesehen(dateien), zehn);
    dateien.alleSchliessen();
    QCOMPARE(system.inhalt(Pfad), zehn);
    QCOMPARE(system.existiert(journalPfad(Pfad)), nurLesend);
    if (nurLesend)
        QCOMPARE(system.inhalt(journalPfad(Pfad)), journal);
}

void AbsturzTest::fremdeDateiAmJournal_data()
{
    QTest::addColumn<QByteArray>("fremd");
    QTest::addColumn<int>("besitzer");    // -1: this user
    QTest::addColumn<bool>("verknuepft"); // a second name of another file

    const QByteArray drei = saetze(1, 3);
    QTest::newRow("another ledger") << saetze(5, 6) << -1 << false;
    QTest::newRow("a text") << QByteArray("Notizen zur Kasse\n") << -1 << false;
    QTest::newRow("20 MB") << QByteArray(20 << 20, 'x') << -1 << false;
    QTest::newRow("an empty file of another user") << QByteArray() << 4711 << false;
    QTest::newRow("another user's journal that fits")
        << journalKodieren(speicherungVon(drei, 2, drei.mid(SatzLaenge, SatzLaenge))) << 4711 << false;
    QTest::newRow("a hard link to another file") << saetze(5, 5) << -1 << true;
    QTest::newRow("a hard link to an empty file") << QByteArray() << -1 << true;
}

// A file at the journal's name that is not the program's own journal stays
// as it is, byte for byte, through the open, the stores and the close; the
// ledger opens for editing, its stores go ahead without a journal, and the
// user reads once which file is in the way.
void AbsturzTest::fremdeDateiAmJournal()
{
    QFETCH(QByteArray, fremd);
    QFETCH(int, besitzer);
    QFETCH(bool, verknuepft);
    const QString journal = journalPfad(Pfad);
    const QString andere = Ordner + QStringLiteral("/ANDERE.TXT");
    AbsturzDateiSystem system;
    system.anlegen(Pfad, saetze(1, 3));
    if (verknuepft) {
        system.anlegen(andere, fremd);
        system.verknuepfen(andere, journal);
    } else {
        system.anlegen(journal, fremd, besitzer < 0 ? std::nullopt : std::optional<uid_t>(uid_t(besitzer)));
    }

    Dateien dateien(system, Ordner);
    dateien.oeffnen(Pfad, 1, SatzLaenge);
    QVERIFY(!dateien.nurLesend(1));
    dateien.datensatzSchreiben(1, 2, testSatz(12));
    dateien.datensatzSchreiben(1, 4, testSatz(14));
    const QStringList hinweise = dateien.hinweiseAbholen();
    QCOMPARE(hinweise.size(), 1);
    QVERIFY2(hinweise.first().contains(u"„KASSE.SLV-journal“") && hinweise.first().contains(u"nicht verändert"),
             qPrintable(hinweise.first()));
    dateien.alleSchliessen();
    QCOMPARE(system.inhalt(Pfad), mitSatz(mitSatz(saetze(1, 3), 2, testSatz(12)), 4, testSatz(14)));
    QCOMPARE(system.inhalt(journal), fremd);
    if (verknuepft)
        QCOMPARE(system.inhalt(andere), fremd);
}

QTEST_APPLESS_MAIN(AbsturzTest)
#include "crash_test.moc"
