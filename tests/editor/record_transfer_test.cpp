// Loading a record into the editor fields and storing it back, the position
// text, blanking, start-up, opening another ledger and shut-down.

#include "tests/support/editor_fixture.h"

#include <QDir>
#include <QTest>

using namespace selvar;

Q_DECLARE_METATYPE(selvar::Geld)

namespace {

// The description expected while no record has been loaded, which is what an empty ledger leaves
// in the field.
const QString Keine = QStringLiteral("keine");
// Amounts are counted in ten-thousandths, so the largest is 922337203685477.5807 and the smallest
// is -922337203685477.5808.
constexpr std::int64_t GroessterBetrag = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t KleinsterBetrag = std::numeric_limits<std::int64_t>::min();

// One edit of the description field: at stelle, entfernt characters
// replaced by neu.
struct Bearbeitung {
    // Counted in the field's text, where a line break is one character whatever bytes the file
    // holds for it. In "eins", break, "zwei", position 5 is the "z". A character beyond 16 bits
    // counts as two.
    int stelle = 0;
    int entfernt = 0;
    QString neu;
};

// The edits made to the field's text one after the other, each told to the
// editor as the user's; the text they leave.
QString bearbeiten(Editorprobe &u, const QList<Bearbeitung> &bearbeitungen)
{
    QString text = u.f().CtlBeschreibung;
    for (const Bearbeitung &b : bearbeitungen) {
        text.replace(b.stelle, b.entfernt, b.neu);
        u.editor.beschreibungBearbeitet(text);
    }
    return text;
}

// Twelve lines of 82 characters, each ended by a lone LF, and a last one of
// four: 1000 bytes.
QByteArray zwoelfZeilen()
{
    QByteArray bytes;
    // Each line has its own letter, "a" to "l", so a line that is lost, moved or repeated shows in
    // the comparison.
    for (int i = 0; i < 12; ++i)
        bytes += QByteArray(82, char('a' + i)) + '\n';
    return bytes + "Ende";
}

} // namespace

// Lets the list travel through a test table column. The macro specialises a Qt template, so it has
// to stand at global scope, after the unnamed namespace is closed and the type is complete.
Q_DECLARE_METATYPE(QList<Bearbeitung>)

class RecordTransferTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs each private slot as a test, in this order, and calls the slot with the suffix
    // _data first to fill the table for the test of the same name. The two names must therefore
    // change together.
    void startOhneDatei();
    void startAufKassenbuch_data();
    void startAufKassenbuch();
    void startAufGenanntemKassenbuch_data();
    void startAufGenanntemKassenbuch();
    void startFehlerSchliesstAlles_data();
    void startFehlerSchliesstAlles();

    void laden_data();
    void laden();
    void speichernBetrag_data();
    void speichernBetrag();
    void speichernTexte_data();
    void speichernTexte();
    void unveraenderteSaetzeByteGenau();
    void zeilenumbruecheBleiben_data();
    void zeilenumbruecheBleiben();
    void fuellungNichtImFeld_data();
    void fuellungNichtImFeld();
    void nurBetragGeaendertBehaeltTexte();
    void ueberlaufBeimSpeichernAendertNichts();
    void schreibfehlerAendertNichts();
    void speichernHinterDieAnzahlZaehlt();
    void fremdeSatzanzahl_data();
    void fremdeSatzanzahl();

    void positionstext_data();
    void positionstext();
    void editorLeeren();

    void kassenbuchOeffnen_data();
    void kassenbuchOeffnen();
    void kassenbuchOeffnenFehler();
    void herunterfahrenSpeichertNicht();
};

// A start without a ledger creates an empty one and loads nothing. The position is then record 1
// of 0, the record that the first store will add.
void RecordTransferTest::startOhneDatei()
{
    Editorprobe u;
    u.editor.start();
    QVERIFY(QFileInfo::exists(u.pfad()));
    QCOMPARE(u.groesse(), 0);
    QCOMPARE(u.g().Dateiname, StandardKassenbuch);
    QCOMPARE(u.g().Satz, 1);
    QCOMPARE(u.g().Anzahl, 0);
    QCOMPARE(u.f().CtlSatzNr, QStringLiteral("1 / 0"));
    QCOMPARE(u.f().TXT_Datei, StandardKassenbuch);
    // The editor keeps the texts the window was created with.
    QCOMPARE(u.f().CtlDatum, QString());
    QCOMPARE(u.f().CtlEin, LeererBetrag);
    QCOMPARE(u.f().CtlAus, LeererBetrag);
    QCOMPARE(u.f().CtlBeschreibung, Keine);
    // With no records the start leaves the scroll bar's range alone, so its maximum is still 10000
    // and not the record count.
    QCOMPARE(u.f().CtlRoll.wert, 1);
    QCOMPARE(u.f().CtlRoll.maximum, 10000);
    QVERIFY(u.geschriebeneSaetze().isEmpty());
}

