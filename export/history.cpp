#include "export/history.h"

#include "store/change_log_source.h"
#include "store/change_log_verdict.h"

#include <QDateTime>
#include <QDir>
#include <QRegularExpression>

#include <cerrno>
#include <cstdlib>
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

QString zweiStellen(int zahl)
{
    return QStringLiteral("%1").arg(zahl, 2, 10, QLatin1Char('0'));
}

} // namespace

Protokolldatei::Protokolldatei(DateiSystem &system, const QString &ordner, const QString &kassenbuch)
    : system_(system), ordner_(ordner), kassenbuch_(kassenbuch), name_(protokollName(system, ordner, kassenbuch)),
      datei_(system, ordner)
{
    struct stat st;
    if (system_.pfadStatus(absoluterPfad(ordner_, name_), &st) != 0 && errno == ENOENT)
        throw Fehler(QStringLiteral("Zu „%1“ gibt es kein Änderungsprotokoll: „%2“ fehlt.").arg(kassenbuch_, name_));
    // Read by single bytes: the log has no records.
    datei_.oeffnen(name_, ProtokollNummer, 1, Zugang::NurLesen);
    char anfang[8];
    if (!protokollKennung(QByteArrayView(anfang, qsizetype(datei_.bytesLesen(ProtokollNummer, 0, anfang, 8)))))
        throw Fehler(QStringLiteral("„%1“ ist kein Änderungsprotokoll von Selvar.").arg(name_));
}

Protokollinhalt Protokolldatei::lesen(const std::function<void(const Eintrag &)> &besuchen,
                                      std::optional<std::int64_t> bisMs) const
{
    const auto gelesen = [this](const std::function<void(const Eintrag &)> &wer, std::optional<std::int64_t> bis) {
        Tabellenquelle quelle(datei_);
        return protokollLesen(quelle, wer, bis);
    };
    // Decided over the whole log, as the next open of the ledger decides.
    Protokollbefund befund = protokollBefund(gelesen(bisMs ? nullptr : besuchen, std::nullopt),
                                             [this] { return kassenbuchBytes(); });
    Protokollinhalt inhalt = bisMs ? gelesen(besuchen, bisMs) : std::move(befund.inhalt);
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

QString verlaufZeit(std::int64_t zeitMs, const QTimeZone &zone)
{
    const QDateTime zeit = QDateTime::fromMSecsSinceEpoch(zeitMs, zone);
    const int versatz = zeit.offsetFromUtc();
    const int minuten = std::abs(versatz) / 60;
    // Qt's ISO form writes "Z" for UTC; the history always gives the offset.
    return zeit.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss")) + (versatz < 0 ? u'-' : u'+')
         + zweiStellen(minuten / 60) + u':' + zweiStellen(minuten % 60);
}

std::optional<std::int64_t> zeitpunktLesen(QStringView text, const QTimeZone &zone)
{
    static const QRegularExpression muster(
        QStringLiteral("^([0-9]{4})-([0-9]{2})-([0-9]{2})(?:T([0-9]{2}):([0-9]{2})(?::([0-9]{2}))?)?$"));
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
    const QDateTime zeitpunkt(datum, zeit, zone);
    // A time the zone skips comes back as another one.
    if (!zeitpunkt.isValid() || zeitpunkt.date() != datum || zeitpunkt.time() != zeit)
        return std::nullopt;
    return zeitpunkt.toMSecsSinceEpoch();
}

QString keinZeitpunktMeldung(const QString &text)
{
    return QStringLiteral("„%1“ ist kein Zeitpunkt: bitte JJJJ-MM-TT oder JJJJ-MM-TTTHH:MM[:SS] in der Ortszeit "
                          "angeben, etwa 2026-12-24 oder 2026-12-24T18:30.")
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
