/*
 * Turns the settings file beside a ledger into an Einstellungen value. einstellungenLesen finds
 * the file, checks it before and after opening and passes its bytes to einstellungenAusText, which
 * has einstellungszeilen split them into keys and values. Quoted keys go to regelLesen, the others
 * through Schluesseltabelle to the reader of their key. A reader returns an empty string when it
 * took the value, else the reason, which becomes an error with the line number. Accounts and rules
 * are checked against those set before them, so the lines have to be handled in file order.
 */
#include "store/settings_file.h"

#include "ledger/errors.h"
#include "store/file_messages.h"

#include <QStringConverter>
#include <QStringList>

#include <algorithm>
#include <array>
#include <cerrno>
#include <fcntl.h>
#include <iterator>
#include <optional>
#include <sys/stat.h>
#include <utility>

namespace selvar {

namespace {

// What the user reads about the file.

Fehler zeilenFehler(const QString &datei, int zeile, const QString &grund)
{
    // The texts go in with a single arg call, so a "%2" inside a file name or a quoted value is
    // not taken for a placeholder.
    return Fehler(QStringLiteral("In der Einstellungsdatei „%1“ ist Zeile %2 fehlerhaft: %3.")
                      .arg(datei, QString::number(zeile), grund));
}

// A hint and not an error: einstellungenLesen returns it beside default settings, and the caller
// can go on.
QString nichtGelesenHinweis(const QString &datei, const QString &grund)
{
    return QStringLiteral("Die Einstellungsdatei „%1“ wurde nicht gelesen, weil sie %2. Es gelten die "
                          "Voreinstellungen.")
        .arg(datei, grund);
}

const QString IstVerknuepfung = QStringLiteral("eine symbolische Verknüpfung ist");

constexpr int KontoStellenMin = 4;
constexpr int KontoStellenMax = 8;

// The value of a key that is switched on or off.
QString jaNein(const QString &schluessel, const QString &wert, bool &ziel)
{
    // Compared exactly, so "Ja" is refused, and ziel then keeps its value.
    if (wert != u"ja" && wert != u"nein")
        return QStringLiteral("„%1“ ist „ja“ oder „nein“, nicht „%2“").arg(schluessel, wert);
    ziel = wert == u"ja";
    return {};
}

const QString KontoForm = QStringLiteral("ein Konto aus %1 bis %2 Ziffern").arg(KontoStellenMin).arg(KontoStellenMax);

// Only the ASCII digits count, not those of other scripts that QChar::isDigit would take. The
// empty text is excluded by itself, because all_of is true for an empty range.
bool nurZiffern(QStringView wert)
{
    return !wert.isEmpty() && std::all_of(wert.begin(), wert.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

bool istKonto(QStringView wert)
{
    return wert.size() >= KontoStellenMin && wert.size() <= KontoStellenMax && nurZiffern(wert);
}

// Why an account may not stand beside those set before; empty where it may.
QString gleichVieleStellen(const QString &konto, const Einstellungen &e)
{
    // 0 means that no account is set yet, and then any length istKonto allows will do. After
    // "Zahlungskonto = 1200" a five-digit "84000" is refused, whichever key or rule names it.
    const int stellen = e.kontenstellen();
    if (stellen == 0 || stellen == konto.size())
        return {};
    return QStringLiteral("das Konto „%1“ hat %2 Ziffern, die Konten davor %3; alle Konten haben gleich viele Ziffern")
        .arg(konto, QString::number(konto.size()), QString::number(stellen));
}

QString kontoLesen(const QString &schluessel, const QString &wert, const Einstellungen &e, QString &ziel)
{
    if (!istKonto(wert))
        return QStringLiteral("„%1“ ist %2, nicht „%3“").arg(schluessel, KontoForm, wert);
    if (QString grund = gleichVieleStellen(wert, e); !grund.isEmpty())
        return grund;
    // Set only after both checks, so a refused value does not become the length the next account
    // is measured against.
    ziel = wert;
    return {};
}

QString kontenrahmenLesen(const QString &schluessel, const QString &wert, std::optional<Kontenrahmen> &ziel)
{
    // The names come from kontenrahmenName, so the file's spelling and the program's are the same
    // text.
    for (const Kontenrahmen rahmen : {Kontenrahmen::Skr03, Kontenrahmen::Skr04})
        if (wert == kontenrahmenName(rahmen)) {
            ziel = rahmen;
            return {};
        }
    return QStringLiteral("„%1“ ist „SKR03“ oder „SKR04“, nicht „%2“").arg(schluessel, wert);
}

// One of the tax adviser's numbers, from von to bis.
QString nummerLesen(const QString &schluessel, const QString &wert, int von, int bis, std::optional<int> &ziel)
{
    // Seven digits fit an int, and 9999999 is the largest limit in the table. Anything longer or
    // not purely digits becomes 0, which lies below both lower limits in use (1 and 1001) and is
    // refused by the range check. Leading zeros count towards the seven: "0001001" is 1001,
    // "00001001" is refused.
    const int zahl = wert.size() <= 7 && nurZiffern(wert) ? wert.toInt() : 0;
    if (zahl < von || zahl > bis)
        return QStringLiteral("„%1“ ist eine Zahl von %2 bis %3, nicht „%4“")
            .arg(schluessel, QString::number(von), QString::number(bis), wert);
    ziel = zahl;
    return {};
}

// A quoted key: "Text" = KONTO [Art].
QString regelLesen(const Einstellungszeile &zeile, Einstellungen &e)
{
    // simplified() turns each run of blanks into one space, so "4400   Privat" gives exactly two
    // parts. One part alone means Betrieb; with two, the second has to be one of the three names;
    // three or more leave artGelesen false and are refused.
    const QStringList teile = zeile.wert.simplified().split(u' ');
    Bewegungsart art = Bewegungsart::Betrieb;
    bool artGelesen = teile.size() == 1;
    for (const Bewegungsart a : {Bewegungsart::Betrieb, Bewegungsart::Privat, Bewegungsart::Geldtransit})
        if (teile.size() == 2 && teile[1] == bewegungsartName(a)) {
            art = a;
            artGelesen = true;
        }
    if (!artGelesen || !istKonto(teile[0]))
        return QStringLiteral("die Regel „%1“ nennt %2 und danach wahlweise „Betrieb“, „Privat“ oder „Geldtransit“, "
                              "nicht „%3“")
            .arg(zeile.schluessel, KontoForm, zeile.wert);
    if (QString grund = gleichVieleStellen(teile[0], e); !grund.isEmpty())
        return grund;
    // The first rule that matches counts: a text that holds an earlier
    // rule's text is always matched by that rule first.
    for (const Kontierungsregel &frueher : e.regeln)
        if (zeile.schluessel.contains(frueher.text, Qt::CaseInsensitive))
            return QStringLiteral("die Regel „%1“ greift nie, denn jede Beschreibung mit „%1“ enthält auch „%2“ aus "
                                  "Zeile %3")
                .arg(zeile.schluessel, frueher.text, QString::number(frueher.zeile));
    // The order in the file is kept, since it decides which rule matches first. "Miete Lager"
    // before "Miete" passes the check above and both can apply; the other way round the longer
    // text is refused.
    e.regeln.push_back(Kontierungsregel{zeile.zeile, zeile.schluessel, teile[0], art});
    return {};
}

// A key the file may set, and how its value goes into the settings: empty
// when the key takes the value, else why not.
struct Schluessel {
    QStringView name;
    // A plain function pointer, so the lambdas in the table must not capture anything; what they
    // change is reached through ziel.
    QString (*lesen)(const QString &schluessel, const QString &wert, Einstellungen &ziel);
};

// The keys; a new one is a line here and a member of Einstellungen.
const Schluessel Schluesseltabelle[] = {
    {u"Kassenbuch", [](const QString &s, const QString &w, Einstellungen &e) { return jaNein(s, w, e.kassenbuch); }},
    {u"Inhaber",
     [](const QString &, const QString &w, Einstellungen &e) {
         // Any text will do: zeileLesen has already trimmed it and refused an empty one.
         e.inhaber = w;
         return QString();
     }},
    {u"Kontenrahmen",
     [](const QString &s, const QString &w, Einstellungen &e) { return kontenrahmenLesen(s, w, e.kontenrahmen); }},
    {u"Zahlungskonto",
     [](const QString &s, const QString &w, Einstellungen &e) { return kontoLesen(s, w, e, e.zahlungskonto); }},
    {u"Einnahmen",
     [](const QString &s, const QString &w, Einstellungen &e) { return kontoLesen(s, w, e, e.einnahmen); }},
    {u"Ausgaben", [](const QString &s, const QString &w, Einstellungen &e) { return kontoLesen(s, w, e, e.ausgaben); }},
    {u"Beraternummer", [](const QString &s, const QString &w,
                          Einstellungen &e) { return nummerLesen(s, w, 1001, 9999999, e.beraternummer); }},
    {u"Mandantennummer", [](const QString &s, const QString &w,
                            Einstellungen &e) { return nummerLesen(s, w, 1, 99999, e.mandantennummer); }},
};

// The result points into Schluesseltabelle itself, because einstellungenAusText works out the
// key's index from it. Upper and lower case differ; an unknown key gives nullptr.
const Schluessel *schluesselFinden(const Einstellungszeile &zeile)
{
    for (const Schluessel &s : Schluesseltabelle)
        if (s.name == zeile.schluessel)
            return &s;
    return nullptr;
}

QString unbekannt(const QString &schluessel)
{
    QStringList namen;
    // Taken from the table, so that a new key also appears in this message.
    for (const Schluessel &s : Schluesseltabelle)
        namen.append(u'„' + s.name.toString() + u'“');
    return QStringLiteral("der Schlüssel „%1“ ist unbekannt (bekannt: %2)")
        .arg(schluessel, namen.join(QStringLiteral(", ")));
}

// The key and value of one line of text; nothing for a blank or comment line.
std::optional<Einstellungszeile> zeileLesen(const QString &text, int nr, const QString &datei)
{
    Einstellungszeile zeile{nr, {}, false, {}};
    QStringView rest = QStringView(text).trimmed();
    // The quoted key is taken off before comments are cut, so it may contain "#" and "=". From
    // "Rechnung #5" = 4400 # Lager come the key Rechnung #5 and the value 4400. The next quotation
    // mark ends the key; there is no escape for one inside it.
    if (rest.startsWith(u'"')) {
        const qsizetype ende = rest.indexOf(u'"', 1);
        if (ende < 0)
            throw zeilenFehler(datei, nr,
                               QStringLiteral("das Anführungszeichen vor dem Schlüssel wird nicht geschlossen"));
        zeile.schluessel = rest.sliced(1, ende - 1).toString();
        zeile.inAnfuehrungszeichen = true;
        rest = rest.sliced(ende + 1);
    }
    // The first "#" after the key starts the comment, also in the middle of a value: "Inhaber = A
    // # B" sets A.
    if (const qsizetype kommentar = rest.indexOf(u'#'); kommentar >= 0)
        rest.truncate(kommentar);
    // A quoted key with nothing behind it is no blank line; it goes on and fails for the missing
    // "=".
    if (!zeile.inAnfuehrungszeichen && rest.trimmed().isEmpty())
        return std::nullopt;

    // The first "=" divides the line, so "Inhaber = a=b" has the value "a=b". Without one the
    // whole rest is taken here, which keeps first() in range until the check below throws.
    const qsizetype gleich = rest.indexOf(u'=');
    const QStringView vorDemGleich = rest.first(gleich < 0 ? rest.size() : gleich).trimmed();
    if (gleich < 0 || (zeile.inAnfuehrungszeichen && !vorDemGleich.isEmpty()))
        throw zeilenFehler(datei, nr, QStringLiteral("auf den Schlüssel folgt kein „=“"));
    if (!zeile.inAnfuehrungszeichen)
        zeile.schluessel = vorDemGleich.toString();
    // Reached by a line that begins with "=" as well as by an empty pair of quotation marks.
    if (zeile.schluessel.isEmpty())
        throw zeilenFehler(datei, nr, QStringLiteral("vor dem „=“ fehlt der Schlüssel"));
    zeile.wert = rest.sliced(gleich + 1).trimmed().toString();
    if (zeile.wert.isEmpty())
        throw zeilenFehler(datei, nr, QStringLiteral("nach dem „=“ fehlt der Wert"));
    return zeile;
}

// Closes a descriptor when the read ends, however it ends.
class Deskriptor {
public:
    Deskriptor(DateiSystem &system, int fd) : system_(system), fd_(fd) {}
    ~Deskriptor() { system_.schliessen(fd_); }
    // A copy would close the same descriptor a second time, when the number may already belong to
    // another file.
    Deskriptor(const Deskriptor &) = delete;
    Deskriptor &operator=(const Deskriptor &) = delete;

private:
    DateiSystem &system_;
    int fd_;
};

// Why the file that st describes is not read; empty where it is.
QString fremdGrund(const struct stat &st, const QString &kassenbuchPfad, uid_t kassenbuchBesitzer)
{
    if (S_ISLNK(st.st_mode))
        return IstVerknuepfung;
    if (!S_ISREG(st.st_mode))
        return QStringLiteral("keine gewöhnliche Datei ist");
    // Measured against the ledger's owner as the caller passes it, not against the user the
    // program runs as.
    if (st.st_uid != kassenbuchBesitzer)
        return QStringLiteral("nicht dem Besitzer der Datei „%1“ gehört").arg(kassenbuchPfad);
    return {};
}

} // namespace

bool Einstellungen::kontiert() const
{
    // Only what concerns accounts counts: Kassenbuch, Inhaber, Beraternummer and Mandantennummer
    // alone leave this false.
    return kontenrahmen || !zahlungskonto.isEmpty() || !einnahmen.isEmpty() || !ausgaben.isEmpty() || !regeln.empty();
}

int Einstellungen::kontenstellen() const
{
    // The first account found speaks for all, because gleichVieleStellen lets no other length in
    // while the file is read. 0 means there is no account, neither under a key nor in a rule.
    for (const QString *konto : {&zahlungskonto, &einnahmen, &ausgaben})
        if (!konto->isEmpty())
            return int(konto->size());
    return regeln.empty() ? 0 : int(regeln.front().konto.size());
}

QString kontenrahmenName(Kontenrahmen rahmen)
{
    // kontenrahmenLesen compares the file's values with these names; a changed spelling here
    // changes which files are accepted.
    return rahmen == Kontenrahmen::Skr03 ? QStringLiteral("SKR03") : QStringLiteral("SKR04");
}

QString bewegungsartName(Bewegungsart art)
{
    // There is no default label, so the compiler can warn when a new Bewegungsart has no name
    // here. regelLesen reads the file by these names too.
    switch (art) {
    case Bewegungsart::Betrieb: return QStringLiteral("Betrieb");
    case Bewegungsart::Privat: return QStringLiteral("Privat");
    case Bewegungsart::Geldtransit: return QStringLiteral("Geldtransit");
    }
    return {};
}

QString einstellungenPfad(DateiSystem &system, const QString &kassenbuchPfad)
{
    // For a link the settings lie beside the file it leads to: if kasse.dat links to
    // /daten/buch.dat, the path is /daten/buch.dat.einstellungen. Where the real path cannot be
    // found, the path as given is used.
    QString beiDerDatei = kassenbuchPfad;
    struct stat st;
    if (system.linkStatus(kassenbuchPfad, &st) == 0 && S_ISLNK(st.st_mode)) {
        const QString echt = system.echterPfad(kassenbuchPfad);
        if (!echt.isEmpty())
            beiDerDatei = echt;
    }
    return beiDerDatei + QStringLiteral(".einstellungen");
}

std::vector<Einstellungszeile> einstellungszeilen(const QByteArray &bytes, const QString &datei)
{
    const QByteArray bom = QByteArrayLiteral("\xEF\xBB\xBF");
    // Left in place, the mark would become part of the first line and its key would be unknown.
    const QByteArray text = bytes.startsWith(bom) ? bytes.sliced(bom.size()) : bytes;
    std::vector<Einstellungszeile> zeilen;
    int nr = 0;
    // Lines ending in CR LF work too, because zeileLesen trims the CR as white space. Blank and
    // comment lines are counted, so nr is the line an editor shows.
    for (const QByteArray &roh : text.split('\n')) {
        ++nr;
        // A byte order mark inside the text is a character of its line, and
        // a sequence cut off at the line's end is an error.
        QStringDecoder utf8(QStringDecoder::Utf8,
                            QStringDecoder::Flag::ConvertInitialBom | QStringDecoder::Flag::Stateless);
        const QString zeile = utf8(roh);
        if (utf8.hasError())
            throw zeilenFehler(datei, nr, QStringLiteral("sie ist kein gültiges UTF-8"));
        if (std::optional<Einstellungszeile> gelesen = zeileLesen(zeile, nr, datei))
            zeilen.push_back(std::move(*gelesen));
    }
    return zeilen;
}

Einstellungen einstellungenAusText(const QByteArray &bytes, const QString &datei)
{
    Einstellungen einstellungen;
    // One entry for each row of the table, at the same index; 0 can stand for "not set" because
    // lines are numbered from 1.
    std::array<int, std::size(Schluesseltabelle)> ersteZeile{}; // 0: not set yet
    for (const Einstellungszeile &zeile : einstellungszeilen(bytes, datei)) {
        if (zeile.inAnfuehrungszeichen) {
            if (const QString grund = regelLesen(zeile, einstellungen); !grund.isEmpty())
                throw zeilenFehler(datei, zeile.zeile, grund);
            // A rule needs no entry in ersteZeile: a repeated text contains itself, so regelLesen
            // refuses it.
            continue;
        }
        const Schluessel *schluessel = schluesselFinden(zeile);
        if (!schluessel)
            throw zeilenFehler(datei, zeile.zeile, unbekannt(zeile.schluessel));
        int &erste = ersteZeile[std::size_t(schluessel - Schluesseltabelle)];
        if (erste != 0)
            throw zeilenFehler(datei, zeile.zeile,
                               QStringLiteral("der Schlüssel „%1“ steht schon in Zeile %2")
                                   .arg(zeile.schluessel, QString::number(erste)));
        erste = zeile.zeile;
        if (const QString grund = schluessel->lesen(zeile.schluessel, zeile.wert, einstellungen); !grund.isEmpty())
            throw zeilenFehler(datei, zeile.zeile, grund);
    }
    return einstellungen;
}

// There are three ways out. No file gives default settings without a hint; a file that fremdGrund
// turns down gives default settings with one; a file that cannot be opened or read, is too large
// or has a faulty line throws, so that mistakes in it do not pass unnoticed.
Einstellungsfund einstellungenLesen(DateiSystem &system, const QString &kassenbuchPfad, uid_t kassenbuchBesitzer)
{
    const QString pfad = einstellungenPfad(system, kassenbuchPfad);
    struct stat amPfad;
    if (system.linkStatus(pfad, &amPfad) != 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return {};
        throw DateiFehler(pfad, dateitexte::geoeffnet, systemGrund(errno));
    }
    if (const QString grund = fremdGrund(amPfad, kassenbuchPfad, kassenbuchBesitzer); !grund.isEmpty())
        return {{}, nichtGelesenHinweis(pfad, grund)};

    // O_NONBLOCK keeps the open from hanging on a FIFO that took the path after the check.
    const int fd = system.oeffnen(pfad, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0);
    if (fd < 0) {
        if (errno == ENOENT) // gone meanwhile
            return {};
        if (errno == ELOOP) // a link put there meanwhile
            return {{}, nichtGelesenHinweis(pfad, IstVerknuepfung)};
        throw DateiFehler(pfad, dateitexte::geoeffnet, systemGrund(errno));
    }
    // From here on each return and throw closes fd.
    const Deskriptor offenHalten(system, fd);
    struct stat offen;
    if (system.status(fd, &offen) != 0)
        throw DateiFehler(pfad, dateitexte::geoeffnet, systemGrund(errno));
    // The path may have changed hands between lstat and open, so the open file must have the same
    // device and inode. Owner and kind are checked again on the descriptor, since they too may
    // have changed.
    const QString grund = offen.st_dev != amPfad.st_dev || offen.st_ino != amPfad.st_ino
                            ? QStringLiteral("während des Öffnens durch eine andere Datei ersetzt wurde")
                            : fremdGrund(offen, kassenbuchPfad, kassenbuchBesitzer);
    if (!grund.isEmpty())
        return {{}, nichtGelesenHinweis(pfad, grund)};
    // Checked before the buffer is allocated; a file of exactly the limit is still read. The shift
    // by 20 turns bytes into MiB.
    if (offen.st_size > EinstellungenGroesste)
        throw DateiFehler(pfad, dateitexte::gelesen,
                          QStringLiteral("sie ist größer als %1 MiB").arg(EinstellungenGroesste >> 20));

    QByteArray bytes(qsizetype(offen.st_size), Qt::Uninitialized);
    std::size_t gelesen = 0;
    if (const int fehler = ganzLesen(system, fd, bytes.data(), std::size_t(bytes.size()), 0, gelesen))
        throw DateiFehler(pfad, dateitexte::gelesen, systemGrund(fehler));
    // The file may have shrunk since status; only the bytes really read are parsed.
    bytes.truncate(qsizetype(gelesen));
    return {einstellungenAusText(bytes, pfad), {}};
}

} // namespace selvar
