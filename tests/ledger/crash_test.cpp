// Crash points, store by store: the file system crashes after every call
// that changes it, the device keeps, drops or tears what was not synced,
// and the ledger opened again holds every record with its old or its new
// bytes and the old or the new length; a store that was confirmed stays.
// A program that reads the ledger before it is rolled back already sees
// what the rollback will leave, and a crash during the rollback changes
// none of that.

#include "ledger/ledger_file.h"
#include "tests/support/crash_file_system.h"
#include "tests/support/records.h"

#include <QTest>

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
    QVERIFY2(danach == alt || danach == neu, qPrintable(QStringLiteral("%1 bytes, neither old nor new").arg(danach.size())));
    if (bestaetigt)
        QCOMPARE(danach, neu);
    QCOMPARE(ansicht, danach);
    QVERIFY(!system.existiert(journalPfad(Pfad)));
}

} // namespace

class AbsturzTest : public QObject {
    Q_OBJECT

private slots:
    void absturzpunkte_data();
    void absturzpunkte();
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
            dateien.satzSchreiben(1, zuvor, testSatz(50));
        if (vorhanden)
            system.absturzNach(grenze);
        dateien.satzSchreiben(1, satz, gespeichert);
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

QTEST_APPLESS_MAIN(AbsturzTest)
#include "crash_test.moc"
