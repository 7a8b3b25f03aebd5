// The auditor's checks: ledgers of both kinds, stored step by step through
// the file table at set days so that the log knows when each record was
// entered, against the whole text the check prints.

#include "audit/audit.h"
#include "audit/audit_text.h"
#include "store/change_log.h"
#include "tests/support/ledger_files.h"
#include "tests/support/records.h"

#include <QDateTime>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

using namespace selvar;

namespace {

// The sessions' noons and the check use the same zone, so that a step's day am is the day the
// findings name as the day of storing.
const QTimeZone Berlin("Europe/Berlin");

// Gives an invalid QDate for a text that is not a day as dd.MM.yyyy. Only step days, closed days
// and expected days pass through here; a record's date stays text.
QDate tag(const char *text)
{
    return QDate::fromString(QString::fromLatin1(text), QStringLiteral("dd.MM.yyyy"));
}

// One step of a session: a store of record satz at the day am, or with
// satz 0 a close of the day datum with the amount counted (none for -1).
struct Schritt {
    const char *am;
    // Records count from 1, which leaves 0 free to mean a close.
    int satz;
    const char *datum;
    // Signed for a store, so -500 is -5,00 €. For a close any negative amount means that nothing
    // was counted, so a close with a count below zero cannot be written as a step.
    std::int64_t cent;
};

// Amounts are given in cents and kept in ten-thousandths of a euro, hence the factor: 100 becomes
// 10000, which is 1,00 €. The date is passed on unparsed, so that a row can store an invalid one
// such as "xx".
Datensatz satzVom(const char *datum, std::int64_t cent)
{
    return datensatz(QString::fromLatin1(datum), cent * 100, QStringLiteral("Beleg"));
}

} // namespace

// Lets QTest carry the steps as a column of test data. The macro specialises a Qt template, so it
// has to stand outside the unnamed namespace and before the first use of the column.
Q_DECLARE_METATYPE(std::vector<Schritt>)

class ChecksTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    // QTest pairs the slots by name: it calls befunde_data() once and then befunde() for each row,
    // with init() before every row. A slot renamed without its partner loses its rows.
    void befunde_data();
    void befunde();
    void ausserhalbFestgeschrieben();
    void ohneEigenesProtokoll_data();
    void ohneEigenesProtokoll();
    void nichtPruefbar_data();
    void nichtPruefbar();
    void standUndAbschluesse();
    void anker_data();
    void anker();
    void ankerLesen_data();
    void ankerLesen();

private:
    // Valid only after init(), and different for each test and row, as the folder is.
    QString pfad() const { return verzeichnis_->filePath(QStringLiteral("K.SLV")); }
    // The steps through the file table, each at noon of its day, then closed.
    void sitzung(const std::vector<Schritt> &schritte);
    QString pruefen() const { return pruefungsText(pruefung()); }
    // Without an anchor the result has none either and the text ends with the count of findings;
    // with one, a line about the anchor comes last. A Fehler of the check passes through to the
    // test.
    Pruefung pruefung(const std::optional<QByteArray> &anker = std::nullopt) const
    {
        return kassenbuchPruefen(posixDateiSystem(), verzeichnis_->path(), QStringLiteral("K.SLV"), Berlin, {}, anker);
    }
    // The hash the log's closing mark holds, its last entry's when the
    // session ended: read from the file, apart from the reader.
    QByteArray letzteSumme() const
    {
        // Must be called after sitzung() has closed the files, and before a further session if the
        // hash of the earlier one is wanted.
        const QByteArray log = dateiInhalt(protokollPfad(pfad()));
        const qsizetype marke = log.lastIndexOf("SLVENDE2");
        // The mark is 8 bytes long and the hash follows it directly. Without a mark the result is
        // empty, which makes a comparison with a real hash fail instead of reading from a wrong
        // place.
        return marke < 0 ? QByteArray() : log.mid(marke + 8, EintragSummeLaenge);
    }
    // Held by pointer so that init() can put a fresh folder in its place; the old one is deleted
    // with its files when the pointer is replaced.
    std::unique_ptr<QTemporaryDir> verzeichnis_;
};

