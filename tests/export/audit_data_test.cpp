// The auditor's package on a disk that fails: a write, a sync, the folder's
// sync or an open for writing that fails, at any point, throws DateiFehler
// and leaves no folder behind; once none fails, the package is whole.

#include "export/audit_data.h"
#include "export_fixture.h"
#include "tests/support/failing_file_system.h"

#include <QDir>
#include <QTest>

using namespace selvar;

// Makes the enumeration usable as a column type, for addColumn and QFETCH.
Q_DECLARE_METATYPE(StoerendesDateiSystem::Stoerung)

class AuditDataTest : public QObject {
    Q_OBJECT
private slots:
    void stoerung_data();
    void stoerung();
};

void AuditDataTest::stoerung_data()
{
    using S = StoerendesDateiSystem::Stoerung;
    QTest::addColumn<S>("stoerung");
    QTest::newRow("disk full") << S::PlatzVoll;
    QTest::newRow("half a write, then full") << S::KurzDannVoll;
    QTest::newRow("a sync fails") << S::SichernEA;
    QTest::newRow("the folder's sync fails") << S::VerzeichnisSichernEA;
    QTest::newRow("no write permission") << S::KeinSchreibrecht;
}

void AuditDataTest::stoerung()
{
    QFETCH(StoerendesDateiSystem::Stoerung, stoerung);
    QTemporaryDir ordner;
    // The log below is built from these same bytes, so ledger and log belong together.
    const QByteArray kassenbuch = kassenbuchBytes(
        {satzAusBytes("03.01.2024", 10000, "Honorar"), satzAusBytes("04.01.2024", -2000, "Porto")});
    QVERIFY(dateiSchreiben(ordner.filePath(u"K.SLV"_qs), kassenbuch));
    QVERIFY(dateiSchreiben(ordner.filePath(u"K.SLV.protokoll"_qs), protokollFuer(kassenbuch)));
    QVERIFY(dateiSchreiben(ordner.filePath(u"K.SLV.einstellungen"_qs), "Einnahmen = 8400\n\"Porto\" = 4910\n"));
    const QString paket = ordner.filePath(u"P"_qs);
    int fehlgeschlagen = 0;
    // Each round takes a fresh file system and lets the failure come one step later, so that it
    // strikes at every point in turn. The loop ends with the first round that no longer reaches
    // it.
    for (int nach = 0;; ++nach) {
        // A failure that struck in every round would otherwise keep the loop running for ever.
        QVERIFY2(nach < 100, "the package is never finished");
        StoerendesDateiSystem system;
        system.setzen(stoerung, StoerendesDateiSystem::Ziel::Alle, 0, nach);
        try {
            pruefdatenSchreiben(system, ordner.path(), u"K.SLV"_qs, 2024, u"P"_qs, QTimeZone::utc(),
                                QDateTime::currentDateTimeUtc(), {});
        } catch (const DateiFehler &f) {
            // The next round writes to the same folder name, so what a failed round left behind
            // would also disturb the one after it.
            QVERIFY2(!QFileInfo::exists(paket), qPrintable(f.meldung()));
            QVERIFY2(f.meldung().contains(u"„"_qs + paket), qPrintable(f.meldung()));
            ++fehlgeschlagen;
            continue;
        }
        break;
    }
    // If the failure never struck, round 0 would succeed and nothing above would have been tested.
    QVERIFY(fehlgeschlagen > 0);
    // The whole list is compared, so a leftover working file among the results fails the test as a
    // missing one does.
    QCOMPARE(QDir(paket).entryList(QDir::Files, QDir::Name),
             (QStringList{u"abschluesse.csv"_qs, u"aenderungen.csv"_qs, u"buchungen.csv"_qs, u"index.xml"_qs,
                          u"pruefsummen.sha256"_qs}));
    // -2000 ten-thousandths are -0,20. The line break in front ties the 2 to the start of a row.
    QVERIFY(dateiInhalt(ordner.filePath(u"P/buchungen.csv"_qs)).contains("\r\n2;04.01.2024;-0,20;Betrieb;4910;Porto;"));
}

QTEST_GUILESS_MAIN(AuditDataTest)
#include "audit_data_test.moc"
