// Prints the latency of one store of a record, the median of a few hundred
// stores to a ledger in a temporary folder, side by side with a bare pwrite
// and fdatasync of 1018 bytes in the same folder and the same run, all taken
// in turn. A store writes its entry (the record's old and new bytes,
// 2116 bytes) into the zeros the ledger's change log keeps ahead of its next
// entries and syncs it, then writes and syncs the record: two syncs, neither
// of a file that grew: the zeros are renewed between the stores, as the
// window renews them when it waits for the user. The first store of a
// ledger that has no log yet makes the log and writes the ledger's starting
// state to it first, an entry per record, synced on its own, and syncs the
// folder. A store of bytes the record already holds writes nothing. Beside
// them, the floor of a log's entry: a bare append and fdatasync of 2116
// bytes to a file of its own, and the same bytes written over zeros put
// there ahead, which a sync need not follow with the file's new length;
// that write and the bare write of the record, added up round by round,
// are the floor of a store, whose slowest beside its median shows how far
// the device alone strays in the same run.
// Last, the editor's store of an edited record in a ledger of 32 767
// records drawn as for bench_evaluation, as an income and expense record
// and as a cash book, whose balances by day the store checks, taken in
// turn: records spread over the year, and records of its first day, whose
// change the check adds up over every later day. Between the stores both
// wait as the window does (Editor::leerlauf).

#include "bench/measure.h"
#include "bench/sample_ledger.h"
#include "bench/synced_file.h"
#include "editor/editor_state.h"
#include "ledger/record_date.h"
#include "store/change_log.h"
#include "store/ledger_file.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

using namespace selvar;

namespace {

constexpr int Speicherungen = 1000;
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

QByteArray kassenbuchBytes()
{
    QByteArray bytes;
    for (int i = 1; i <= SaetzeImKassenbuch; ++i)
        bytes.append(satzKodieren(satz(i)).data(), SatzLaenge);
    return bytes;
}

// A file written with nothing but pwrite and fdatasync.
class RoheDatei {
public:
    RoheDatei(const QString &pfad, const QByteArray &inhalt)
    {
        dateiSchreiben(pfad, inhalt);
        fd_ = ::open(pfad.toLocal8Bit().constData(), O_RDWR | O_CLOEXEC);
        if (fd_ < 0)
            qFatal("cannot open the file of the bare writes");
        laenge_ = inhalt.size();
    }
    ~RoheDatei() { ::close(fd_); }
    RoheDatei(const RoheDatei &) = delete;
    RoheDatei &operator=(const RoheDatei &) = delete;

    double schreiben(const std::vector<char> &bytes, off_t ab)
    {
        return mikrosekunden([&] {
            if (::pwrite(fd_, bytes.data(), bytes.size(), ab) != ssize_t(bytes.size()) || ::fdatasync(fd_) != 0)
                qFatal("bare write failed");
        });
    }