// Each test and each row starts in an empty folder, so no ledger, settings or log is left over
// from the one before.
void ChecksTest::init()
{
    verzeichnis_ = std::make_unique<QTemporaryDir>();
    QVERIFY(verzeichnis_->isValid());
}

void ChecksTest::sitzung(const std::vector<Schritt> &schritte)
{
    // Noon is far from midnight and from the hours in which summer time begins or ends, so the
    // time falls on the intended day.
    const auto mittag = [](const char *am) { return QDateTime(tag(am), QTime(12, 0), Berlin).toMSecsSinceEpoch(); };
    // What the open logs, at the first step's time.
    std::int64_t jetzt = schritte.empty() ? 0 : mittag(schritte.front().am);
    // The clock reads jetzt by reference at each call. Setting jetzt before a step is therefore
    // all it takes to move the log's time forward; a copy would leave every entry at the first
    // step's day.
    Dateien dateien(posixDateiSystem(), verzeichnis_->path(), [&] { return jetzt; });
    dateien.oeffnen(pfad(), 1, SatzLaenge);
    for (const Schritt &s : schritte) {
        jetzt = mittag(s.am);
        // The same factor as in satzVom: 900 cents become 90000 ten-thousandths, 9,00 €. A count
        // of 0 is a real count of an empty till, and only amounts below 0 turn into nullopt.
        if (s.satz == 0)
            dateien.tagAbschliessen(1, tag(s.datum), Geld(),
                                    s.cent < 0 ? std::nullopt : std::optional(Geld::ausZehntausendsteln(s.cent * 100)));
        else
            dateien.datensatzSchreiben(1, s.satz, satzVom(s.datum, s.cent));
    }
    // letzteSumme() looks for the closing mark in the file, so the session has to be over when
    // this returns.
    dateien.alleSchliessen();
}