void RecordTransferTest::startAufKassenbuch_data()
{
    QTest::addColumn<int>("anzahl");
    QTest::addColumn<QString>("position");
    QTest::addColumn<int>("rollMaximum");
    QTest::addColumn<int>("grosserSchritt");
    QTest::addColumn<QList<int>>("geschrieben");
    // One record: the position is already 1, so no change handling runs.
    QTest::newRow("1 Satz") << 1 << "1 / 1" << 10000 << 1 << QList<int>{};
    // Three: setting the position stores the record loaded, which writes
    // nothing since it is unchanged, and sets the range.
    QTest::newRow("3 Saetze") << 3 << "3 / 3" << 3 << 10 << QList<int>{};
}

// The start goes to the last record, so the position, the scroll bar, the date and the buffer all
// have to match the record numbered anzahl.
void RecordTransferTest::startAufKassenbuch()
{
    QFETCH(int, anzahl);
    Editorprobe u;
    QVERIFY(u.schreiben(ersteSaetze(anzahl, nummerierterSatz)));
    const QByteArray vorher = u.inhalt();

    u.editor.start();
    QCOMPARE(u.g().Satz, anzahl);
    QCOMPARE(u.g().Anzahl, anzahl);
    QTEST(u.f().CtlSatzNr, "position");
    QCOMPARE(u.f().CtlRoll.wert, anzahl);
    QCOMPARE(u.f().CtlRoll.minimum, 1);
    // QTEST looks the column up by the type of its argument. The cast makes that type int, as in
    // addColumn; another type would stop the test program.
    QTEST(int(u.f().CtlRoll.maximum), "rollMaximum");
    QTEST(int(u.f().CtlRoll.grosserSchritt), "grosserSchritt");
    QCOMPARE(u.f().CtlDatum, nummerierterSatz(anzahl).Datum);
    QCOMPARE(u.g().Puffer, nummerierterSatz(anzahl));
    QTEST(u.geschriebeneSaetze(), "geschrieben");
    // Comparing the bytes as well as the list of written records shows that opening a ledger
    // leaves the file as it was.
    QCOMPARE(u.inhalt(), vorher);
}

void RecordTransferTest::startAufGenanntemKassenbuch_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("anzahl"); // -1: the ledger is missing
    QTest::addColumn<QString>("position");
    QTest::addColumn<QString>("ansage"); // what a screen reader hears of the start
    QTest::newRow("fehlt, wird angelegt") << u"K.SLV"_qs << -1 << u"1 / 0"_qs << u"K.SLV, Datensatz 1 von 0"_qs;
    QTest::newRow("klein geschrieben") << u"kasse.slv"_qs << 3 << u"3 / 3"_qs << u"kasse.slv, Datensatz 3 von 3"_qs;
    QTest::newRow("im unterordner") << u"unter/K.SLV"_qs << 2 << u"2 / 2"_qs << u"K.SLV, Datensatz 2 von 2"_qs;
}

// The ledger named on the command line is opened as the default one would
// be, made when missing; SELVAR.SLV is neither opened nor made.
void RecordTransferTest::startAufGenanntemKassenbuch()
{
    QFETCH(QString, name);
    QFETCH(int, anzahl);
    Editorprobe u;
    QVERIFY(QDir(u.ordner.path()).mkdir(u"unter"_qs));
    if (anzahl >= 0)
        QVERIFY(u.schreiben(ersteSaetze(anzahl, nummerierterSatz), name));

    u.editor.start(name);
    QCOMPARE(u.g().Dateiname, name);
    QCOMPARE(u.f().TXT_Datei, name);
    QCOMPARE(u.editor.offenesKassenbuch(), name);
    QTEST(u.f().CtlSatzNr, "position");
    QTEST(u.editor.ansageAbholen(), "ansage");
    QCOMPARE(u.groesse(name), qint64(std::max(anzahl, 0)) * SatzLaenge);
    if (anzahl > 0)
        QCOMPARE(u.g().Puffer, nummerierterSatz(anzahl));
    QVERIFY(!QFileInfo::exists(u.pfad()));
}

// Two ways for a start to fail: a directory that has the ledger's name cannot be opened as a file,
// and 32768 records are one more than 32767, the highest number the position test uses.
void RecordTransferTest::startFehlerSchliesstAlles_data()
{
    QTest::addColumn<bool>("verzeichnis");
    QTest::newRow("Verzeichnis dieses Namens") << true;
    QTest::newRow("32768 Saetze") << false;
}

void RecordTransferTest::startFehlerSchliesstAlles()
{
    QFETCH(bool, verzeichnis);
    Editorprobe u;
    if (verzeichnis)
        QVERIFY(QDir(u.ordner.path()).mkdir(StandardKassenbuch));
    else
        QVERIFY(u.schreibenLeer(32768));

    QVERIFY_THROWS_EXCEPTION(DateiFehler, u.editor.start());
    // The failure must not leave the file number open. In the second row the file itself could be
    // opened, so the start has to close it again before the exception gets out.
    QVERIFY(!u.editor.dateien().istOffen(u.g().DateiNr));
    // With no file open a later store fails instead of writing somewhere.
    QVERIFY_THROWS_EXCEPTION(DateiFehler, u.editor.SatzSchreiben(1));
}

