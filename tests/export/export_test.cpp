// The texts of the CSV and the journal, and what both exports do with a
// ledger that cannot be read or that another program has open.

#include "export/csv_bytes.h"
#include "export/csv_export.h"
#include "export/journal_export.h"
#include "export_fixture.h"
#include "ledger/windows1252.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <cerrno>
#include <limits>

using namespace selvar;

namespace {

const qint64 Groesster = std::numeric_limits<qint64>::max();
// Its magnitude is one more than Groesster, so it cannot be negated within a qint64. Rows with
// this value find code that drops the sign by negating first.
const qint64 Kleinster = std::numeric_limits<qint64>::min();

// Reads the first n calls as the system does, then fails as a device that is gone.
class LesefehlerNach : public DateiSystem {
public:
    // gelungene is the number of reads that go through: with 1, the first call reaches the device
    // and the second fails.
    explicit LesefehlerNach(int gelungene) : uebrig_(gelungene) {}
    ssize_t lesenAb(int fd, void *ziel, std::size_t laenge, off_t ab) override
    {
        // The count is lowered after the comparison and goes on below zero, so once a read has
        // failed, all later ones fail too.
        if (uebrig_-- > 0)
            return DateiSystem::lesenAb(fd, ziel, laenge, ab);
        // The caller sees what a failed system read gives, -1 with the reason in errno;
        // lesefehlerMittendrin looks for the text of EIO in the message.
        errno = EIO;
        return -1;
    }

private:
    int uebrig_;
};

using Exportieren = std::function<void(DateiSystem &, const QString &, const QString &, const Ausgabe &)>;

// The wrappers give both exports one signature, so that a test row can carry either of them. They
// also settle on one overload: csvSchreiben can be called with a ledger's bytes as well.
const Exportieren AlsCsv = [](DateiSystem &system, const QString &ordner, const QString &kassenbuch,
                              const Ausgabe &ausgabe) { csvSchreiben(system, ordner, kassenbuch, ausgabe); };
// journalSchreiben returns the number of records without a date of their own. It is dropped here,
// as Exportieren returns nothing; datumOhneGueltigesDatum checks it.
const Exportieren AlsJournal = [](DateiSystem &system, const QString &ordner, const QString &kassenbuch,
                                  const Ausgabe &ausgabe) { journalSchreiben(system, ordner, kassenbuch, ausgabe); };

QStringList ordnerInhalt(const QString &pfad)
{
    // Hidden and system entries are listed too, so that a lock or working file with a dot in front
    // of its name would be noticed.
    return QDir(pfad).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// What an export writes of one record, from the record's bytes, as a text.
QString geschrieben(const std::function<void(Textpuffer &)> &schreiben)
{
    Gesammelt text;
    // Goes through the same buffer as a whole export, and the pieces are joined in text before
    // they are decoded. A character split between two pieces would thus still be read correctly.
    gepuffertSchreiben(text.ausgabe(), schreiben);
    return QString::fromUtf8(text.text);
}

// The line of record 7 without its line end; an empty text where it does
// not end in CR LF.
QString zeileVon(const Datensatz &satz)
{
    // The empty text for a missing line end matches no row, since each expected line starts with
    // "7;".
    const QString zeile = geschrieben([&](Textpuffer &text) { csvZeileAnhaengen(text, 7, satzKodieren(satz)); });
    return zeile.endsWith(u"\r\n") ? zeile.chopped(2) : QString();
}

// The entry of record 7, dated 15 February 2024 where it books.
QString eintragVon(const Datensatz &satz, bool geliehen)
{
    // The date is fixed and does not come from the record. geliehen says whether it counts as
    // borrowed, in which case the record's own date text is expected as a comment.
    return geschrieben([&](Textpuffer &text) {
        journalEintragAnhaengen(
            text, 7, satzKodieren(satz),
            std::chrono::year_month_day{std::chrono::year(2024), std::chrono::February, std::chrono::day(15)},
            geliehen);
    });
}

// A record's text field as bytes, against the field's text through
// Windows-1252, the blanks, csvTextFeld and UTF-8.
QByteArray textfeldUeberDenText(QByteArrayView feld)
{
    // The order matters: decoding first, then the blanks at the end, then quoting, and UTF-8 last.
    // The direct way over the bytes has to give the same result as these four steps.
    return csvTextFeld(feldOhneEndeLeerzeichen(ausWindows1252(feld))).toUtf8();
}

QByteArray textfeldBytes(QByteArrayView feld)
{
    // The text already in the line shows that the function appends and leaves what is there alone.
    // The six bytes of "davor;" are cut off again before the comparison.
    QByteArray zeile("davor;");
    csvTextfeldAnhaengen(zeile, feld);
    return zeile.sliced(6);
}

} // namespace

// Stands outside the unnamed namespace because the macro specialises a Qt template, which is
// possible only at global scope here.
Q_DECLARE_METATYPE(Exportieren)

class ExportTest : public QObject {
    Q_OBJECT
private slots:
    void betragsgroesse_data();
    void betragsgroesse();
    void csvFeld_data();
    void csvFeld();
    void csvTextFeld_data();
    void csvTextFeld();
    void textfeldAlsBytes_data();
    void textfeldAlsBytes();
    void textfeldAlsBytesJedesByte();
    void betragAlsBytes_data();
    void betragAlsBytes();
    void csvZeile_data();
    void csvZeile();
    void journalZeilenUndEmpfaenger_data();
    void journalZeilenUndEmpfaenger();
    void journalEintrag_data();
    void journalEintrag();
    void datumOhneGueltigesDatum_data();
    void datumOhneGueltigesDatum();
    void leeresKassenbuch();
    void langeAusgabeInStuecken();
    void nichtZuLesen_data();
    void nichtZuLesen();
    void lesefehlerMittendrin_data();
    void lesefehlerMittendrin();
    void liestNurUndLegtNichtsAn_data();
    void liestNurUndLegtNichtsAn();
};

void ExportTest::betragsgroesse_data()
{
    QTest::addColumn<qint64>("zehntausendstel");
    QTest::addColumn<QChar>("zeichen");
    QTest::addColumn<int>("stellen");
    QTest::addColumn<QString>("erwartet");

    // Amounts count ten-thousandths: 125000 is 12.5, and the two places asked for make it "12,50".
    QTest::newRow("12.5") << qint64(125000) << QChar(u',') << 2 << u"12,50"_qs;
    QTest::newRow("ganz") << qint64(1000000) << QChar(u',') << 2 << u"100,00"_qs;
    QTest::newRow("null") << qint64(0) << QChar(u',') << 2 << u"0,00"_qs;
    // The number of places is a minimum and never rounds: 1 keeps all four places although two
    // were asked for.
    QTest::newRow("0.0001") << qint64(1) << QChar(u',') << 2 << u"0,0001"_qs;
    // Zeros are dropped only beyond the minimum: 1.2340 becomes "1,234", while 100 keeps its "00".
    QTest::newRow("drei stellen") << qint64(12340) << QChar(u',') << 2 << u"1,234"_qs;
    // The sign is left out. A caller shows it by the column, as the CSV does, or puts it in front
    // itself.
    QTest::newRow("ausgabe ohne zeichen") << qint64(-72500) << QChar(u',') << 2 << u"7,25"_qs;
    QTest::newRow("ohne gruppierung") << qint64(12345678901) << QChar(u',') << 2 << u"1234567,8901"_qs;
    QTest::newRow("groesster") << Groesster << QChar(u',') << 2 << u"922337203685477,5807"_qs;
    // The magnitude 9223372036854775808 does not fit a qint64; the last four digits, 5808, show
    // that it was not cut to the largest value.
    QTest::newRow("kleinster") << Kleinster << QChar(u',') << 2 << u"922337203685477,5808"_qs;
    // With a minimum of four, all places are written, so the journal's amounts line up at the
    // point.
    QTest::newRow("journal vier stellen") << qint64(125000) << QChar(u'.') << 4 << u"12.5000"_qs;
    QTest::newRow("journal 0.001") << qint64(-10) << QChar(u'.') << 4 << u"0.0010"_qs;
}

void ExportTest::betragsgroesse()
{
    QFETCH(qint64, zehntausendstel);
    QFETCH(QChar, zeichen);
    QFETCH(int, stellen);
    // The slot hides the function of the same name, so the call has to name the namespace. csvFeld
    // and csvTextFeld do the same.
    QTEST(selvar::betragsgroesse(Geld::ausZehntausendsteln(zehntausendstel), zeichen, stellen), "erwartet");
}

void ExportTest::csvFeld_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("erwartet");