void ChecksTest::befunde_data()
{
    QTest::addColumn<QByteArray>("einstellungen"); // none where empty
    QTest::addColumn<QList<Datensatz>>("vorher");  // the ledger before its log began
    QTest::addColumn<std::vector<Schritt>>("schritte");
    // Compared as a whole and in this order, so a row also fixes how findings are sorted and that
    // there are no others.
    QTest::addColumn<QStringList>("zeilen"); // the findings
    QTest::addColumn<QString>("art");

    const QString ea = QStringLiteral("Aufzeichnung der Einnahmen und Ausgaben");
    const QString kb = QStringLiteral("Kassenbuch");
    const QByteArray kasse = "# die Kasse\nKassenbuch = ja\n";
    // The second record comes ten days after its date, which is still in time here. The day's
    // balance is -5,00 + 1,00 = -4,00 €, which is no finding as long as the ledger is not a cash
    // book.
    QTest::newRow("on time, below zero, no cash book")
        << QByteArray() << QList<Datensatz>{}
        << std::vector<Schritt>{{"01.03.2024", 1, "01.03.2024", -500}, {"11.03.2024", 2, "01.03.2024", 100}}
        << QStringList{} << ea;
    // One day more than in the row above: together the two rows pin the limit between ten and
    // eleven days.
    QTest::newRow("eleven days late, not a cash book")
        << QByteArray() << QList<Datensatz>{} << std::vector<Schritt>{{"12.03.2024", 1, "01.03.2024", 100}}
        << QStringList{"01.03.2024  nachträglich erfasst: Datensatz 1 vom 01.03.2024, zuerst gespeichert am "
                       "12.03.2024 (11 Tage danach)"}
        << ea;
    // A cash book has the tighter limit: one day after the date passes, two days do not. Both
    // amounts are positive, so that no finding about the balance mixes in.
    QTest::newRow("a cash book: the next day in time, two days late")
        << kasse << QList<Datensatz>{}
        << std::vector<Schritt>{{"02.03.2024", 1, "01.03.2024", 100}, {"05.03.2024", 2, "03.03.2024", 100}}
        << QStringList{"03.03.2024  nachträglich erfasst: Datensatz 2 vom 03.03.2024, zuerst gespeichert am "
                       "05.03.2024 (2 Tage danach)"}
        << kb;
    // Record 1 was there before the log, so its change four years after its date is not late.
    // Record 2 is first stored on its own day; the change a week later does not count, because
    // only the first store is judged.
    QTest::newRow("the starting state and a later change are not judged")
        << kasse << QList<Datensatz>{satzVom("01.01.2020", 100)}
        << std::vector<Schritt>{{"02.03.2024", 1, "01.01.2020", 200},
                                {"02.03.2024", 2, "02.03.2024", 100},
                                {"09.03.2024", 2, "02.03.2024", 50}}
        << QStringList{} << kb;
    // No settings file here: the count in the second step alone makes it a cash book. That shows
    // in the limit, as two days late would pass in an ordinary ledger.
    QTest::newRow("a cash book by its counted close")
        << QByteArray() << QList<Datensatz>{}
        << std::vector<Schritt>{{"01.03.2024", 1, "01.03.2024", 100},
                                {"01.03.2024", 0, "01.03.2024", 100},
                                {"04.03.2024", 2, "02.03.2024", 100}}
        << QStringList{"02.03.2024  nachträglich erfasst: Datensatz 2 vom 02.03.2024, zuerst gespeichert am "
                       "04.03.2024 (2 Tage danach)"}
        << kb;
    // Carried from the year before; below zero within a day but not at its
    // end is no finding; a record without a date counts in no day.
    QTest::newRow("days below zero and the highest shortfall")
        << kasse
        << QList<Datensatz>{satzVom("30.12.2023", 1000), satzVom("02.01.2024", -1500), satzVom("02.01.2024", 600),
                            satzVom("03.01.2024", -300), satzVom("xx", -99999),        satzVom("04.01.2024", 400),
                            satzVom("05.01.2024", -800)}
        << std::vector<Schritt>{}
        << QStringList{"03.01.2024  Kassenminus: Kassenbestand am Tagesende -2,00 €",
                       "05.01.2024  Kassenminus: Kassenbestand am Tagesende -6,00 €",
                       "05.01.2024  höchster Fehlbetrag: Kassenbestand -6,00 €",
                       "ohne gültiges Datum: Datensatz 5 („xx“)"}
        << kb;
    // 01.03 +10, 03.03 -5, then on 05.03 a record of 02.03 of -20: both
    // days below zero now, which they were not when they were entered.
    QTest::newRow("a back-dated store into the minus")
        << kasse << QList<Datensatz>{}
        << std::vector<Schritt>{{"01.03.2024", 1, "01.03.2024", 1000},
                                {"03.03.2024", 2, "03.03.2024", -500},
                                {"05.03.2024", 3, "02.03.2024", -2000},
                                {"05.03.2024", 4, "05.03.2024", 3000}}
        << QStringList{"02.03.2024  nachträglich erfasst: Datensatz 3 vom 02.03.2024, zuerst gespeichert am "
                       "05.03.2024 (3 Tage danach)",
                       "02.03.2024  rückdatiert ins Minus: Datensatz 3 vom 02.03.2024, gespeichert am 05.03.2024, "
                       "brachte den Kassenbestand dieses Tages auf -10,00 € und einen weiteren Tag ins Minus",
                       "02.03.2024  Kassenminus: Kassenbestand am Tagesende -10,00 €",
                       "03.03.2024  Kassenminus: Kassenbestand am Tagesende -15,00 €",
                       "03.03.2024  höchster Fehlbetrag: Kassenbestand -15,00 €"}
        << kb;
    // The record is entered on its own day, so the minus is reported but not as back-dated. On
    // 02.03 the balance is -1,00 + 1,00 = 0,00 €, and a day that ends at exactly zero is not below
    // zero.
    QTest::newRow("a same-day store into the minus is no back-dating")
        << kasse << QList<Datensatz>{}
        << std::vector<Schritt>{{"01.03.2024", 1, "01.03.2024", -100}, {"02.03.2024", 2, "02.03.2024", 100}}
        << QStringList{"01.03.2024  Kassenminus: Kassenbestand am Tagesende -1,00 €",
                       "01.03.2024  höchster Fehlbetrag: Kassenbestand -1,00 €"}
        << kb;
}

