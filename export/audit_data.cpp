/*
 * Writes one year of a ledger as a package in a new folder: three CSV tables, an XML index that
 * describes them and a list of SHA-256 sums. The log is read first; it fills the tables of changes
 * and closes and collects the history of each record. The records come after it, because their
 * lines show that history. The index follows the tables, since only then is it known whether their
 * amounts need four decimals, and the list of sums comes last. An exception on the way removes the
 * folder and the files made in it.
 */
#include "export/audit_data.h"

#include "export/csv_export.h"
#include "export/history.h"
#include "export/history_csv.h"
#include "ledger/errors.h"
#include "ledger/record_date.h"
#include "ledger/windows1252.h"
#include "store/file_messages.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QXmlStreamWriter>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

namespace selvar {

namespace {

// The index splits this line at the semicolons to name the columns. A new column therefore needs
// its name here, its description in tabellen() and its value in the written line, each at the same
// place.
const QString BuchungenKopf = QStringLiteral(
    "Nr;Datum;Betrag;Art;Gegenkonto;Beschreibung;Erstmals gespeichert;Änderungen");
const QString AbschluesseKopf = QStringLiteral("Nr;Zeit;Tag;Sätze;Bestand;Gezählt");

// How the index describes a column. Zahl is written without decimals, while Betrag takes two or
// four, depending on its table.
enum class Spaltenart { Zahl, Betrag, Datum, Text };

struct Tabellenspalte {
    Spaltenart art;
    QString beschreibung;
};

// A table as index.xml describes it; its columns' names are those of its
// header line. The first column is the key.
struct Tabelle {
    QString datei;
    QString name;
    QString beschreibung;
    QString kopf;
    std::vector<Tabellenspalte> spalten;
    // Found out while the lines are written, so it is final only once the table is complete. It
    // holds for every Betrag column of the table.
    bool vierStellen = false; // an amount of it has more than two decimals
};

// The date is taken from the first DatumBreite bytes of the record. The minimum keeps first()
// within the array when a side of an entry is empty or shorter than the date field.
std::optional<QDate> datumDer(const QByteArray &bytes)
{
    return satzDatum(ausWindows1252(QByteArrayView(bytes).first(std::min<qsizetype>(bytes.size(), DatumBreite))));
}

bool zweiStellen(Geld betrag)
{
    // A hundredth is 100 ten-thousandths: 12.34 is 123400 and leaves 0, 12.345 is 123450 and
    // leaves 50. A negative amount leaves a remainder of 0 or below, so the test works for both
    // signs.
    return betrag.zehntausendstel() % 100 == 0;
}

// The amounts the history's line of an entry shows (export/history_csv.h)
// all have at most two decimals.
bool zweiStellen(const Eintrag &e)
{
    // The new side of a close holds the encoded close and not a record, so it must not reach the
    // loop below.
    if (e.art == Aenderungsart::Abschluss) {
        const std::optional<Tagesabschluss> a = abschlussDekodieren(e.neu);
        // A till that was not counted is taken as 0, which needs no further decimals. A close that
        // cannot be decoded gives false and so asks for four.
        return a && zweiStellen(a->bestand) && zweiStellen(a->gezaehlt.value_or(Geld()));
    }
    for (const QByteArray *bytes : {&e.alt, &e.neu}) {
        // A side that ends before the description is passed over and does not ask for more
        // decimals.
        if (bytes->size() < BeschreibungAb)
            continue;
        // satzBetrag wants a whole record. The amount lies before the description, so copying that
        // part is enough and the rest stays zero.
        SatzBytes roh{};
        std::copy_n(bytes->constData(), BeschreibungAb, roh.begin());
        if (!zweiStellen(satzBetrag(roh)))
            return false;
    }
    return true;
}

// The package's folder, made new; removed with the files made in it unless
// it was finished.
class Paketordner {
public:
    // name: as the user gave it, for the messages.
    Paketordner(DateiSystem &system, QString pfad, const QString &name) : system_(system), pfad_(std::move(pfad))
    {
        // An existing folder makes this fail, so the destructor can only remove a folder that was
        // made here. A constructor that throws runs no destructor, and the user's existing folder
        // stays untouched.
        if (system_.ordnerAnlegen(pfad_) == 0)
            return;
        if (errno == EEXIST)
            throw Fehler(QStringLiteral("„%1“ gibt es schon: die Prüfdaten kommen in einen neuen Ordner.").arg(name));
        throw Fehler(QStringLiteral("Der Ordner „%1“ konnte nicht angelegt werden: %2.").arg(name, systemGrund(errno)));
    }
    ~Paketordner()
    {
        if (fertig_)
            return;
        // The files go first, because only an empty folder can be removed. A file put there by
        // something else is not in the list, and the folder then stays with it.
        for (const QString &datei : dateien_)
            system_.loeschen(datei);
        system_.ordnerEntfernen(pfad_);
    }
    Paketordner(const Paketordner &) = delete;
    Paketordner &operator=(const Paketordner &) = delete;