    QTest::newRow("schlicht") << u"Papier für Drucker"_qs << u"Papier für Drucker"_qs;
    QTest::newRow("leer") << QString() << QString();
    QTest::newRow("blanks bleiben ohne anfuehrung") << u"  a  b"_qs << u"  a  b"_qs;
    // The separator is the semicolon, so a decimal comma needs no quotes.
    QTest::newRow("komma bleibt") << u"1,5 kg"_qs << u"1,5 kg"_qs;
    QTest::newRow("semikolon") << u"a;b"_qs << u"\"a;b\""_qs;
    // Each quote inside is doubled, then the whole is enclosed. The text ends in three quotes: two
    // for the one after "ja" and the closing one.
    QTest::newRow("anfuehrungszeichen") << u"Sagte \"ja\""_qs << u"\"Sagte \"\"ja\"\"\""_qs;
    QTest::newRow("nur ein anfuehrungszeichen") << u"\""_qs << u"\"\"\"\""_qs;
    QTest::newRow("cr lf") << u"a\r\nb"_qs << u"\"a\r\nb\""_qs;
    // Either half of a line break is enough to need quotes; a check for the pair alone would let
    // this row and the next break the table.
    QTest::newRow("lf allein") << u"a\nb"_qs << u"\"a\nb\""_qs;
    QTest::newRow("cr allein") << u"a\rb"_qs << u"\"a\rb\""_qs;
}

void ExportTest::csvFeld()
{
    QFETCH(QString, text);
    QTEST(selvar::csvFeld(text), "erwartet");
}

void ExportTest::csvTextFeld_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("erwartet");

    // A spreadsheet takes a text that starts like this for a formula. The apostrophe in front
    // makes it plain text.
    QTest::newRow("formel") << u"=1+1"_qs << u"'=1+1"_qs;
    // The apostrophe is set before quoting and so stands inside the quotes. In the other order it
    // would come before the opening quote, and the semicolon would split the field.
    QTest::newRow("formel mit semikolon") << u"=SUMME(1;2)"_qs << u"\"'=SUMME(1;2)\""_qs;
    QTest::newRow("plus") << u"+49 30 1234"_qs << u"'+49 30 1234"_qs;
    QTest::newRow("minus") << u"-5"_qs << u"'-5"_qs;
    QTest::newRow("at") << u"@SUMME(A1)"_qs << u"'@SUMME(A1)"_qs;
    // A tab counts as a formula's start but needs no quotes; the carriage return in the next row
    // needs both.
    QTest::newRow("tab") << u"\t=1"_qs << u"'\t=1"_qs;
    QTest::newRow("cr, dann angefuehrt") << u"\r=1"_qs << u"\"'\r=1\""_qs;
    QTest::newRow("nur das zeichen") << u"="_qs << u"'="_qs;
    QTest::newRow("im text nicht") << u"a=b-c+d@e"_qs << u"a=b-c+d@e"_qs;
    // Only the very first character is looked at. A blank in front is enough to leave the text as
    // it is.
    QTest::newRow("nach einem blank nicht") << u" =1"_qs << u" =1"_qs;
    // Unlike a carriage return, a line feed at the start brings quotes but no apostrophe.
    QTest::newRow("lf am anfang nicht") << u"\n=1"_qs << u"\"\n=1\""_qs;
    QTest::newRow("apostroph bleibt einer") << u"'=1"_qs << u"'=1"_qs;
    QTest::newRow("leer") << QString() << QString();
}

