// Prints how long "Auswertung" takes on realistic ledgers of 1 000, 10 000
// and 32 767 records: the plain C++ floor of the work, auswerten() through
// the editor and the main window from the click until it is idle, beside
// ledger's and hledger's balance on the same entries where they are
// installed; then what the evaluation adds to the window's memory, and how
// long the income list takes to open.

#include "bench/measure.h"
#include "bench/plain_reference.h"
#include "bench/sample_ledger.h"
#include "evaluation/evaluation.h"
#include "ui/answering_messages.h"
#include "ui/main_window.h"
#include "ui/record_list.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <unistd.h>
#include <vector>

using namespace selvar;

namespace {

// Serves both as the number of timed rounds behind each median and as the number of evaluations in
// one memory run, and is printed in the headings.
constexpr int Wiederholungen = 5;
const QLocale Deutsch(QLocale::German, QLocale::Germany);
const QString JournalDatei = QStringLiteral("SELVAR.journal");
// The switch with which this program starts itself again for a memory measurement; main() heeds it
// only with exactly one more argument, the record count.
const QString SpeicherSchalter = QStringLiteral("--speicher");

// A fixed day in place of today's, handed to the editor and the window, so that the input is the
// same whenever the benchmark runs.
QDate festerTag()
{
    return QDate(2024, 3, 5);
}

// Until the window has nothing left to do: every posted event handled, the
// repaint included.
void bisRuhig()
{
    // processEvents() returns true as long as it handled something, so the loop ends with the
    // first pass that found nothing. It does not wait for timers that are not yet due.
    do
        QApplication::sendPostedEvents();
    while (QAbstractEventDispatcher::instance()->processEvents(QEventLoop::AllEvents));
}

double residentMB()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> felder = statm.readAll().split(' ');
    // The second field of statm counts resident pages: 2560 pages of 4096 bytes give 10 MB. A
    // missing field counts as 0, like a file that cannot be opened.
    return felder.value(1).toDouble() * double(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

QPushButton &statistikKnopf(Selvar &fenster)
{
    auto *knopf = fenster.findChild<QPushButton *>(QStringLiteral("CtlStatistik"));
    if (!knopf)
        qFatal("the window has no CtlStatistik");
    return *knopf;
}

// The main window on SELVAR.SLV of a folder, shown and idle.
struct Fenster {
    explicit Fenster(const QString &ordner)
        : selvar(Umgebung{posixDateiSystem(), ordner, meldungen, Deutsch, festerTag})
    {
        // Showing and the first painting are finished here, so that they fall neither into the
        // time of an evaluation nor into the memory taken before it.
        selvar.show();
        bisRuhig();
    }

    // Clicks the button as a user would and works off all that follows. The two checks end the
    // benchmark if the run showed a message or counted the wrong records, so that no figure stands
    // for work that was not done.
    void auswerten(int anzahl)
    {
        statistikKnopf(selvar).click();
        bisRuhig();
        if (!meldungen.gezeigt.isEmpty())
            qFatal("the evaluation showed a message: %s", qPrintable(meldungen.gezeigt.first().text));
        // For an empty ledger the expected count is 1, not 0, hence the max(): 0 records must show
        // 1, 1000 must show 1000.
        if (selvar.auswertung().TXT_SatzNr != ZahlText(std::max(anzahl, 1)))
            qFatal("the window's evaluation counted %s records", qPrintable(selvar.auswertung().TXT_SatzNr));
    }

    // Must stay declared before selvar: members are made in this order and destroyed in reverse,
    // and selvar's initializer already uses it.
    AntwortendeMeldungen meldungen;
    Selvar selvar;
};

// Another accounting program's balance of the journal in a folder, from its
// start until it has ended.
double fremdeBilanz(const QString &programm, const QString &ordner)
{
    QProcess prozess;
    prozess.setWorkingDirectory(ordner);
    // Both outputs are discarded, so that neither a terminal nor a pipe nobody reads slows the
    // program being timed.
    prozess.setStandardOutputFile(QProcess::nullDevice());
    prozess.setStandardErrorFile(QProcess::nullDevice());
    const double zeit = millisekunden([&] {
        prozess.start(programm, {QStringLiteral("-f"), JournalDatei, QStringLiteral("balance")});
        prozess.waitForFinished(-1);
    });
    if (prozess.exitStatus() != QProcess::NormalExit || prozess.exitCode() != 0)
        qFatal("%s balance failed", qPrintable(programm));
    return zeit;
}

// Medians in milliseconds. The two optionals stay empty where the program is not installed, which
// the table shows as "-".
struct Zeiten {
    double referenz = 0;
    double auswerten = 0;
    double fenster = 0;
    std::optional<double> ledger;
    std::optional<double> hledger;
};

// The measurements of one ledger in turn, round after round, so that a
// change of the machine's load falls on all of them alike.
Zeiten messen(const QString &ordner, int anzahl, const QString &ledger, const QString &hledger)
{
    const QByteArray pfad = QDir(ordner).filePath(StandardKassenbuch).toLocal8Bit();
    std::vector<double> referenz, editorZeiten, fenster, ledgerZeiten, hledgerZeiten;
    for (int runde = 0; runde < Wiederholungen; ++runde) {
        // Declared outside the timed lambda, so that the check of the result does not count as
        // part of the work.
        Referenzergebnis r;
        referenz.push_back(millisekunden([&] { r = referenzAuswerten(pfad.constData()); }));
        if (r.eintraegeEin + r.eintraegeAus == 0)
            qFatal("the reference found no entries");

        {
            // Each round gets a new editor; making, starting and shutting it down stay outside the
            // timed call.
            Editor editor(posixDateiSystem(), ordner, festerTag);
            editor.start();
            Auswertungsanzeige anzeige;
            editorZeiten.push_back(millisekunden([&] { auswerten(editor, anzeige, Deutsch); }));
            // Times are comparable only if both did the same work; the lengths of the two lists
            // are compared, not their contents.
            if (std::size_t(anzeige.KomboEin.size()) != r.eintraegeEin
                || std::size_t(anzeige.KomboAus.size()) != r.eintraegeAus)
                qFatal("auswerten() and the reference made different lists");
            // The editor is shut down, and destroyed with the end of this block, before the window
            // below opens the same folder.
            editor.herunterfahren();
        }

        Fenster f(ordner);
        fenster.push_back(millisekunden([&] { f.auswerten(anzahl); }));

        if (!ledger.isEmpty())
            ledgerZeiten.push_back(fremdeBilanz(ledger, ordner));
        if (!hledger.isEmpty())
            hledgerZeiten.push_back(fremdeBilanz(hledger, ordner));
    }
    // The optionals start empty and are set only from vectors that hold times, so no median of
    // nothing is asked for.
    Zeiten z{median(referenz), median(editorZeiten), median(fenster), {}, {}};
    if (!ledgerZeiten.empty())
        z.ledger = median(ledgerZeiten);
    if (!hledgerZeiten.empty())
        z.hledger = median(hledgerZeiten);
    return z;
}

// Run as a process of its own, so that no earlier measurement has left
// memory behind: the window's resident memory before the evaluation of
// SELVAR.SLV in the working directory, after it, and after four more.
int speicherMessen(int anzahl)
{
    Fenster f(QDir::currentPath());
    const double vorher = residentMB();
    f.auswerten(anzahl);
    const double nachher = residentMB();
    // Starts at 2 because the run above was the first: runs 2 to 5 make five in all.
    for (int lauf = 2; lauf <= Wiederholungen; ++lauf)
        f.auswerten(anzahl);
    // speicherImEigenenProzess() reads this line and expects exactly three values in this order,
    // so nothing else may go to standard output in this mode.
    std::printf("%.3f %.3f %.3f\n", vorher, nachher, residentMB());
    return 0;
}

struct Speicher {
    double vorher = 0;
    double nachher = 0;
    double nachWiederholungen = 0;
};

Speicher speicherImEigenenProzess(const QString &verzeichnis, int anzahl)
{
    QProcess prozess;
    prozess.setWorkingDirectory(verzeichnis);
    // The child finds its ledger through the working directory set above. Program path, switch and
    // count make up the three arguments that main() looks for.
    prozess.start(QCoreApplication::applicationFilePath(), {SpeicherSchalter, QString::number(anzahl)});
    prozess.waitForFinished(-1);
    // simplified() drops the line's end, which would otherwise stick to the last number.
    const QList<QByteArray> werte = prozess.readAllStandardOutput().simplified().split(' ');
    if (prozess.exitCode() != 0 || werte.size() != 3)
        qFatal("the memory measurement failed");
    return {werte[0].toDouble(), werte[1].toDouble(), werte[2].toDouble()};
}

// Opening the window's income list, filled from a run over a ledger whose
// records are all income; each opening follows a fresh fill.
double listeOeffnenMs(const QString &ordner, int anzahl)
{
    QList<Datensatz> saetze = beispielSaetze(anzahl);
    // Turning expenses into income puts every record into KomboEin, so the list must hold exactly
    // anzahl entries, as checked below.
    for (Datensatz &satz : saetze)
        if (satz.Betrag.vorzeichen() < 0)
            satz.Betrag = -satz.Betrag;
    if (!kassenbuchSchreiben(QDir(ordner).filePath(StandardKassenbuch), saetze))
        qFatal("cannot write the ledger");
    Fenster f(ordner);
    f.auswerten(anzahl);
    auto *liste = f.selvar.findChild<QComboBox *>(QStringLiteral("KomboEin"));
    if (!liste || liste->count() != anzahl)
        qFatal("KomboEin does not hold %d entries", anzahl);
    const Listeneintraege eintraegeDesLaufs = f.selvar.auswertung().KomboEin;
    std::vector<double> zeiten;
    for (int runde = 0; runde < Wiederholungen; ++runde) {
        // Emptying and refilling are not timed, but they precede each opening, so that no round
        // profits from what the popup worked out in the one before.
        listeLeeren(*liste);
        listeFuellen(*liste, eintraegeDesLaufs);
        zeiten.push_back(millisekunden([&] {
            liste->showPopup();
            bisRuhig();
            liste->hidePopup();
            bisRuhig();
        }));
    }
    return median(zeiten);
}

// format must hold a single conversion for a double: "%.2f" turns 3.14159 into "3.14", and an
// empty value becomes "-".
QString mitLeerzeichen(const std::optional<double> &wert, const char *format)
{
    return wert ? QString::asprintf(format, *wert) : QStringLiteral("-");
}

} // namespace

int main(int argc, char *argv[])
{
    // Has to come before the QApplication, which picks its platform when it is made. A platform
    // already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList argumente = QCoreApplication::arguments();
    // Branches off before any heading is printed, since the parent process reads this output as
    // bare numbers.
    if (argumente.size() == 3 && argumente[1] == SpeicherSchalter)
        return speicherMessen(argumente[2].toInt());

    // findExecutable() gives an empty string for a program that is not found; messen() then skips
    // it.
    const QString ledger = QStandardPaths::findExecutable(QStringLiteral("ledger"));
    const QString hledger = QStandardPaths::findExecutable(QStringLiteral("hledger"));

    std::printf("Median of %d rounds, milliseconds; the same entries for all columns.\n", Wiederholungen);
    std::printf("(r) plain C++: the file read with pread in blocks of 128 records, the sums and a compact row\n"
                "    per list entry\n");
    std::printf("(b) auswerten() through the editor\n");
    std::printf("(c) the main window offscreen, from a click on \"Auswertung\" until it is idle\n");
    std::printf("ledger, hledger: \"-f J balance\" on the entries written as a journal J (- where not installed)\n\n");
    std::printf("%7s %8s %8s %8s %6s %6s %9s %9s %9s\n", "records", "(r)", "(b)", "(c)", "b/r", "c/r", "ledger",
                "hledger", "c/ledger");

    QList<QTemporaryDir *> verzeichnisse;
    const int groessen[] = {1000, 10000, 32767};
    for (const int anzahl : groessen) {
        // The folders are kept on the heap until the memory measurements further down have used
        // them, because a QTemporaryDir removes its folder when destroyed.
        auto *verzeichnis = new QTemporaryDir;
        verzeichnisse.append(verzeichnis);
        const QString kassenbuch = verzeichnis->filePath(StandardKassenbuch);
        // The order matters: the journal is made from the ledger file that the first call has just
        // written.
        if (!kassenbuchSchreiben(kassenbuch, beispielSaetze(anzahl))
            || !journalDateiSchreiben(kassenbuch, verzeichnis->filePath(JournalDatei)))
            qFatal("cannot write the ledger or the journal");
        const Zeiten z = messen(verzeichnis->path(), anzahl, ledger, hledger);
        // The window's time as a share of ledger's: 5 ms against 50 ms gives 0.100.
        const std::optional<double> anteil = z.ledger ? std::optional(z.fenster / *z.ledger) : std::nullopt;
        std::printf("%7d %8.2f %8.2f %8.2f %6.2f %6.2f %9s %9s %9s\n", anzahl, z.referenz, z.auswerten, z.fenster,
                    z.auswerten / z.referenz, z.fenster / z.referenz, qPrintable(mitLeerzeichen(z.ledger, "%.2f")),
                    qPrintable(mitLeerzeichen(z.hledger, "%.2f")), qPrintable(mitLeerzeichen(anteil, "%.3f")));
    }
    // The targets are printed for the reader to compare; the exit status does not depend on them.
    std::printf("targets at 32767 records: c/ledger <= 0.20, b/r <= 1.50\n\n");

    std::printf("Resident memory of the main window (a process of its own per ledger), MB, before the\n"
                "evaluation, after it and after %d runs:\n",
                Wiederholungen);
    std::printf("%7s %8s %8s %8s %11s %8s %11s\n", "records", "before", "after", "added", "over empty",
                qPrintable(QStringLiteral("after %1").arg(Wiederholungen)), "over empty");
    QTemporaryDir leer;
    if (!kassenbuchSchreiben(QDir(leer.path()).filePath(StandardKassenbuch), {}))
        qFatal("cannot write the empty ledger");
    const Speicher leerSpeicher = speicherImEigenenProzess(leer.path(), 0);
    // What an evaluation adds even without records. It is subtracted below, so that a growth of
    // 2.50 MB against 0.75 MB here shows as 1.75 over empty.
    const double leerZuwachs = leerSpeicher.nachher - leerSpeicher.vorher;
    const double leerZuwachsNachWiederholungen = leerSpeicher.nachWiederholungen - leerSpeicher.vorher;
    std::printf("%7d %8.2f %8.2f %8.2f %11s %8.2f %11s\n", 0, leerSpeicher.vorher, leerSpeicher.nachher, leerZuwachs,
                "", leerSpeicher.nachWiederholungen, "");
    // groessen and verzeichnisse run in parallel: the folder at index i holds the ledger of
    // groessen[i] records.
    for (int i = 0; i < int(std::size(groessen)); ++i) {
        const Speicher s = speicherImEigenenProzess(verzeichnisse[i]->path(), groessen[i]);
        std::printf("%7d %8.2f %8.2f %8.2f %11.2f %8.2f %11.2f\n", groessen[i], s.vorher, s.nachher,
                    s.nachher - s.vorher, s.nachher - s.vorher - leerZuwachs, s.nachWiederholungen,
                    s.nachWiederholungen - s.vorher - leerZuwachsNachWiederholungen);
    }
    std::printf("target at 32767 records: at most 3 MB over the empty ledger\n\n");
    qDeleteAll(verzeichnisse);

    // New folders, because listeOeffnenMs() writes its own ledger of income records. The ratio of
    // the two sizes shows how far the opening time grows with the length of the list.
    QTemporaryDir kleines;
    const double wenige = listeOeffnenMs(kleines.path(), 100);
    QTemporaryDir grosses;
    const double viele = listeOeffnenMs(grosses.path(), 32767);
    std::printf("Opening KomboEin after a fill: 100 entries %.2f ms, 32767 entries %.2f ms, ratio %.2f"
                " (target <= 3)\n",
                wenige, viele, viele / wenige);
    return 0;
}