// The sign chooses the field: -125000 appears as "12.5" in the expense field, without a minus,
// while the income field shows "0.00". Trailing zeros are dropped, so 1000000 is "100".
void RecordTransferTest::laden_data()
{
    QTest::addColumn<std::int64_t>("betrag");
    QTest::addColumn<QString>("ein");
    QTest::addColumn<QString>("aus");
    QTest::newRow("Einnahme ganz") << std::int64_t(1000000) << "100"
                                   << "0.00";
    QTest::newRow("Ausgabe") << std::int64_t(-125000) << "0.00"
                             << "12.5";
    QTest::newRow("null") << std::int64_t(0) << "0.00"
                          << "0.00";
    QTest::newRow("kleinste Einnahme") << std::int64_t(1) << "0.0001"
                                       << "0.00";
    // This has more digits than a double can hold exactly, so formatting by way of floating point
    // would change the last places.
    QTest::newRow("groesster Betrag") << GroessterBetrag << "922337203685477.5807"
                                      << "0.00";
    // The magnitude is one more than the largest 64-bit value, so simply negating the amount
    // before formatting it would overflow.
    QTest::newRow("kleinster Betrag") << KleinsterBetrag << "0.00"
                                      << "922337203685477.5808";
}

void RecordTransferTest::laden()
{
    QFETCH(std::int64_t, betrag);
    Editorprobe u;
    QVERIFY(u.schreiben({datensatz(QStringLiteral("1.2.2024"), betrag, QStringLiteral("erste\r\nzweite"))}));
    u.editor.start();
    QTEST(u.f().CtlEin, "ein");
    QTEST(u.f().CtlAus, "aus");
    QCOMPARE(u.f().CtlDatum, QStringLiteral("1.2.2024  "));
    // The blanks that fill the description up to its width are not shown.
    QCOMPARE(u.f().CtlBeschreibung, QStringLiteral("erste\nzweite"));
}

void RecordTransferTest::speichernBetrag_data()
{
    QTest::addColumn<QString>("ein");
    QTest::addColumn<QString>("aus");
    QTest::addColumn<std::int64_t>("erwartet");
    const std::int64_t alt = 30000; // the record holds 3 before the store
    // When both fields hold a positive amount the income is stored: 20 gives 200000 and the 5 is
    // ignored.
    QTest::newRow("Einnahme gewinnt") << "20"
                                      << "5" << std::int64_t(200000);
    QTest::newRow("Ausgabe") << "0.00"
                             << "7.5" << std::int64_t(-75000);
    // If neither field gives a positive amount, the record keeps the one it had, here 30000. An
    // amount therefore cannot be set to zero by entering zeros.
    QTest::newRow("kein Betrag behaelt") << "0.00"
                                         << "0.00" << alt;
    QTest::newRow("abc behaelt") << "abc"
                                 << "" << alt;
    QTest::newRow("negativ ist kein Betrag") << "-4"
                                             << "0.00" << alt;
    // Reading stops at the first character that does not belong to the number, so "12,5" counts as
    // 12 and gives 120000.
    QTest::newRow("Komma endet die Zahl") << "12,5"
                                          << "0.00" << std::int64_t(120000);
    // An expense is stored negative: 0.0001 is one ten-thousandth and becomes -1.
    QTest::newRow("kleinster positiver") << "0.00"
                                         << "0.0001" << std::int64_t(-1);
    // 12.34567 is 123456.7 ten-thousandths, which rounds to 123457. Cutting off the rest would
    // give 123456.
    QTest::newRow("gerundet") << "12.34567"
                              << "0.00" << std::int64_t(123457);
    QTest::newRow("ueber 10^11 exakt") << "123456789012.3456"
                                       << "0.00" << std::int64_t(1234567890123456);
}

void RecordTransferTest::speichernBetrag()
{
    QFETCH(QString, ein);
    QFETCH(QString, aus);
    Editorprobe u;
    QVERIFY(u.schreiben({datensatz(QStringLiteral("01.01.2024"), 30000, QStringLiteral("x"))}));
    u.editor.start();
    u.f().CtlEin = ein;
    u.f().CtlAus = aus;
    u.editor.SatzSchreiben(1);
    QTEST(u.gespeichert(1).Betrag.zehntausendstel(), "erwartet");
    // Record 1 already exists, so storing it replaces it and the count stays at 1.
    QCOMPARE(u.g().Anzahl, 1);
    QCOMPARE(u.f().CtlEin, ein); // storing does not touch the fields
}

void RecordTransferTest::speichernTexte_data()
{
    QTest::addColumn<QString>("datum");
    QTest::addColumn<QString>("beschreibung");
    QTest::addColumn<QString>("gespeichertesDatum");
    QTest::addColumn<QString>("gespeicherteBeschreibung");
    QTest::newRow("kurzes Datum aufgefuellt") << "1.2.2024"
                                              << "a"
                                              << "1.2.2024  "
                                              << "a";
    // The first ten characters are kept, which here is the whole date without " abends".
    QTest::newRow("langes Datum gekuerzt") << "31.12.2024 abends"
                                           << "a"
                                           << "31.12.2024"
                                           << "a";
    QTest::newRow("Zeilenumbruch als CR LF") << "x"
                                             << "eins\nzwei\n"
                                             << "x"
                                             << "eins\r\nzwei\r\n";
    // The euro sign has a place in code page 1252, the Polish letter has none and becomes "?". The
    // emoji is two units in the field but must give one "?", not two.
    QTest::newRow("Zeichen ausserhalb 1252") << QString::fromUtf8("€ł") << QString::fromUtf8("Grüße ł 😀")
                                             << QString::fromUtf8("€?") << QString::fromUtf8("Grüße ? ?");
}