    double anhaengen(const std::vector<char> &bytes)
    {
        const double us = schreiben(bytes, laenge_);
        laenge_ += off_t(bytes.size());
        return us;
    }

private:
    int fd_ = -1;
    off_t laenge_ = 0;
};

// The store of a record to a ledger of SaetzeImKassenbuch records that has
// no log yet, freshly written and opened.
double ersteSpeicherung(const QString &ordner, int runde)
{
    const QString kassenbuch = QDir(ordner).filePath(QStringLiteral("OHNE.SLV"));
    dateiSchreiben(kassenbuch, kassenbuchBytes());
    QFile::remove(protokollPfad(kassenbuch));
    Dateien dateien(posixDateiSystem(), ordner);
    dateien.oeffnen(kassenbuch, 1, SatzLaenge);
    const Datensatz neu = satz(2 * SaetzeImKassenbuch + runde);
    const double us = mikrosekunden([&] { dateien.datensatzSchreiben(1, runde % SaetzeImKassenbuch + 1, neu); });
    dateien.alleSchliessen();
    return us;
}

constexpr int GrosseSaetze = 32767;

// The editor's store of record n with its amount a cent further from zero,
// as the user types it.
double editorSpeicherung(Editor &editor, SatzNr n)
{
    editor.satzAufrufen(n);
    const Geld betrag = editor.global().Puffer.Betrag;
    const Geld cent = Geld::ausZehntausendsteln(Geld::ProEinheit / 100);
    EditorFelder &felder = editor.felder();
    if (betrag.vorzeichen() < 0)
        felder.CtlAus = betragsgroesseText(betrag - cent);
    else
        felder.CtlEin = zahlTextGetrimmt(betrag + cent);
    const double us = mikrosekunden([&] { editor.SatzSchreiben(n); });
    editor.leerlauf();
    return us;
}

struct Kassenbuchspeicherungen {
    std::vector<double> verteilt, ersterTag;
};

// Stores into the same ledger, without and with the check, taken in turn.
std::pair<Kassenbuchspeicherungen, Kassenbuchspeicherungen> grosseSpeicherungen(const QString &ordner)
{
    const QList<Datensatz> saetze = beispielSaetze(GrosseSaetze);
    QDate erster = QDate(9999, 12, 31);
    for (const Datensatz &satz : saetze)
        erster = std::min(erster, satzDatum(satz.Datum).value());
    std::vector<SatzNr> ersterTag;
    for (int i = 0; i < saetze.size(); ++i)
        if (satzDatum(saetze[i].Datum) == erster)
            ersterTag.push_back(SatzNr(i + 1));
    const QDir verzeichnis(ordner);
    for (const char *name : {"EUR.SLV", "KASSE.SLV"})
        if (!kassenbuchSchreiben(verzeichnis.filePath(QLatin1String(name)), saetze))
            qFatal("cannot write the large ledgers");
    dateiSchreiben(verzeichnis.filePath(QStringLiteral("KASSE.SLV.einstellungen")), "Kassenbuch = ja\n");
    const auto heute = [] { return QDate(2025, 1, 1); };
    Editor ohne(posixDateiSystem(), ordner, heute);
    Editor mit(posixDateiSystem(), ordner, heute);
    ohne.start(QStringLiteral("EUR.SLV"));
    mit.start(QStringLiteral("KASSE.SLV"));
    if (ohne.istKassenbuch() || !mit.istKassenbuch())
        qFatal("the large ledgers are not of their kinds");
    // The first store begins each log with the ledger's starting state.
    editorSpeicherung(ohne, 1);
    editorSpeicherung(mit, 1);
    Kassenbuchspeicherungen ohneWerte, mitWerte;
    for (int i = 0; i < Speicherungen; ++i) {
        const SatzNr verteilt = SatzNr(std::int64_t(i) * 7919 % GrosseSaetze + 1);
        const SatzNr frueh = ersterTag[std::size_t(i) % ersterTag.size()];
        ohneWerte.verteilt.push_back(editorSpeicherung(ohne, verteilt));
        mitWerte.verteilt.push_back(editorSpeicherung(mit, verteilt));
        ohneWerte.ersterTag.push_back(editorSpeicherung(ohne, frueh));
        mitWerte.ersterTag.push_back(editorSpeicherung(mit, frueh));
    }
    mit.hinweiseAbholen();
    ohne.herunterfahren();
    mit.herunterfahren();
    return {ohneWerte, mitWerte};
}

} // namespace