void ExportTest::csvTextFeld()
{
    QFETCH(QString, text);
    QTEST(selvar::csvTextFeld(text), "erwartet");
}

void ExportTest::textfeldAlsBytes_data()
{
    QTest::addColumn<QByteArray>("feld");

    QTest::newRow("leer") << QByteArray();
    // A field filled with blanks or with zero bytes has no text at all and must come out empty,
    // not as padding.
    QTest::newRow("nur blanks") << QByteArray(BeschreibungBreite, ' ');
    QTest::newRow("nur nullen") << QByteArray(BeschreibungBreite, '\0');
    QTest::newRow("text, dann blanks") << QByteArray("Honorar").leftJustified(BeschreibungBreite, ' ');
    // The length has to be given, since a byte array made from a literal alone would end at the
    // first zero byte.
    QTest::newRow("blanks und nullen gemischt") << QByteArray("Honorar \0 \0\0  \0 \0 \0 \0 \0", 24);
    // Only the blanks at the end are padding. A function that drops blanks as it meets them would
    // lose the eight between the letters.
    QTest::newRow("blanks innen") << QByteArray("a        b        ");
    QTest::newRow("null innen und am anfang") << QByteArray("\0a\0b", 4);
    // The zero byte becomes a blank, so "=" is no longer the first character and gets no
    // apostrophe.
    QTest::newRow("null vor einer formel") << QByteArray("\0=1", 3);
    QTest::newRow("datum") << QByteArray("03.01.2024");
    QTest::newRow("anfuehrungszeichen") << QByteArray("Notiz \"wichtig\"   ");
    QTest::newRow("nur ein anfuehrungszeichen") << QByteArray("\"");
    QTest::newRow("semikolon") << QByteArray("Papier; Toner");
    QTest::newRow("zeilenumbruch") << QByteArray("Honorar\r\nKunde Meier");
    QTest::newRow("formel mit semikolon") << QByteArray("=SUMME(1;2)");
    QTest::newRow("minus") << QByteArray("-1.1.24");
    QTest::newRow("cr am anfang") << QByteArray("\r=1");
    // Covers each length in UTF-8: ASCII stays one byte, ü and the undefined \x81 take two, and
    // the euro sign \x80 takes three.
    QTest::newRow("windows-1252") << QByteArray("M\xfcller \x80 \x81 \x9f \xa0 \xff");
    // Nothing to trim and the largest growth: each byte of the full field becomes three.
    QTest::newRow("ganz voll") << QByteArray(BeschreibungBreite, '\x80');
}

void ExportTest::textfeldAlsBytes()
{
    QFETCH(QByteArray, feld);
    // The rows carry no expected text, because the way through QString supplies it. Fixed texts
    // for the same cases stand in csvZeile_data.
    QCOMPARE(textfeldBytes(feld), textfeldUeberDenText(feld));
}

// Every byte at a field's start, within it and before its padding.
void ExportTest::textfeldAlsBytesJedesByte()
{
    // The counter is an int, since a char could not reach 256 and the loop would not end.
    for (int b = 0; b < 256; ++b) {
        const char byte = char(b);
        // The three places follow different rules: at the start a byte may call for an apostrophe,
        // in the middle it is only encoded or quoted, and before the padding a blank or zero byte
        // is trimmed along with it.
        for (const QByteArray &feld : {QByteArray(&byte, 1) + "x", "x" + QByteArray(&byte, 1) + "y",
                                       ("ab" + QByteArray(&byte, 1)).leftJustified(DatumBreite, ' ')}) {
            // Comparing by hand lets the failure name the byte and show the field in hex, as
            // unprintable bytes would be hard to tell apart in a plain message.
            if (textfeldBytes(feld) != textfeldUeberDenText(feld))
                QFAIL(qPrintable(u"byte %1 in %2"_qs.arg(b).arg(QString::fromLatin1(feld.toHex()))));
        }
    }
}

void ExportTest::betragAlsBytes_data()
{
    QTest::addColumn<qint64>("zehntausendstel");
    // Kleinster + 1 is the lowest value that can still be negated, and Kleinster lies one beyond
    // it. Both are here to cover each side of that border.
    for (const qint64 z : {qint64(0), qint64(1), qint64(-1), qint64(10), qint64(100), qint64(5000), qint64(-10000),
                           qint64(12340), qint64(12345678901), qint64(-899900), Groesster, Kleinster, Kleinster + 1})
        QTest::addRow("%lld", static_cast<long long>(z)) << z;
}