void RecordTransferTest::speichernTexte()
{
    QFETCH(QString, datum);
    QFETCH(QString, beschreibung);
    QFETCH(QString, gespeichertesDatum);
    QFETCH(QString, gespeicherteBeschreibung);
    Editorprobe u;
    QVERIFY(u.schreiben({nummerierterSatz(1)}));
    u.editor.start();
    u.f().CtlDatum = datum;
    u.f().CtlBeschreibung = beschreibung;
    u.editor.SatzSchreiben(1);
    const Datensatz gespeichert = u.gespeichert(1);
    // The expected texts in the table are unpadded. Festtext fills them up to the width of the
    // record's fields before the comparison.
    QCOMPARE(gespeichert.Datum, Festtext(gespeichertesDatum, DatumBreite));
    QCOMPARE(gespeichert.Beschreibung, Festtext(gespeicherteBeschreibung, BeschreibungBreite));

    // What was stored comes back into the editor as the file holds it.
    u.editor.SatzLesen(1);
    QCOMPARE(u.f().CtlDatum, Festtext(gespeichertesDatum, DatumBreite));
}

// Bytes the text box cannot show, and amounts beyond 10^11, survive records
// that are only moved past.
void RecordTransferTest::unveraenderteSaetzeByteGenau()
{
    Editorprobe u;
    // The bytes mix CR LF, lone LF and lone CR with a NUL, control characters and the five codes
    // that Windows-1252 leaves undefined. The literal is split before "F" because that letter
    // would otherwise be read as another hex digit of \x7f.
    const QByteArray seltsam = QByteArrayLiteral("A\r\nB\nC\rD\0E\x81\x8d\x8f\x90\x9d\x01\x7f"
                                                 "F");
    // The length is given because the date contains a NUL, at which a plain C string would end.
    // The literal has nine characters, so the tenth byte is its closing NUL.
    QVERIFY(u.schreibenRoh(rohSatz(QByteArray("1.2\0\x81\n.24", 10), 1234567890123456, seltsam)
                           + rohSatz("2.2.2024", KleinsterBetrag, seltsam + "\r\n")
                           + rohSatz("3.2.2024", GroessterBetrag, QByteArray(BeschreibungBreite, '\0'))
                           + rohSatz("4.2.2024", -1234567890123456, "\n\n")));
    const QByteArray vorher = u.inhalt();

    // The start shows the fourth and last record. The moves after it use buttons and scroll bar in
    // turn, so the records are left by different routes.
    u.editor.start();
    u.editor.pos1();
    u.editor.rollGeaendert(2);
    u.editor.rollGeaendert(3);
    u.editor.ende();
    u.editor.minus();
    u.editor.SatzSchreiben(u.g().Satz);
    // Every store gave the bytes the file holds, so none was written.
    QVERIFY(u.geschriebeneSaetze().isEmpty());
    QCOMPARE(u.inhalt(), vorher);
}

void RecordTransferTest::zeilenumbruecheBleiben_data()
{
    QTest::addColumn<QByteArray>("vorher");
    QTest::addColumn<QList<Bearbeitung>>("bearbeitungen");
    QTest::addColumn<QByteArray>("nachher");
    // A braced list cannot follow the << of a table row, and plain literals would have the wrong
    // type for the columns. The parameters of this helper convert both.
    const auto zeile = [](const char *name, QByteArray vorher, QList<Bearbeitung> b, QByteArray nachher) {
        QTest::newRow(name) << vorher << b << nachher;
    };
    // The field shows "eins", a line break, "zwei", a line break, "drei".
    zeile("LF am Anfang", "eins\nzwei\ndrei", {{0, 0, "X"}}, "Xeins\nzwei\ndrei");
    zeile("LF in der Mitte", "eins\nzwei\ndrei", {{5, 4, "2"}}, "eins\n2\ndrei");
    // Position 14 is the end of the text: 4 + 1 + 4 + 1 + 4. The break typed there is stored as CR
    // LF, while the two old ones stay a lone LF.
    zeile("LF am Ende", "eins\nzwei\ndrei", {{14, 0, "\nvier"}}, "eins\nzwei\ndrei\r\nvier");
    zeile("CR am Anfang", "eins\rzwei\rdrei", {{0, 1, ""}}, "ins\rzwei\rdrei");
    // Position 9 is the second break. Only that one goes; the CR before it keeps its byte.
    zeile("CR in der Mitte", "eins\rzwei\rdrei", {{9, 1, "!"}}, "eins\rzwei!drei");
    zeile("CR am Ende", "eins\rzwei\rdrei", {{14, 0, "."}}, "eins\rzwei\rdrei.");
    // The field shows a, b, c and d on lines of their own.
    zeile("gemischt am Anfang", "a\r\nb\nc\rd", {{0, 0, "\n"}}, "\r\na\r\nb\nc\rd");
    zeile("gemischt in der Mitte", "a\r\nb\nc\rd", {{3, 1, " + "}}, "a\r\nb + c\rd");
    zeile("gemischt am Ende", "a\r\nb\nc\rd", {{7, 0, "e"}}, "a\r\nb\nc\rde");
    // The second position, 15, holds for the text after the first edit: 14 characters plus the "<"
    // put in front.
    zeile("zwei Stellen, dazwischen unberuehrt", "eins\nzwei\rdrei", {{0, 0, "<"}, {15, 0, ">"}}, "<eins\nzwei\rdrei>");
    zeile("Umbruch geloescht", "a\nb", {{1, 1, ""}}, "ab");
    // A lone CR and a lone LF that come together stay two line breaks.
    zeile("CR trifft LF", "a\rX\nb", {{2, 1, ""}}, "a\r\n\nb");
    // Deleting one of the 1000 bytes leaves 999. If the store turned the twelve lone LF into CR
    // LF, the text would grow to 1011 bytes and its end could be cut.
    zeile("voll, ein Zeichen geloescht", zwoelfZeilen(), {{0, 1, ""}}, zwoelfZeilen().mid(1));
    // A character beyond 16 bits is two in the field and one "?" in the file.
    zeile("Zeichen ueber 16 Bit", "x\ny", {{0, 0, "😀"}, {0, 2, "😁"}, {2, 1, ""}}, "?\ny");
}

