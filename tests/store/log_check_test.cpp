// The quick open and the check of the log's chain after it: a long log
// broken anywhere (an entry, the last closing mark's checkpoint forged field
// by field, a mark in the middle) opens writable and turns read-only once
// the check is taken, with the open's message, and nothing lands on it
// before: a write waits for the check. A sound log stays writable. Every log
// the quick open cannot take (an old mark, a crash, a ledger changed outside,
// a mark torn or not in its place) gives the open's full results. Closing
// while the check runs hangs nothing and writes nothing.

#include "store/change_log.h"
#include "store/ledger_file.h"
#include "tests/support/failing_file_system.h"
#include "tests/support/ledger_files.h"
#include "tests/support/long_log.h"

#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <cerrno>
#include <functional>

using namespace selvar;

namespace {

constexpr int Saetze = 20;
constexpr int JeSitzung = 1000;
const QString Name = QStringLiteral("K.SLV");
const QString ProtokollName = QStringLiteral("K.SLV.protokoll");
constexpr std::int64_t Uhr = 1700000000000;

QByteArray umgedreht(QByteArray bytes, qsizetype stelle)
{
    bytes[stelle] = char(bytes[stelle] ^ 0x20);
    return bytes;
}

// The store entry's new bytes, a byte of them.
qsizetype imNeuen(const LangesProtokoll::Stelle &s)
{
    return s.ab + EintragKopfLaenge + SatzLaenge + 7;
}

// What the table says when the check finds the log broken at entry nr.
QString gebrochenMeldung(const QStringList &hinweise, std::int64_t nr)
{
    const QString wo = QStringLiteral(
                           "„%1“ der Datei „%2“ ist beschädigt oder wurde verändert: Eintrag %3 stimmt nicht")
                           .arg(ProtokollName, Name)
                           .arg(nr);
    if (hinweise.size() == 1 && hinweise.first().contains(wo) && hinweise.first().contains(u"nur zum Lesen geöffnet"))
        return {};
    return QStringLiteral("expected one note of entry %1, got: %2").arg(nr).arg(hinweise.join(u" | "));
}

} // namespace

class LogCheckTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void gebrochen_data();
    void gebrochen();
    void schreibenWartet_data();
    void schreibenWartet();
    void heil_data();
    void heil();
    void schliessenWaehrendDerPruefung_data();
    void schliessenWaehrendDerPruefung();
    void lesefehler();
    void alteMarke();
    void vollerWeg_data();
    void vollerWeg();

private:
    QString pfad(const QString &name = Name) const { return ordner_.filePath(name); }
    // The ledger's and the log's bytes put in place, the ledger's file kept:
    // its identity is the one the log recorded.
    void auflegen(const QByteArray &kassenbuch, const QByteArray &protokoll) const
    {
        if (!dateiSchreiben(pfad(), kassenbuch) || !dateiSchreiben(pfad(ProtokollName), protokoll))
            qFatal("cannot lay out the ledger");
    }
    bool unveraendert(const QByteArray &kassenbuch, const QByteArray &protokoll) const
    {
        return dateiInhalt(pfad()) == kassenbuch && dateiInhalt(pfad(ProtokollName)) == protokoll;
    }
    // The quick open, with a count of the checks taken.
    std::unique_ptr<Dateien> schnellGeoeffnet(DateiSystem &system, int &geprueft) const
    {
        auto dateien = std::make_unique<Dateien>(system, ordner_.path(), [] { return Uhr; });
        dateien->nachDemOeffnenPruefen([&geprueft] { ++geprueft; });
        dateien->oeffnen(Name, 1, SatzLaenge);
        return dateien;
    }
    const LangesProtokoll::Stelle &letzte() const { return lang_.speicherungen.back(); }
    qsizetype letzteEnde() const { return letzte().ab + GroessterSpeicherEintrag; }

    QTemporaryDir ordner_;
    LangesProtokoll lang_;
};

void LogCheckTest::initTestCase()
{
    QVERIFY(ordner_.isValid());
    lang_ = langesProtokollSchreiben(ordner_.path(), Name, Saetze, JeSitzung);
    // Both marks of the checkpoint's kind, the last one whole at the end.
    QVERIFY(schlussstandLesen(QByteArrayView(lang_.protokoll).sliced(lang_.marken.back(), SchlussstandLaenge)));
    QCOMPARE(lang_.protokoll.size(), lang_.marken.back() + SchlussstandLaenge);
}

