// A day's close through the file table: it goes into the ledger's log,
// after what another program changed, beginning a log where there is none,
// and reads back at the next open; it is refused where nothing may write
// the log, or for a day closed already.

#include "store/ledger_file.h"
#include "tests/support/failing_file_system.h"
#include "tests/support/ledger_files.h"
#include "tests/support/records.h"

#include <QTemporaryDir>
#include <QTest>

using namespace selvar;

namespace {

const QDate Tag(2024, 3, 5);

Datensatz satz(int i)
{
    return datensatz(QStringLiteral("0%1.03.2024").arg(i), 10000 * i, QStringLiteral("Satz %1").arg(i));
}

// The kinds of the log's entries after the starting state.
QStringList arten(const QString &protokoll)
{
    QStringList arten;
    protokollLesen(dateiInhalt(protokoll), [&](const Eintrag &e) {
        if (e.art != Aenderungsart::Ausgangsstand)
            arten << aenderungsartText(e.art);
    });
    return arten;
}

} // namespace

class DayCloseTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void abschluss_data();
    void abschluss();
    void vorbereitet();
    void abgewiesen_data();
    void abgewiesen();
    void festgeschrieben_data();
    void festgeschrieben();

private:
    QString pfad() const { return verzeichnis_->filePath(QStringLiteral("A.SLV")); }
    std::unique_ptr<QTemporaryDir> verzeichnis_;
};

void DayCloseTest::init()
{
    verzeichnis_ = std::make_unique<QTemporaryDir>();
    QVERIFY(verzeichnis_->isValid());
}

void DayCloseTest::abschluss_data()
{
    QTest::addColumn<bool>("gespeichert");  // a store before, which begins the log
    QTest::addColumn<bool>("ausserhalb");   // record 1 changed by another program, its time kept
    QTest::addColumn<QStringList>("arten"); // of the log's entries after the starting state
    QTest::addColumn<bool>("gezaehlt");

    QTest::newRow("after a store, counted") << true << false << QStringList{"geändert", "Abschluss"} << true;
    QTest::newRow("the log begun by the close") << false << false << QStringList{"Abschluss"} << false;
    QTest::newRow("a change made outside first")
        << true << true << QStringList{"geändert", "außerhalb geändert", "Abschluss"} << false;
}

void DayCloseTest::abschluss()
{
    QFETCH(bool, gespeichert);
    QFETCH(bool, ausserhalb);
    QFETCH(QStringList, arten);
    QFETCH(bool, gezaehlt);
    QVERIFY(kassenbuchSchreiben(pfad(), {satz(1), satz(2)}));
    const std::optional<Geld> zaehlung = gezaehlt ? std::optional(Geld::ausZehntausendsteln(29000)) : std::nullopt;
    {
        Dateien dateien(posixDateiSystem(), verzeichnis_->path());
        dateien.oeffnen(pfad(), 1, SatzLaenge);
        QVERIFY(!dateien.abschluesse(1).letzter);
        if (gespeichert)
            dateien.datensatzSchreiben(1, 2, satz(3));
        if (ausserhalb)
            QVERIFY(satzSchreibenAn(pfad(), 1, satz(4)));
        dateien.tagAbschliessen(1, Tag, Geld::ausZehntausendsteln(30000), zaehlung);
        QCOMPARE(dateien.abschluesse(1).letzter->saetze, SatzNr(2));
        dateien.alleSchliessen();
    }
    QCOMPARE(::arten(protokollPfad(pfad())), arten);
    // A change outside to what the close fixed is logged, and said.
    QVERIFY(satzSchreibenAn(pfad(), 1, satz(5)));
    Dateien dateien(posixDateiSystem(), verzeichnis_->path());
    dateien.oeffnen(pfad(), 1, SatzLaenge);
    const QStringList hinweise = dateien.hinweiseAbholen();
    QCOMPARE(hinweise.size(), 2);
    QVERIFY2(hinweise[1].contains(u"der Abschluss vom 05.03.2024 festgeschrieben hat (Satz 1 in „"),
             qPrintable(hinweise[1]));
    const Abschlussstand &stand = dateien.abschluesse(1);
    QVERIFY(stand.letzter);
    QCOMPARE(stand.letzter->tag, Tag);
    QCOMPARE(stand.letzter->bestand, Geld::ausZehntausendsteln(30000));
    QCOMPARE(stand.letzter->gezaehlt, zaehlung);
    QCOMPARE(stand.gezaehlt, gezaehlt);
    // A reader finds it too.
    Dateien leser(posixDateiSystem(), verzeichnis_->path());
    leser.oeffnen(pfad(), 1, SatzLaenge, Zugang::NurLesen);
    QCOMPARE(leser.abschluesse(1), stand);
}

// The preparation begins the log and closes nothing: a record stored after
// it is logged before the close.
void DayCloseTest::vorbereitet()
{
    QVERIFY(kassenbuchSchreiben(pfad(), {satz(1)}));
    Dateien dateien(posixDateiSystem(), verzeichnis_->path());
    dateien.oeffnen(pfad(), 1, SatzLaenge);
    dateien.abschlussVorbereiten(1, Tag);
    QVERIFY(protokollStimmt(dateiInhalt(protokollPfad(pfad())), dateiInhalt(pfad())));
    QCOMPARE(::arten(protokollPfad(pfad())), QStringList());
    QVERIFY(!dateien.abschluesse(1).letzter);
    dateien.datensatzSchreiben(1, 2, satz(5));
    dateien.tagAbschliessen(1, Tag, Geld::ausZehntausendsteln(60000), Geld::ausZehntausendsteln(60000));
    QCOMPARE(::arten(protokollPfad(pfad())), (QStringList{"angefügt", "Abschluss"}));
    QCOMPARE(dateien.abschluesse(1).letzter->saetze, SatzNr(2));
}

