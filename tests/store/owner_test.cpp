// Which change log is a ledger's own after the user renamed, moved or
// replaced the ledger's file in its folder: a renamed ledger takes its
// history along, a new ledger at the old name starts its own, and a backup
// copied or moved over the ledger stays a change made outside. Real files
// in a folder of their own.

#include "store/change_log_file.h"
#include "store/ledger_file.h"
#include "tests/support/ledger_files.h"
#include "tests/support/records.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <memory>

using namespace selvar;

namespace {

enum class Weg {
    Umbenannt,           // mv A.SLV B.SLV, then B.SLV opened
    NeuesAmAltenNamen,   // mv A.SLV B.SLV, then A.SLV opened (and made anew)
    SicherungKopiert,    // cp SICHERUNG A.SLV
    SicherungVerschoben, // mv SICHERUNG A.SLV
    GleichesVerschoben,  // mv KOPIE A.SLV, the same bytes as A.SLV
    AndererHatProtokoll, // mv A.SLV B.SLV where B.SLV.protokoll lies, then A.SLV opened
};

} // namespace

Q_DECLARE_METATYPE(Weg)

class OwnerTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void wege_data();
    void wege();

private:
    QString pfad(const QString &name) const { return verzeichnis_->filePath(name); }
    std::unique_ptr<QTemporaryDir> verzeichnis_;
};

void OwnerTest::init()
{
    verzeichnis_ = std::make_unique<QTemporaryDir>();
    QVERIFY(verzeichnis_->isValid());
}

void OwnerTest::wege_data()
{
    QTest::addColumn<Weg>("weg");
    QTest::addColumn<QString>("geoeffnet");
    QTest::addColumn<QString>("hinweis");        // in the note of the open
    QTest::addColumn<QStringList>("protokolle"); // the logs in the folder after it
    QTest::addColumn<bool>("nurLesen");
    const QStringList beide{"A.SLV.protokoll", "B.SLV.protokoll"};
    QTest::newRow("renamed") << Weg::Umbenannt << "B.SLV"
                             << "stand noch unter ihrem früheren Namen als „A.SLV.protokoll“"
                             << QStringList{"B.SLV.protokoll"} << false;
    QTest::newRow("renamed, a new ledger at the old name")
        << Weg::NeuesAmAltenNamen << "A.SLV"
        << "diese heißt jetzt „B.SLV“, und ihr Protokoll jetzt „B.SLV.protokoll“" << QStringList{"B.SLV.protokoll"}
        << false;
    QTest::newRow("a backup copied over the ledger") << Weg::SicherungKopiert << "A.SLV"
                                                     << "Satz 2 geändert" << QStringList{"A.SLV.protokoll"} << false;
    QTest::newRow("a backup moved over the ledger") << Weg::SicherungVerschoben << "A.SLV"
                                                    << "Satz 2 geändert" << QStringList{"A.SLV.protokoll"} << false;
    QTest::newRow("a copy of the same bytes moved over the ledger")
        << Weg::GleichesVerschoben << "A.SLV" << QString() << QStringList{"A.SLV.protokoll"} << false;
    QTest::newRow("renamed to a name with a log of its own") << Weg::AndererHatProtokoll << "A.SLV"
                                                             << "hat schon ein Protokoll" << beide << true;
}

