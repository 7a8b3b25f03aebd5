// Crash points, store by store: the file system crashes after every call
// that changes it, the device keeps, drops or tears what was not synced,
// and the ledger opened again holds every record with its old or its new
// bytes and the old or the new length, and its log leaves it as it is; a
// store that was confirmed stays. A program that reads the ledger before
// the open completes the store already sees what it will leave, and a
// crash during that open changes none of that. Only a ledger state the
// store could have left is completed: a backup put over the ledger after
// the crash is logged as changed outside and stays byte for byte, as do
// changes another program made. A log changed after it was written leaves
// the ledger read-only; a journal of an earlier version made up to harm the
// ledger, and files of someone else's at the log's or the journal's name,
// all stay as they are. All this holds as well where a power cut leaves
// any of the sectors not synced on the device and drops the others, where
// a write, a truncate or a sync of the session failed before (a full disk,
// an I/O error), and for a backup put over the ledger after any of that:
// the ledger opens for editing every time.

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
// program finds, and what is left once it closed the ledger again; empty
// where all is well, otherwise what deviates.
QString pruefen(AbsturzDateiSystem system, const QByteArray &alt, const QByteArray &neu, bool bestaetigt)
{
    try {
        QByteArray ansicht;
        if (system.existiert(Pfad)) {
            Dateien leser(system, Ordner);
            leser.oeffnen(Pfad, 1, SatzLaenge, Zugang::NurLesen);
            ansicht = gesehen(leser);
        }
        Dateien dateien(system, Ordner);
        dateien.oeffnen(Pfad, 1, SatzLaenge);
        if (dateien.nurLesend(1))
            return QStringLiteral("read-only: ")
                 + dateien.hinweiseAbholen().join(u'|').section(QStringLiteral(". "), 0, 0);
        const QByteArray danach = gesehen(dateien);
        if (danach != system.inhalt(Pfad))
            return QStringLiteral("a store still pending after the open");
        dateien.alleSchliessen();
        if (system.inhalt(Pfad) != danach)
            return QStringLiteral("the close changed the ledger");
        if (danach != alt && danach != neu)
            return alt == neu
                     ? QStringLiteral("the ledger changed (%1 bytes, %2 before)").arg(danach.size()).arg(alt.size())
                     : QStringLiteral("%1 bytes, neither old nor new").arg(danach.size());
        if (bestaetigt && danach != neu)
            return QStringLiteral("the confirmed store is lost");
        if (ansicht != danach)
            return QStringLiteral("a reader saw other bytes");
        if (!protokollStimmt(system.inhalt(protokollPfad(Pfad)), danach))
            return QStringLiteral("the log's state is not the ledger");
        if (system.existiert(journalPfad(Pfad)))
            return QStringLiteral("a journal is left");
    } catch (const DateiFehler &fehler) {
        return QStringLiteral("refused: ") + fehler.meldung().section(QStringLiteral(". "), 0, 0);
    }
    return {};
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
    void fremdeDateiDaneben_data();
    void fremdeDateiDaneben();
    void aenderungenAusserhalb_data();
    void aenderungenAusserhalb();
    void gebrocheneProtokolle_data();
    void gebrocheneProtokolle();
    void letzterEintragZerrissen_data();
    void letzterEintragZerrissen();
    void stromausfaelle_data();
    void stromausfaelle();
    void fehlerDannAbsturz_data();
    void fehlerDannAbsturz();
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
    QTest::newRow("zweite Speicherung, das Protokoll besteht") << true << drei << 1 << 3;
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
    QVERIFY(aufrufe >= 4); // the log's entry, its sync, the record, its sync

    int faelle = 0;
    for (int k = 0; k <= aufrufe; ++k) {
        for (const Nachlass nachlass : Nachlaesse) {
            AbsturzDateiSystem system = leer;
            // Confirmed: the store returned; the crash came later, if at all.
            const bool bestaetigt = bisZumAbsturz([&] { speichern(system, k); });
            system.neustart(nachlass);
            const QString abweichung = pruefen(system, alt, neu, bestaetigt);
            if (!abweichung.isEmpty()) {
                qWarning("crash after %d calls, device state %d", k, int(nachlass));
                QFAIL(qPrintable(abweichung));
            }

            // A second crash in the middle of the open that completes the
            // store or cuts off a torn write of the log.
            AbsturzDateiSystem probe = system;
            probe.absturzNach(std::nullopt);
            wiederOeffnen(probe);
            for (int j = 0; j < probe.aufrufe(); ++j) {
                for (const Nachlass zweiter : Nachlaesse) {
                    AbsturzDateiSystem nochmals = system;
                    nochmals.absturzNach(j);
                    bisZumAbsturz([&] { wiederOeffnen(nochmals); });
                    nochmals.neustart(zweiter);
                    const QString nachZweitem = pruefen(nochmals, alt, neu, bestaetigt);
                    if (!nachZweitem.isEmpty()) {
                        qWarning("crash after %d calls, device state %d, then after %d in the open, %d", k,
                                 int(nachlass), j, int(zweiter));
                        QFAIL(qPrintable(nachZweitem));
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
// of a store: the next open completes nothing in it, the backup stays byte
// for byte, a reader sees it as it is, and the open for editing logs how it
// differs from the log's state and says so once.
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

    int geloggt = 0;
    for (int k = 0; k <= durchlauf.aufrufe(); ++k) {
        for (const Nachlass nachlass : Nachlaesse) {
            AbsturzDateiSystem system = leer;
            bisZumAbsturz([&] { speichern(system, k); });
            system.neustart(nachlass);
            system.anlegen(Pfad, sicherung);

            Dateien leser(system, Ordner);
            leser.oeffnen(Pfad, 1, SatzLaenge, Zugang::NurLesen);
            QCOMPARE(gesehen(leser), sicherung);
            Dateien dateien(system, Ordner);
            dateien.oeffnen(Pfad, 1, SatzLaenge);
            const QStringList hinweise = dateien.hinweiseAbholen();
            QCOMPARE(gesehen(dateien), sicherung);
            QVERIFY(!dateien.nurLesend(1));
            QVERIFY(hinweise.size() <= 1);
            if (!hinweise.isEmpty()) {
                ++geloggt;
                QVERIFY2(hinweise.first().contains(u"außerhalb") && hinweise.first().contains(u"„KASSE.SLV.protokoll“"),
                         qPrintable(hinweise.first()));
            }
            dateien.alleSchliessen();
            QCOMPARE(system.inhalt(Pfad), sicherung);
            QVERIFY(protokollStimmt(system.inhalt(protokollPfad(Pfad)), sicherung));
            if (QTest::currentTestFailed()) {
                qWarning("crash after %d calls, device state %d", k, int(nachlass));
                return;
            }
        }
    }
    QVERIFY(geloggt > 0);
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

void AbsturzTest::fremdeDateiDaneben_data()
{
    QTest::addColumn<bool>("amProtokoll"); // at the log's name, else at the journal's
    QTest::addColumn<QByteArray>("fremd");
    QTest::addColumn<int>("besitzer");    // -1: this user
    QTest::addColumn<bool>("verknuepft"); // a second name of another file

    const QByteArray drei = saetze(1, 3);
    for (const bool amProtokoll : {true, false}) {
        const QByteArray wo = amProtokoll ? "log: " : "journal: ";
        QTest::newRow(wo + "another ledger") << amProtokoll << saetze(5, 6) << -1 << false;
        QTest::newRow(wo + "a text") << amProtokoll << QByteArray("Notizen zur Kasse\n") << -1 << false;
        QTest::newRow(wo + "20 MB") << amProtokoll << QByteArray(20 << 20, 'x') << -1 << false;
        QTest::newRow(wo + "an empty file of another user") << amProtokoll << QByteArray() << 4711 << false;
        QTest::newRow(wo + "a hard link to another file") << amProtokoll << saetze(5, 5) << -1 << true;
        QTest::newRow(wo + "a hard link to an empty file") << amProtokoll << QByteArray() << -1 << true;
    }
    QTest::newRow("log: another user's log of the ledger") << true << protokollFuer(drei) << 4711 << false;
    QTest::newRow("journal: another user's journal that fits")
        << false << journalKodieren(speicherungVon(drei, 2, drei.mid(SatzLaenge, SatzLaenge))) << 4711 << false;
}

// A file at the log's or the journal's name that is not the program's own
// stays as it is, byte for byte, through the open, the stores and the
// close, and the ledger opens for editing. At the log's name the stores go
// ahead without a log, and the user reads once which file is in the way;
// at the journal's name, which stores no longer use, nothing is said and
// the stores are logged.
void AbsturzTest::fremdeDateiDaneben()
{
    QFETCH(bool, amProtokoll);
    QFETCH(QByteArray, fremd);
    QFETCH(int, besitzer);
    QFETCH(bool, verknuepft);
    const QString daneben = amProtokoll ? protokollPfad(Pfad) : journalPfad(Pfad);
    const QString andere = Ordner + QStringLiteral("/ANDERE.TXT");
    AbsturzDateiSystem system;
    system.anlegen(Pfad, saetze(1, 3));
    if (verknuepft) {
        system.anlegen(andere, fremd);
        system.verknuepfen(andere, daneben);
    } else {
        system.anlegen(daneben, fremd, besitzer < 0 ? std::nullopt : std::optional<uid_t>(uid_t(besitzer)));
    }

    Dateien dateien(system, Ordner);
    dateien.oeffnen(Pfad, 1, SatzLaenge);
    QVERIFY(!dateien.nurLesend(1));
    dateien.datensatzSchreiben(1, 2, testSatz(12));
    dateien.datensatzSchreiben(1, 4, testSatz(14));
    const QStringList hinweise = dateien.hinweiseAbholen();
    QCOMPARE(hinweise.size(), amProtokoll ? 1 : 0);
    if (amProtokoll)
        QVERIFY2(hinweise.first().contains(u"„KASSE.SLV.protokoll“") && hinweise.first().contains(u"nicht verändert"),
                 qPrintable(hinweise.first()));
    dateien.alleSchliessen();
    const QByteArray nachher = mitSatz(mitSatz(saetze(1, 3), 2, testSatz(12)), 4, testSatz(14));
    QCOMPARE(system.inhalt(Pfad), nachher);
    QCOMPARE(system.inhalt(daneben), fremd);
    if (verknuepft)
        QCOMPARE(system.inhalt(andere), fremd);
    if (!amProtokoll)
        QCOMPARE(protokollLesen(system.inhalt(protokollPfad(Pfad))).stand, nachher);
}

void AbsturzTest::aenderungenAusserhalb_data()
{
    QTest::addColumn<QByteArray>("danach"); // the ledger as another program left it
    QTest::addColumn<QString>("gesagt");
    QTest::addColumn<QList<int>>("arten"); // Aenderungsart of each entry logged
    const QByteArray vier = saetze(1, 4);
    const int geaendert = int(Aenderungsart::AusserhalbGeaendert);
    const int angefuegt = int(Aenderungsart::AusserhalbAngefuegt);
    const int entfernt = int(Aenderungsart::AusserhalbEntfernt);
    QTest::newRow("bytes of records 2 and 3 changed") << mitSatz(mitSatz(vier, 2, testSatz(22)), 3, testSatz(23))
                                                      << "Satz 2 und 3 geändert" << QList<int>{geaendert, geaendert};
    QTest::newRow("records appended") << vier + saetze(5, 7) << "Satz 5 bis 7 angefügt"
                                      << QList<int>{angefuegt, angefuegt, angefuegt};
    QTest::newRow("changed and appended") << mitSatz(vier, 1, testSatz(21)) + saetze(5, 5)
                                          << "Satz 1 geändert, Satz 5 angefügt" << QList<int>{geaendert, angefuegt};
    QTest::newRow("cut in the middle of record 3")
        << vier.left(2 * SatzLaenge + 500) << "Satz 3 geändert, Satz 4 entfernt" << QList<int>{entfernt, geaendert};
    QTest::newRow("cut to two records") << vier.left(2 * SatzLaenge) << "Satz 3 und 4 entfernt"
                                        << QList<int>{entfernt, entfernt};
    QTest::newRow("emptied") << QByteArray() << "Satz 1 bis 4 entfernt"
                             << QList<int>{entfernt, entfernt, entfernt, entfernt};
}

// Changes another program made to a ledger with a log: the next open for
// editing logs them as one write of entries of that time, says once which
// records changed, and leaves the ledger byte for byte; a crash at any
// point of that open leaves the ledger so and the log whole, and the next
// open logs what is still missing.
void AbsturzTest::aenderungenAusserhalb()
{
    QFETCH(QByteArray, danach);
    QFETCH(QString, gesagt);
    QFETCH(QList<int>, arten);
    const QByteArray vier = saetze(1, 4);
    AbsturzDateiSystem leer;
    leer.anlegen(Pfad, danach);
    leer.anlegen(protokollPfad(Pfad), protokollFuer(vier, 1000));
    constexpr std::int64_t Jetzt = 1735689600000;
    const auto oeffnen = [&](AbsturzDateiSystem &system) {
        Dateien dateien(system, Ordner, [] { return Jetzt; });
        dateien.oeffnen(Pfad, 1, SatzLaenge);
        const QStringList hinweise = dateien.hinweiseAbholen();
        dateien.alleSchliessen();
        return hinweise;
    };

    AbsturzDateiSystem system = leer;
    system.absturzNach(std::nullopt);
    const QStringList hinweise = oeffnen(system);
    QCOMPARE(hinweise.size(), 1);
    QVERIFY2(hinweise.first().contains(gesagt) && hinweise.first().contains(u"„KASSE.SLV.protokoll“"),
             qPrintable(hinweise.first()));
    QCOMPARE(system.inhalt(Pfad), danach);
    QList<int> geloggt;
    const Protokollinhalt inhalt = protokollLesen(system.inhalt(protokollPfad(Pfad)), [&](const Eintrag &e) {
        if (e.zeitMs == Jetzt)
            geloggt.append(int(e.art));
    });
    QCOMPARE(inhalt.ende, Protokollinhalt::Ende::Ganz);
    QCOMPARE(inhalt.stand, danach);
    QCOMPARE(geloggt, arten);
    QVERIFY(oeffnen(system).isEmpty());

    const int aufrufe = system.aufrufe();
    for (int k = 0; k < aufrufe; ++k) {
        for (const Nachlass nachlass : Nachlaesse) {
            AbsturzDateiSystem probe = leer;
            probe.absturzNach(k);
            bisZumAbsturz([&] { oeffnen(probe); });
            probe.neustart(nachlass);
            QVERIFY(oeffnen(probe).size() <= 1);
            QCOMPARE(probe.inhalt(Pfad), danach);
            QVERIFY(protokollStimmt(probe.inhalt(protokollPfad(Pfad)), danach));
            QVERIFY(oeffnen(probe).isEmpty());
            if (QTest::currentTestFailed()) {
                qWarning("crash after %d calls, device state %d", k, int(nachlass));
                return;
            }
        }
    }
}

namespace {

// Appends one write of one entry to a log, chained to its end.
void anhaengen(QByteArray &protokoll, Eintrag eintrag)
{
    const Protokollinhalt bisher = protokollLesen(protokoll);
    eintrag.nr = bisher.naechsteNr;
    QByteArray summe = bisher.letzteSumme;
    protokoll += eintragKodieren(eintrag, summe, summe);
}

} // namespace

// The starting state of three records (entries 1 to 3), then three stores
// over them (entries 4 to 6), one a write; anfaenge: where each store's
// entry begins, and the log's end.
struct DreiSpeicherungen {
    QByteArray kassenbuch = saetze(1, 3);
    QByteArray protokoll = protokollFuer(kassenbuch);
    std::vector<qsizetype> anfaenge;

    DreiSpeicherungen()
    {
        for (int satz = 1; satz <= 3; ++satz) {
            anfaenge.push_back(protokoll.size());
            const QByteArray neu = kassenbuchBytes({testSatz(satz + 20)});
            anhaengen(protokoll, Eintrag{0, 0, satz, Aenderungsart::Geaendert, 0, kassenbuch.size(),
                                         kassenbuch.mid((satz - 1) * SatzLaenge, SatzLaenge), neu});
            kassenbuch = mitSatz(kassenbuch, satz, testSatz(satz + 20));
        }
        anfaenge.push_back(protokoll.size());
    }
    QByteArray eintrag(int nr) const { return protokoll.mid(anfaenge[nr - 4], anfaenge[nr - 3] - anfaenge[nr - 4]); }
};

void AbsturzTest::gebrocheneProtokolle_data()
{
    QTest::addColumn<QString>("fehler");
    QTest::addColumn<int>("eintrag"); // the entry the note names; 0: the header
    QTest::newRow("a byte of entry 5 changed") << "kippen" << 5;
    QTest::newRow("entry 5 removed") << "entfernen" << 5;
    QTest::newRow("entries 4 and 5 swapped") << "tauschen" << 4;
    QTest::newRow("its version changed") << "kopf" << 0;
}

// A log whose entries were changed, removed or put in another order after
// they were written: the ledger opens read-only, a note names the entry
// that fails, and the log and the ledger stay byte for byte; a reader is
// told as well and sees the ledger as it is.
void AbsturzTest::gebrocheneProtokolle()
{
    QFETCH(QString, fehler);
    QFETCH(int, eintrag);
    const DreiSpeicherungen gespeichert;
    const QByteArray drei = gespeichert.kassenbuch;
    QByteArray protokoll = gespeichert.protokoll;
    const std::vector<qsizetype> &anfaenge = gespeichert.anfaenge;
    QCOMPARE(protokollLesen(protokoll).stand, drei);
    if (fehler == u"kippen") {
        protokoll[anfaenge[1] + 100] = char(protokoll[anfaenge[1] + 100] ^ 1);
    } else if (fehler == u"entfernen") {
        protokoll.remove(anfaenge[1], anfaenge[2] - anfaenge[1]);
    } else if (fehler == u"tauschen") {
        protokoll = protokoll.left(anfaenge[0]) + gespeichert.eintrag(5) + gespeichert.eintrag(4)
                  + protokoll.mid(anfaenge[2]);
    } else {
        protokoll[8] = char(2);
    }
    AbsturzDateiSystem system;
    system.anlegen(Pfad, drei);
    system.anlegen(protokollPfad(Pfad), protokoll);
    const QString genannt = eintrag == 0 ? QStringLiteral("sein Anfang") : QStringLiteral("Eintrag %1").arg(eintrag);

    Dateien leser(system, Ordner);
    leser.oeffnen(Pfad, 1, SatzLaenge, Zugang::NurLesen);
    QCOMPARE(gesehen(leser), drei);
    QStringList hinweise = leser.hinweiseAbholen();
    QCOMPARE(hinweise.size(), 1);
    QVERIFY2(hinweise.first().contains(genannt), qPrintable(hinweise.first()));

    Dateien dateien(system, Ordner);
    dateien.oeffnen(Pfad, 1, SatzLaenge);
    QCOMPARE(dateien.schreibschutz(1), Schreibschutz::ProtokollGebrochen);
    hinweise = dateien.hinweiseAbholen();
    QCOMPARE(hinweise.size(), 1);
    QVERIFY2(hinweise.first().contains(u"„KASSE.SLV.protokoll“") && hinweise.first().contains(genannt)
                 && hinweise.first().contains(u"bleibt, wie es ist"),
             qPrintable(hinweise.first()));
    try {
        dateien.datensatzSchreiben(1, 1, testSatz(40));
        QFAIL("a record was stored beside a broken log");
    } catch (const DateiFehler &fehler) {
        QVERIFY2(fehler.grund().contains(u"„KASSE.SLV.protokoll“"), qPrintable(fehler.grund()));
    }
    dateien.alleSchliessen();
    QCOMPARE(system.inhalt(Pfad), drei);
    QCOMPARE(system.inhalt(protokollPfad(Pfad)), protokoll);
}

void AbsturzTest::letzterEintragZerrissen_data()
{
    QTest::addColumn<bool>("kassenbuchDavor"); // the ledger as it was before the last store
    QTest::newRow("the ledger as before the last store: a torn write") << true;
    QTest::newRow("the ledger as after the last store: a changed entry") << false;
}

// The last entry fails where a torn write could have left it (nothing after
// it): where the ledger still holds the state before it, no store began and
// the open cuts it off; where the ledger holds its store, the entry was
// changed afterwards, and the ledger opens read-only.
void AbsturzTest::letzterEintragZerrissen()
{
    QFETCH(bool, kassenbuchDavor);
    const DreiSpeicherungen gespeichert;
    QByteArray protokoll = gespeichert.protokoll;
    const qsizetype letzter = gespeichert.anfaenge[2];
    protokoll[letzter + 200] = char(protokoll[letzter + 200] ^ 1);
    const QByteArray kassenbuch = kassenbuchDavor ? protokollLesen(gespeichert.protokoll.left(letzter)).stand
                                                  : gespeichert.kassenbuch;
    AbsturzDateiSystem system;
    system.anlegen(Pfad, kassenbuch);
    system.anlegen(protokollPfad(Pfad), protokoll);

    Dateien dateien(system, Ordner);
    dateien.oeffnen(Pfad, 1, SatzLaenge);
    const QStringList hinweise = dateien.hinweiseAbholen();
    QCOMPARE(dateien.nurLesend(1), !kassenbuchDavor);
    if (kassenbuchDavor) {
        QVERIFY2(hinweise.isEmpty(), qPrintable(hinweise.join(u'|')));
        QCOMPARE(system.inhalt(protokollPfad(Pfad)), gespeichert.protokoll.left(letzter));
        dateien.datensatzSchreiben(1, 2, testSatz(40));
        QCOMPARE(protokollLesen(system.inhalt(protokollPfad(Pfad))).stand, system.inhalt(Pfad));
    } else {
        QCOMPARE(hinweise.size(), 1);
        QVERIFY2(hinweise.first().contains(u"Eintrag 6"), qPrintable(hinweise.first()));
        QCOMPARE(system.inhalt(protokollPfad(Pfad)), protokoll);
    }
    dateien.alleSchliessen();
    if (!kassenbuchDavor)
        QCOMPARE(system.inhalt(Pfad), kassenbuch);
}

namespace {

// One session on the simulated machine: the open, the store and the close
// a test cuts off. bestaetigt: the store returned. A DateiFehler ends the
// step it stops, as the user reads it and goes on.
using Sitzung = std::function<void(AbsturzDateiSystem &, bool &bestaetigt)>;

// The machine before a session, and the ledger before and after it (the
// same where it stores nothing).
struct Szenario {
    AbsturzDateiSystem vorher;
    QByteArray alt;
    QByteArray neu;
    Sitzung sitzung;
};

// The open, a store of record satz (none for 0) and the close.
Sitzung speicherung(int satz = 0, const Datensatz &daten = {})
{
    return [=](AbsturzDateiSystem &system, bool &bestaetigt) {
        Dateien dateien(system, Ordner);
        try {
            dateien.oeffnen(Pfad, 1, SatzLaenge);
        } catch (const DateiFehler &) {
            return;
        }
        try {
            if (satz > 0) {
                dateien.datensatzSchreiben(1, satz, daten);
                bestaetigt = true;
            }
        } catch (const DateiFehler &) {
        }
        try {
            dateien.alleSchliessen();
        } catch (const DateiFehler &) {
        }
    };
}

AbsturzDateiSystem nachSitzung(AbsturzDateiSystem system, const Sitzung &sitzung)
{
    bool bestaetigt = false;
    sitzung(system, bestaetigt);
    return system;
}

// What a backup put over the ledger holds: no state a store leaves.
const QByteArray Sicherung = saetze(7, 8);

// What deviates after a power cut (the same for the same fault), and
// where in the steps after it.
struct Abweichung {
    QString was;
    QString wann;
};

// Every outcome checked, and those that deviate by what deviates: how
// many, and the first.
struct Befund {
    int faelle = 0;
    int abweichungen = 0;
    QMap<QString, std::pair<int, QString>> arten;

    void zaehlen(const QString &fall, const std::optional<Abweichung> &abweichung)
    {
        ++faelle;
        if (!abweichung)
            return;
        ++abweichungen;
        auto &[anzahl, erster] = arten[abweichung->was];
        if (anzahl++ == 0)
            erster = fall + abweichung->wann;
    }
    QString bericht() const
    {
        QString text = QStringLiteral("%1 of %2 outcomes deviate").arg(abweichungen).arg(faelle);
        for (auto it = arten.cbegin(); it != arten.cend(); ++it)
            text += QStringLiteral("\n    %1x %2\n        first: %3").arg(it->first).arg(it.key(), it->second);
        return text;
    }
};

QString ausfallText(const AbsturzDateiSystem::Ausfall &ausfall)
{
    QString bits;
    for (const bool erreicht : ausfall)
        bits += erreicht ? u'1' : u'0';
    return QStringLiteral("parts reached %1").arg(bits.isEmpty() ? QStringLiteral("-") : bits);
}

// After a power cut: the next open succeeds, editable, and leaves every
// record old or new and the log's state the ledger; a backup put over the
// ledger instead stays byte for byte; and with zweiterAbsturz the same
// after a crash at any call of that open and its close, for every outcome,
// and a third open.
std::optional<Abweichung> nachNeustart(const AbsturzDateiSystem &system, const Szenario &szenario, bool bestaetigt,
                                       bool zweiterAbsturz)
{
    if (const QString f = pruefen(system, szenario.alt, szenario.neu, bestaetigt); !f.isEmpty())
        return Abweichung{f, {}};
    AbsturzDateiSystem gesichert = system;
    gesichert.anlegen(Pfad, Sicherung);
    if (const QString f = pruefen(gesichert, Sicherung, Sicherung, false); !f.isEmpty())
        return Abweichung{QStringLiteral("a backup put over the ledger: ") + f, {}};
    if (!zweiterAbsturz)
        return std::nullopt;
    AbsturzDateiSystem probe = system;
    probe.absturzNach(std::nullopt);
    wiederOeffnen(probe);
    for (int j = 0; j < probe.aufrufe(); ++j) {
        AbsturzDateiSystem nochmals = system;
        nochmals.absturzNach(j);
        bisZumAbsturz([&] { wiederOeffnen(nochmals); });
        for (const AbsturzDateiSystem::Ausfall &ausfall : nochmals.ausfaelle()) {
            AbsturzDateiSystem danach = nochmals;
            danach.neustart(ausfall);
            if (const QString f = pruefen(danach, szenario.alt, szenario.neu, bestaetigt); !f.isEmpty())
                return Abweichung{QStringLiteral("after a second crash in the next open: ") + f,
                                  QStringLiteral(", then a crash after %1 calls of the next open, %2")
                                      .arg(j)
                                      .arg(ausfallText(ausfall))};
        }
    }
    return std::nullopt;
}

// Every outcome of a power cut now, checked.
void ausfaellePruefen(const AbsturzDateiSystem &system, const Szenario &szenario, bool bestaetigt, bool zweiterAbsturz,
                      const QString &fall, Befund &befund)
{
    for (const AbsturzDateiSystem::Ausfall &ausfall : system.ausfaelle()) {
        AbsturzDateiSystem danach = system;
        danach.neustart(ausfall);
        befund.zaehlen(fall + QStringLiteral(", ") + ausfallText(ausfall),
                       nachNeustart(danach, szenario, bestaetigt, zweiterAbsturz));
    }
}

QString aufrufText(AbsturzDateiSystem::Aufruf aufruf)
{
    using Aufruf = AbsturzDateiSystem::Aufruf;
    switch (aufruf) {
    case Aufruf::Anlegen: return QStringLiteral("a file made");
    case Aufruf::Schreiben: return QStringLiteral("a write");
    case Aufruf::Kuerzen: return QStringLiteral("a truncate");
    case Aufruf::Sichern: return QStringLiteral("a sync");
    case Aufruf::VerzeichnisSichern: return QStringLiteral("a folder sync");
    case Aufruf::Loeschen: return QStringLiteral("a file deleted");
    }
    return {};
}

// A call of the session that fails: the calls before it, and its errno.
struct Fehlschlag {
    int nach;
    int grund;
};

// The session cut off by a power cut at every call (after the one that
// fails, where one does) and not cut off at all, every outcome checked.
void ueberallAbstuerzen(const Szenario &szenario, std::optional<Fehlschlag> fehlschlag, bool zweiterAbsturz,
                        Befund &befund)
{
    const auto ablauf = [&](std::optional<int> absturz, bool &bestaetigt) {
        AbsturzDateiSystem system = szenario.vorher;
        system.absturzNach(absturz);
        if (fehlschlag)
            system.scheitertNach(fehlschlag->nach, fehlschlag->grund);
        bisZumAbsturz([&] { szenario.sitzung(system, bestaetigt); });
        return system;
    };
    bool bestaetigt = false;
    const AbsturzDateiSystem ganz = ablauf(std::nullopt, bestaetigt);
    const int aufrufe = ganz.aufrufe();
    QString wie;
    if (fehlschlag)
        wie = QStringLiteral("%1 at call %2 (%3), ")
                  .arg(fehlschlag->grund == ENOSPC ? QStringLiteral("ENOSPC") : QStringLiteral("EIO"))
                  .arg(fehlschlag->nach)
                  .arg(aufrufText(ganz.aufrufArten()[fehlschlag->nach]));
    for (int k = fehlschlag ? fehlschlag->nach + 1 : 0; k <= aufrufe; ++k) {
        bestaetigt = false;
        const AbsturzDateiSystem system = ablauf(k < aufrufe ? std::optional<int>(k) : std::nullopt, bestaetigt);
        const QString fall = k < aufrufe ? QStringLiteral("crash after %1 calls").arg(k) : QStringLiteral("no crash");
        ausfaellePruefen(system, szenario, bestaetigt, zweiterAbsturz, wie + fall, befund);
    }
}

} // namespace

Q_DECLARE_METATYPE(Szenario)

void AbsturzTest::stromausfaelle_data()
{
    QTest::addColumn<Szenario>("szenario");
    const QByteArray drei = saetze(1, 3);
    AbsturzDateiSystem ohneProtokoll;
    ohneProtokoll.anlegen(Pfad, drei);
    // A first session stored record 1 and closed the log.
    const AbsturzDateiSystem geschlossen = nachSitzung(ohneProtokoll, speicherung(1, testSatz(21)));
    const QByteArray nachEins = mitSatz(drei, 1, testSatz(21));
    QTest::newRow("a store over record 2: its entry and its ledger write")
        << Szenario{geschlossen, nachEins, mitSatz(nachEins, 2, testSatz(12)), speicherung(2, testSatz(12))};
    QTest::newRow("a store that appends record 4")
        << Szenario{geschlossen, nachEins, mitSatz(nachEins, 4, testSatz(14)), speicherung(4, testSatz(14))};
    AbsturzDateiSystem zweiOhneProtokoll;
    zweiOhneProtokoll.anlegen(Pfad, saetze(1, 2));
    QTest::newRow("the first store of a ledger without a log: the header and the starting state in one write")
        << Szenario{zweiOhneProtokoll, saetze(1, 2), mitSatz(saetze(1, 2), 1, testSatz(11)),
                    speicherung(1, testSatz(11))};

    // Record 4 appended and the log closed, then the older copy of two
    // records put back: the open logs two entries "außerhalb entfernt" in
    // one write.
    AbsturzDateiSystem aelter = nachSitzung(ohneProtokoll, speicherung(4, testSatz(14)));
    aelter.anlegen(Pfad, saetze(1, 2));
    QTest::newRow("an open that logs a backup of older records put over the closed ledger")
        << Szenario{aelter, saetze(1, 2), saetze(1, 2), speicherung()};

    // Logs that a crash left without their closing mark: the ledger whole,
    // short of the last store, or the last store's entry torn.
    const DreiSpeicherungen offen;
    const qsizetype letzter = offen.anfaenge[2];
    const QByteArray vorDemLetzten = protokollLesen(offen.protokoll.left(letzter)).stand;
    const auto nachAbsturz = [](const QByteArray &kassenbuch, const QByteArray &protokoll) {
        AbsturzDateiSystem system;
        system.anlegen(Pfad, kassenbuch);
        system.anlegen(protokollPfad(Pfad), protokoll);
        return system;
    };
    QTest::newRow("the close's closing mark")
        << Szenario{nachAbsturz(offen.kassenbuch, offen.protokoll), offen.kassenbuch, offen.kassenbuch, speicherung()};
    QTest::newRow("an open that completes the last store")
        << Szenario{nachAbsturz(vorDemLetzten, offen.protokoll), vorDemLetzten, offen.kassenbuch, speicherung()};
    QTest::newRow("an open that cuts off the last store's torn entry") << Szenario{
        nachAbsturz(vorDemLetzten, offen.protokoll.left(letzter + 1000)), vorDemLetzten, vorDemLetzten, speicherung()};
    QTest::newRow("an open that makes the missing ledger, and its first store")
        << Szenario{AbsturzDateiSystem(), QByteArray(), kassenbuchBytes({testSatz(11)}), speicherung(1, testSatz(11))};

    // Record 2 stored and the log closed, then the copy from before that
    // store put back: it fits the store, but the closed log says that no
    // store was cut short, so the open logs it as changed outside.
    AbsturzDateiSystem vorDerSpeicherung = nachSitzung(ohneProtokoll, speicherung(2, testSatz(12)));
    vorDerSpeicherung.anlegen(Pfad, drei);
    QTest::newRow("an open that logs the backup from before the closed log's last store")
        << Szenario{vorDerSpeicherung, drei, drei, speicherung()};
}

// A power cut at every call of a session, each part of what was not
// synced reaching the device or not (sector by sector), and a second one
// at every call of the next open.
void AbsturzTest::stromausfaelle()
{
    QFETCH(Szenario, szenario);
    Befund befund;
    ueberallAbstuerzen(szenario, std::nullopt, true, befund);
    qInfo("%d outcomes checked", befund.faelle);
    QVERIFY2(befund.abweichungen == 0, qPrintable(befund.bericht()));
}

void AbsturzTest::fehlerDannAbsturz_data()
{
    stromausfaelle_data();
}

// A full disk or an I/O error at every write, truncate and sync of the
// session, then a power cut at every later call or none.
void AbsturzTest::fehlerDannAbsturz()
{
    using Aufruf = AbsturzDateiSystem::Aufruf;
    QFETCH(Szenario, szenario);
    AbsturzDateiSystem durchlauf = szenario.vorher;
    durchlauf.absturzNach(std::nullopt);
    const QList<Aufruf> arten = nachSitzung(durchlauf, szenario.sitzung).aufrufArten();
    Befund befund;
    for (int f = 0; f < arten.size(); ++f) {
        if (arten[f] == Aufruf::Anlegen || arten[f] == Aufruf::Loeschen)
            continue;
        for (const int grund : {ENOSPC, EIO})
            ueberallAbstuerzen(szenario, Fehlschlag{f, grund}, false, befund);
    }
    qInfo("%d outcomes checked", befund.faelle);
    QVERIFY2(befund.abweichungen == 0, qPrintable(befund.bericht()));
}

QTEST_APPLESS_MAIN(AbsturzTest)
#include "crash_test.moc"