// Line breaks of other programs keep their bytes through an edit elsewhere,
// the editor counts what the store will write, and no store cuts it.
void RecordTransferTest::zeilenumbruecheBleiben()
{
    QFETCH(QByteArray, vorher);
    QFETCH(QList<Bearbeitung>, bearbeitungen);
    QFETCH(QByteArray, nachher);
    Editorprobe u;
    QVERIFY(u.schreibenRoh(rohSatz("1.2.2024", 10000, vorher)));
    u.editor.start();
    const QString text = bearbeiten(u, bearbeitungen);
    QCOMPARE(u.editor.beschreibungsLaenge(text), nachher.size());
    u.editor.SatzSchreiben(1);
    QCOMPARE(u.inhalt(), rohSatz("1.2.2024", 10000, nachher));
    // Loaded again, the field shows as many lines.
    u.editor.SatzLesen(1);
    QCOMPARE(u.f().CtlBeschreibung.count(u'\n'), text.count(u'\n'));
}

void RecordTransferTest::fuellungNichtImFeld_data()
{
    QTest::addColumn<QByteArray>("vorher"); // the description's bytes, filled up with blanks
    QTest::addColumn<QString>("feld");      // what the field shows
    QTest::addColumn<QList<Bearbeitung>>("bearbeitungen");
    QTest::addColumn<QByteArray>("nachher"); // stored after the edits, filled up with blanks
    const auto zeile = [](const char *name, QByteArray vorher, QString feld, QList<Bearbeitung> b, QByteArray nachher) {
        QTest::newRow(name) << vorher << feld << b << nachher;
    };
    const QByteArray volle(BeschreibungBreite, 'x');
    const QByteArray mitNul = QByteArray("abc") + QByteArray(BeschreibungBreite - 3, '\0');
    zeile("Blanks am Ende", "Satz 1", "Satz 1", {}, "Satz 1");
    zeile("Blanks in der Mitte bleiben", "a   b", "a   b", {}, "a   b");
    zeile("Zeilenumbruch vor den Blanks", "a\r\n", "a\n", {}, "a\r\n");
    zeile("1000 Zeichen", volle, QString(volle), {}, volle);
    zeile("ein anderes Programm füllt mit NUL", mitNul, ausWindows1252(mitNul), {}, mitNul);
    zeile("nur Blanks, getippt", "", "", {{0, 0, "neu"}}, "neu");
    zeile("hinter dem Text getippt", "Satz 1", "Satz 1", {{6, 0, " neu"}}, "Satz 1 neu");
    zeile("999 Zeichen, eins dazu", volle.left(999), QString(volle.left(999)), {{999, 0, "y"}}, volle.left(999) + 'y');
}

// The blanks that fill a description up to its width are not in the field:
// typing goes in behind the text, the limit counts what the file holds, and
// the store fills them in again, so that an unchanged record keeps its
// bytes, NUL from another program included.
void RecordTransferTest::fuellungNichtImFeld()
{
    QFETCH(QByteArray, vorher);
    QFETCH(QList<Bearbeitung>, bearbeitungen);
    QFETCH(QByteArray, nachher);
    Editorprobe u;
    QVERIFY(u.schreibenRoh(rohSatz("1.2.2024", 10000, vorher)));
    u.editor.start();
    QTEST(u.f().CtlBeschreibung, "feld");
    const QString text = bearbeiten(u, bearbeitungen);
    QCOMPARE(u.editor.beschreibungsLaenge(text), nachher.size());
    u.editor.SatzSchreiben(1);
    QCOMPARE(u.inhalt(), rohSatz("1.2.2024", 10000, nachher));
    QCOMPARE(u.geschriebeneSaetze(), bearbeitungen.isEmpty() ? QList<int>() : QList<int>{1});
}

