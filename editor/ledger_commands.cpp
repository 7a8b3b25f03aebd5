// The commands of the two dialogs, each to its result: creating an empty
// ledger and switching to another one.

#include "editor/editor_state.h"

#include "ledger/errors.h"

#include <utility>

namespace selvar {

namespace {

// What went wrong, to follow a sentence of the caller's: the system's reason
// for a file error, the whole message for any other.
QString fehlerGrund(const Fehler &fehler)
{
    if (const auto *dateiFehler = dynamic_cast<const DateiFehler *>(&fehler))
        return dateiFehler->grund();
    return fehler.meldung();
}

// Runs one step of creating a ledger. A step that fails is passed over and
// the next one follows: once the file could not be opened, the steps after
// it fail in turn on the handle that was never bound.
template <typename Schritt>
void versuchen(Schritt schritt)
{
    try {
        schritt();
    } catch (const Fehler &) {
    }
}

QString anlegenFehlgeschlagen(const QString &name, const Fehler &fehler)
{
    return name.isEmpty()
             ? QStringLiteral("Es ist kein Dateiname angegeben; es wurde keine Datei angelegt.")
             : QStringLiteral("Die Datei „%1“ kann nicht angelegt werden: %2.").arg(name, fehlerGrund(fehler));
}

QString oeffnenFehlgeschlagen(const Fehler &fehler, const QString &datei, const QString &zusatz)
{
    QString text = QStringLiteral("Die Datei „%1“ kann nicht geöffnet werden: %2.").arg(datei, fehlerGrund(fehler));
    if (!zusatz.isEmpty())
        text += QStringLiteral("\n\n") + zusatz;
    return text;
}

} // namespace

Rueckmeldung Editor::kassenbuchWechseln()
{
    Rueckmeldung rueckmeldung{QStringLiteral("Datei öffnen"), {}};
    const QString bisher = offenesKassenbuch();
    const QString gewaehlt = naechstesKassenbuch();
    try {
        kassenbuchOeffnen();
    } catch (const Fehler &fehler) {
        // The program goes back to the ledger it had open, if it had one.
        const QString zusatz = bisher.isEmpty()
                                 ? QString()
                                 : QStringLiteral("Die bisherige Datei „%1“ wird wieder geöffnet.").arg(bisher);
        rueckmeldung.warnungen.append(oeffnenFehlgeschlagen(fehler, gewaehlt, zusatz));
        if (!bisher.isEmpty()) {
            global_.Dateiname = bisher;
            try {
                kassenbuchOeffnen();
            } catch (const Fehler &nochmals) {
                rueckmeldung.warnungen.append(oeffnenFehlgeschlagen(nochmals, bisher, {}));
            }
        }
    }
    return rueckmeldung;
}

Rueckmeldung Editor::kassenbuchAnlegen(const QString &name)
{
    Rueckmeldung rueckmeldung{QStringLiteral("Datei anlegen"), {}};
    std::int16_t nummer = 0;
    versuchen([&] { nummer = dateien_.freieNummer(); });
    try {
        dateien_.oeffnen(name, nummer, 1);
    } catch (const Fehler &fehler) {
        rueckmeldung.warnungen.append(anlegenFehlgeschlagen(name, fehler));
    }
    // A length that cannot be read counts as 0.
    bool leer = true;
    versuchen([&] { leer = dateien_.laenge(nummer) == 0; });
    if (leer)
        versuchen([&] { dateien_.bytesSchreiben(nummer, 1, QByteArrayLiteral(" ")); });
    versuchen([&] { dateien_.schliessen(nummer); });
    return rueckmeldung;
}

QStringList Editor::hinweiseAbholen()
{
    QStringList hinweise = dateien_.hinweiseAbholen() + std::exchange(hinweise_, {});
    if (!kassenhinweis_.isEmpty())
        hinweise.append(std::exchange(kassenhinweis_, {}));
    return hinweise;
}

} // namespace selvar