void LogCheckTest::gebrochen_data()
{
    QTest::addColumn<QByteArray>("kassenbuch");
    QTest::addColumn<QByteArray>("protokoll");
    QTest::addColumn<qint64>("fehlerNr");
    const QByteArray &k = lang_.kassenbuch;
    const QByteArray &p = lang_.protokoll;
    const qsizetype marke = lang_.marken.back();
    const qint64 danach = letzte().nr + 1;
    // The header, a write header, then the starting state's first entry.
    QTest::newRow("the first entry") << k << umgedreht(p, ProtokollKopfLaenge + SchreibkopfLaenge + 60) << qint64(1);
    const LangesProtokoll::Stelle &mitte = lang_.speicherungen[JeSitzung / 2];
    QTest::newRow("an entry in the middle") << k << umgedreht(p, imNeuen(mitte)) << qint64(mitte.nr);
    QTest::newRow("the last entry") << k << umgedreht(p, imNeuen(letzte())) << qint64(letzte().nr);
    QTest::newRow("the mark in the middle, its number")
        << k << markeGefaelscht(p, lang_.marken.front(), [](Schlussstand &s) { ++s.naechsteNr; })
        << qint64(lang_.speicherungen[JeSitzung].nr);
    QTest::newRow("the mark in the middle, its hash")
        << k << umgedreht(p, lang_.marken.front() + 20) << qint64(lang_.speicherungen[JeSitzung].nr);
    const auto gefaelscht = [&](const char *feld, const std::function<void(Schlussstand &)> &aendern) {
        QTest::newRow(qPrintable(QStringLiteral("the checkpoint's %1").arg(QLatin1String(feld))))
            << k << markeGefaelscht(p, marke, aendern) << danach;
    };
    gefaelscht("chain hash", [](Schlussstand &s) { s.letzteSumme[3] = char(s.letzteSumme[3] ^ 1); });
    gefaelscht("next number", [](Schlussstand &s) { ++s.naechsteNr; });
    gefaelscht("identity, none", [](Schlussstand &s) { s.kennung.reset(); });
    gefaelscht("till counted", [](Schlussstand &s) { s.abschluesse.gezaehlt = true; });
    gefaelscht("last close's balance",
               [](Schlussstand &s) { s.abschluesse.letzter->bestand = Geld::ausZehntausendsteln(10000); });
    // The ledger changed outside, and the checkpoint made to fit it.
    const auto passend = [&](const char *was, const QByteArray &kassenbuch) {
        QTest::newRow(was) << kassenbuch << markeGefaelscht(p, marke, [&](Schlussstand &s) {
            s.standLaenge = kassenbuch.size();
            s.standSumme = standSumme(kassenbuch);
        }) << danach;
    };
    passend("the checkpoint's state, a record changed with it", umgedreht(k, 3 * SatzLaenge + 20));
    passend("the checkpoint's state, a record added with it", k + k.right(SatzLaenge));
}

void LogCheckTest::gebrochen()
{
    QFETCH(QByteArray, kassenbuch);
    QFETCH(QByteArray, protokoll);
    QFETCH(qint64, fehlerNr);
    auflegen(kassenbuch, protokoll);
    int geprueft = 0;
    const std::unique_ptr<Dateien> dateien = schnellGeoeffnet(posixDateiSystem(), geprueft);
    QVERIFY(dateien->pruefungAusstehend(1));
    QCOMPARE(dateien->schreibschutz(1), Schreibschutz::Keiner);
    QCOMPARE(dateien->hinweiseAbholen(), QStringList());
    dateien->pruefungStarten(1);
    QTRY_COMPARE(geprueft, 1);
    QVERIFY(!dateien->pruefungAusstehend(1));
    QCOMPARE(dateien->schreibschutz(1), Schreibschutz::ProtokollGebrochen);
    QCOMPARE(gebrochenMeldung(dateien->hinweiseAbholen(), fehlerNr), QString());
    QCOMPARE(gesehen(*dateien), kassenbuch);
    dateien->alleSchliessen();
    QVERIFY(unveraendert(kassenbuch, protokoll));
}

// A write while the check is still to come (not begun, or running) waits
// for it: on a broken log it is refused and nothing is written; on a sound
// one it goes ahead.
void LogCheckTest::schreibenWartet_data()
{
    QTest::addColumn<bool>("heil");
    QTest::addColumn<bool>("laeuft");
    QTest::addColumn<bool>("abschluss");
    for (const bool heil : {false, true}) {
        for (const bool laeuft : {false, true}) {
            for (const bool abschluss : {false, true}) {
                QTest::addRow("%s, %s, the check %s", heil ? "sound" : "broken",
                              abschluss ? "a day's close" : "a store", laeuft ? "running" : "not begun")
                    << heil << laeuft << abschluss;
            }
        }
    }
}

