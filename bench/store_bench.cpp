// Prints the latency of one store of a record, the median of a few hundred
// stores to a ledger in a temporary folder, side by side with a bare pwrite
// and fdatasync of 1018 bytes in the same folder and the same run. A store
// appends its entry to the change log and syncs it, then writes and syncs
// the record: two syncs.

#include "bench/measure.h"
#include "store/ledger_file.h"

#include <QTemporaryDir>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

using namespace selvar;

namespace {

constexpr int Speicherungen = 300;
constexpr int SaetzeImKassenbuch = 100;

Datensatz satz(int i)
{
    Datensatz s;
    s.Datum = Festtext(QStringLiteral("%1.03.2024").arg(i % 28 + 1), DatumBreite);
    s.Betrag = Geld::ausZehntausendsteln(std::int64_t(i) * 10000);
    s.Beschreibung = Festtext(QStringLiteral("Speicherung %1").arg(i), BeschreibungBreite);
    return s;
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
    std::vector<double> bar, gespeichert, unveraendert, angehaengt;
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
    }
    for (int i = 0; i < Speicherungen; ++i)
        angehaengt.push_back(
            mikrosekunden([&] { dateien.datensatzSchreiben(1, SaetzeImKassenbuch + 1 + i, satz(i)); }));
    ::close(fd);
    dateien.alleSchliessen();

    const double b = median(bar);
    const double s = median(gespeichert);
    std::printf("Median of %d stores, microseconds, ledger of %d records in %s\n", Speicherungen, SaetzeImKassenbuch,
                qPrintable(verzeichnis.path()));
    std::printf("  bare pwrite + fdatasync of 1018 bytes  %9.1f\n", b);
    std::printf("  store of an edited record              %9.1f   (%.2f x bare)\n", s, s / b);
    std::printf("  store that appends a record            %9.1f   (%.2f x bare)\n", median(angehaengt),
                median(angehaengt) / b);
    std::printf("  store of an unchanged record           %9.1f   (nothing written)\n", median(unveraendert));
    return 0;
}