void ExportTest::betragAlsBytes()
{
    QFETCH(qint64, zehntausendstel);
    const Geld betrag = Geld::ausZehntausendsteln(zehntausendstel);
    QByteArray zeile("davor;");
    csvBetragAnhaengen(zeile, betrag);
    // Here the sign belongs to the amount, unlike in betragsgroesse, so 1 and -1 have to differ.
    QCOMPARE(zeile, "davor;" + csvBetragMitVorzeichen(betrag).toUtf8());
}

void ExportTest::csvZeile_data()
{
    QTest::addColumn<Datensatz>("satz");
    QTest::addColumn<QString>("erwartet");

    // The sign chooses the column: a positive amount fills the third and leaves the fourth empty,
    // a negative one the reverse.
    QTest::newRow("einnahme") << satzAusBytes("03.01.2024", 125000, "Honorar") << u"7;03.01.2024;12,50;;Honorar"_qs;
    QTest::newRow("ausgabe als betrag") << satzAusBytes("15.02.2024", -899900, "Papier f\xfcr Drucker")
                                        << u"7;15.02.2024;;89,99;Papier für Drucker"_qs;
    // An amount of 0 is neither income nor expense, and both columns stay empty instead of showing
    // "0,00".
    QTest::newRow("null ohne betraege") << satzAusBytes("16.02.2024", 0, "Notiz") << u"7;16.02.2024;;;Notiz"_qs;
    // The date is copied and not brought into a standard form, so a text that is no full date
    // survives the export.
    QTest::newRow("datum wie getippt") << satzAusBytes("3.1.24", 1, "") << u"7;3.1.24;0,0001;;"_qs;
    // The date is free text too and needs the same quoting as the description.
    QTest::newRow("datum mit semikolon") << satzAusBytes("3;1", 1, "x") << u"7;\"3;1\";0,0001;;x"_qs;
    // The literal is split after \xfc because the "c" that follows would otherwise be read as part
    // of the hex escape.
    QTest::newRow("blanks am ende weg, am anfang nicht") << satzAusBytes("  01.01.24", -1,
                                                                         "  einger\xfc"
                                                                         "ckt   ")
                                                         << u"7;  01.01.24;;0,0001;  eingerückt"_qs;
    // Date and description both get the apostrophe. The amount needs none: it stands in the
    // expense column without its minus.
    QTest::newRow("formeln geschuetzt, betraege nicht")
        << satzAusBytes("-1.1.2024", -1, "=SUMME(1;2)") << u"7;'-1.1.2024;;0,0001;\"'=SUMME(1;2)\""_qs;
    QTest::newRow("zeilenumbruch bleibt") << satzAusBytes("01.01.2024", 0, "a\r\nb") << u"7;01.01.2024;;;\"a\r\nb\""_qs;
    // NUL is no text: a record of zero bytes is an empty line, and a NUL
    // between characters stands as a blank.
    QTest::newRow("nul") << satzAusBytes(QByteArray(10, '\0'), 0, QByteArray("A\0B", 3) + QByteArray(997, '\0'))
                         << u"7;;;;A B"_qs;
    // The five bytes that Windows-1252 leaves undefined become the code points of the same number,
    // so no byte is lost or replaced.
    QTest::newRow("euro und undefinierte bytes") << satzAusBytes("01.01.2024", 0, "\x80 \x81\x8d\x8f\x90\x9d")
                                                 << u"7;01.01.2024;;;€ \u0081\u008d\u008f\u0090\u009d"_qs;
    // A full field has neither a blank nor a zero byte to end it; reading must stop at the field's
    // width.
    QTest::newRow("volle 1000 zeichen") << satzAusBytes("01.01.2024", 0, QByteArray(1000, 'x'))
                                        << u"7;01.01.2024;;;"_qs + QString(1000, u'x');
    // The longest fields: three bytes of UTF-8 for each byte, or two
    // quotes for each quote and the quotes around them.
    QTest::newRow("1000 eurozeichen") << satzAusBytes(QByteArray(10, '\x80'), 0, QByteArray(1000, '\x80'))
                                      << u"7;"_qs + QString(10, u'€') + u";;;"_qs + QString(1000, u'€');
    // 1000 quotes become 2000, and the enclosing pair makes 2002 characters, so room measured by
    // the field's width would not do.
    QTest::newRow("1000 anfuehrungszeichen")
        << satzAusBytes("01.01.2024", 0, QByteArray(1000, '"')) << u"7;01.01.2024;;;\""_qs + QString(2000, u'"') + u'"';
    QTest::newRow("anfuehrungszeichen darin")
        << satzAusBytes("01.01.2024", 0, "Sagte \"ja\"") << u"7;01.01.2024;;;\"Sagte \"\"ja\"\"\""_qs;
    QTest::newRow("nul vor einer formel")
        << satzAusBytes(QByteArray("\0=1", 3), 0, QByteArray("\0@x", 3)) << u"7; =1;;; @x"_qs;
    // The trimming has to take blanks and zero bytes in any mix: here 800 bytes after the "x", and
    // in the date the last two of its ten.
    QTest::newRow("blanks und nuls am ende")
        << satzAusBytes(QByteArray("1.1.2024\0 ", 10), 0, "x" + QByteArray(" \0", 2).repeated(400))
        << u"7;1.1.2024;;;x"_qs;
    QTest::newRow("hoechste einnahme") << satzAusBytes("01.01.2024", Groesster, "")
                                       << u"7;01.01.2024;922337203685477,5807;;"_qs;
    // The magnitude is written in full in the expense column, although the positive number would
    // not fit the type it is stored in.
    QTest::newRow("niedrigste ausgabe") << satzAusBytes("01.01.2024", Kleinster, "")
                                        << u"7;01.01.2024;;922337203685477,5808;"_qs;
}