void LogCheckTest::schreibenWartet()
{
    QFETCH(bool, heil);
    QFETCH(bool, laeuft);
    QFETCH(bool, abschluss);
    const LangesProtokoll::Stelle &mitte = lang_.speicherungen[JeSitzung + 10];
    const QByteArray protokoll = heil ? lang_.protokoll : umgedreht(lang_.protokoll, imNeuen(mitte));
    auflegen(lang_.kassenbuch, protokoll);
    int geprueft = 0;
    const std::unique_ptr<Dateien> dateien = schnellGeoeffnet(posixDateiSystem(), geprueft);
    QVERIFY(dateien->pruefungAusstehend(1));
    // The zeros ahead wait for the check as well.
    dateien->vorratErneuern(1);
    QVERIFY(unveraendert(lang_.kassenbuch, protokoll));
    if (laeuft)
        dateien->pruefungStarten(1);
    const Datensatz neu = langerSatz(2, 99999);
    const auto schreiben = [&] {
        if (abschluss)
            dateien->tagAbschliessen(1, QDate(2024, 1, 1), Geld(), std::nullopt);
        else
            dateien->datensatzSchreiben(1, 2, neu);
    };
    if (!heil) {
        QVERIFY_THROWS_EXCEPTION(Fehler, schreiben());
        QCOMPARE(geprueft, 1);
        QCOMPARE(dateien->schreibschutz(1), Schreibschutz::ProtokollGebrochen);
        QCOMPARE(gebrochenMeldung(dateien->hinweiseAbholen(), mitte.nr), QString());
        dateien->alleSchliessen();
        QVERIFY(unveraendert(lang_.kassenbuch, protokoll));
        return;
    }
    schreiben();
    QCOMPARE(geprueft, 1);
    QVERIFY(!dateien->pruefungAusstehend(1));
    QCOMPARE(dateien->hinweiseAbholen(), QStringList());
    dateien->alleSchliessen();
    const QByteArray kassenbuch = dateiInhalt(pfad());
    const Protokollinhalt inhalt = protokollLesen(dateiInhalt(pfad(ProtokollName)));
    QCOMPARE(inhalt.ende, Protokollinhalt::Ende::Ganz);
    QVERIFY(inhalt.abgeschlossen);
    QCOMPARE(inhalt.stand, kassenbuch);
    QCOMPARE(inhalt.naechsteNr, letzte().nr + 2);
    if (abschluss)
        QCOMPARE(inhalt.abschluesse.letzter->tag, QDate(2024, 1, 1));
    else
        QCOMPARE(kassenbuch.mid(SatzLaenge, SatzLaenge), QByteArray(satzKodieren(neu).data(), SatzLaenge));
}

// A sound log stays writable after the check; its zeros are renewed then,
// a store goes ahead, and its close leaves a log the next open takes
// quickly again.
void LogCheckTest::heil_data()
{
    QTest::addColumn<QByteArray>("dahinter");
    QTest::addColumn<qint64>("loch");
    QTest::newRow("as the close left it") << QByteArray() << qint64(0);
    QTest::newRow("zeros kept ahead") << QByteArray(ProtokollVorrat - 300, '\0') << qint64(0);
    QTest::newRow("a hole after it") << QByteArray(5000, '\0') << (qint64(64) << 20);
}

void LogCheckTest::heil()
{
    QFETCH(QByteArray, dahinter);
    QFETCH(qint64, loch);
    const QByteArray protokoll = lang_.protokoll + dahinter;
    auflegen(lang_.kassenbuch, protokoll);
    if (loch > 0)
        QVERIFY(QFile::resize(pfad(ProtokollName), protokoll.size() + loch));
    for (int oeffnung = 0; oeffnung < 2; ++oeffnung) {
        int geprueft = 0;
        const std::unique_ptr<Dateien> dateien = schnellGeoeffnet(posixDateiSystem(), geprueft);
        QVERIFY(dateien->pruefungAusstehend(1));
        dateien->pruefungStarten(1);
        QTRY_COMPARE(geprueft, 1);
        QCOMPARE(dateien->schreibschutz(1), Schreibschutz::Keiner);
        QCOMPARE(dateien->hinweiseAbholen(), QStringList());
        // Renewed where fewer than half of them are left.
        const qint64 vorher = QFileInfo(pfad(ProtokollName)).size();
        dateien->vorratErneuern(1);
        QCOMPARE(QFileInfo(pfad(ProtokollName)).size() > vorher, dahinter.isEmpty() && oeffnung == 0);
        dateien->datensatzSchreiben(1, 3, langerSatz(3, 50000 + oeffnung));
        dateien->alleSchliessen();
        const Protokollinhalt inhalt = protokollLesen(dateiInhalt(pfad(ProtokollName)));
        QCOMPARE(inhalt.ende, Protokollinhalt::Ende::Ganz);
        QVERIFY(inhalt.abgeschlossen);
        QCOMPARE(inhalt.stand, dateiInhalt(pfad()));
        QCOMPARE(inhalt.naechsteNr, letzte().nr + 2 + oeffnung);
    }
}