// Takes the printed text apart from its end: first the count, then the line on what was checked.
// What remains must be exactly the row's findings.
void ChecksTest::befunde()
{
    QFETCH(QByteArray, einstellungen);
    QFETCH(QList<Datensatz>, vorher);
    QFETCH(std::vector<Schritt>, schritte);
    QFETCH(QStringList, zeilen);
    QFETCH(QString, art);
    // Written before the session, since the log takes up the ledger as it finds it; these records
    // then count as the starting state and not as stores.
    QVERIFY(kassenbuchSchreiben(pfad(), vorher));
    if (!einstellungen.isEmpty())
        QVERIFY(dateiSchreiben(pfad() + QStringLiteral(".einstellungen"), einstellungen));
    // A log that begins with the ledger as it was.
    sitzung(schritte.empty() ? std::vector<Schritt>{{"01.01.2025", 0, "31.12.2024", -1}} : schritte);
    QStringList ausgabe = pruefen().split(u'\n', Qt::SkipEmptyParts);
    // The count has three wordings, for none, one and several, and is derived from the expected
    // lines, so a row need not state it.
    QCOMPARE(ausgabe.takeLast(), zeilen.isEmpty()     ? u"Keine Befunde."_qs
                                 : zeilen.size() == 1 ? u"1 Befund."_qs
                                                      : QStringLiteral("%1 Befunde.").arg(zeilen.size()));
    const QString geprueft = ausgabe.takeLast();
    // Only the beginning and the mention of the log are compared, because the number of records
    // between them differs from row to row.
    QVERIFY2(geprueft.startsWith(QStringLiteral("Geprüft: „K.SLV“ als %1, ").arg(art))
                 && geprueft.contains(u"mit seinem Änderungsprotokoll"),
             qPrintable(geprueft));
    QCOMPARE(ausgabe, zeilen);
}

// Changes another program made after a close: of a fixed record, and a
// record added on a closed day; a change of an open day is no finding.
void ChecksTest::ausserhalbFestgeschrieben()
{
    QVERIFY(kassenbuchSchreiben(pfad(), {}));
    // The close covers 01.03. and leaves 02.03. open. It has no count and there are no settings,
    // so the ledger is no cash book and its stricter rules stay out of the result.
    sitzung({{"01.03.2024", 1, "01.03.2024", 100},
             {"02.03.2024", 2, "02.03.2024", 100},
             {"02.03.2024", 0, "01.03.2024", -1}});
    // These three writes go to the ledger's file past the file table. Record 1 lies on the closed
    // day, record 2 on an open one, and record 3 is new with a date before the close, so only 1
    // and 3 may be reported.
    QVERIFY(satzSchreibenAn(pfad(), 1, satzVom("01.03.2024", 900)));
    QVERIFY(satzSchreibenAn(pfad(), 2, satzVom("02.03.2024", 900)));
    QVERIFY(satzSchreibenAn(pfad(), 3, satzVom("29.02.2024", 900)));
    // The outside changes get into the log only with the next session, which is why the findings
    // name 03.03. as the day they were recorded.
    sitzung({{"03.03.2024", 4, "03.03.2024", 100}});
    const QStringList zeilen = pruefen().split(u'\n', Qt::SkipEmptyParts);
    // Sorted by the records' dates, not their numbers: record 3 of 29.02. comes before record 1 of
    // 01.03. The count at the end shows that record 2 gave no finding.
    QCOMPARE(zeilen.mid(0, 2), (QStringList{u"29.02.2024  festgeschrieben, aber außerhalb angefügt: Datensatz 3, im "
                                            u"Protokoll festgehalten am 03.03.2024 (Abschluss vom 01.03.2024)"_qs,
                                            u"01.03.2024  festgeschrieben, aber außerhalb geändert: Datensatz 1, im "
                                            u"Protokoll festgehalten am 03.03.2024 (Abschluss vom 01.03.2024)"_qs}));
    QCOMPARE(zeilen.last(), u"2 Befunde."_qs);
}