void ExportTest::csvZeile()
{
    QFETCH(Datensatz, satz);
    QTEST(zeileVon(satz), "erwartet");
}

void ExportTest::journalZeilenUndEmpfaenger_data()
{
    QTest::addColumn<QString>("beschreibung");
    QTest::addColumn<QStringList>("zeilen");
    QTest::addColumn<QString>("empfaenger");

    QTest::newRow("eine zeile") << u"Honorar"_qs << QStringList{u"Honorar"_qs} << u"Honorar"_qs;
    QTest::newRow("leer") << QString() << QStringList{} << QString();
    // CR LF is one break, and LF or CR alone is one as well. Treated separately, the pair would
    // put an empty line between "a" and "b".
    QTest::newRow("cr lf, lf und cr") << u"a\r\nb\nc\rd"_qs << QStringList{u"a"_qs, u"b"_qs, u"c"_qs, u"d"_qs}
                                      << u"a"_qs;
    QTest::newRow("leere zeilen am ende weg, dazwischen nicht")
        << u"a  \r\n\r\nb\r\n  \r\n"_qs << QStringList{u"a"_qs, QString(), u"b"_qs} << u"a"_qs;
    // The payee comes from the first line only; when that is empty, the next line does not move
    // up.
    QTest::newRow("erste zeile leer") << u"\r\nb"_qs << QStringList{QString(), u"b"_qs} << QString();
    QTest::newRow("steuerzeichen als blanks") << u"a\tb\u0001c\u0081"_qs << QStringList{u"a b c"_qs} << u"a b c"_qs;
    // The line list keeps the blanks in front, but the payee is trimmed on both sides.
    QTest::newRow("blanks am anfang nur im kommentar")
        << u"  eingerückt"_qs << QStringList{u"  eingerückt"_qs} << u"eingerückt"_qs;
    // hledger ends the payee at ";" and splits payee and note at "|".
    QTest::newRow("semikolon und pipe") << u"Miete; Juli | Büro"_qs << QStringList{u"Miete; Juli | Büro"_qs}
                                        << u"Miete, Juli / Büro"_qs;
}

void ExportTest::journalZeilenUndEmpfaenger()
{
    QFETCH(QString, beschreibung);
    QFETCH(QStringList, zeilen);
    QFETCH(QString, empfaenger);
    QCOMPARE(journalZeilen(beschreibung), zeilen);
    // The entry's lines from the record's bytes, the first as the payee.
    const QStringList eintrag = eintragVon(datensatz(u"01.01.2024"_qs, 1, beschreibung), false).split(u'\n');
    // The blank after the code belongs to the payee. Without one the line ends at ")" and has no
    // blank at its end.
    QCOMPARE(eintrag.first(), u"2024-02-15 (7)"_qs + (empfaenger.isEmpty() ? QString() : u' ' + empfaenger));
    // The rest as comments, the first too where the payee lost a character.
    QStringList kommentare;
    // The prefix has 19 characters and a text follows after one blank, hence 20 below. An empty
    // line has no such blank, and mid then gives an empty text.
    for (const QString &zeile : eintrag.mid(1))
        if (zeile.startsWith(u"    ; Beschreibung:"))
            kommentare.append(zeile.mid(20));
    // value(0) gives an empty text for a description without lines, where indexing would be out of
    // range.
    const bool geaendert = zeilen.value(0).contains(u';') || zeilen.value(0).contains(u'|');
    // "Miete; Juli | Büro" was changed for the payee, so its exact text has to appear as a
    // comment; "Honorar" stands in the header unchanged and is not repeated.
    QCOMPARE(kommentare, zeilen.mid(geaendert ? 0 : 1));
}