// The ledger closed, its table destroyed or the ledger opened anew while
// the check runs: nothing hangs, nothing is written, and a result that
// comes late is no other check's.
void LogCheckTest::schliessenWaehrendDerPruefung_data()
{
    QTest::addColumn<bool>("heil");
    QTest::addColumn<int>("wie");
    for (const bool heil : {true, false}) {
        QTest::addRow("%s, closed", heil ? "sound" : "broken") << heil << 0;
        QTest::addRow("%s, the table destroyed", heil ? "sound" : "broken") << heil << 1;
        QTest::addRow("%s, opened anew", heil ? "sound" : "broken") << heil << 2;
    }
}

void LogCheckTest::schliessenWaehrendDerPruefung()
{
    QFETCH(bool, heil);
    QFETCH(int, wie);
    const QByteArray protokoll = heil ? lang_.protokoll : umgedreht(lang_.protokoll, imNeuen(letzte()));
    auflegen(lang_.kassenbuch, protokoll);
    int geprueft = 0;
    std::unique_ptr<Dateien> dateien = schnellGeoeffnet(posixDateiSystem(), geprueft);
    dateien->pruefungStarten(1);
    // A change made outside meanwhile, which a close of a checked log
    // would log before its mark: the next open finds it instead.
    const QByteArray aussen = umgedreht(lang_.kassenbuch, 7 * SatzLaenge + 40);
    QVERIFY(dateiSchreiben(pfad(), aussen));
    if (wie == 1)
        dateien.reset();
    else
        dateien->alleSchliessen();
    QVERIFY(unveraendert(aussen, protokoll));
    if (wie == 2) {
        auflegen(lang_.kassenbuch, protokoll);
        dateien->oeffnen(Name, 1, SatzLaenge);
        QTest::qWait(200);
        QVERIFY(dateien->pruefungAusstehend(1));
        dateien->alleSchliessen();
        QVERIFY(unveraendert(lang_.kassenbuch, protokoll));
    }
    QTest::qWait(50);
    QCOMPARE(geprueft, 0);
}

// A read that fails in the middle of the check: the chain is not known to
// hold, and the ledger is only read.
void LogCheckTest::lesefehler()
{
    auflegen(lang_.kassenbuch, lang_.protokoll);
    StoerendesDateiSystem system;
    int geprueft = 0;
    const std::unique_ptr<Dateien> dateien = schnellGeoeffnet(system, geprueft);
    QVERIFY(dateien->pruefungAusstehend(1));
    system.lesenScheitertAb(lang_.speicherungen[JeSitzung].ab, StoerendesDateiSystem::Ziel::Protokoll);
    dateien->pruefungStarten(1);
    QTRY_COMPARE(geprueft, 1);
    system.lesenScheitertAb(-1);
    QCOMPARE(dateien->schreibschutz(1), Schreibschutz::ProtokollGebrochen);
    const QStringList hinweise = dateien->hinweiseAbholen();
    QCOMPARE(hinweise.size(), 1);
    QVERIFY2(hinweise.first().contains(u"kann nicht ganz gelesen") && hinweise.first().contains(systemGrund(EIO)),
             qPrintable(hinweise.first()));
    dateien->alleSchliessen();
    QVERIFY(unveraendert(lang_.kassenbuch, lang_.protokoll));
}

// A log an earlier version closed: read whole at the open, and closed with
// the checkpoint's mark after the old one.
void LogCheckTest::alteMarke()
{
    const QByteArray alt = lang_.protokoll.left(letzteEnde())
                         + schlussmarke(lang_.protokoll.mid(letzteEnde() - 32, 32));
    auflegen(lang_.kassenbuch, alt);
    int geprueft = 0;
    std::unique_ptr<Dateien> dateien = schnellGeoeffnet(posixDateiSystem(), geprueft);
    QVERIFY(!dateien->pruefungAusstehend(1));
    QCOMPARE(dateien->schreibschutz(1), Schreibschutz::Keiner);
    dateien->datensatzSchreiben(1, 1, langerSatz(1, 77777));
    dateien->alleSchliessen();
    const QByteArray neu = dateiInhalt(pfad(ProtokollName));
    QVERIFY(neu.startsWith(alt));
    const Protokollinhalt inhalt = protokollLesen(neu);
    QCOMPARE(inhalt.ende, Protokollinhalt::Ende::Ganz);
    QCOMPARE(inhalt.stand, dateiInhalt(pfad()));
    const std::optional<Schlussstand> stand = schlussstandLesen(
        QByteArrayView(neu).sliced(neu.size() - SchlussstandLaenge));
    QVERIFY(stand);
    QCOMPARE(stand->naechsteNr, letzte().nr + 2);
    QCOMPARE(stand->standSumme, standSumme(inhalt.stand));
    // The next open takes it quickly.
    dateien = schnellGeoeffnet(posixDateiSystem(), geprueft);
    QVERIFY(dateien->pruefungAusstehend(1));
}

