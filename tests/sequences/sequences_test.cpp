// Random sequences of user actions against a model of the ledger files.
// After every action the files equal the model, the count has not fallen
// behind the open ledger, and the editor shows what the model says.
//
// SELVAR_SEED=<number> repeats a run; sequence k uses the seed + k.

#include "subjects.h"

#include "tests/support/ledger_files.h"
#include "tests/support/ledger_model.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

namespace {

using modell::Sitzung;

// The ok flag decides, not the value, so a set seed of 0 counts. An unset variable, text that is
// no decimal number or a number too large for 32 bits gives a random seed.
quint32 startSaat()
{
    bool ok = false;
    const quint32 saat = qEnvironmentVariable("SELVAR_SEED").toUInt(&ok);
    return ok ? saat : QRandomGenerator::system()->generate();
}

// Takes the model through the action the subject has just carried out. The model has no scroll
// bar, so rollVorher and rollZiel bring in the positions found before the subject acted; the other
// kinds of action ignore them.
void anwenden(Sitzung &s, const Aktion &a, int rollVorher, int rollZiel)
{
    switch (a.art) {
    case Aktion::Art::Knopf: s.knopf(a.knopf); break;
    case Aktion::Art::Tippen: s.tippen(a.feld, a.text); break;
    case Aktion::Art::FokusTaste: s.fokusTaste(a.taste); break;
    case Aktion::Art::Rollen: s.rollen(rollVorher, rollZiel); break;
    case Aktion::Art::Auswerten: s.auswerten(); break;
    case Aktion::Art::ListenWahl: s.listenWahl(a.einnahmen, a.index); break;
    case Aktion::Art::Anlegen: s.anlegen(a.text, a.ok); break;
    case Aktion::Art::Oeffnen: s.oeffnen(); break;
    }
}

// A record as one line of a failure message, with line breaks in the description shown as ¶. A
// piece of another length, such as the single blank of a newly created ledger, has no fields to
// read and gives just its size.
QString satzBild(const QByteArray &satz)
{
    if (satz.size() != modell::SatzBytes)
        return QStringLiteral("(%1 Bytes)").arg(satz.size());
    return QStringLiteral("‹%1› %2 ‹%3›")
        .arg(modell::datumVon(satz))
        .arg(modell::betragVon(satz))
        .arg(modell::beschreibungVon(satz).trimmed().replace(u'\n', u'¶'));
}

QString dateiUnterschied(const QString &name, const QByteArray &soll, const QByteArray &ist)
{
    // Sizes are settled first, so the loop can cut both contents at the same offsets. It stops at
    // the first record that differs: one at offset 2 * SatzBytes is reported as Satz 3.
    if (soll.size() != ist.size())
        return QStringLiteral("%1: %2 Bytes statt %3").arg(name).arg(ist.size()).arg(soll.size());
    for (qsizetype ab = 0; ab < soll.size(); ab += modell::SatzBytes) {
        const QByteArray s = soll.mid(ab, modell::SatzBytes), i = ist.mid(ab, modell::SatzBytes);
        if (s != i)
            return QStringLiteral("%1, Satz %2: %3 statt %4")
                .arg(name)
                .arg(ab / modell::SatzBytes + 1)
                .arg(satzBild(i), satzBild(s));
    }
    return {};
}

// Empty when the files of the working folder and what the program shows
// agree with the model.
QString vergleichen(const QDir &ordner, const Sitzung &s, const Beobachtung &b)
{
    QStringList abweichungen;
    QStringList namen = ordner.entryList(QDir::Files | QDir::Hidden, QDir::Name);
    // Each ledger the program stored into has its log; between two actions
    // every write of it has ended, and it leaves the ledger as it is.
    for (const QString &name : QStringList(namen)) {
        if (!name.endsWith(u".protokoll"))
            continue;
        const QString kassenbuch = name.chopped(QStringLiteral(".protokoll").size());
        // A log whose ledger the model does not know stays in namen and so shows up as a surplus
        // file when the names are compared below.
        if (!s.dateien.contains(kassenbuch))
            continue;
        // The loop walks over a copy of the list, so taking a name out of namen does not disturb
        // it.
        namen.removeOne(name);
        const selvar::Protokollinhalt inhalt = selvar::protokollLesen(selvar::dateiInhalt(ordner.filePath(name)));
        if (inhalt.ende != selvar::Protokollinhalt::Ende::Ganz)
            abweichungen << QStringLiteral("%1 endet nicht mit einem ganzen Eintrag").arg(name);
        else if (inhalt.stand != selvar::dateiInhalt(ordner.filePath(kassenbuch)))
            abweichungen << QStringLiteral("%1 hält nicht den Stand von %2").arg(name, kassenbuch);
    }
    if (namen != QStringList(s.dateien.keys()))
        abweichungen << QStringLiteral("Dateien %1 statt %2").arg(namen.join(u','), s.dateien.keys().join(u','));
    for (auto d = s.dateien.cbegin(); d != s.dateien.cend(); ++d) {
        const QString u = dateiUnterschied(d.key(), d.value(), selvar::dateiInhalt(ordner.filePath(d.key())));
        if (!u.isEmpty())
            abweichungen << u;
    }
    // A count ahead of the file is no deviation: Plus at the last record raises the count before
    // the new record is stored. A ledger of one blank divides to 0 records.
    const qsizetype imKassenbuch = selvar::dateiInhalt(ordner.filePath(s.offen)).size() / modell::SatzBytes;
    if (b.anzahl < imKassenbuch)
        abweichungen << QStringLiteral("Anzahl %1 hinter der Datei mit %2 Sätzen").arg(b.anzahl).arg(imKassenbuch);
    if (b.satz != s.satz || b.anzahl != s.anzahl)
        abweichungen
            << QStringLiteral("Satz/Anzahl %1/%2 statt %3/%4").arg(b.satz).arg(b.anzahl).arg(s.satz).arg(s.anzahl);
    const auto feld = [&](const char *name, const QString &ist, const QString &soll) {
        if (ist != soll)
            abweichungen << QStringLiteral("%1 ‹%2› statt ‹%3›").arg(QLatin1String(name), ist, soll);
    };
    feld("CtlDatum", b.datum, s.datum);
    feld("CtlEin", b.ein, s.ein);
    feld("CtlAus", b.aus, s.aus);
    feld("CtlBeschreibung", b.beschreibung, s.beschreibung);
    if (b.listeEin != s.listeEin || b.listeAus != s.listeAus)
        abweichungen << QStringLiteral("Listen weichen ab");
    // The model predicts how many warnings appear, not their wording; the texts go into the
    // message to show what was displayed.
    if (b.meldungen.size() != s.meldungen)
        abweichungen << QStringLiteral("%1 Meldungen statt %2: %3")
                            .arg(b.meldungen.size())
                            .arg(s.meldungen)
                            .arg(b.meldungen.join(QStringLiteral(" | ")));
    // The window reports a focus; the editor subject leaves it empty, and then there is nothing to
    // compare.
    if (b.fokus && *b.fokus != s.fokus)
        abweichungen << QStringLiteral("Fokus %1 statt %2").arg(int(*b.fokus)).arg(int(s.fokus));
    return abweichungen.join(QStringLiteral("; "));
}

// The subject on a file system, working in a folder.
using PrueflingBauen = std::function<std::unique_ptr<Pruefling>(selvar::DateiSystem &, const QString &)>;

// Runs the sequences and fails on the first deviation with its seed and actions.
void folgenLaufen(const char *was, int folgen, int laenge, const PrueflingBauen &bauen)
{
    const quint32 saat = startSaat();
    qInfo("%s: %d Folgen zu %d Aktionen, SELVAR_SEED=%u", was, folgen, laenge, saat);
    QElapsedTimer uhr;
    uhr.start();
    QMap<QString, int> gezaehlt; // actions by kind, for the summary
    for (int k = 0; k < folgen; ++k) {
        // Each sequence has its own generator: with seed 100, sequence 7 starts at 107, whatever
        // the earlier ones drew. First the files and then the actions come from it, so an added or
        // moved draw changes what follows.
        QRandomGenerator zufall(saat + quint32(k));
        QTemporaryDir verzeichnis;
        const QDir ordner(verzeichnis.path());
        const QMap<QString, QByteArray> dateien = zufaelligeDateien(zufall);
        for (auto d = dateien.cbegin(); d != dateien.cend(); ++d)
            QVERIFY(selvar::dateiSchreiben(ordner.filePath(d.key()), d.value()));

        Sitzung sitzung(dateien);
        sitzung.starten();
        // Declared before the subject, which is built on a reference to it, so that it is
        // destroyed after the subject. The same holds for the temporary folder.
        OhneSichern system;
        const std::unique_ptr<Pruefling> pruefling = bauen(system, verzeichnis.path());
        if (!pruefling)
            QSKIP("the main window cannot be made active here");
        QStringList protokoll{QStringLiteral("Start mit %1").arg(QStringList(dateien.keys()).join(u','))};
        // Round 0 carries out no action and compares the state after the start, so a laenge of 15
        // gives 15 actions and 16 comparisons.
        for (int i = 0; i <= laenge; ++i) {
            if (i > 0) {
                // The draw is given the model as it stands before the action, so it has to come
                // before anwenden. The scroll position is likewise read before the subject acts,
                // because the action can move it.
                const Aktion a = zufaelligeAktion(zufall, sitzung, k);
                const Rollstand vorher = pruefling->beobachten().roll;
                const int ziel = rollZiel(vorher, a);
                pruefling->ausfuehren(a, ziel);
                anwenden(sitzung, a, vorher.wert, ziel);
                protokoll << a.beschreiben();
                ++gezaehlt[protokoll.last().section(u' ', 0, 0)];
            }
            const QString abweichung = vergleichen(ordner, sitzung, pruefling->beobachten());
            // QFAIL leaves the function, so no later sequence runs. The last line of the log is
            // the action after which the deviation was seen.
            if (!abweichung.isEmpty())
                QFAIL(qPrintable(QStringLiteral("Folge %1 (SELVAR_SEED=%2, Folge k=%1):\n  %3\nnach:\n  %4")
                                     .arg(k)
                                     .arg(saat)
                                     .arg(abweichung, protokoll.join(QStringLiteral("\n  ")))));
        }
    }
    QStringList zusammen;
    for (auto z = gezaehlt.cbegin(); z != gezaehlt.cend(); ++z)
        zusammen << QStringLiteral("%1 %2").arg(z.key()).arg(z.value());
    qInfo("%s: %d Folgen in %lld ms ohne Abweichung (%s)", was, folgen, uhr.elapsed(),
          qPrintable(zusammen.join(QStringLiteral(", "))));
}

} // namespace

class Folgen : public QObject {
    Q_OBJECT

private slots:
    void editorFolgen()
    {
        folgenLaufen("Editor", 3000, 15, [](selvar::DateiSystem &system, const QString &ordner) {
            return std::make_unique<EditorPruefling>(system, ordner);
        });
    }

    void fensterFolgen()
    {
        folgenLaufen("Fenster", 1000, 15,
                     [](selvar::DateiSystem &system, const QString &ordner) -> std::unique_ptr<Pruefling> {
                         auto fenster = std::make_unique<FensterPruefling>(system, ordner);
                         // A null pointer makes folgenLaufen skip the test, since without an
                         // active window the focus cannot be followed.
                         if (!fenster->bereit())
                             return nullptr;
                         return fenster;
                     });
    }
};

QTEST_MAIN(Folgen)
#include "sequences_test.moc"