void ExportTest::journalEintrag_data()
{
    QTest::addColumn<Datensatz>("satz");
    QTest::addColumn<bool>("geliehen");
    QTest::addColumn<QString>("erwartet");

    // Income raises Kasse and is booked against Einnahmen with the opposite sign, 1234.5000 and
    // -1234.5000, so that the entry sums to zero. A semicolon is harmless within a comment and
    // stays.
    QTest::newRow("einnahme mit zweiter zeile")
        << satzAusBytes("03.01.2024", 12345000, "Honorar Januar\r\nKunde Meier; Rechnung 5") << false
        << u"2024-02-15 (7) Honorar Januar\n"
           "    ; Beschreibung: Kunde Meier; Rechnung 5\n"
           "    Kasse                   1234.5000 EUR\n"
           "    Einnahmen              -1234.5000 EUR\n\n"_qs;
    // A payee that starts with "*" or "(" stands after the code, where it is
    // no status or code; its exact text follows when ";" or "|" had to go.
    QTest::newRow("ausgabe, empfaenger geaendert") << satzAusBytes("15.02.2024", -1,
                                                                   "*Geb\xfchr | Konto\r\n[1 St\xfc"
                                                                   "ck] Summe:: 5+")
                                                   << false
                                                   << u"2024-02-15 (7) *Gebühr / Konto\n"
                                                      "    ; Beschreibung: *Gebühr | Konto\n"
                                                      "    ; Beschreibung: [1 Stück] Summe:: 5+\n"
                                                      "    Ausgaben                   0.0001 EUR\n"
                                                      "    Kasse                     -0.0001 EUR\n\n"_qs;
    // Since the date is borrowed, the record's own text "xx" is kept as a comment. The amount also
    // fills its column to the widest positive value.
    QTest::newRow("datum geliehen, ohne beschreibung") << satzAusBytes("xx", Groesster, "") << true
                                                       << u"2024-02-15 (7)\n"
                                                          "    ; Datum: xx\n"
                                                          "    Kasse        922337203685477.5807 EUR\n"
                                                          "    Einnahmen   -922337203685477.5807 EUR\n\n"_qs;
    // Both postings show the magnitude ending in 5808, once without and once with a sign. Negating
    // the amount for the Ausgaben line in 64 bits would overflow.
    QTest::newRow("kleinster betrag") << satzAusBytes("15.02.2024", Kleinster, "(") << false
                                      << u"2024-02-15 (7) (\n"
                                         "    Ausgaben     922337203685477.5808 EUR\n"
                                         "    Kasse       -922337203685477.5808 EUR\n\n"_qs;
    // The journal has no formulas: the texts stand as they are.
    QTest::newRow("wie eine formel") << satzAusBytes("=1.2.2024", -1, "=SUMME(1;2)\r\n@x") << true
                                     << u"2024-02-15 (7) =SUMME(1,2)\n"
                                        "    ; Datum: =1.2.2024\n"
                                        "    ; Beschreibung: =SUMME(1;2)\n"
                                        "    ; Beschreibung: @x\n"
                                        "    Ausgaben                   0.0001 EUR\n"
                                        "    Kasse                     -0.0001 EUR\n\n"_qs;
    // Without an amount there is nothing to post, so the whole entry becomes comments, the first
    // description line included. A line that starts with ";" itself keeps it.
    QTest::newRow("betrag 0 als kommentar") << satzAusBytes("kein", 0, "Notiz\r\n; zweite") << true
                                            << u"; Satz 7 ohne Betrag\n"
                                               ";   Datum: kein\n"
                                               ";   Beschreibung: Notiz\n"
                                               ";   Beschreibung: ; zweite\n\n"_qs;
    // The two postings for an amount of -1, shared by the rows below: the expense account comes
    // first and Kasse carries the minus.
    const QString ausgabe = u"    Ausgaben                   0.0001 EUR\n"
                            "    Kasse                     -0.0001 EUR\n\n"_qs;
    // The date's \x01 and zero byte become blanks, hence two blanks after "Datum:". The payee
    // loses only blanks and control characters, no ";" or "|", so its line is not repeated as a
    // comment.
    QTest::newRow("steuerzeichen als blanks")
        << satzAusBytes(QByteArray("\x01x\0y", 4), -1, "\t\x81 Miete\x7f\r\n\x01zweite") << true
        << u"2024-02-15 (7) Miete\n"
           "    ; Datum:  x y\n"
           "    ; Beschreibung:  zweite\n"_qs
               + ausgabe;
    // The most lines a description holds, and the longest payee with its
    // line as a comment.
    QTest::newRow("1000 zeilen") << satzAusBytes("15.02.2024", -1, QByteArray(999, '\n') + 'x') << false
                                 << u"2024-02-15 (7)\n"_qs + u"    ; Beschreibung:\n"_qs.repeated(998)
                                        + u"    ; Beschreibung: x\n"_qs + ausgabe;
    // The semicolon turns into a comma in the payee and stays in the comment. The 999 euro signs
    // take 2997 bytes and are written twice, once in each line.
    QTest::newRow("1000 eurozeichen mit semikolon")
        << satzAusBytes("15.02.2024", -1, ';' + QByteArray(999, '\x80')) << false
        << u"2024-02-15 (7) ,"_qs + QString(999, u'€') + u"\n    ; Beschreibung: ;"_qs + QString(999, u'€') + u'\n'
               + ausgabe;
    // The date is not borrowed here and is still written: an entry without an amount has no header
    // line that could show it.
    QTest::newRow("volle 1000 zeichen ohne betrag") << satzAusBytes("01.01.2024", 0, QByteArray(1000, '\xff')) << false
                                                    << u"; Satz 7 ohne Betrag\n;   Datum: 01.01.2024\n"
                                                       ";   Beschreibung: "_qs
                                                           + QString(1000, u'ÿ') + u"\n\n"_qs;
}

void ExportTest::journalEintrag()
{
    QFETCH(Datensatz, satz);
    QFETCH(bool, geliehen);
    QTEST(eintragVon(satz, geliehen), "erwartet");
}

void ExportTest::datumOhneGueltigesDatum_data()
{
    QTest::addColumn<QStringList>("daten");
    QTest::addColumn<QList<qint64>>("betraege");
    QTest::addColumn<QStringList>("kopfzeilen");
    QTest::addColumn<int>("ohneDatum");

    // A record without a valid date takes the one of the record before it, so 2 is dated the 3rd
    // and 4 the 5th. Both count towards the number returned.
    QTest::newRow("vom satz davor") << QStringList{u"03.01.2024"_qs, u"Müll"_qs, u"05.01.2024"_qs, u""_qs}
                                    << QList<qint64>{1, 2, 3, 4}
                                    << QStringList{u"2024-01-03 (1)"_qs, u"2024-01-03 (2)"_qs, u"2024-01-05 (3)"_qs,
                                                   u"2024-01-05 (4)"_qs}
                                    << 2;
    // A record of amount 0 books nothing, but its date counts for the next.
    QTest::newRow("datum eines nullsatzes")
        << QStringList{u"07.03.2024"_qs, u"x"_qs} << QList<qint64>{0, 5} << QStringList{u"2024-03-07 (2)"_qs} << 1;
    // Record 1 has nothing before it and takes the first date that follows. Record 2 has no date
    // either, but with amount 0 it books nothing and is not counted, which leaves records 1 and 4.
    QTest::newRow("vor dem ersten datum das erste danach")
        << QStringList{u"x"_qs, u"y"_qs, u"09.09.2024"_qs, u"z"_qs} << QList<qint64>{1, 0, 3, 4}
        << QStringList{u"2024-09-09 (1)"_qs, u"2024-09-09 (3)"_qs, u"2024-09-09 (4)"_qs} << 2;
    // With no date in the whole ledger, every entry falls back to 1 January 1900, which keeps the
    // journal readable.
    QTest::newRow("ganz ohne datum") << QStringList{u"x"_qs, u"y"_qs} << QList<qint64>{-1, 1}
                                     << QStringList{u"1900-01-01 (1)"_qs, u"1900-01-01 (2)"_qs} << 2;
}

