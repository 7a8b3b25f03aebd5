// Prints how long the evaluation takes on large ledgers, side by side with a
// plain read-and-sum of the same file, and how long the drop-down list takes
// to open with few and with many entries.

#include "evaluation/evaluation.h"
#include "tests/support/answering_messages.h"
#include "ui/main_window.h"
#include "ui/record_list.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace selvar;

namespace {

constexpr int Wiederholungen = 5;
const QLocale Deutsch(QLocale::German, QLocale::Germany);

QDate festerTag() { return QDate(2024, 3, 5); }

// Median wall time of a few runs, in milliseconds; vorbereiten runs before
// each of them, untimed.
double medianMs(const std::function<void()> &lauf, const std::function<void()> &vorbereiten = [] {})
{
    std::vector<double> zeiten;
    for (int i = 0; i < Wiederholungen; ++i) {
        vorbereiten();
        QElapsedTimer uhr;
        uhr.start();
        lauf();
        zeiten.push_back(double(uhr.nsecsElapsed()) / 1e6);
    }
    std::sort(zeiten.begin(), zeiten.end());
    return zeiten[zeiten.size() / 2];
}

QPushButton &statistikKnopf(Selvar &fenster)
{
    auto *knopf = fenster.findChild<QPushButton *>(QStringLiteral("CtlStatistik"));
    if (!knopf)
        qFatal("the window has no CtlStatistik");
    return *knopf;
}

// Income, expenses (with gemischt) and zero amounts, each with a
// description of two lines.
void kassenbuchSchreiben(const QString &pfad, int anzahl, bool gemischt = true)
{
    QFile datei(pfad);
    if (!datei.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(pfad));
    for (int nummer = 1; nummer <= anzahl; ++nummer) {
        Datensatz satz;
        satz.Datum = Festtext(u"01.02.2024", DatumBreite);
        const std::int64_t betrag = std::int64_t(nummer) * 12345;
        satz.Betrag = Geld::ausZehntausendsteln(!gemischt ? betrag : nummer % 10 == 0 ? 0 : nummer % 4 == 0 ? -betrag : betrag);
        satz.Beschreibung = Festtext(QStringLiteral("Buchung %1\r\nzweite Zeile").arg(nummer), BeschreibungBreite);
        const SatzBytes bytes = satzKodieren(satz);
        datei.write(bytes.data(), SatzLaenge);
    }
}

// (a) The file read record by record through the ledger layer and summed.
Geld lesenUndSummieren(const QString &pfad)
{
    Dateien dateien;
    const std::int16_t nummer = dateien.freieNummer();
    dateien.oeffnen(pfad, nummer, SatzLaenge);
    const SatzNr anzahl = satzAnzahlAusLaenge(dateien.laenge(nummer));
    Geld summe;
    for (int satz = 1; satz <= anzahl; ++satz)
        summe = summe + dateien.satzLesen(nummer, satz).Betrag;
    dateien.alleSchliessen();
    return summe;
}

// (a') The whole file read at once and decoded in memory.
Geld rohLesenUndSummieren(const QString &pfad)
{
    QFile datei(pfad);
    datei.open(QIODevice::ReadOnly);
    const QByteArray alles = datei.readAll();
    Geld summe;
    SatzBytes bytes;
    for (qsizetype ab = 0; ab + SatzLaenge <= alles.size(); ab += SatzLaenge) {
        std::copy_n(alles.constData() + ab, SatzLaenge, bytes.begin());
        summe = summe + satzDekodieren(bytes).Betrag;
    }
    return summe;
}

struct Zeiten {
    double rohLesen = 0;
    double lesen = 0;
    double satzLesen = 0;
    double positionZeigen = 0;
    double auswerten = 0;
    double fenster = 0;
};

Zeiten messen(const QString &verzeichnis, int anzahl)
{
    const QString pfad = QDir(verzeichnis).filePath(StandardDatei);
    kassenbuchSchreiben(pfad, anzahl);
    QDir::setCurrent(verzeichnis);

    Zeiten z;
    z.rohLesen = medianMs([&] { rohLesenUndSummieren(pfad); });
    z.lesen = medianMs([&] { lesenUndSummieren(pfad); });

    Dateien dateien;
    Editor editor(dateien, festerTag);
    editor.start();
    const SatzNr start = editor.global().Satz;
    z.satzLesen = medianMs([&] {
        for (int satz = 1; satz <= anzahl; ++satz)
            editor.SatzLesen(SatzNr(satz));
    });
    z.positionZeigen = medianMs([&] {
        for (int satz = 1; satz <= anzahl; ++satz)
            editor.PositionZeigen();
    });
    editor.SatzLesen(start);
    Auswertungsanzeige anzeige;
    z.auswerten = medianMs([&] { Auswerten(editor, anzeige, Deutsch); });
    editor.herunterfahren();

    AntwortendeMeldungen meldungen;
    Selvar fenster(Umgebung{posixDateiSystem(), meldungen, Deutsch, festerTag});
    fenster.show();
    QApplication::processEvents();
    QPushButton &knopf = statistikKnopf(fenster);
    z.fenster = medianMs([&] {
        knopf.click();
        QApplication::processEvents();
    });
    if (!meldungen.gezeigt.isEmpty())
        qFatal("the evaluation showed a message: %s", qPrintable(meldungen.gezeigt.first().text));
    if (fenster.auswertung().TXT_SatzNr != ZahlText(anzahl))
        qFatal("the window's evaluation counted %s records", qPrintable(fenster.auswertung().TXT_SatzNr));
    return z;
}

// (d) Opening the window's income list after it was filled from a run over
// a ledger whose records are all income.
double listeOeffnenMs(const QString &verzeichnis, int eintraege)
{
    kassenbuchSchreiben(QDir(verzeichnis).filePath(StandardDatei), eintraege, false);
    QDir::setCurrent(verzeichnis);
    AntwortendeMeldungen meldungen;
    Selvar fenster(Umgebung{posixDateiSystem(), meldungen, Deutsch, festerTag});
    fenster.show();
    QApplication::processEvents();
    statistikKnopf(fenster).click();
    auto *liste = fenster.findChild<QComboBox *>(QStringLiteral("KomboEin"));
    if (!liste || liste->count() != eintraege)
        qFatal("KomboEin does not hold %d entries", eintraege);
    const Listeneintraege eintraegeDesLaufs = fenster.auswertung().KomboEin;
    return medianMs(
        [&] {
            liste->showPopup();
            QApplication::processEvents();
            liste->hidePopup();
            QApplication::processEvents();
        },
        [&] {
            listeFuellen(*liste, Listeneintraege(Listenart::Einnahmen));
            listeFuellen(*liste, eintraegeDesLaufs);
        });
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    std::printf("Median of %d runs, milliseconds.\n", Wiederholungen);
    std::printf("(a') whole file read at once, decoded and summed in memory\n");
    std::printf("(a)  read, decoded and summed record by record through Dateien::satzLesen\n");
    std::printf("(b)  Auswerten() through the Editor\n");
    std::printf("(c)  a click on \"Auswertung\" in the main window, offscreen, until its events are done\n");
    std::printf("Per record: (a), Editor::SatzLesen and Editor::PositionZeigen alone.\n\n");
    std::printf("%7s %9s %9s %9s %9s %6s %6s | %9s %9s %9s\n", "records", "(a')", "(a)", "(b)", "(c)", "b/a", "c/a",
                "(a) us", "Lesen us", "Pos. us");
    for (const int anzahl : {1000, 10000, 32767}) {
        QTemporaryDir verzeichnis;
        const Zeiten z = messen(verzeichnis.path(), anzahl);
        QDir::setCurrent(QDir::tempPath());
        std::printf("%7d %9.2f %9.2f %9.2f %9.2f %6.2f %6.2f | %9.2f %9.2f %9.2f\n", anzahl, z.rohLesen, z.lesen,
                    z.auswerten, z.fenster, z.auswerten / z.lesen, z.fenster / z.lesen, 1000 * z.lesen / anzahl,
                    1000 * z.satzLesen / anzahl, 1000 * z.positionZeigen / anzahl);
    }
    std::printf("target: c/a <= 4\n");

    QTemporaryDir kleines;
    QTemporaryDir grosses;
    const double wenige = listeOeffnenMs(kleines.path(), 100);
    const double viele = listeOeffnenMs(grosses.path(), 32767);
    QDir::setCurrent(QDir::tempPath());
    std::printf("\n(d) opening KomboEin after a fill: 100 entries %.2f ms, 32767 entries %.2f ms, ratio %.2f"
                " (target <= 3)\n",
                wenige, viele, viele / wenige);
    return 0;
}
