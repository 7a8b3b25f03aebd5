#pragma once

// What the fault tests share: a ledger of three records, the record the
// user types when the fault strikes, the editor's visible state, the check
// of an error message, a fingerprint of a file and a walk through a ledger
// that edits nothing.

#include "evaluation/evaluation.h"
#include "tests/support/editor_fixture.h"
#include "tests/support/ledger_model.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace stoerprobe {

using namespace selvar;

inline QList<QByteArray> dreiSaetze()
{
    return {modell::satz(u"01.01.2024", 1000000, u"Anfang"), modell::satz(u"02.01.2024", -125000, u"Brot"),
            modell::satz(u"03.01.2024", 5000, u"Rest")};
}

// What the user types into the record that meets the fault.
inline void eintippen(Editor &e)
{
    e.felder().CtlDatum = QStringLiteral("1.2.2024");
    e.felder().CtlEin = QStringLiteral("42.5");
    e.felder().CtlAus = LeererBetrag;
    e.felder().CtlBeschreibung = QStringLiteral("Miete März €\nzweite Zeile");
}
inline const QByteArray Eingetippt = modell::satz(u"1.2.2024", 425000, u"Miete März €\nzweite Zeile");

// Everything of the editor that a failed operation must leave as it was.
inline QString stand(const Editor &e)
{
    const EditorFelder &f = e.felder();
    return QStringLiteral("Satz %1, Anzahl %2, [%3] [%4] [%5] [%6], %7, Rollbalken %8 in %9..%10")
        .arg(e.global().Satz)
        .arg(e.global().Anzahl)
        .arg(f.CtlDatum, f.CtlEin, f.CtlAus, f.CtlBeschreibung, f.CtlSatzNr)
        .arg(f.CtlRoll.wert)
        .arg(f.CtlRoll.minimum)
        .arg(f.CtlRoll.maximum);
}

// Empty when the message names the file and gives the German reason of the
// system error; otherwise what it lacks.
inline QString meldungsMangel(const DateiFehler &fehler, const QString &pfad, int errnoWert)
{
    const QString grund = systemGrund(errnoWert);
    if (grund.isEmpty())
        return QStringLiteral("no reason for the system error");
    if (grund == QString::fromLocal8Bit(std::strerror(errnoWert)))
        return QStringLiteral("reason not German: ") + grund;
    if (!fehler.meldung().contains(QFileInfo(pfad).fileName()))
        return QStringLiteral("no file name: ") + fehler.meldung();
    if (!fehler.meldung().contains(grund))
        return QStringLiteral("no reason: ") + fehler.meldung() + QStringLiteral(" / ") + grund;
    return {};
}

// The ledger opened as the open-ledger dialog's OK opens it.
inline void oeffnen(Editor &e, const QString &pfad)
{
    e.global().Dateiname = pfad;
    e.kassenbuchOeffnen();
}

// Modification time, size and checksum of a ledger; for files too large to
// read whole, the first and last MiB and the blocks allocated.
inline QByteArray abdruck(const QString &pfad)
{
    struct stat st {};
    if (::stat(pfad.toLocal8Bit().constData(), &st) != 0)
        return "fehlt";
    QFile datei(pfad);
    if (!datei.open(QIODevice::ReadOnly))
        return "unlesbar";
    QCryptographicHash summe(QCryptographicHash::Sha1);
    constexpr qint64 MiB = 1 << 20;
    if (st.st_size <= 64 * MiB) {
        summe.addData(&datei);
    } else {
        summe.addData(datei.read(MiB));
        datei.seek(st.st_size - MiB);
        summe.addData(datei.read(MiB));
        summe.addData(QByteArray::number(qint64(st.st_blocks)));
    }
    return QByteArray::number(qint64(st.st_mtim.tv_sec)) + '.' + QByteArray::number(qint64(st.st_mtim.tv_nsec)) + ' '
         + QByteArray::number(qint64(st.st_size)) + ' ' + summe.result().toHex();
}

// Steps through the ledger without editing: the evaluation, then every
// record from the last down to the first (a sample for large ledgers).
// Empty when every step reached the record it should; otherwise the first
// step that did not.
inline QString durchblaettern(Editor &e, SatzNr anzahl)
{
    auto &g = e.global();
    QString abweichung;
    const auto pruefen = [&](const char *schritt, SatzNr soll) {
        if (g.Satz != soll)
            abweichung = QStringLiteral("%1: record %2 instead of %3").arg(QLatin1String(schritt)).arg(g.Satz).arg(soll);
        return abweichung.isEmpty();
    };
    try {
        Auswertungsanzeige anzeige;
        auswerten(e, anzeige, QLocale::c());
    } catch (const UeberlaufFehler &) {
        // a sum out of range ends the run where it is
    }
    e.ende();
    if (!pruefen("Ende", anzahl))
        return abweichung;
    if (anzahl <= 200) {
        while (g.Satz > 1) {
            const SatzNr vorher = g.Satz;
            e.minus();
            if (!pruefen("-", SatzNr(vorher - 1)))
                return abweichung;
        }
    } else {
        e.minus10();
        e.minus10();
        if (!pruefen("-10 twice", SatzNr(anzahl - 20)))
            return abweichung;
        e.rollGeaendert(anzahl / 2);
        if (!pruefen("scroll bar", SatzNr(anzahl / 2)))
            return abweichung;
        e.pos1();
        e.plus10();
        e.plus();
        if (!pruefen("Pos1, +10, +", SatzNr(11)))
            return abweichung;
        if (anzahl == 32767) {
            e.rollGeaendert(32757);
            e.plus10();
            if (!pruefen("+10 to the last", SatzNr(32767)))
                return abweichung;
            e.rollGeaendert(32758);
            try {
                e.plus10();
                return QStringLiteral("+10 past 32767 did not overflow");
            } catch (const UeberlaufFehler &) {
            }
            if (!pruefen("+10 past 32767", SatzNr(32758)))
                return abweichung;
        }
    }
    e.ende();
    pruefen("Ende at last", anzahl);
    return abweichung;
}

// Root ignores the mode bits; tests of them run again as nobody.
inline bool istRoot()
{
    return ::geteuid() == 0;
}

// Runs the test function funktion of kopie, a copy of this test program
// that nobody may run, as the user nobody, in ordner and with the
// environment variable variable set to ordner; empty when it passed,
// otherwise what it printed.
inline QByteArray alsNobodyPruefen(const QString &setpriv, const QString &kopie, const QString &ordner,
                                   const QString &variable, const QString &funktion)
{
    QProcess lauf;
    QProcessEnvironment umgebung = QProcessEnvironment::systemEnvironment();
    umgebung.insert(variable, ordner);
    lauf.setProcessEnvironment(umgebung);
    lauf.setWorkingDirectory(ordner);
    lauf.setProcessChannelMode(QProcess::MergedChannels);
    lauf.start(setpriv, {QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=nogroup"),
                         QStringLiteral("--clear-groups"), kopie, funktion});
    if (!lauf.waitForFinished(30000))
        return "did not end";
    const QByteArray ausgabe = lauf.readAll();
    const bool bestanden = lauf.exitStatus() == QProcess::NormalExit && lauf.exitCode() == 0
                        && ausgabe.contains("PASS   : Stoerfaelle::" + funktion.toUtf8() + "()");
    return bestanden ? QByteArray() : ausgabe + " ";
}

} // namespace stoerprobe