void ChecksTest::ohneEigenesProtokoll_data()
{
    // Chooses what happens to the log in the test; the texts must match the comparisons there, or
    // the log stays intact.
    QTest::addColumn<QString>("fall");
    QTest::addColumn<QString>("grund");
    QTest::newRow("none") << "keins"
                          << "gibt es kein Änderungsprotokoll";
    QTest::newRow("foreign") << "fremd"
                             << "ist kein Änderungsprotokoll";
    QTest::newRow("broken") << "gebrochen"
                            << "beschädigt";
}

// Said first; then the ledger alone is checked, and the record that a
// changed log would have judged late is not.
void ChecksTest::ohneEigenesProtokoll()
{
    QFETCH(QString, fall);
    QFETCH(QString, grund);
    QVERIFY(kassenbuchSchreiben(pfad(), {}));
    QVERIFY(dateiSchreiben(pfad() + QStringLiteral(".einstellungen"), "Kassenbuch = ja\n"));
    // Four days late in a cash book, which an intact log would report. The negative amount gives
    // the ledger a finding that needs no log.
    sitzung({{"05.03.2024", 1, "01.03.2024", -100}});
    const QString protokoll = protokollPfad(pfad());
    if (fall == u"keins")
        QVERIFY(QFile::remove(protokoll));
    if (fall == u"fremd")
        QVERIFY(dateiSchreiben(protokoll, "fremde Daten"));
    if (fall == u"gebrochen") {
        QByteArray bytes = dateiInhalt(protokoll);
        // Flips one bit within the first entry, behind the file's head and the head of the write.
        // XOR changes the byte whatever it held, where assigning a fixed value might not.
        bytes[ProtokollKopfLaenge + SchreibkopfLaenge + 100] ^= 1;
        QVERIFY(dateiSchreiben(protokoll, bytes));
    }
    const QStringList zeilen = pruefen().split(u'\n', Qt::SkipEmptyParts);
    // The notice about the log, the day below zero, the highest shortfall, the line on what was
    // checked and the count. The notice counts as a finding too, which makes three; a line about
    // the late record would be a sixth.
    QCOMPARE(zeilen.size(), 5);
    QVERIFY2(zeilen[0].contains(grund) && zeilen[0].endsWith(u"Geprüft ist nur, was das Kassenbuch allein zeigt."),
             qPrintable(zeilen[0]));
    QCOMPARE(zeilen[1], u"01.03.2024  Kassenminus: Kassenbestand am Tagesende -1,00 €"_qs);
    QCOMPARE(zeilen[3], u"Geprüft: „K.SLV“ als Kassenbuch, 1 Datensatz, ohne sein Änderungsprotokoll."_qs);
    QCOMPARE(zeilen[4], u"3 Befunde."_qs);
}

void ChecksTest::nichtPruefbar_data()
{
    QTest::addColumn<QByteArray>("kassenbuch"); // none: missing
    QTest::addColumn<QByteArray>("einstellungen");
    QTest::addColumn<QString>("meldung");
    // The first amount is the largest a 64-bit integer holds, so adding the second record's 1 goes
    // past the range. Each amount fits by itself; only their sum does not.
    const QByteArray grenze = kassenbuchBytes(
        {datensatz("01.01.2024", std::numeric_limits<std::int64_t>::max(), "a"), datensatz("02.01.2024", 1, "b")});
    QTest::newRow("no ledger") << QByteArray() << QByteArray() << "K.SLV";
    // "Kassenbuch" is a known key but does not take this value, and the message has to name the
    // line it stands on.
    QTest::newRow("a bad line of the settings")
        << kassenbuchBytes({}) << QByteArray("Kassenbuch = vielleicht\n") << "Zeile 1";
    QTest::newRow("a cash book beyond Geld's range") << grenze << QByteArray("Kassenbuch = ja\n") << "";
}