void OwnerTest::wege()
{
    QFETCH(Weg, weg);
    QFETCH(QString, geoeffnet);
    QFETCH(QString, hinweis);
    QFETCH(QStringList, protokolle);
    QFETCH(bool, nurLesen);
    const QByteArray sicherung = kassenbuchBytes({nummerierterSatz(1), nummerierterSatz(2)});
    const QByteArray gespeichert = kassenbuchBytes({nummerierterSatz(1), nummerierterSatz(9)});
    QVERIFY(dateiSchreiben(pfad("A.SLV"), sicherung));
    {
        Dateien dateien(posixDateiSystem(), verzeichnis_->path());
        dateien.oeffnen(QStringLiteral("A.SLV"), 1, SatzLaenge);
        dateien.datensatzSchreiben(1, 2, nummerierterSatz(9));
    }
    const QByteArray geschichte = dateiInhalt(pfad("A.SLV.protokoll"));
    switch (weg) {
    case Weg::Umbenannt:
    case Weg::NeuesAmAltenNamen: QVERIFY(QFile::rename(pfad("A.SLV"), pfad("B.SLV"))); break;
    case Weg::SicherungKopiert: QVERIFY(dateiSchreiben(pfad("A.SLV"), sicherung)); break;
    case Weg::SicherungVerschoben:
    case Weg::GleichesVerschoben:
        QVERIFY(dateiSchreiben(pfad("KOPIE"), weg == Weg::GleichesVerschoben ? gespeichert : sicherung));
        QVERIFY(::rename(QFile::encodeName(pfad("KOPIE")).constData(), QFile::encodeName(pfad("A.SLV")).constData())
                == 0);
        break;
    case Weg::AndererHatProtokoll:
        QVERIFY(QFile::rename(pfad("A.SLV"), pfad("B.SLV")));
        QVERIFY(dateiSchreiben(pfad("B.SLV.protokoll"), protokollFuer(gespeichert)));
        break;
    }
    const QByteArray vorher = dateiInhalt(pfad(geoeffnet));

    Dateien dateien(posixDateiSystem(), verzeichnis_->path());
    dateien.oeffnen(geoeffnet, 1, SatzLaenge);
    const QString hinweise = dateien.hinweiseAbholen().join(u'\n');
    QVERIFY2(hinweis.isEmpty() ? hinweise.isEmpty() : hinweise.contains(hinweis), qPrintable(hinweise));
    QCOMPARE(dateien.nurLesend(1), nurLesen);
    QCOMPARE(dateiInhalt(pfad(geoeffnet)), vorher); // the ledger itself is never written for it
    QStringList gefunden = QDir(verzeichnis_->path()).entryList({"*.protokoll"}, QDir::Files, QDir::Name);
    QCOMPARE(gefunden, protokolle);
    if (nurLesen)
        return;

    // The history is the same log, on: never rewritten, only written after.
    const QString eigenes = pfad(geoeffnet + ".protokoll");
    const QString alte = weg == Weg::NeuesAmAltenNamen ? pfad("B.SLV.protokoll") : eigenes;
    const qsizetype bisher = qsizetype(protokollLesen(geschichte).gueltigeLaenge);
    QCOMPARE(dateiInhalt(alte).left(bisher), geschichte.left(bisher));
    QCOMPARE(protokollLesen(dateiInhalt(alte)).kennung,
             std::optional<std::uint64_t>(dateiKennung(pfad(weg == Weg::NeuesAmAltenNamen ? "B.SLV" : geoeffnet))));
    // A store goes on the ledger's own log: a new ledger's begins with it.
    dateien.datensatzSchreiben(1, 1, nummerierterSatz(7));
    const Protokollinhalt danach = protokollLesen(dateiInhalt(eigenes));
    QCOMPARE(danach.stand, dateiInhalt(pfad(geoeffnet)));
    QCOMPARE(danach.kennung, std::optional<std::uint64_t>(dateiKennung(pfad(geoeffnet))));
    if (weg == Weg::NeuesAmAltenNamen)
        QCOMPARE(danach.naechsteNr, 2); // its one store, after an empty start
    dateien.alleSchliessen();

    // The other ledger then opens with its history and no note.
    if (weg == Weg::NeuesAmAltenNamen) {
        dateien.oeffnen(QStringLiteral("B.SLV"), 1, SatzLaenge);
        QCOMPARE(dateien.hinweiseAbholen(), QStringList());
        QVERIFY(!dateien.nurLesend(1));
        QCOMPARE(protokollLesen(dateiInhalt(pfad("B.SLV.protokoll"))).stand, dateiInhalt(pfad("B.SLV")));
    }
}

QTEST_GUILESS_MAIN(OwnerTest)
#include "owner_test.moc"
