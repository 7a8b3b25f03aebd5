/*
 * Builds the German messages of the program's errors. Each constructor completes its text before
 * it calls its base class, so the finished sentence travels up to Fehler, which keeps it for both
 * what() and meldung(). File errors put an operation and a reason into a common sentence, and
 * systemGrund supplies such reasons from errno values.
 */
#include "ledger/errors.h"

#include <cerrno>

namespace selvar {

// what() gives the text as UTF-8 bytes; the QString is kept beside it so that meldung() needs no
// conversion back.
Fehler::Fehler(const QString &meldung) : std::runtime_error(meldung.toStdString()), meldung_(meldung) {}

UeberlaufFehler::UeberlaufFehler(const QString &was) : Fehler(QStringLiteral("Überlauf: %1").arg(was)) {}

// Derives from Fehler directly, so a handler for DateiFehler does not catch it.
KeinKassenbuchFehler::KeinKassenbuchFehler()
    : Fehler(QStringLiteral("Es ist keine Datei geöffnet. Im Menü „Datei“ lässt sich eine Datei öffnen "
                            "oder neu anlegen."))
{
}

namespace {

// vorgang has to be a participle and grund a fragment without a full stop, because the sentence
// supplies the rest: ‹geöffnet› and ‹Zugriff verweigert› give ‹… konnte nicht geöffnet werden:
// Zugriff verweigert.›
QString dateiMeldung(const QString &datei, const QString &vorgang, const QString &grund)
{
    // One multi-argument arg() so that a "%" in a file name is not taken
    // for a placeholder.
    if (datei.isEmpty())
        return QStringLiteral("Die Datei konnte nicht %1 werden: %2.").arg(vorgang, grund);
    return QStringLiteral("Die Datei „%1“ konnte nicht %2 werden: %3.").arg(datei, vorgang, grund);
}

} // namespace

// The reason is kept on its own as well, so that a handler can put it into another sentence
// without taking the message apart.
DateiFehler::DateiFehler(const QString &datei, const QString &vorgang, const QString &grund)
    : Fehler(dateiMeldung(datei, vorgang, grund)), grund_(grund)
{
}

// The comparison picks the wording: 12 records now against 10 before gives ‹angefügt, sie enthält
// jetzt 12 statt 10›. Equal counts would get the text for removed records, so the counts must
// differ. Both texts take the numbers in the same order, which lets one pair of arg() calls serve
// them.
SatzAnzahlGeaendertFehler::SatzAnzahlGeaendertFehler(const QString &datei, std::int64_t imFile, std::int64_t bisher)
    : DateiFehler(datei, QStringLiteral("geschrieben"),
                  (imFile > bisher
                       ? QStringLiteral("ein anderes Programm hat Datensätze angefügt, sie enthält jetzt %1 statt %2")
                       : QStringLiteral("ein anderes Programm hat Datensätze entfernt, sie enthält nur noch "
                                        "%1 statt %2"))
                      .arg(imFile)
                      .arg(bisher)),
      imFile_(imFile), bisher_(bisher)
{
}

// The system's own texts are English here, so the program has its own.
QString systemGrund(int errnoWert)
{
    // The texts are fragments without a full stop, made to stand after the colon in a DateiFehler
    // message. errno is passed in as a value, so a caller has to save it before another call can
    // change it.
    switch (errnoWert) {
    case ENOENT: return QStringLiteral("Datei oder Verzeichnis nicht gefunden");
    case EACCES: return QStringLiteral("Zugriff verweigert");
    case EPERM: return QStringLiteral("Vorgang nicht erlaubt");
    case EISDIR: return QStringLiteral("es ist ein Verzeichnis");
    case ENOTDIR: return QStringLiteral("ein Teil des Pfades ist kein Verzeichnis");
    case ENOSPC: return QStringLiteral("kein Platz mehr auf dem Datenträger");
    case EFBIG: return QStringLiteral("die Datei ist zu groß");
    case EROFS: return QStringLiteral("das Dateisystem ist schreibgeschützt");
    case EIO: return QStringLiteral("Ein-/Ausgabefehler des Geräts");
    case ENAMETOOLONG: return QStringLiteral("der Dateiname ist zu lang");
    case ELOOP: return QStringLiteral("zu viele symbolische Verknüpfungen");
    case EMFILE: return QStringLiteral("das Programm hat zu viele Dateien geöffnet");
    case ENFILE: return QStringLiteral("im System sind zu viele Dateien geöffnet");
    case EBUSY: return QStringLiteral("Gerät oder Datei ist belegt");
    case EDQUOT: return QStringLiteral("das Speicherkontingent ist erschöpft");
    case ENXIO: return QStringLiteral("Gerät oder Adresse nicht vorhanden");
    case ENODEV: return QStringLiteral("kein passendes Gerät vorhanden");
    case ETXTBSY: return QStringLiteral("die Datei wird gerade ausgeführt");
    case EINVAL: return QStringLiteral("ungültiges Argument");
    case EEXIST: return QStringLiteral("die Datei existiert bereits");
    // EWOULDBLOCK has the same value on Linux and is covered here; a case of its own would be a
    // duplicate and not compile.
    case EAGAIN: return QStringLiteral("die Datei ist vorübergehend nicht verfügbar");
    case EINTR: return QStringLiteral("der Vorgang wurde unterbrochen");
    case EBADF: return QStringLiteral("ungültiger Dateideskriptor");
    case ESPIPE: return QStringLiteral("die Datei erlaubt kein Positionieren");
    case ESTALE: return QStringLiteral("die Datei ist auf dem Server nicht mehr vorhanden");
    case ENOMEM: return QStringLiteral("nicht genügend Speicher");
    // An unlisted value keeps its number, so that the cause can still be looked up.
    default: return QStringLiteral("Systemfehler %1").arg(errnoWert);
    }
}

} // namespace selvar