void ChecksTest::nichtPruefbar()
{
    QFETCH(QByteArray, kassenbuch);
    QFETCH(QByteArray, einstellungen);
    QFETCH(QString, meldung);
    // Null, not empty, is what stands for a missing ledger, so a row could also give a file of no
    // bytes.
    if (!kassenbuch.isNull())
        QVERIFY(dateiSchreiben(pfad(), kassenbuch));
    if (!einstellungen.isEmpty())
        QVERIFY(dateiSchreiben(pfad() + QStringLiteral(".einstellungen"), einstellungen));
    // The check has to end in a Fehler and not in a text with findings. QFAIL marks the test as
    // failed and leaves it when pruefen() returns normally.
    try {
        pruefen();
        QFAIL("the ledger was checked");
    } catch (const Fehler &fehler) {
        QVERIFY2(fehler.meldung().contains(meldung), qPrintable(fehler.meldung()));
    }
}

// What the check read of the log for a printout: its last entry and every
// close, each with the hash the log holds for it.
void ChecksTest::standUndAbschluesse()
{
    QVERIFY(kassenbuchSchreiben(pfad(), {}));
    sitzung({{"01.03.2024", 1, "01.03.2024", 1000}, {"01.03.2024", 0, "01.03.2024", 900}});
    // Read between the sessions: at this point the log ends with the first close, entry 2. The
    // next session appends to it, and the last mark then holds the hash of entry 4.
    const QByteArray ersterAbschluss = letzteSumme();
    sitzung({{"02.03.2024", 2, "02.03.2024", -200}, {"02.03.2024", 0, "02.03.2024", -1}});
    const Pruefung p = pruefung();
    // Two stores and two closes, numbered from 1 in the order of the steps: the closes are entries
    // 2 and 4.
    QCOMPARE(p.eintraege, std::optional<std::int64_t>(4));
    QCOMPARE(p.stand, std::optional(Protokollanker{4, letzteSumme()}));
    QCOMPARE(int(p.abschluesse.size()), 2);
    QCOMPARE(p.abschluesse[0].eintrag, (Protokollanker{2, ersterAbschluss}));
    QCOMPARE(p.abschluesse[0].abschluss.tag, tag("01.03.2024"));
    // The till was counted at 9,00 € while the record makes 10,00 €, so the balance in place of
    // the count would be noticed here.
    QCOMPARE(p.abschluesse[0].abschluss.gezaehlt, std::optional(Geld::ausZehntausendsteln(90000)));
    // The second close is also the last thing in the log, so its entry and the log's state have to
    // agree in number and hash.
    QCOMPARE(p.abschluesse[1].eintrag, *p.stand);
    QCOMPARE(p.abschluesse[1].abschluss.gezaehlt, std::nullopt);
    QVERIFY(!p.anker);
    QVERIFY(p.protokollFehler.isEmpty());
}

void ChecksTest::anker_data()
{
    // The test compares these texts in whole and by their beginning and end ("frueher",
    // "verfaelscht"), so a new case has to fit those comparisons.
    QTest::addColumn<QString>("danach"); // what happens to the ledger and its log after the printout
    QTest::addColumn<bool>("bestaetigt");
    QTest::addColumn<QString>("grund"); // in the text where it is not
    QTest::newRow("unchanged") << "nichts" << true << QString();
    QTest::newRow("a later store") << "gespeichert" << true << QString();
    // The printed hash belongs to entry 2. Damage in entry 3 lies behind it and leaves the chain
    // up to the anchor whole, so it is still confirmed.
    QTest::newRow("a later entry changed") << "spaeter verfaelscht" << true << QString();
    // The entry with the hash is still there, but the chain breaks before it is reached, and that
    // alone must refuse the anchor.
    QTest::newRow("an earlier entry changed") << "frueher verfaelscht" << false << "ab Eintrag 1 beschädigt";
    QTest::newRow("the log moved away, a new one begun") << "neu begonnen" << false << "neu begonnen";
    QTest::newRow("the log gone") << "geloescht" << false << "gibt es kein Änderungsprotokoll";
}