void ExportTest::datumOhneGueltigesDatum()
{
    QFETCH(QStringList, daten);
    QFETCH(QList<qint64>, betraege);
    QList<Datensatz> saetze;
    for (qsizetype i = 0; i < daten.size(); ++i)
        saetze.append(satzAusBytes(nachWindows1252(daten[i]), betraege[i], ""));
    QTemporaryDir ordner;
    Gesammelt journal;

    const QString pfad = ordner.filePath(u"K.SLV"_qs);
    QVERIFY(kassenbuchSchreiben(pfad, saetze));

    const int ohneDatum = journalSchreiben(posixDateiSystem(), ordner.path(), pfad, journal.ausgabe());

    QStringList kopfzeilen;
    for (const QString &zeile : QString::fromUtf8(journal.text).split(u'\n')) {
        // Only an entry's first line starts with a digit, as postings are indented and comments
        // begin with ";". The test for an empty line has to come first, because there is no
        // character 0 in it.
        if (!zeile.isEmpty() && zeile[0].isDigit())
            kopfzeilen.append(zeile);
    }
    QTEST(kopfzeilen, "kopfzeilen");
    QTEST(ohneDatum, "ohneDatum");
    // Every record is there, those of amount 0 as comments.
    for (qsizetype i = 0; i < saetze.size(); ++i) {
        const QString nummer = QString::number(i + 1);
        // Each number has to turn up in one of the two forms, so a record that was skipped is
        // noticed even where the expected header lines do not list it.
        QVERIFY(journal.text.contains(("(" + nummer + ")").toUtf8())
                || journal.text.contains(("; Satz " + nummer + " ohne Betrag").toUtf8()));
    }
}

void ExportTest::leeresKassenbuch()
{
    QTemporaryDir ordner;
    // The file of one blank byte that the new-ledger dialog creates.
    QVERIFY(dateiSchreiben(ordner.filePath(u"NEU.SLV"_qs), " "));
    Gesammelt csv;
    Gesammelt journal;

    csvSchreiben(posixDateiSystem(), ordner.path(), u"NEU.SLV"_qs, csv.ausgabe());
    // With no records, none lacks a date, and the search for a first date has to end without
    // finding one.
    QCOMPARE(journalSchreiben(posixDateiSystem(), ordner.path(), u"NEU.SLV"_qs, journal.ausgabe()), 0);

    // The single blank byte is not taken for a record; the header line is all that is written.
    QCOMPARE(csv.text, "Nr;Datum;Einnahme;Ausgabe;Beschreibung\r\n");
    QCOMPARE(journal.text, journalKopf());
}

// An export of many long lines reaches its Ausgabe in pieces, and none of
// its bytes goes missing or twice where one piece ends.
void ExportTest::langeAusgabeInStuecken()
{
    // 300 descriptions of 3000 bytes in UTF-8 make about 900000 bytes, enough to fill the buffer
    // many times over.
    const QList<Datensatz> saetze(300, satzAusBytes("01.01.2024", -1, QByteArray(1000, '\x80')));
    QByteArray erwartet = "Nr;Datum;Einnahme;Ausgabe;Beschreibung\r\n";
    // Built without the export's own functions, so an error in its buffering cannot appear on both
    // sides.
    for (qsizetype i = 1; i <= saetze.size(); ++i)
        erwartet += QByteArray::number(i) + ";01.01.2024;;0,0001;" + QString(1000, u'€').toUtf8() + "\r\n";
    int stuecke = 0;
    QByteArray text;

    csvSchreiben(Kassenbuchbytes(kassenbuchBytes(saetze)), [&](const QByteArray &stueck) {
        ++stuecke;
        text += stueck;
    });

    QCOMPARE(text, erwartet);
    // If everything came in one piece, there would be no border between pieces, and the comparison
    // above would show nothing about it.
    QVERIFY2(stuecke > 1, qPrintable(QString::number(stuecke)));
}

void ExportTest::nichtZuLesen_data()
{
    QTest::addColumn<Exportieren>("exportieren");
    QTest::addColumn<QString>("art");
    QTest::addColumn<QString>("grund");

    // Both exports get the same three cases and have to give the same reasons.
    for (const auto &[name, exportieren] : {std::pair{"csv", AlsCsv}, std::pair{"journal", AlsJournal}}) {
        QTest::addRow("%s, fehlt", name) << exportieren << u"fehlt"_qs << u"nicht gefunden"_qs;
        QTest::addRow("%s, ordner", name) << exportieren << u"ordner"_qs << u"keine gewöhnliche Datei"_qs;
        QTest::addRow("%s, zu viele saetze", name) << exportieren << u"zu gross"_qs << u"zu viele Datensätze"_qs;
    }
}