void DayCloseTest::abgewiesen_data()
{
    QTest::addColumn<QString>("fall");
    QTest::addColumn<QString>("meldung");
    QTest::newRow("only read") << "nur lesen"
                               << "A.SLV“ ist nur zum Lesen geöffnet.";
    QTest::newRow("a foreign file at the log's name") << "fremdes Protokoll"
                                                      << "hat kein eigenes Änderungsprotokoll „A.SLV.protokoll“";
    QTest::newRow("the day closed already") << "derselbe Tag"
                                            << "bis zum 05.03.2024 abgeschlossen";
    QTest::newRow("an earlier day") << "früherer Tag"
                                    << "bis zum 05.03.2024 abgeschlossen";
    QTest::newRow("the disk full") << "Platz voll"
                                   << "im Protokoll „A.SLV.protokoll“: kein Platz mehr";
}

// Refused with what stops it; the log keeps what it held.
void DayCloseTest::abgewiesen()
{
    QFETCH(QString, fall);
    QFETCH(QString, meldung);
    QVERIFY(kassenbuchSchreiben(pfad(), {satz(1)}));
    StoerendesDateiSystem system;
    Dateien dateien(system, verzeichnis_->path());
    if (fall == u"fremdes Protokoll")
        QVERIFY(dateiSchreiben(protokollPfad(pfad()), "fremd"));
    dateien.oeffnen(pfad(), 1, SatzLaenge, fall == u"nur lesen" ? Zugang::NurLesen : Zugang::LesenUndSchreiben);
    if (fall.endsWith(u"Tag"))
        dateien.tagAbschliessen(1, Tag, Geld(), std::nullopt);
    const QByteArray protokoll = dateiInhalt(protokollPfad(pfad()));
    if (fall == u"Platz voll")
        system.setzen(StoerendesDateiSystem::Stoerung::PlatzVoll, StoerendesDateiSystem::Ziel::Protokoll);
    // The preparation refuses as the close does.
    const QDate tag = fall == u"früherer Tag" ? Tag.addDays(-1) : Tag;
    for (const bool nurVorbereiten : {true, false}) {
        try {
            if (nurVorbereiten)
                dateien.abschlussVorbereiten(1, tag);
            else
                dateien.tagAbschliessen(1, tag, Geld(), std::nullopt);
            QFAIL("the close was not refused");
        } catch (const Fehler &fehler) {
            QVERIFY2(fehler.meldung().contains(meldung), qPrintable(fehler.meldung()));
        }
    }
    QCOMPARE(dateiInhalt(protokollPfad(pfad())), protokoll);
    QCOMPARE(dateien.abschluesse(1).letzter.has_value(), fall.endsWith(u"Tag"));
}

void DayCloseTest::festgeschrieben_data()
{
    QTest::addColumn<int>("nummer");
    QTest::addColumn<QString>("datum");
    QTest::addColumn<QString>("meldung"); // empty: stored

    // Records 1 to 3 stand on the 1st, the 7th and no day at the close of the 5th.
    QTest::newRow("a record of a closed day") << 1 << "01.03.2024"
                                              << "Datensatz 1 ist festgeschrieben";
    QTest::newRow("a record without a date") << 3 << "kein Datum"
                                             << "Datensatz 3 ist festgeschrieben";
    QTest::newRow("a later record, to a later day") << 2 << "08.03.2024"
                                                    << "";
    QTest::newRow("a later record, to a closed day") << 2 << "04.03.2024"
                                                     << "Der 04.03.2024 ist festgeschrieben";
    QTest::newRow("a new record on the closed day") << 4 << "05.03.2024"
                                                    << "Der 05.03.2024 ist festgeschrieben";
    QTest::newRow("a new record on the next day") << 4 << "06.03.2024"
                                                  << "";
    QTest::newRow("a new record without a date") << 4 << ""
                                                 << "";
}

// What the close fixed is refused with the way to correct it, and nothing
// is written; the rest is stored as before.
void DayCloseTest::festgeschrieben()
{
    QFETCH(int, nummer);
    QFETCH(QString, datum);
    QFETCH(QString, meldung);
    const Datensatz ohneDatum = datensatz(QStringLiteral("kein Datum"), 5, QStringLiteral("Satz 3"));
    QVERIFY(kassenbuchSchreiben(pfad(), {satz(1), satz(7), ohneDatum}));
    Dateien dateien(posixDateiSystem(), verzeichnis_->path());
    dateien.oeffnen(pfad(), 1, SatzLaenge);
    dateien.tagAbschliessen(1, Tag, Geld(), std::nullopt);
    // Moving past a record stores its unchanged bytes: never refused.
    dateien.datensatzSchreiben(1, 1, dateien.datensatzLesen(1, 1));
    const QByteArray vorher = dateiInhalt(pfad());
    const Datensatz neu = datensatz(datum, -100, QStringLiteral("neu"));
    try {
        dateien.datensatzSchreiben(1, nummer, neu);
        QVERIFY2(meldung.isEmpty(), "a store into a closed day was written");
        QCOMPARE(dateien.datensatzLesen(1, nummer), neu);
    } catch (const FestgeschriebenFehler &fehler) {
        QVERIFY2(!meldung.isEmpty() && fehler.meldung().contains(meldung), qPrintable(fehler.meldung()));
        QVERIFY(fehler.meldung().contains(u"Abschluss vom 05.03.2024"));
        QVERIFY(fehler.meldung().endsWith(u"als neuer Datensatz an einem offenen Tag gebucht."));
        QCOMPARE(dateiInhalt(pfad()), vorher);
    }
}

QTEST_APPLESS_MAIN(DayCloseTest)
#include "day_close_test.moc"