// Changing the amount alone must leave the bytes of date and description as they are, even those
// the fields cannot show.
void RecordTransferTest::nurBetragGeaendertBehaeltTexte()
{
    Editorprobe u;
    const QByteArray datum("1.2\0\x81\n.24", 10);
    const QByteArray beschreibung = QByteArrayLiteral("C\rD\nE\0\x81");
    QVERIFY(u.schreibenRoh(rohSatz(datum, 10000, beschreibung)));
    u.editor.start();
    u.f().CtlAus = QStringLiteral("2");
    // The loaded income of 1 has to be cleared, since a positive income wins over the expense and
    // the 2 would not be stored.
    u.f().CtlEin = LeererBetrag;
    u.editor.SatzSchreiben(1);
    QCOMPARE(u.inhalt(), rohSatz(datum, -20000, beschreibung));
}

void RecordTransferTest::ueberlaufBeimSpeichernAendertNichts()
{
    Editorprobe u;
    QVERIFY(u.starten(ersteSaetze(2, nummerierterSatz)));
    const QByteArray vorher = u.inhalt();
    // One ten-thousandth above the largest amount, so converting the field overflows.
    u.f().CtlEin = QStringLiteral("922337203685477.5808");
    const EditorFelder felder = u.f();

    // The move stores the current record first. Because that fails, the move must not happen: the
    // position stays at 2 and what was typed stays in the fields.
    QVERIFY_THROWS_EXCEPTION(UeberlaufFehler, u.editor.minus());
    QCOMPARE(u.g().Satz, 2);
    QCOMPARE(u.g().Anzahl, 2);
    QCOMPARE(u.f().CtlEin, felder.CtlEin);
    QCOMPARE(u.f().CtlSatzNr, felder.CtlSatzNr);
    QCOMPARE(u.inhalt(), vorher);
}

void RecordTransferTest::schreibfehlerAendertNichts()
{
    Editorprobe u;
    u.editor.start(); // empty ledger: Satz 1, Anzahl 0
    u.f().CtlEin = QStringLiteral("5");
    u.f().CtlBeschreibung = QStringLiteral("getippt");
    u.system.setzen(StoerendesDateiSystem::Stoerung::PlatzVoll);

    // Both moves start with the same store, and the second has to fail from an unchanged state, as
    // if the first had not been tried.
    QVERIFY_THROWS_EXCEPTION(DateiFehler, u.editor.plus());
    QVERIFY_THROWS_EXCEPTION(DateiFehler, u.editor.ende());
    QCOMPARE(u.g().Satz, 1);
    QCOMPARE(u.g().Anzahl, 0);
    QCOMPARE(u.f().CtlSatzNr, QStringLiteral("1 / 0"));
    QCOMPARE(u.f().CtlBeschreibung, QStringLiteral("getippt"));
    QCOMPARE(u.groesse(), 0);

    // The next try writes the whole record.
    u.system.setzen(StoerendesDateiSystem::Stoerung::Keine);
    u.editor.plus();
    // The step past the end counts the new record at once, so the count is 2 although only record
    // 1 has been filled in.
    QCOMPARE(u.f().CtlSatzNr, QStringLiteral("2 / 2"));
    QCOMPARE(u.gespeichert(1).Betrag, Geld::ausZehntausendsteln(50000));
    QCOMPARE(u.gespeichert(1).Beschreibung, Festtext(QStringLiteral("getippt"), BeschreibungBreite));
}

void RecordTransferTest::speichernHinterDieAnzahlZaehlt()
{
    Editorprobe u;
    QVERIFY(u.starten(ersteSaetze(2, nummerierterSatz)));
    u.editor.SatzSchreiben(2);
    QCOMPARE(u.g().Anzahl, 2);
    // Record 3 is one past the end, so the store appends it and raises the count. It is written
    // although the fields still show the texts of record 2.
    u.editor.SatzSchreiben(3);
    QCOMPARE(u.g().Anzahl, 3);
    u.editor.SatzSchreiben(0);                         // nothing for record 0
    QCOMPARE(u.geschriebeneSaetze(), (QList<int>{3})); // record 2 was unchanged
    QCOMPARE(u.groesse(), 3 * SatzLaenge);
}

void RecordTransferTest::fremdeSatzanzahl_data()
{
    QTest::addColumn<int>("satz");       // the record being typed; 11: appended with "+"
    QTest::addColumn<int>("imFile");     // the bytes another program leaves, as records
    QTest::addColumn<int>("rest");       // and the bytes beyond them
    QTest::addColumn<int>("danachSatz"); // 0: the store goes ahead
    QTest::addColumn<int>("danachAnzahl");
    // A typed record that was being appended moves behind the file's last one: 15 records in the
    // file give it number 16, and the count includes it.
    QTest::newRow("records 11 to 15 added while appending record 11") << 11 << 15 << 0 << 16 << 16;
    // Record 5 still exists among the 15, so it keeps its number and only the count changes.
    QTest::newRow("records 11 to 15 added while on record 5") << 5 << 15 << 0 << 5 << 15;
    QTest::newRow("cut to 8 records while appending record 11") << 11 << 8 << 0 << 9 << 9;
    // Record 5 is gone. The typed record becomes number 4, directly behind the three that are
    // left, so that no gap of zero records arises.
    QTest::newRow("cut to 3 records while on record 5") << 5 << 3 << 0 << 4 << 4;
    QTest::newRow("cut to 8 records while on record 5") << 5 << 8 << 0 << 5 << 8;
    // 500 extra bytes do not make a whole record. The file still counts as 10 records and the
    // store of record 11 goes ahead over those bytes.
    QTest::newRow("half a record added: no record") << 11 << 10 << 500 << 0 << 11;
}

