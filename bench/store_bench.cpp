// Prints the latency of one store of a record, the median of a few hundred
// stores to a ledger in a temporary folder, side by side with a bare pwrite
// and fdatasync of 1018 bytes in the same folder and the same run. A store
// writes the record's old bytes to the journal and syncs it, writes and
// syncs the record, and makes the journal invalid and syncs it again.

#include "bench/measure.h"
#include "bench/synced_file.h"
#include "store/change_log.h"
#include "store/ledger_file.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

using namespace selvar;

namespace {

constexpr int Speicherungen = 300;
constexpr int SaetzeImKassenbuch = 100;
// One first store in so many rounds: each needs a fresh ledger.
constexpr int ErsteAlle = 10;

Datensatz satz(int i)
{
    Datensatz s;
    s.Datum = Festtext(QStringLiteral("%1.03.2024").arg(i % 28 + 1), DatumBreite);
    s.Betrag = Geld::ausZehntausendsteln(std::int64_t(i) * 10000);
    s.Beschreibung = Festtext(QStringLiteral("Speicherung %1").arg(i), BeschreibungBreite);
    return s;
}

// The store of a record to a ledger of SaetzeImKassenbuch records that has
// no log yet, freshly written and opened.
double ersteSpeicherung(const QString &ordner, int runde)
{
    const QString kassenbuch = QDir(ordner).filePath(QStringLiteral("OHNE.SLV"));
    QByteArray bytes;
    for (int i = 1; i <= SaetzeImKassenbuch; ++i)
        bytes.append(satzKodieren(satz(i)).data(), SatzLaenge);
    dateiSchreiben(kassenbuch, bytes);
    QFile::remove(protokollPfad(kassenbuch));
    Dateien dateien(posixDateiSystem(), ordner);
    dateien.oeffnen(kassenbuch, 1, SatzLaenge);
    const Datensatz neu = satz(2 * SaetzeImKassenbuch + runde);
    const double us = mikrosekunden([&] { dateien.datensatzSchreiben(1, runde % SaetzeImKassenbuch + 1, neu); });
    dateien.alleSchliessen();
    return us;
}

} // namespace

int main()
{
    QTemporaryDir verzeichnis;
    if (!verzeichnis.isValid())
        qFatal("no temporary folder");
    const QString kassenbuch = verzeichnis.filePath(QStringLiteral("BENCH.SLV"));
    const QByteArray roh = verzeichnis.filePath(QStringLiteral("roh")).toLocal8Bit();

    Dateien dateien(posixDateiSystem(), verzeichnis.path());
    dateien.oeffnen(kassenbuch, 1, SatzLaenge);
    for (int i = 1; i <= SaetzeImKassenbuch; ++i)
        dateien.datensatzSchreiben(1, i, satz(i));
    const int fd = ::open(roh.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        qFatal("cannot make the file of the bare writes");
    std::vector<char> bytes(SatzLaenge, 'x');
    for (int i = 0; i < SaetzeImKassenbuch; ++i)
        if (::pwrite(fd, bytes.data(), bytes.size(), off_t(i) * SatzLaenge) != SatzLaenge)
            qFatal("bare write failed");
    ::fsync(fd);

    // Taken in turn, so that both see the same device at the same time.
    std::vector<double> bar, gespeichert, unveraendert, angehaengt, erste;
    for (int i = 0; i < Speicherungen; ++i) {
        const int nummer = i % SaetzeImKassenbuch + 1;
        bytes[0] = char('a' + i % 26);
        bar.push_back(mikrosekunden([&] {
            if (::pwrite(fd, bytes.data(), bytes.size(), off_t(nummer - 1) * SatzLaenge) != SatzLaenge
                || ::fdatasync(fd) != 0)
                qFatal("bare write failed");
        }));
        const Datensatz neu = satz(SaetzeImKassenbuch + i);
        gespeichert.push_back(mikrosekunden([&] { dateien.datensatzSchreiben(1, nummer, neu); }));
        unveraendert.push_back(mikrosekunden([&] { dateien.datensatzSchreiben(1, nummer, neu); }));
        if (i % ErsteAlle == 0)
            erste.push_back(ersteSpeicherung(verzeichnis.path(), i));
    }
    for (int i = 0; i < Speicherungen; ++i)
        angehaengt.push_back(
            mikrosekunden([&] { dateien.datensatzSchreiben(1, SaetzeImKassenbuch + 1 + i, satz(i)); }));
    ::close(fd);
    dateien.alleSchliessen();

    const double b = median(bar);
    const auto zeile = [b](const char *was, const std::vector<double> &werte, const char *dazu = "") {
        std::printf("  %-50s %9.1f   (%.2f x bare)%s\n", was, median(werte), median(werte) / b, dazu);
    };
    std::printf("Median of %d stores, microseconds, ledger of %d records in %s\n", Speicherungen, SaetzeImKassenbuch,
                qPrintable(verzeichnis.path()));
    std::printf("  %-50s %9.1f\n", "bare pwrite + fdatasync of 1018 bytes", b);
    zeile("store of an edited record, with the log", gespeichert, "   target ≤ 2.00 x bare");
    zeile("store that appends a record", angehaengt);
    const QByteArray ohne = QStringLiteral("first store without a log (%1 records, %2 runs)")
                                .arg(SaetzeImKassenbuch)
                                .arg(erste.size())
                                .toLatin1();
    zeile(ohne.constData(), erste);
    zeile("store of an unchanged record", unveraendert, "   nothing written");
    return 0;
}