    QString neueDatei(const QString &name)
    {
        // Noted before the file is opened, so that a file is removed with the package even if
        // writing it fails later.
        dateien_.append(pfad_ + u'/' + name);
        return dateien_.last();
    }
    // Its names and itself in its folder reach the device.
    void fertig()
    {
        // Each path stands for the folder that holds it: the path of the sums file syncs the
        // package folder with the names in it, and the package's own path syncs its parent.
        for (const QString &pfad : {pfad_ + u'/' + PruefdatenSummen, pfad_})
            if (system_.verzeichnisSichern(pfad) != 0)
                throw DateiFehler(pfad_, dateitexte::gesichert, systemGrund(errno));
        // Set only after both syncs, so that a failure in either still removes the package.
        fertig_ = true;
    }

private:
    DateiSystem &system_;
    QString pfad_;
    QStringList dateien_;
    bool fertig_ = false;
};

// A new file of the package, written line by line and hashed as it goes.
class Paketdatei {
public:
    Paketdatei(DateiSystem &system, Paketordner &ordner, const QString &name)
        : system_(system), pfad_(ordner.neueDatei(name)), summe_(QCryptographicHash::Sha256)
    {
        // O_EXCL refuses a name that already exists, so no file is overwritten and the hash covers
        // the whole content of the file.
        fd_ = system_.oeffnen(pfad_, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd_ < 0)
            throw DateiFehler(pfad_, dateitexte::geoeffnet, systemGrund(errno));
    }
    ~Paketdatei()
    {
        // Only a file left open by an exception is closed here; after abschliessen() the
        // descriptor is -1.
        if (fd_ >= 0)
            system_.schliessen(fd_);
    }
    Paketdatei(const Paketdatei &) = delete;
    Paketdatei &operator=(const Paketdatei &) = delete;