// Another program adds records to the ledger or cuts some off while it is
// open (the lock binds only programs that ask for it): the next store writes
// nothing over the file's records and leaves no zero records; the count
// follows the file, the typed record gets the number the next move stores it
// under, the fields keep what was typed, and the message says why.
void RecordTransferTest::fremdeSatzanzahl()
{
    QFETCH(int, satz);
    QFETCH(int, imFile);
    QFETCH(int, rest);
    QFETCH(int, danachSatz);
    QFETCH(int, danachAnzahl);
    Editorprobe u;
    QVERIFY(u.starten(ersteSaetze(10, nummerierterSatz)));
    if (satz == 11)
        u.editor.plus();
    else
        u.editor.rollGeaendert(satz);
    QCOMPARE(u.g().Satz, satz);
    u.f().CtlEin = QStringLiteral("42");
    u.f().CtlBeschreibung = QStringLiteral("eingetippt");
    const EditorFelder getippt = u.f();

    // At least ten records are built and then cut to imFile, so the remaining records equal those
    // of the ledger opened before, whether it grew or shrank.
    QByteArray fremd = kassenbuchBytes(ersteSaetze(std::max(imFile, 10), nummerierterSatz)).left(imFile * SatzLaenge);
    fremd += QByteArray(rest, 'r');
    QVERIFY(u.schreibenRoh(fremd));
    u.geschriebeneSaetze();
    // Five rows expect the exception and one expects the store to succeed, so both ways out are
    // checked against danachSatz.
    try {
        u.editor.SatzSchreiben(u.g().Satz);
        QVERIFY2(danachSatz == 0, "a store went ahead over a file another program changed");
    } catch (const DateiFehler &fehler) {
        QVERIFY2(danachSatz != 0, qPrintable(fehler.meldung()));
        // The message must name the ledger, say whether records were added or removed compared
        // with the ten at the start, and give the number the typed record now has.
        QVERIFY2(fehler.meldung().contains(StandardKassenbuch)
                     && fehler.meldung().contains(imFile > 10 ? u"anderes Programm hat Datensätze angefügt"
                                                              : u"anderes Programm hat Datensätze entfernt")
                     && fehler.meldung().contains(QStringLiteral("Satz %1").arg(danachSatz)),
                 qPrintable(fehler.meldung()));
        QCOMPARE(u.geschriebeneSaetze(), QList<int>());
        // The refused store must leave the other program's bytes exactly as they are.
        QCOMPARE(u.inhalt(), fremd);
        QCOMPARE(u.g().Satz, danachSatz);
        QCOMPARE(u.f().CtlDatum, getippt.CtlDatum);
        QCOMPARE(u.f().CtlEin, getippt.CtlEin);
        QCOMPARE(u.f().CtlBeschreibung, getippt.CtlBeschreibung);
        QCOMPARE(u.f().CtlSatzNr, QStringLiteral("%1 / %2").arg(danachSatz).arg(danachAnzahl));
        // The next move stores it, after the file's records.
        u.editor.SatzSchreiben(u.g().Satz);
    }
    QCOMPARE(u.g().Anzahl, danachAnzahl);
    const int gespeichert = danachSatz == 0 ? satz : danachSatz;
    QCOMPARE(u.geschriebeneSaetze(), QList<int>{gespeichert});
    // Records before the stored one must be as the other program left them. For record 16 of 15
    // these are 15 records, for record 5 of 15 the first four.
    QCOMPARE(u.inhalt().left(std::min(imFile, gespeichert - 1) * SatzLaenge),
             fremd.left(std::min(imFile, gespeichert - 1) * SatzLaenge));
    QCOMPARE(u.gespeichert(gespeichert).Betrag, Geld::ausZehntausendsteln(420000));
    // Storing inside the file keeps its size, storing behind it adds one record: record 5 of 15
    // leaves 15 records, record 9 after a cut to 8 gives nine.
    QCOMPARE(u.groesse(), std::max<qint64>(fremd.size(), qint64(gespeichert) * SatzLaenge));
}

void RecordTransferTest::positionstext_data()
{
    QTest::addColumn<int>("satz");
    QTest::addColumn<int>("anzahl");
    QTest::addColumn<QString>("text");
    QTest::newRow("mitten") << 5 << 12 << "5 / 12";
    QTest::newRow("leer") << 1 << 0 << "1 / 0";
    QTest::newRow("kein Satz") << 0 << 0 << "0 / 0";
    QTest::newRow("Grenze") << 32767 << 32767 << "32767 / 32767";
}