// Refused with the file's name and the reason, before anything is written,
// and nothing is created.
void ExportTest::nichtZuLesen()
{
    QFETCH(Exportieren, exportieren);
    QFETCH(QString, art);
    QFETCH(QString, grund);
    QTemporaryDir ordner;
    const QString pfad = ordner.filePath(u"K.SLV"_qs);
    // For "fehlt" neither branch applies, and the path stays without a file.
    if (art == u"ordner")
        QVERIFY(QDir().mkdir(pfad));
    // The size alone has to lead to the refusal: 32768 records are too many, whatever they
    // contain.
    if (art == u"zu gross")
        QVERIFY(duennSchreiben(pfad, qint64(32768) * SatzLaenge));
    // Taken after the folder or the large file was created, so that only the export's own traces
    // would differ.
    const QStringList vorher = ordnerInhalt(ordner.path());
    Gesammelt ausgabe;

    try {
        exportieren(posixDateiSystem(), ordner.path(), pfad, ausgabe.ausgabe());
        QFAIL("no DateiFehler");
    } catch (const DateiFehler &fehler) {
        QVERIFY2(nenntDatei(fehler, pfad), qPrintable(fehler.meldung()));
        QVERIFY2(fehler.meldung().contains(grund), qPrintable(fehler.meldung()));
    }
    // The check comes before the first byte of output; not even a header line may be written for a
    // refused ledger.
    QCOMPARE(ausgabe.text, QByteArray());
    QCOMPARE(ordnerInhalt(ordner.path()), vorher);
}

void ExportTest::lesefehlerMittendrin_data()
{
    QTest::addColumn<Exportieren>("exportieren");
    // Where the text of the record that cannot be read would start: the
    // journal's first pass, for the first date, takes the one read.
    QTest::addColumn<QByteArray>("davor");
    // The one read that succeeds covers records 1 to 128, so the output breaks off before the line
    // of record 129.
    QTest::newRow("csv") << AlsCsv << QByteArray("\n129;");
    // The journal has used up its successful read before it writes an entry, so only the text
    // ahead of record 1 comes out. Record 1 is dated the 2nd, since the day is 1 % 28 + 1.
    QTest::newRow("journal") << AlsJournal << QByteArray("\n2024-01-02 (1)");
}

// A read that fails past the first block of records ends the export with
// the file's name; it never ends as if the ledger were shorter. What came
// before the record it fails on is written.
void ExportTest::lesefehlerMittendrin()
{
    QFETCH(Exportieren, exportieren);
    QFETCH(QByteArray, davor);
    QList<Datensatz> saetze;
    // 200 records need more than one read of 128. The day stays between 1 and 28, and the amount i
    // is never 0, so each record makes an entry in the journal.
    for (int i = 1; i <= 200; ++i)
        saetze.append(januarSatz(i % 28 + 1, i));
    QTemporaryDir ordner;
    const QString pfad = ordner.filePath(u"K.SLV"_qs);
    QVERIFY(kassenbuchSchreiben(pfad, saetze));
    LesefehlerNach system(1);
    Gesammelt ausgabe;

    try {
        exportieren(system, ordner.path(), pfad, ausgabe.ausgabe());
        QFAIL("no DateiFehler");
    } catch (const DateiFehler &fehler) {
        QVERIFY2(nenntDatei(fehler, pfad), qPrintable(fehler.meldung()));
        QVERIFY2(fehler.meldung().contains(u"Ein-/Ausgabefehler"), qPrintable(fehler.meldung()));
    }
    Gesammelt ganz;
    exportieren(posixDateiSystem(), ordner.path(), pfad, ganz.ausgabe());
    // Has to be checked first: if the text were missing, indexOf would give -1 and the line below
    // would compare with an empty text.
    QVERIFY(ganz.text.contains(davor));
    // The + 1 keeps the line feed that davor starts with, because it still belongs to the line
    // before the failed record.
    QCOMPARE(ausgabe.text, ganz.text.left(ganz.text.indexOf(davor) + 1));
}

void ExportTest::liestNurUndLegtNichtsAn_data()
{
    // Takes over the same two exports; the column davor is filled as well but not fetched here.
    lesefehlerMittendrin_data();
}

// A ledger that may not be written and that the editor has open at the
// same time: the export reads it whole and changes nothing.
void ExportTest::liestNurUndLegtNichtsAn()
{
    QFETCH(Exportieren, exportieren);
    QTemporaryDir ordner;
    const QString pfad = ordner.filePath(u"K.SLV"_qs);
    QVERIFY(kassenbuchSchreiben(pfad, {januarSatz(1, 10), januarSatz(2, -20), januarSatz(3, 0)}));
    Dateien editorDateien(posixDateiSystem(), ordner.path());
    editorDateien.oeffnen(pfad, 1, SatzLaenge);
    // Comes after the editor has opened the file. Permissions are checked on opening, so the
    // editor keeps its access while the export finds a read-only file.
    QVERIFY(QFile::setPermissions(pfad, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    const QByteArray vorher = dateiInhalt(pfad);
    const QStringList ordnerVorher = ordnerInhalt(ordner.path());
    Gesammelt ausgabe;

    exportieren(posixDateiSystem(), ordner.path(), pfad, ausgabe.ausgabe());

    // The third record has amount 0 and has to appear as well, in the journal as a comment.
    for (const char *text : {"Satz 1", "Satz 2", "Satz 3"})
        QVERIFY2(ausgabe.text.contains(text), ausgabe.text.constData());
    QCOMPARE(dateiInhalt(pfad), vorher);
    // Shows that no lock or working file is left beside the ledger.
    QCOMPARE(ordnerInhalt(ordner.path()), ordnerVorher);
    // The editor's open file still has to work after the export has opened and closed the same
    // ledger.
    QCOMPARE(editorDateien.datensatzLesen(1, 2), januarSatz(2, -20));
}

QTEST_GUILESS_MAIN(ExportTest)
#include "export_test.moc"