    void schreiben(const QByteArray &bytes)
    {
        // The result is 0 or an error number. laenge_ is the length written so far and so the
        // place of the next bytes; it and the hash move on only after the write has succeeded.
        if (const int fehler = ganzSchreiben(system_, fd_, bytes.constData(), std::size_t(bytes.size()), laenge_))
            throw DateiFehler(pfad_, dateitexte::geschrieben, systemGrund(fehler));
        laenge_ += bytes.size();
        summe_.addData(bytes);
    }
    // The index counts the header line with this same line end, so the line end must be changed in
    // CsvZeilenende and not here.
    void zeile(const QString &text) { schreiben(text.toUtf8() + CsvZeilenende); }
    // Synced and closed; gives its SHA-256 in hex.
    QByteArray abschliessen()
    {
        // Synced before the close, while there is still a descriptor to sync.
        if (const int fehler = sichern(system_, fd_))
            throw DateiFehler(pfad_, dateitexte::gesichert, systemGrund(fehler));
        // The descriptor is given up before the close is tried. Even a close that reports an error
        // is then not repeated by the destructor, which could otherwise hit a descriptor opened
        // since.
        const int fd = std::exchange(fd_, -1);
        if (system_.schliessen(fd) != 0)
            throw DateiFehler(pfad_, dateitexte::geschlossen, systemGrund(errno));
        return summe_.result().toHex();
    }

private:
    DateiSystem &system_;
    QString pfad_;
    int fd_ = -1;
    off_t laenge_ = 0;
    QCryptographicHash summe_;
};

// The record as it is now, by the log: the entry that made it, and its
// changes since.
struct Satzgeschichte {
    // Empty where the log shows no entry that made the record.
    std::optional<std::int64_t> erstmalsMs;
    int aenderungen = 0;
};

// Builds the history of each record from the log. The entries must come in the order of the log,
// since a later one can start a record's history afresh. Record n is kept at place n - 1.
class Geschichten {
public:
    void nachtragen(const Eintrag &e)
    {
        // The range is checked before the number is used as an index; it also limits how far the
        // vector can grow. A close belongs to no record.
        if (e.satz < 1 || e.satz > std::numeric_limits<SatzNr>::max() || e.art == Aenderungsart::Abschluss)
            return;
        // Grows to the highest number met so far; numbers passed over get an empty history.
        if (std::size_t(e.satz) > saetze_.size())
            saetze_.resize(std::size_t(e.satz));
        Satzgeschichte &g = saetze_[std::size_t(e.satz - 1)];
        switch (e.art) {
        case Aenderungsart::Ausgangsstand:
        case Aenderungsart::Angefuegt:
        // An entry that makes a record sets its count back to 0. Appended and changed twice, a
        // record has 2 changes; removed and appended again under the same number, it starts at 0
        // with the time of the later entry.
        case Aenderungsart::AusserhalbAngefuegt: g = {e.zeitMs, 0}; break;
        case Aenderungsart::Geaendert:
        case Aenderungsart::AusserhalbGeaendert: ++g.aenderungen; break;
        // Forgets the time as well as the count, so a number whose record is gone shows nothing of
        // it.
        case Aenderungsart::AusserhalbEntfernt: g = {}; break;
        case Aenderungsart::Abschluss: break;
        }
    }
    Satzgeschichte von(SatzNr satz) const
    {
        // A number the log never reached gets an empty history instead of an access past the end.
        return satz >= 1 && std::size_t(satz) <= saetze_.size() ? saetze_[std::size_t(satz - 1)] : Satzgeschichte{};
    }

private:
    std::vector<Satzgeschichte> saetze_;
};

// The file name goes into a comment line of the sums file, which a line feed would break in two,
// and into XML, which does not allow most control characters. A blank takes the place of each.
QString ohneSteuerzeichen(QString text)
{
    for (QChar &c : text)
        if (c.category() == QChar::Other_Control)
            c = u' ';
    return text;
}

void spalteSchreiben(QXmlStreamWriter &xml, const QString &name, const Tabellenspalte &spalte, bool schluessel,
                     bool vierStellen)
{
    xml.writeStartElement(schluessel ? QStringLiteral("VariablePrimaryKey") : QStringLiteral("VariableColumn"));
    xml.writeTextElement(QStringLiteral("Name"), name);
    xml.writeTextElement(QStringLiteral("Description"), spalte.beschreibung);
    switch (spalte.art) {
    case Spaltenart::Zahl: xml.writeEmptyElement(QStringLiteral("Numeric")); break;
    case Spaltenart::Betrag:
        xml.writeStartElement(QStringLiteral("Numeric"));
        // One accuracy serves the whole table: a single amount such as 12.345 sets all its amount
        // columns to 4.
        xml.writeTextElement(QStringLiteral("Accuracy"), vierStellen ? QStringLiteral("4") : QStringLiteral("2"));
        xml.writeEndElement();
        break;
    case Spaltenart::Datum:
        xml.writeStartElement(QStringLiteral("Date"));
        xml.writeTextElement(QStringLiteral("Format"), QStringLiteral("DD.MM.YYYY"));
        xml.writeEndElement();
        break;
    case Spaltenart::Text: xml.writeEmptyElement(QStringLiteral("AlphaNumeric")); break;
    }
    xml.writeEndElement();
}

QByteArray indexXml(const std::vector<Tabelle> &tabellen, const QString &medium)
{
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(2);
    xml.writeStartDocument();
    xml.writeDTD(QStringLiteral("<!DOCTYPE DataSet SYSTEM \"%1\">").arg(GdpduDtd));
    // The DTD named above prescribes the order of the elements, so the calls from here on cannot
    // be rearranged freely.
    xml.writeStartElement(QStringLiteral("DataSet"));
    xml.writeTextElement(QStringLiteral("Version"), QStringLiteral("1.0"));
    xml.writeStartElement(QStringLiteral("Media"));
    xml.writeTextElement(QStringLiteral("Name"), medium);
    for (const Tabelle &t : tabellen) {
        xml.writeStartElement(QStringLiteral("Table"));
        xml.writeTextElement(QStringLiteral("URL"), t.datei);
        xml.writeTextElement(QStringLiteral("Name"), t.name);
        xml.writeTextElement(QStringLiteral("Description"), t.beschreibung);
        // Tells the reader the encoding; it has to agree with Paketdatei::zeile, which writes
        // UTF-8.
        xml.writeEmptyElement(QStringLiteral("UTF8"));
        xml.writeTextElement(QStringLiteral("DecimalSymbol"), QStringLiteral(","));
        xml.writeTextElement(QStringLiteral("DigitGroupingSymbol"), QStringLiteral("."));
        // The header line.
        xml.writeTextElement(QStringLiteral("SkipNumBytes"),
                             QString::number(t.kopf.toUtf8().size() + CsvZeilenende.size()));
        xml.writeStartElement(QStringLiteral("VariableLength"));
        xml.writeTextElement(QStringLiteral("ColumnDelimiter"), QStringLiteral(";"));
        xml.writeStartElement(QStringLiteral("RecordDelimiter"));
        // Written as character references, because an XML reader turns a bare carriage return and
        // line feed into a line feed alone. The pair has to agree with CsvZeilenende.
        xml.writeEntityReference(QStringLiteral("#13"));
        xml.writeEntityReference(QStringLiteral("#10"));
        xml.writeEndElement();
        xml.writeTextElement(QStringLiteral("TextEncapsulator"), QStringLiteral("\""));
        const QStringList namen = t.kopf.split(u';');
        // Columns take their names by place, so the header and spalten must be equally long. The
        // assertion checks this in debug builds only.
        Q_ASSERT(std::size_t(namen.size()) == t.spalten.size());
        for (std::size_t i = 0; i < t.spalten.size(); ++i)
            spalteSchreiben(xml, namen[qsizetype(i)], t.spalten[i], i == 0, t.vierStellen);
        xml.writeEndElement(); // VariableLength
        xml.writeEndElement(); // Table
    }
    // Also closes Media and DataSet, which are still open here.
    xml.writeEndDocument();
    return bytes;
}

// The caller takes the tables by their places 0, 1 and 2, so their order is fixed. The columns of
// each follow its header and the values of its lines. In the table of changes the dates are
// described as text, because they appear as they were entered and need not fit the Date format.
std::vector<Tabelle> tabellen(const QString &kassenbuch, int jahr)
{
    const QString j = QString::number(jahr);
    const Tabellenspalte eintragNr{Spaltenart::Zahl, QStringLiteral("laufende Nummer des Eintrags im "
                                                                    "Änderungsprotokoll")};
    const Tabellenspalte zeit{Spaltenart::Text, QStringLiteral("Zeitpunkt, ISO 8601 mit dem Abstand zu UTC")};
    return {
        {PruefdatenBuchungen,
         QStringLiteral("Buchungen"),
         QStringLiteral("Die Sätze von „%1“ mit einem Datum im Jahr %2").arg(kassenbuch, j),
         BuchungenKopf,
         {{Spaltenart::Zahl, QStringLiteral("Nummer des Satzes im Kassenbuch, die fortlaufende Belegnummer")},
          {Spaltenart::Datum, QStringLiteral("Datum des Satzes")},
          {Spaltenart::Betrag, QStringLiteral("Betrag in Euro, Einnahmen positiv, Ausgaben negativ")},
          {Spaltenart::Text, QStringLiteral("Art der Bewegung nach den Kontierungsregeln: Betrieb, Privat "
                                            "(Entnahme oder Einlage) oder Geldtransit")},
          {Spaltenart::Text, QStringLiteral("Gegenkonto nach den Kontierungsregeln, leer wo keines eingestellt ist")},
          {Spaltenart::Text, QStringLiteral("Beschreibung des Satzes")},
          {Spaltenart::Text, QStringLiteral("Zeitpunkt des Eintrags im Änderungsprotokoll, der den Satz anlegte "
                                            "(beim Ausgangsstand der Beginn des Protokolls), ISO 8601 mit dem "
                                            "Abstand zu UTC; leer ohne Protokoll")},
          {Spaltenart::Zahl, QStringLiteral("Anzahl der Änderungen des Satzes seitdem; leer ohne Protokoll")}}},
        {PruefdatenAenderungen,
         QStringLiteral("Änderungen"),
         QStringLiteral("Die Einträge des Änderungsprotokolls von „%1“, die das Jahr %2 betreffen: Sätze mit einem "
                        "Datum in %2 vor oder nach der Änderung und Abschlüsse seiner Tage")
             .arg(kassenbuch, j),
         VerlaufKopf,
         {eintragNr,
          zeit,
          {Spaltenart::Zahl, QStringLiteral("Nummer des Satzes; leer bei einem Abschluss")},
          {Spaltenart::Text, QStringLiteral("Art der Änderung: Ausgangsstand, angefügt, geändert, außerhalb "
                                            "angefügt, außerhalb geändert, außerhalb entfernt oder Abschluss")},
          {Spaltenart::Text, QStringLiteral("Datum des Satzes vor der Änderung, wie erfasst")},
          {Spaltenart::Text, QStringLiteral("Datum des Satzes nach der Änderung, wie erfasst; beim Abschluss der "
                                            "abgeschlossene Tag")},
          {Spaltenart::Betrag, QStringLiteral("Betrag vor der Änderung; beim Abschluss der Bestand am Tagesende")},
          {Spaltenart::Betrag, QStringLiteral("Betrag nach der Änderung; beim Abschluss der gezählte Bestand")},
          {Spaltenart::Text, QStringLiteral("Beschreibung vor der Änderung")},
          {Spaltenart::Text, QStringLiteral("Beschreibung nach der Änderung")}}},
        {PruefdatenAbschluesse,
         QStringLiteral("Abschlüsse"),
         QStringLiteral("Die Tagesabschlüsse von „%1“ für Tage des Jahres %2").arg(kassenbuch, j),
         AbschluesseKopf,
         {eintragNr,
          zeit,
          {Spaltenart::Datum, QStringLiteral("der abgeschlossene Tag")},
          {Spaltenart::Zahl, QStringLiteral("Anzahl der Sätze des Kassenbuchs beim Abschluss")},
          {Spaltenart::Betrag, QStringLiteral("Bestand am Ende des Tages")},
          {Spaltenart::Betrag, QStringLiteral("gezählter Kassenbestand; leer, wo nicht gezählt wurde")}}},
    };
}

} // namespace

// Records of other years and records without a readable date are not written but counted in the
// result, so that the caller can tell how many were left out.
Pruefdaten pruefdatenSchreiben(DateiSystem &system, const QString &ordner, const QString &kassenbuch, int jahr,
                               const QString &zielordner, const QTimeZone &zone, const QDateTime &jetzt,
                               const Hinweise &hinweise)
{
    // Everything that can refuse the package before the folder is made.
    const KassenbuchLeser leser(system, ordner, kassenbuch, hinweise);
    // Read after the ledger was opened, because the closes found there help decide whether it is a
    // cash book.
    const Kontierung kontierung = kontierungLesen(system, ordner, kassenbuch, leser.abschluesse(), hinweise);
    std::optional<Protokolldatei> protokoll;
    // A ledger without a log is no error here: protokoll stays empty, and the package is made
    // without histories. Other errors pass through, and no folder exists yet.
    try {
        protokoll.emplace(system, ordner, kassenbuch);
        if (!protokoll->hinweis().isEmpty() && hinweise)
            hinweise(protokoll->hinweis());
    } catch (const KeinProtokollFehler &) {
    }

    const QString name = ohneSteuerzeichen(QFileInfo(kassenbuch).fileName());
    std::vector<Tabelle> beschrieben = tabellen(name, jahr);
    // The references stay valid because the vector neither grows nor shrinks after this. Through
    // them the loops below set vierStellen, which the index then reads.
    Tabelle &buchungen = beschrieben[0];
    Tabelle &aenderungen = beschrieben[1];
    Tabelle &abschluesse = beschrieben[2];
    // A relative target lies in the ledger's folder and not in the working directory. The messages
    // still show it as the user gave it.
    Paketordner paket(system, QDir::isRelativePath(zielordner) ? ordner + u'/' + zielordner : zielordner, zielordner);
    // The files are declared after the folder and so are destroyed before it: on an exception each
    // is closed before the folder deletes it.
    Paketdatei buchungenDatei(system, paket, buchungen.datei);
    Paketdatei aenderungenDatei(system, paket, aenderungen.datei);
    Paketdatei abschluesseDatei(system, paket, abschluesse.datei);
    aenderungenDatei.zeile(aenderungen.kopf);
    abschluesseDatei.zeile(abschluesse.kopf);

    Pruefdaten ergebnis;
    Geschichten geschichten;
    // Becomes the second line of the sums file. The leading # makes sha256sum -c skip it.
    QString protokollStand = QStringLiteral("# Änderungsprotokoll: keines; die Spalten „Erstmals gespeichert“ und "
                                            "„Änderungen“ der Buchungen sind leer.");
    if (protokoll) {
        const Protokollinhalt inhalt = protokoll->lesen([&](const Eintragsansicht &ansicht) {
            const Eintrag e = ansicht.eintrag();
            // Done before any test of the year: a record dated in this year may have been made or
            // changed while it still carried a date of another, and those entries count for its
            // history too.
            geschichten.nachtragen(e);
            if (e.art == Aenderungsart::Abschluss) {
                const std::optional<Tagesabschluss> a = abschlussDekodieren(e.neu);
                // Returning here keeps the close out of both tables; a close that stays goes into
                // the table of closes and, further down, into that of changes.
                if (!a || a->tag.year() != jahr)
                    return;
                abschluesseDatei.zeile(
                    csvZeileAus({QString::number(e.nr), verlaufZeit(e.zeitMs, zone), HeuteText(a->tag),
                                 QString::number(a->saetze), csvBetragMitVorzeichen(a->bestand),
                                 a->gezaehlt ? csvBetragMitVorzeichen(*a->gezaehlt) : QString()}));
                abschluesse.vierStellen = abschluesse.vierStellen || !zweiStellen(e);
            } else {
                const std::optional<QDate> vorher = datumDer(e.alt);
                const std::optional<QDate> nachher = datumDer(e.neu);
                // One side in the year is enough. A record whose date was changed from 30.12.2023
                // to 02.01.2024 appears in the changes of both years. A side without a readable
                // date does not count.
                if ((!vorher || vorher->year() != jahr) && (!nachher || nachher->year() != jahr))
                    return;
            }
            aenderungenDatei.zeile(verlaufZeile(e, zone));
            aenderungen.vierStellen = aenderungen.vierStellen || !zweiStellen(e);
        });
        // Known only after the reading, when lines have already been written. The exception makes
        // the folder remove them, so no package is left that rests on a broken log.
        if (inhalt.ende == Protokollinhalt::Ende::Gebrochen)
            throw Fehler(protokoll->bruchMeldung(inhalt.fehlerNr));
        // A log that merely breaks off at its end does not stop the package; the user gets a note,
        // and the entries read up to there are used.
        if (inhalt.ende == Protokollinhalt::Ende::Abgerissen && hinweise)
            hinweise(abgerissenHinweis(protokoll->name()));
        // naechsteNr is the number the next entry would get, so 8 stands for 7 entries.
        const std::int64_t eintraege = inhalt.naechsteNr - 1;
        protokollStand = QStringLiteral("# Änderungsprotokoll „%1“ bei der Ausgabe: %2 Einträge")
                             .arg(protokoll->name(), QString::number(eintraege));
        // A log without entries has no last one, and the line then leaves out the time.
        if (inhalt.letzter)
            protokollStand += QStringLiteral(", der letzte vom %1").arg(verlaufZeit(inhalt.letzter->zeitMs, zone));
        protokollStand +=
            QStringLiteral("; SHA-256 am Ende seiner Kette: %1").arg(QString::fromLatin1(inhalt.letzteSumme.toHex()));
    } else {
        ergebnis.mitProtokoll = false;
    }

    buchungenDatei.zeile(buchungen.kopf);
    leser.durchlaufen([&](SatzNr nummer, const Datensatz &satz) {
        const std::optional<QDate> datum = satzDatum(satz.Datum);
        if (!datum || datum->year() != jahr) {
            // The condition picks the counter, so each record raises exactly one of saetze,
            // andereJahre and ohneDatum.
            ++(datum ? ergebnis.andereJahre : ergebnis.ohneDatum);
            return true;
        }
        ++ergebnis.saetze;
        const Zuordnung zuordnung = kontierung.zuordnen(satz);
        // Without an entry that made the record, both columns of its history stay empty; a 0 would
        // claim that the record was never changed.
        const Satzgeschichte g = geschichten.von(nummer);
        buchungenDatei.zeile(csvZeileAus({QString::number(nummer), HeuteText(*datum),
                                          csvBetragMitVorzeichen(satz.Betrag), bewegungsartName(zuordnung.art),
                                          zuordnung.gegenkonto, csvTextFeld(feldOhneEndeLeerzeichen(satz.Beschreibung)),
                                          g.erstmalsMs ? verlaufZeit(*g.erstmalsMs, zone) : QString(),
                                          g.erstmalsMs ? QString::number(g.aenderungen) : QString()}));
        buchungen.vierStellen = buchungen.vierStellen || !zweiStellen(satz.Betrag);
        return true;
    });

    // Closing the tables gives their sums, and from here on no line can be added that would change
    // vierStellen or a sum.
    const QByteArray summeBuchungen = buchungenDatei.abschliessen();
    const QByteArray summeAenderungen = aenderungenDatei.abschliessen();
    const QByteArray summeAbschluesse = abschluesseDatei.abschliessen();
    Paketdatei index(system, paket, PruefdatenIndex);
    // The year is put in first. With chained arg calls, a file name that contains %2 would
    // otherwise be taken for the place of the next value.
    index.schreiben(indexXml(beschrieben, QStringLiteral("Datenüberlassung %1 aus „%2“").arg(jahr).arg(name)));
    const QByteArray summeIndex = index.abschliessen();

    Paketdatei summen(system, paket, PruefdatenSummen);
    // A bare line feed and not the line end of the tables, because sha256sum would take a carriage
    // return as part of the file name.
    const QString zeilenende = QStringLiteral("\n");
    summen.schreiben(
        (QStringLiteral("# SHA-256 der Dateien der Datenüberlassung von „%1“ für %2, erstellt am %3; "
                        "zu prüfen im Ordner mit „sha256sum -c %4“.\n")
             .arg(name, QString::number(jahr), verlaufZeit(jetzt.toMSecsSinceEpoch(), zone), PruefdatenSummen)
         + protokollStand + zeilenende)
            .toUtf8());
    const std::pair<const QByteArray &, const QString &> dateien[] = {{summeIndex, PruefdatenIndex},
                                                                      {summeBuchungen, PruefdatenBuchungen},
                                                                      {summeAenderungen, PruefdatenAenderungen},
                                                                      {summeAbschluesse, PruefdatenAbschluesse}};
    // The sum in hex, two blanks and the name are the form sha256sum -c reads. The names have no
    // folder, so the check has to run inside the package.
    for (const auto &[summe, datei] : dateien)
        summen.schreiben(summe + "  " + datei.toUtf8() + '\n');
    // The sum of this file is dropped, since a file cannot list its own.
    summen.abschliessen();
    // Comes last, so that the folder is kept only when every file has been written, synced and
    // closed.
    paket.fertig();
    return ergebnis;
}

} // namespace selvar