// The numbers are set directly, without a start or a file, because the text depends on these two
// values alone.
void RecordTransferTest::positionstext()
{
    Editorprobe u;
    QFETCH(int, satz);
    QFETCH(int, anzahl);
    u.g().Satz = SatzNr(satz);
    u.g().Anzahl = SatzNr(anzahl);
    u.editor.PositionZeigen();
    QTEST(u.f().CtlSatzNr, "text");
}

void RecordTransferTest::editorLeeren()
{
    Editorprobe u;
    QVERIFY(u.starten(ersteSaetze(3, nummerierterSatz)));
    u.editor.EditorLeeren();
    QCOMPARE(u.f().CtlDatum, FesterTagText);
    QCOMPARE(u.f().CtlEin, LeererBetrag);
    QCOMPARE(u.f().CtlAus, LeererBetrag);
    QCOMPARE(u.f().CtlBeschreibung, QString());
    QCOMPARE(u.g().Puffer, Datensatz{});
    QCOMPARE(u.g().Satz, 3);
    QCOMPARE(u.f().CtlSatzNr, QStringLiteral("3 / 3"));
    QVERIFY(u.geschriebeneSaetze().isEmpty());
}

void RecordTransferTest::kassenbuchOeffnen_data()
{
    QTest::addColumn<QString>("name"); // Dateiname at "OK"
    QTest::addColumn<int>("anzahl");   // records of the file "andere.slv"
    QTest::addColumn<QString>("position");
    QTest::addColumn<QString>("datum");
    QTest::addColumn<QString>("datei");
    QTest::newRow("12 Saetze") << "andere.slv" << 12 << "12 / 12" << nummerierterSatz(12).Datum << "andere.slv";
    QTest::newRow("leer") << "andere.slv" << 0 << "1 / 0" << FesterTagText << "andere.slv";
    // An empty name keeps the current ledger: its last record is loaded again and Dateiname gets
    // the ledger's name back.
    QTest::newRow("kein Name") << "" << 0 << "3 / 3" << nummerierterSatz(3).Datum << StandardKassenbuch;
    QTest::newRow("neu angelegt") << "neu.slv" << 0 << "1 / 0" << FesterTagText << "neu.slv";
}

void RecordTransferTest::kassenbuchOeffnen()
{
    QFETCH(QString, name);
    QFETCH(int, anzahl);
    Editorprobe u;
    QVERIFY(u.starten(ersteSaetze(3, nummerierterSatz)));
    const QByteArray standardVorher = u.inhalt();
    QVERIFY(u.schreiben(ersteSaetze(anzahl, nummerierterSatz), QStringLiteral("andere.slv")));

    u.f().CtlBeschreibung = QStringLiteral("nicht gespeichert");
    u.g().Dateiname = name;
    u.editor.kassenbuchOeffnen();

    QTEST(u.f().CtlSatzNr, "position");
    QTEST(u.f().CtlDatum, "datum");
    QTEST(u.f().TXT_Datei, "datei");
    QTEST(u.g().Dateiname, "datei");
    QVERIFY(u.f().CtlBeschreibung != QStringLiteral("nicht gespeichert"));
    if (u.g().Anzahl == 0) {
        QCOMPARE(u.f().CtlEin, LeererBetrag);
        QCOMPARE(u.f().CtlBeschreibung, QString());
    }
    // The scroll bar stays as the ledger before left it.
    QCOMPARE(u.f().CtlRoll.wert, 3);
    QCOMPARE(u.f().CtlRoll.maximum, 3);
    QVERIFY(u.geschriebeneSaetze().isEmpty());
    QCOMPARE(u.inhalt(), standardVorher);
    QVERIFY(QFileInfo::exists(u.ordner.filePath(u.f().TXT_Datei)));
}

void RecordTransferTest::kassenbuchOeffnenFehler()
{
    Editorprobe u;
    QVERIFY(u.starten(ersteSaetze(3, nummerierterSatz)));
    QVERIFY(QDir(u.ordner.path()).mkdir(QStringLiteral("ordner.slv")));
    u.g().Dateiname = QStringLiteral("ordner.slv");
    QVERIFY_THROWS_EXCEPTION(DateiFehler, u.editor.kassenbuchOeffnen());
    // The ledger open before is closed by the time the new one fails, and it is not opened again,
    // so the file number is free.
    QVERIFY(!u.editor.dateien().istOffen(u.g().DateiNr));
    QCOMPARE(u.f().CtlDatum, FesterTagText); // blanked before the open
}

// Shutting down closes the ledger without storing the current record. Typed values reach the file
// through a move or an explicit store, not through closing.
void RecordTransferTest::herunterfahrenSpeichertNicht()
{
    Editorprobe u;
    QVERIFY(u.starten(ersteSaetze(3, nummerierterSatz)));
    const QByteArray vorher = u.inhalt();
    u.f().CtlEin = QStringLiteral("99");
    u.f().CtlBeschreibung = QStringLiteral("getippt");
    u.editor.herunterfahren();
    QVERIFY(!u.editor.dateien().istOffen(u.g().DateiNr));
    QCOMPARE(u.inhalt(), vorher);
}

// The tests need no window system, so this main creates only a core application. The moc output is
// included below because the class with Q_OBJECT is defined in this source file and not in a
// header.
QTEST_GUILESS_MAIN(RecordTransferTest)
#include "record_transfer_test.moc"