int main()
{
    QTemporaryDir verzeichnis;
    if (!verzeichnis.isValid())
        qFatal("no temporary folder");
    const QString kassenbuch = verzeichnis.filePath(QStringLiteral("BENCH.SLV"));
    Dateien dateien(posixDateiSystem(), verzeichnis.path());
    dateien.oeffnen(kassenbuch, 1, SatzLaenge);
    for (int i = 1; i <= SaetzeImKassenbuch; ++i) {
        dateien.datensatzSchreiben(1, i, satz(i));
        dateien.vorratErneuern(1);
    }
    RoheDatei roh(verzeichnis.filePath(QStringLiteral("roh")), kassenbuchBytes());
    RoheDatei rohesProtokoll(verzeichnis.filePath(QStringLiteral("roh.protokoll")), protokollKopf());
    RoheDatei vorausgefuellt(verzeichnis.filePath(QStringLiteral("voraus.protokoll")),
                             QByteArray(qsizetype(Speicherungen) * GroessterSpeicherEintrag, '\0'));
    std::vector<char> satzBytes(SatzLaenge, 'x');
    std::vector<char> eintragBytes(GroessterSpeicherEintrag, 'x');

    // Taken in turn, so that all see the same device at the same time.
    std::vector<double> bar, barAngehaengt, barVoraus, boden, gespeichert, unveraendert, angehaengt, erste;
    for (int i = 0; i < Speicherungen; ++i) {
        const int nummer = i % SaetzeImKassenbuch + 1;
        satzBytes[0] = char('a' + i % 26);
        bar.push_back(roh.schreiben(satzBytes, off_t(nummer - 1) * SatzLaenge));
        barAngehaengt.push_back(rohesProtokoll.anhaengen(eintragBytes));
        barVoraus.push_back(vorausgefuellt.schreiben(eintragBytes, off_t(i) * GroessterSpeicherEintrag));
        boden.push_back(barVoraus.back() + bar.back());
        const Datensatz neu = satz(SaetzeImKassenbuch + i);
        gespeichert.push_back(mikrosekunden([&] { dateien.datensatzSchreiben(1, nummer, neu); }));
        unveraendert.push_back(mikrosekunden([&] { dateien.datensatzSchreiben(1, nummer, neu); }));
        angehaengt.push_back(
            mikrosekunden([&] { dateien.datensatzSchreiben(1, SaetzeImKassenbuch + 1 + i, satz(i)); }));
        if (i % ErsteAlle == 0)
            erste.push_back(ersteSpeicherung(verzeichnis.path(), i));
        // As the window does when it waits for the user.
        dateien.vorratErneuern(1);
    }
    dateien.alleSchliessen();

    const double b = median(bar);
    const auto zeile = [b](const char *was, const std::vector<double> &werte, const char *dazu = "") {
        std::printf("  %-52s %9.1f   (%.2f x bare)%s\n", was, median(werte), median(werte) / b, dazu);
    };
    std::printf("Median of %d stores, microseconds, ledger of %d records in %s\n", Speicherungen, SaetzeImKassenbuch,
                qPrintable(verzeichnis.path()));
    std::printf("  %-52s %9.1f\n", "bare pwrite + fdatasync of 1018 bytes", b);
    zeile("bare append + fdatasync of 2116 bytes", barAngehaengt);
    zeile("the same over zeros written ahead", barVoraus);
    zeile("floor of a store: over zeros + 1018 bytes, per round", boden);
    const QByteArray ueberBoden = QStringLiteral("   %1 x its floor   target ≤ 2.10 x bare")
                                      .arg(median(gespeichert) / median(boden), 0, 'f', 2)
                                      .toUtf8();
    zeile("store of an edited record, with the log", gespeichert, ueberBoden.constData());
    zeile("store that appends a record", angehaengt);
    const auto langsamste = [](const char *was, const std::vector<double> &werte, const char *dazu = "") {
        const double l = *std::max_element(werte.begin(), werte.end());
        std::printf("  %-52s %9.1f   (%.2f x their median)%s\n", was, l, l / median(werte), dazu);
    };
    langsamste("slowest store of an edited record", gespeichert, "   target ≤ 3.00 x median");
    // What the device itself does now and then in the same run: the figure
    // above is judged against these.
    langsamste("slowest floor of a store", boden);
    langsamste("slowest bare pwrite + fdatasync", bar);
    langsamste("slowest store that appends a record", angehaengt);
    const QByteArray ohne = QStringLiteral("first store without a log (%1 records, %2 of them)")
                                .arg(SaetzeImKassenbuch)
                                .arg(erste.size())
                                .toLatin1();
    zeile(ohne.constData(), erste);
    zeile("store of an unchanged record", unveraendert, "   nothing written");

    const auto [ungeprueft, geprueft] = grosseSpeicherungen(verzeichnis.path());
    std::printf("The editor's store of an edited record in a ledger of %d records, median of %d each, "
                "microseconds:\n",
                GrosseSaetze, Speicherungen);
    const auto vergleich = [](const char *was, const std::vector<double> &ohneCheck,
                              const std::vector<double> &mitCheck) {
        std::printf("  %-44s %9.1f  %9.1f   (%.2f x)   target ≤ 1.10 x\n", was, median(ohneCheck), median(mitCheck),
                    median(mitCheck) / median(ohneCheck));
    };
    std::printf("  %-44s %9s  %9s\n", "", "without", "checked");
    vergleich("records spread over the year", ungeprueft.verteilt, geprueft.verteilt);
    vergleich("records of its first day", ungeprueft.ersterTag, geprueft.ersterTag);
    return 0;
}
