#include "export/history.h"

#include "store/change_log_owner.h"
#include "store/change_log_source.h"
#include "store/change_log_verdict.h"

#include <QFileInfo>

#include <QDateTime>
#include <QDir>
#include <QRegularExpression>

#include <cerrno>
#include <cstdlib>
#include <limits>
#include <sys/stat.h>

namespace selvar {

namespace {

QString absoluterPfad(const QString &ordner, const QString &name)
{
    return QDir::isRelativePath(name) ? ordner + QLatin1Char('/') + name : name;
}

// The file under nummer, whole, as the table reads it.
QByteArray ganzeDatei(const Dateien &dateien, std::int16_t nummer)
{
    QByteArray bytes(qsizetype(dateien.laenge(nummer)), Qt::Uninitialized);
    grossePaginierung(bytes);
    bytes.truncate(qsizetype(dateien.bytesLesen(nummer, 0, bytes.data(), std::size_t(bytes.size()))));
    return bytes;
}

// The file opened for reading only, by bytes: no lock and no journal, and a
// FIFO, a directory or a device is refused before anything is read.
QByteArray dateiLesen(DateiSystem &system, const QString &ordner, const QString &name, int satzlaenge)
{
    Dateien dateien(system, ordner);
    const std::int16_t nummer = dateien.freieNummer();
    dateien.oeffnen(name, nummer, satzlaenge, Zugang::NurLesen);
    return ganzeDatei(dateien, nummer);
}

// The log beside the ledger's own file, as the store keeps it; named as the
// user named the ledger unless that name is a symbolic link.
QString protokollName(DateiSystem &system, const QString &ordner, const QString &kassenbuch)
{
    const QString pfad = absoluterPfad(ordner, kassenbuch);
    struct stat st;
    if (system.linkStatus(pfad, &st) == 0 && S_ISLNK(st.st_mode)) {
        const QString echt = system.echterPfad(pfad);
        if (!echt.isEmpty())
            return protokollPfad(echt);
    }
    return protokollPfad(kassenbuch);
}

// The log's handle in its table.
constexpr std::int16_t ProtokollNummer = 1;

// The log as the history reads it, through the table that opened it.
class Tabellenquelle : public Dateiquelle {
public:
    explicit Tabellenquelle(const Dateien &dateien) : Dateiquelle(dateien.laenge(ProtokollNummer)), dateien_(dateien) {}

protected:
    std::size_t lesen(std::int64_t ab, char *ziel, std::size_t laenge) override
    {
        return dateien_.bytesLesen(ProtokollNummer, ab, ziel, laenge);
    }
    std::int64_t datenAb(std::int64_t ab) override { return dateien_.datenAb(ProtokollNummer, ab); }

private:
    const Dateien &dateien_;
};

// The whole quotient rounded towards minus infinity, for times before 1970.
std::int64_t floorDiv(std::int64_t zaehler, std::int64_t nenner)
{
    return zaehler / nenner - (zaehler % nenner < 0 ? 1 : 0);
}

// The Julian day of 1970-01-01.
constexpr std::int64_t JulianischerTag1970 = 2440588;

QString zweiStellen(int zahl)
{
    return QStringLiteral("%1").arg(zahl, 2, 10, QLatin1Char('0'));
}

int versatzUm(const QTimeZone &zone, std::int64_t ms)
{
    return zone.offsetFromUtc(QDateTime::fromMSecsSinceEpoch(ms, QTimeZone::utc()));
}

// The first moment at which the zone's clocks show datum and zeit, nullopt
// where they skip it. A local time has the offset the zone has a day before
// it or the one it has a day after: where both fit, the clocks showed it
// twice.
std::optional<std::int64_t> ersteOrtszeit(QDate datum, QTime zeit, const QTimeZone &zone)
{
    constexpr std::int64_t TagMs = 24 * 60 * 60 * 1000;
    const std::int64_t wanduhr = QDateTime(datum, zeit, QTimeZone::utc()).toMSecsSinceEpoch();
    std::optional<std::int64_t> erste;
    for (const std::int64_t abstand : {-TagMs, TagMs}) {
        const std::int64_t versatzMs = std::int64_t(versatzUm(zone, wanduhr + abstand)) * 1000;
        const std::int64_t ms = wanduhr - versatzMs;
        if (std::int64_t(versatzUm(zone, ms)) * 1000 == versatzMs && (!erste || ms < *erste))
            erste = ms;
    }
    return erste;
}

} // namespace

Protokolldatei::Protokolldatei(DateiSystem &system, const QString &ordner, const QString &kassenbuch)
    : system_(system), ordner_(ordner), kassenbuch_(kassenbuch), name_(protokollName(system, ordner, kassenbuch)),
      datei_(system, ordner)
{
    const QString neben = QFileInfo(absoluterPfad(ordner_, name_)).path();
    struct stat kasse;
    const bool kassenbuchDa = system_.pfadStatus(absoluterPfad(ordner_, kassenbuch_), &kasse) == 0;
    struct stat st;
    if (system_.pfadStatus(absoluterPfad(ordner_, name_), &st) != 0 && errno == ENOENT) {
        // A ledger renamed in its folder whose log still has its old name.
        const QString alt = kassenbuchDa
                              ? verlassenesProtokoll(system_, neben, std::uint64_t(kasse.st_ino), kasse.st_uid)
                              : QString();
        if (alt.isEmpty())
            throw KeinProtokollFehler(
                QStringLiteral("Zu „%1“ gibt es kein Änderungsprotokoll: „%2“ fehlt.").arg(kassenbuch_, name_));
        const QString erwartet = name_;
        name_ = QDir::isRelativePath(kassenbuch_) ? QDir(ordner_).relativeFilePath(alt) : alt;
        hinweis_ = QStringLiteral("Das Änderungsprotokoll von „%1“ steht noch unter ihrem früheren Namen als „%2“; "
                                  "beim nächsten Öffnen zum Bearbeiten bekommt es den Namen „%3“.")
                       .arg(kassenbuch_, name_, erwartet);
    }
    // Read by single bytes: the log has no records.
    datei_.oeffnen(name_, ProtokollNummer, 1, Zugang::NurLesen);
    char anfang[8];
    if (!protokollKennung(QByteArrayView(anfang, qsizetype(datei_.bytesLesen(ProtokollNummer, 0, anfang, 8)))))
        throw Fehler(QStringLiteral("„%1“ ist kein Änderungsprotokoll von Selvar.").arg(name_));
    // A read that fails here fails the history's own read again, after the
    // entries before it: the check leaves it to that read.
    if (kassenbuchDa && hinweis_.isEmpty()) {
        try {
            eigenesPruefen(neben, kasse);
        } catch (const DateiFehler &) {
        }
    }
}

void Protokolldatei::eigenesPruefen(const QString &neben, const struct stat &kasse) const
{
    // Quick looks first, so that a log that follows the ledger is read only
    // once: the write header of its first write; whether it recorded an
    // identity at all, for one that never did follows no other file; and
    // the last write header in its last block, which is the last of all
    // where there is one. Only a log that none of them clears is read
    // whole, for the last identity it kept.
    const auto kennungIn = [this](std::int64_t ab, std::int64_t anzahl) {
        QByteArray bytes(qsizetype(std::max<std::int64_t>(anzahl, 0)), Qt::Uninitialized);
        bytes.truncate(qsizetype(datei_.bytesLesen(ProtokollNummer, ab, bytes.data(), std::size_t(bytes.size()))));
        return letzteKennungVermutet(bytes);
    };
    constexpr std::int64_t Rest = 1 << 20;
    const std::int64_t laenge = datei_.laenge(ProtokollNummer);
    const std::uint64_t eigene = std::uint64_t(kasse.st_ino);
    Tabellenquelle quelle(datei_);
    if (kennungIn(0, ProtokollKopfLaenge + SchreibkopfLaenge) == eigene || !schreibkennungIrgendwo(quelle)
        || kennungIn(std::max<std::int64_t>(0, laenge - Rest), std::min(laenge, Rest)) == eigene)
        return;
    const QString andere = andereDateiDesProtokolls(system_, neben, protokollLesen(quelle).kennung, kasse);
    if (!andere.isEmpty())
        throw Fehler(QStringLiteral("„%1“ hat noch kein eigenes Änderungsprotokoll: „%2“ hält die Geschichte der "
                                    "Datei, die jetzt „%3“ heißt.")
                         .arg(kassenbuch_, name_, QFileInfo(andere).fileName()));
}

Protokollinhalt Protokolldatei::lesen(const AnsichtBesuchen &besuchen, std::optional<std::int64_t> bisMs) const
{
    const auto gelesen = [this](const AnsichtBesuchen &wer, std::optional<std::int64_t> bis) {
        Tabellenquelle quelle(datei_);
        return protokollLesenOhneKopie(quelle, wer, bis);
    };
    Protokollinhalt ganz = gelesen(bisMs ? nullptr : besuchen, std::nullopt);
    if (!bisMs)
        return beurteilt(std::move(ganz), std::nullopt);
    return beurteilt(std::move(ganz), gelesen(besuchen, bisMs));
}

Protokollinhalt Protokolldatei::lesenMitSummen(const EintragMitSumme &besuchen) const
{
    Tabellenquelle quelle(datei_);
    return beurteilt(protokollLesenMitSummen(quelle, besuchen), std::nullopt);
}

Protokollinhalt Protokolldatei::beurteilt(Protokollinhalt ganz, std::optional<Protokollinhalt> zumZeitpunkt) const
{
    // Decided over the whole log, as the next open of the ledger decides.
    // Of what the verdict says, the history needs only whether the chain
    // breaks, and for that the ledger only where the last entry may be a
    // torn store: everything else it would be read for (which of the two
    // holds the state) is the open's business.
    const bool kassenbuchNoetig = ganz.ende == Protokollinhalt::Ende::Gebrochen && ganz.vielleichtAbgerissen;
    Protokollbefund befund = protokollBefund(std::move(ganz), [&]() -> std::optional<QByteArray> {
        return kassenbuchNoetig ? kassenbuchBytes() : std::nullopt;
    });
    Protokollinhalt inhalt = zumZeitpunkt ? std::move(*zumZeitpunkt) : std::move(befund.inhalt);
    if (befund.art == Protokollbefund::Art::Gebrochen) {
        inhalt.ende = Protokollinhalt::Ende::Gebrochen;
        return inhalt;
    }
    // A store's entry that a crash tore, which never reached the ledger.
    if (befund.abgerissen) {
        inhalt.ende = Protokollinhalt::Ende::Abgerissen;
        inhalt.vielleichtAbgerissen = false;
    }
    return inhalt;
}

std::optional<QByteArray> Protokolldatei::kassenbuchBytes() const
{
    try {
        return dateiLesen(system_, ordner_, kassenbuch_, SatzLaenge);
    } catch (const DateiFehler &) {
        return std::nullopt; // nothing to compare with
    }
}

QString Protokolldatei::bruchMeldung(std::int64_t fehlerNr) const
{
    if (fehlerNr == 0)
        return QStringLiteral("Das Änderungsprotokoll „%1“ ist beschädigt: sein Kopf stimmt nicht.").arg(name_);
    return QStringLiteral("Das Änderungsprotokoll „%1“ ist ab Eintrag %2 beschädigt oder nachträglich verändert "
                          "worden: dort bricht die Kette seiner Prüfsummen ab.")
        .arg(name_, QString::number(fehlerNr));
}

namespace {

// Two digits of a number from 0 to 99 at ziel.
void zweiZiffern(char *ziel, std::int64_t zahl)
{
    ziel[0] = char('0' + zahl / 10);
    ziel[1] = char('0' + zahl % 10);
}

} // namespace

int Verlaufszeit::versatz(std::int64_t zeitMs)
{
    if (zeitMs >= von_ && zeitMs <= bis_)
        return versatz_;
    const QDateTime zeit = QDateTime::fromMSecsSinceEpoch(zeitMs, zone_);
    versatz_ = zeit.offsetFromUtc();
    von_ = zeitMs;
    bis_ = zeitMs;
    // The stretch between the zone's transitions around the moment, from
    // the second moment asked on: a single one needs none.
    if (gefragt_ && zone_.hasTransitions()) {
        const QTimeZone::OffsetData vorher = zone_.previousTransition(zeit.addMSecs(1));
        const QTimeZone::OffsetData danach = zone_.nextTransition(zeit);
        if (vorher.atUtc.isValid() && vorher.offsetFromUtc == versatz_)
            von_ = vorher.atUtc.toMSecsSinceEpoch();
        bis_ = danach.atUtc.isValid() ? danach.atUtc.toMSecsSinceEpoch() - 1 : std::numeric_limits<std::int64_t>::max();
    }
    gefragt_ = true;
    return versatz_;
}

void Verlaufszeit::anhaengen(QByteArray &ziel, std::int64_t zeitMs)
{
    const int versatz = this->versatz(zeitMs);
    const int minuten = std::abs(versatz) / 60;
    // The local time's fields by the calendar's arithmetic: Qt's generic
    // formatting costs more than the rest of a line of the history.
    const std::int64_t ortsSekunden = floorDiv(zeitMs, 1000) + versatz;
    const std::int64_t tage = floorDiv(ortsSekunden, 86400);
    const std::int64_t imTag = ortsSekunden - tage * 86400;
    int jahr = 0;
    int monat = 0;
    int tag = 0;
    QDate::fromJulianDay(tage + JulianischerTag1970).getDate(&jahr, &monat, &tag);
    if (jahr < 1000 || jahr > 9999) {
        // Qt's ISO form writes "Z" for UTC; the history always gives the offset.
        const QDateTime zeit = QDateTime::fromMSecsSinceEpoch(zeitMs, zone_);
        ziel += (zeit.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss")) + (versatz < 0 ? u'-' : u'+')
                 + zweiStellen(minuten / 60) + u':' + zweiStellen(minuten % 60))
                    .toUtf8();
        return;
    }
    char text[] = "0000-00-00T00:00:00+00:00";
    zweiZiffern(text, jahr / 100);
    zweiZiffern(text + 2, jahr % 100);
    zweiZiffern(text + 5, monat);
    zweiZiffern(text + 8, tag);
    zweiZiffern(text + 11, imTag / 3600);
    zweiZiffern(text + 14, imTag / 60 % 60);
    zweiZiffern(text + 17, imTag % 60);
    text[19] = versatz < 0 ? '-' : '+';
    zweiZiffern(text + 20, minuten / 60);
    zweiZiffern(text + 23, minuten % 60);
    ziel.append(text, sizeof text - 1);
}

QString verlaufZeit(std::int64_t zeitMs, const QTimeZone &zone)
{
    QByteArray text;
    Verlaufszeit(zone).anhaengen(text, zeitMs);
    return QString::fromUtf8(text);
}

std::optional<std::int64_t> zeitpunktLesen(QStringView text, const QTimeZone &zone)
{
    static const QRegularExpression muster(QStringLiteral("^([0-9]{4})-([0-9]{2})-([0-9]{2})"
                                                          "(?:T([0-9]{2}):([0-9]{2})(?::([0-9]{2}))?"
                                                          "(Z|[+-][0-9]{2}:[0-9]{2})?)?$"));
    const QRegularExpressionMatch teile = muster.match(text.toString());
    if (!teile.hasMatch())
        return std::nullopt;
    const auto zahl = [&](int teil, int ohne) {
        return teile.capturedView(teil).isEmpty() ? ohne : teile.capturedView(teil).toInt();
    };
    const QDate datum(zahl(1, 0), zahl(2, 0), zahl(3, 0));
    const QTime zeit(zahl(4, 23), zahl(5, 59), zahl(6, 59), 999);
    if (!datum.isValid() || !zeit.isValid())
        return std::nullopt;
    const QStringView versatz = teile.capturedView(7);
    if (versatz.isEmpty())
        return ersteOrtszeit(datum, zeit, zone);
    if (versatz == u"Z")
        return QDateTime(datum, zeit, QTimeZone::utc()).toMSecsSinceEpoch();
    const int minuten = versatz.sliced(4, 2).toInt();
    const QTimeZone fest((versatz.front() == u'-' ? -60 : 60) * (versatz.sliced(1, 2).toInt() * 60 + minuten));
    // QTimeZone takes offsets of up to 14 hours.
    if (minuten >= 60 || !fest.isValid())
        return std::nullopt;
    return QDateTime(datum, zeit, fest).toMSecsSinceEpoch();
}

QString keinZeitpunktMeldung(const QString &text)
{
    return QStringLiteral("„%1“ ist kein Zeitpunkt: bitte JJJJ-MM-TT oder JJJJ-MM-TTTHH:MM[:SS] in der Ortszeit "
                          "angeben, etwa 2026-12-24 oder 2026-12-24T18:30, oder mit dem Abstand zu UTC, etwa "
                          "2026-10-25T02:30+01:00 oder 2026-10-25T01:30Z.")
        .arg(text);
}

QByteArray standZumZeitpunkt(DateiSystem &system, const QString &ordner, const QString &kassenbuch, std::int64_t bisMs,
                             const QTimeZone &zone)
{
    const Protokolldatei protokoll(system, ordner, kassenbuch);
    Protokollinhalt inhalt = protokoll.lesen({}, bisMs);
    if (inhalt.ende == Protokollinhalt::Ende::Gebrochen)
        throw Fehler(protokoll.bruchMeldung(inhalt.fehlerNr)
                     + QStringLiteral(" Ein früherer Stand lässt sich daraus nicht sicher herstellen."));
    if (!inhalt.beginnMs)
        throw Fehler(QStringLiteral("Das Änderungsprotokoll „%1“ enthält noch keine Änderung.").arg(protokoll.name()));
    if (bisMs < *inhalt.beginnMs)
        throw Fehler(QStringLiteral("Der erste Eintrag des Änderungsprotokolls „%1“ ist von %2; einen früheren "
                                    "Stand kennt es nicht.")
                         .arg(protokoll.name(), verlaufZeit(*inhalt.beginnMs, zone)));
    return std::move(inhalt.stand);
}

} // namespace selvar