// A hash printed at the log's last entry, checked after what may happen to
// the log: only an entry with it and a chain that holds up to it confirm
// it, whatever the log holds after it.
void ChecksTest::anker()
{
    QFETCH(QString, danach);
    QFETCH(bool, bestaetigt);
    QFETCH(QString, grund);
    QVERIFY(kassenbuchSchreiben(pfad(), {}));
    // Two stores make two entries, so the anchor taken next is the hash of entry 2.
    sitzung({{"01.03.2024", 1, "01.03.2024", 1000}, {"02.03.2024", 2, "02.03.2024", 500}});
    const QByteArray anker = letzteSumme();
    QCOMPARE(pruefung().stand->summe, anker);
    const QString protokoll = protokollPfad(pfad());
    // Adds entry 3 behind the anchor, which the case of a later change needs as something to
    // damage.
    if (danach != u"nichts" && danach != u"geloescht")
        sitzung({{"03.03.2024", 3, "03.03.2024", 100}});
    if (danach == u"neu begonnen") {
        // With the old log out of the way the next session begins one at the same path. The ledger
        // stays, but the new chain has no entry with the printed hash.
        QVERIFY(QFile::rename(protokoll, protokoll + u".alt"_qs));
        sitzung({{"04.03.2024", 3, "03.03.2024", 200}});
    }
    if (danach == u"geloescht")
        QVERIFY(QFile::remove(protokoll));
    if (danach.endsWith(u"verfaelscht")) {
        QByteArray bytes = dateiInhalt(protokoll);
        // The earlier change hits entry 1, the later one the last entry, 100 bytes before the
        // closing mark. As above, XOR with 1 makes sure that the byte differs.
        bytes[danach.startsWith(u"frueher") ? ProtokollKopfLaenge + SchreibkopfLaenge + 100
                                            : bytes.lastIndexOf("SLVENDE2") - 100] ^= 1;
        QVERIFY(dateiSchreiben(protokoll, bytes));
    }
    const Pruefung p = pruefung(anker);
    // The result names the anchor it was asked about in either case; only an empty eintrag says
    // that it was not confirmed.
    QVERIFY(p.anker);
    QCOMPARE(p.anker->summe, anker);
    QCOMPARE(p.anker->eintrag, bestaetigt ? std::optional<std::int64_t>(2) : std::nullopt);
    // The line about the anchor follows the count of findings, so it is the last one, and the hash
    // is printed in it whether confirmed or not.
    const QString zeile = pruefungsText(p).split(u'\n', Qt::SkipEmptyParts).last();
    QVERIFY2(zeile.startsWith(bestaetigt ? u"Anker bestätigt: Eintrag 2 "_qs : u"Anker nicht bestätigt: "_qs)
                 && zeile.contains(pruefungstexte::summeText(anker)) && zeile.contains(grund),
             qPrintable(zeile));
}

void ChecksTest::ankerLesen_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("gelesen");
    // 32 bytes make 64 hex digits. The byte a5 has a letter in it, without which the row with
    // capitals would test nothing.
    const QString hex = QString::fromLatin1(QByteArray(32, '\xa5').toHex());
    QTest::newRow("as printed") << pruefungstexte::summeText(QByteArray(32, '\xa5')) << true;
    QTest::newRow("without blanks") << hex << true;
    // The second position counts the tab already inserted. Neither break falls where a fixed
    // grouping has to be, so blanks are accepted at any place.
    QTest::newRow("capitals, a tab and a line break") << hex.toUpper().insert(8, u"\t").insert(20, u"\n") << true;
    QTest::newRow("a digit short") << hex.chopped(1) << false;
    // A digit too many is refused and not cut off, or a mistyped hash could pass as another.
    QTest::newRow("a digit more") << hex + u'0' << false;
    // Still 64 characters, so a check of the length alone would let it through.
    QTest::newRow("not hex") << hex.chopped(1) + u'g' << false;
    QTest::newRow("empty") << QString() << false;
}

void ChecksTest::ankerLesen()
{
    QFETCH(QString, text);
    QFETCH(bool, gelesen);
    // The qualifier is needed: within the class the slot of the same name hides the function under
    // test.
    QCOMPARE(selvar::ankerLesen(text), gelesen ? std::optional(QByteArray(32, '\xa5')) : std::nullopt);
}

// Runs the tests without an application object, so none of them may rely on an event loop. The moc
// file is included below because the Q_OBJECT class is defined in this source and not in a header.
QTEST_APPLESS_MAIN(ChecksTest)
#include "checks_test.moc"