// Whatever the quick open cannot take goes the open's full way: the same
// protection, notes and files as an open that does not ask for it.
void LogCheckTest::vollerWeg_data()
{
    QTest::addColumn<QByteArray>("kassenbuch");
    QTest::addColumn<QByteArray>("protokoll");
    const QByteArray &k = lang_.kassenbuch;
    const QByteArray &p = lang_.protokoll;
    const qsizetype marke = lang_.marken.back();
    QTest::newRow("an old mark") << k << p.left(letzteEnde()) + schlussmarke(p.mid(letzteEnde() - 32, 32));
    QTest::newRow("no mark: a crash") << k << p.left(letzteEnde());
    // The last store's record as it was before it.
    const qsizetype ab = letzte().ab;
    const qint32 satz = qFromLittleEndian<qint32>(p.constData() + ab + 20);
    const QByteArray vorher = QByteArray(k).replace((satz - 1) * SatzLaenge, SatzLaenge,
                                                    p.mid(ab + EintragKopfLaenge, SatzLaenge));
    QTest::newRow("no mark, the last store cut short") << vorher << p.left(letzteEnde());
    QTest::newRow("the ledger changed outside") << umgedreht(k, 5 * SatzLaenge + 30) << p;
    QTest::newRow("the ledger changed outside, no mark") << umgedreht(k, 5 * SatzLaenge + 30) << p.left(letzteEnde());
    QTest::newRow("the mark torn") << k << p.left(p.size() - 8);
    QTest::newRow("the mark's own hash wrong") << k << umgedreht(p, p.size() - 20);
    QTest::newRow("the mark not in its place")
        << k << markeGefaelscht(p, marke, [](Schlussstand &s) { s.stelle -= SektorLaenge; });
    QTest::newRow("the mark's state another ledger's")
        << k << markeGefaelscht(p, marke, [](Schlussstand &s) { s.standSumme[0] = char(s.standSumme[0] ^ 1); });
    QTest::newRow("broken, the ledger changed outside")
        << umgedreht(k, 5 * SatzLaenge + 30) << umgedreht(p, imNeuen(lang_.speicherungen[3]));
}

void LogCheckTest::vollerWeg()
{
    QFETCH(QByteArray, kassenbuch);
    QFETCH(QByteArray, protokoll);
    struct Ergebnis {
        bool ungeprueft;
        Schreibschutz schutz;
        QStringList hinweise;
        QByteArray kassenbuch;
        QByteArray protokoll;
    };
    const auto oeffnen = [&](bool schnell) {
        auflegen(kassenbuch, protokoll);
        Dateien dateien(posixDateiSystem(), ordner_.path(), [] { return Uhr; });
        if (schnell)
            dateien.nachDemOeffnenPruefen({});
        dateien.oeffnen(Name, 1, SatzLaenge);
        Ergebnis e{dateien.pruefungAusstehend(1), dateien.schreibschutz(1), dateien.hinweiseAbholen(), {}, {}};
        if (e.schutz == Schreibschutz::Keiner)
            dateien.datensatzSchreiben(1, 4, langerSatz(4, 88888));
        dateien.alleSchliessen();
        e.kassenbuch = dateiInhalt(pfad());
        e.protokoll = dateiInhalt(pfad(ProtokollName));
        return e;
    };
    const Ergebnis voll = oeffnen(false);
    const Ergebnis schnell = oeffnen(true);
    QVERIFY(!schnell.ungeprueft);
    QCOMPARE(schnell.schutz, voll.schutz);
    QCOMPARE(schnell.hinweise, voll.hinweise);
    QCOMPARE(schnell.kassenbuch, voll.kassenbuch);
    QCOMPARE(schnell.protokoll, voll.protokoll);
}

QTEST_GUILESS_MAIN(LogCheckTest)
#include "log_check_test.moc"
