#include "editor/editor_state.h"

#include "editor/announcement.h"
#include "ledger/record_date.h"
#include "ledger/windows1252.h"

#include <QFileInfo>
#include <QScopeGuard>

#include <utility>

namespace selvar {

Editor::Editor(DateiSystem &system, QString ordner, Uhr heute)
    : dateien_(system, std::move(ordner)), heute_(std::move(heute))
{
}

QString Editor::heuteText() const
{
    return HeuteText(heute_());
}

QString Editor::ansageAbholen()
{
    return std::exchange(ansage_, QString());
}

void Editor::positionAnsagen()
{
    ansagen(positionsAnsage(global_.Satz, global_.Anzahl));
}

void Editor::SatzLesen(SatzNr n)
{
    if (n == 0)
        return;
    Datensatz &puffer = global_.Puffer;
    puffer = dateien_.datensatzLesen(global_.DateiNr, n);
    felder_.CtlDatum = puffer.Datum;
    const int vorzeichen = puffer.Betrag.vorzeichen();
    felder_.CtlEin = vorzeichen > 0 ? zahlTextGetrimmt(puffer.Betrag) : LeererBetrag;
    felder_.CtlAus = vorzeichen < 0 ? betragsgroesseText(puffer.Betrag) : LeererBetrag;
    beschreibung_ = Beschreibungstext(puffer.Beschreibung);
    felder_.CtlBeschreibung = beschreibung_.feldText();
    felder_.festgeschrieben = festschreibungVon(n, puffer);
}

std::optional<QDate> Editor::festschreibungVon(SatzNr n, const Datensatz &satz) const
{
    const Abschlussstand &stand = dateien_.abschluesse(global_.DateiNr);
    if (!stand.festgeschrieben(n, satzDatum(satz.Datum)))
        return std::nullopt;
    return stand.letzter->tag;
}

void Editor::satzAufrufen(SatzNr n)
{
    SatzLesen(n);
    global_.Satz = n;
    neuerSatz_.reset();
}

Geld Editor::betragAusFeldern() const
{
    const Geld bisher = global_.Puffer.Betrag;
    if (TextWert(felder_.CtlEin) > 0)
        return geldAusText(felder_.CtlEin);
    if (TextWert(felder_.CtlAus) > 0) {
        // An expense shown as loaded keeps the exact amount (see above).
        if (bisher.vorzeichen() < 0 && felder_.CtlAus == betragsgroesseText(bisher))
            return bisher;
        return -geldAusText(felder_.CtlAus);
    }
    // No amount in either field: the record keeps the one it had.
    return bisher;
}

void Editor::SatzSchreiben(SatzNr n)
{
    if (n == 0)
        return;
    Datensatz &puffer = global_.Puffer;
    const Datensatz geladen = puffer;
    const Beschreibungstext geladeneBeschreibung = beschreibung_;
    puffer.Datum = Festtext(inWindows1252(felder_.CtlDatum), DatumBreite);
    puffer.Betrag = betragAusFeldern();
    // A description the user did not change keeps the buffer's exact text,
    // and so does every line break an edit did not touch.
    beschreibung_ = beschreibungImFeld();
    puffer.Beschreibung = Festtext(beschreibung_.dateiText(), BeschreibungBreite);
    try {
        dateien_.datensatzSchreiben(global_.DateiNr, n, puffer);
    } catch (const SatzAnzahlGeaendertFehler &fehler) {
        if (kassenbuch_)
            kassenbestaendeLesen();
        anFremdeAenderungAnpassen(fehler);
    } catch (const FestgeschriebenFehler &) {
        // A closed day: the fields keep what was typed, the buffer the
        // record as it was loaded, as if no store had been tried.
        puffer = geladen;
        beschreibung_ = geladeneBeschreibung;
        throw;
    }
    // A record stored past the count is counted at once, so that no later
    // append can number a new record over it.
    if (n > global_.Anzahl)
        global_.Anzahl = n;
    kassenbestandNachziehen(n, puffer);
}

void Editor::anFremdeAenderungAnpassen(const SatzAnzahlGeaendertFehler &fehler)
{
    // The numbers follow the file's F records; what was typed stays in the
    // fields and becomes a record the next move stores without writing over
    // another program's records and without leaving zero records: record
    // F + 1 where it was a new one or lies past the file's end now.
    const SatzNr imFile = satzNr(fehler.imFile());
    const SatzNr bisher = satzNr(fehler.bisher());
    const bool neuerSatz = global_.Satz > bisher || global_.Satz > imFile;
    const SatzNr satz = neuerSatz ? satzNr(imFile + 1) : global_.Satz;
    SatzNr anzahl = std::max(satzNr(imFile + (global_.Anzahl - bisher)), imFile);
    if (satz > anzahl && imFile < bisher)
        anzahl = satz; // appending after the last record, not into an empty ledger
    Rollbalken &roll = felder_.CtlRoll;
    const SatzNr maximum = std::max(roll.minimum, satzNr(roll.maximum + (anzahl - global_.Anzahl)));
    global_.Satz = satz;
    global_.Anzahl = anzahl;
    roll.setBereich(roll.minimum, maximum);
    PositionZeigen();
    const QString wo = neuerSatz ? QStringLiteral("steht jetzt als Satz %1 im Editor").arg(satz)
                                 : QStringLiteral("bleibt Satz %1").arg(satz);
    throw DateiFehler(dateien_.name(global_.DateiNr), QStringLiteral("geschrieben"),
                      fehler.grund()
                          + QStringLiteral(". Der Satz im Editor wurde nicht gespeichert, damit kein anderer "
                                           "Datensatz überschrieben wird und keine leeren Sätze entstehen; er %1 "
                                           "und wird mit dem nächsten Schritt gespeichert")
                                .arg(wo));
}

void Editor::PositionZeigen()
{
    felder_.CtlSatzNr = zahlTextGetrimmt(global_.Satz) + QStringLiteral(" /") + ZahlText(global_.Anzahl);
}

void Editor::EditorLeeren()
{
    felder_.CtlDatum = heuteText();
    felder_.CtlEin = LeererBetrag;
    felder_.CtlAus = LeererBetrag;
    global_.Puffer = Datensatz{};
    beschreibung_ = Beschreibungstext(global_.Puffer.Beschreibung);
    felder_.CtlBeschreibung = beschreibung_.feldText();
    felder_.festgeschrieben.reset();
}

Beschreibungstext Editor::beschreibungImFeld() const
{
    Beschreibungstext text = beschreibung_;
    text.bearbeitet(felder_.CtlBeschreibung);
    return text;
}

void Editor::beschreibungBearbeitet(const QString &text)
{
    beschreibung_ = beschreibungImFeld();
    beschreibung_.bearbeitet(text);
    felder_.CtlBeschreibung = text;
}

qsizetype Editor::beschreibungsLaenge(const QString &text) const
{
    return beschreibungImFeld().dateiLaenge(text);
}

void Editor::oeffnenUndZaehlen()
{
    felder_.schreibschutz = Schreibschutz::Keiner;
    felder_.festgeschrieben.reset();
    neuerSatz_.reset();
    try {
        global_.DateiNr = dateien_.freieNummer();
        dateien_.oeffnen(global_.Dateiname, global_.DateiNr, SatzLaenge);
        felder_.TXT_Datei = global_.Dateiname;
        schreibschutzZeigen();
        global_.Anzahl = kassenbuchSatzAnzahl(dateien_, global_.DateiNr);
        global_.Satz = global_.Anzahl;
        if (global_.Anzahl == 0) {
            global_.Satz = 1; // the first record to be entered
            neuerSatz_ = feldtexte();
        } else {
            SatzLesen(global_.Satz);
        }
        kassenbuchEinrichten();
    } catch (...) {
        // Nothing may be stored into a ledger whose count or last record is
        // unknown: without an open file every later store fails instead. Nor
        // does the window go on naming the ledger closed before, or its
        // position: it stands as after a start that failed.
        dateien_.alleSchliessen();
        felder_.schreibschutz = Schreibschutz::Keiner;
        felder_.festgeschrieben.reset();
        kassenbuch_ = false;
        kassenbestaende_.reset();
        felder_.TXT_Datei.clear();
        felder_.CtlSatzNr = AnfangsPosition;
        throw;
    }
    QString datei = QFileInfo(global_.Dateiname).fileName();
    if (felder_.schreibschutz != Schreibschutz::Keiner)
        datei += SchreibgeschuetztZusatz;
    ansagen(kassenbuchAnsage(datei, global_.Satz, global_.Anzahl));
}

void Editor::start(const QString &kassenbuch)
{
    global_.Dateiname = kassenbuch;
    oeffnenUndZaehlen();
    PositionZeigen();
    rollNachziehen(global_.Satz);
}

void Editor::schreibschutzZeigen()
{
    const Schreibschutz schutz = dateien_.schreibschutz(global_.DateiNr);
    if (schutz == felder_.schreibschutz)
        return;
    // From editable to read-only, at the open or when the log's check finds it broken.
    felder_.schreibschutz = schutz;
    felder_.TXT_Datei += SchreibgeschuetztZusatz;
}

void Editor::leerlauf()
{
    if (global_.DateiNr == 0 || !dateien_.istOffen(global_.DateiNr))
        return;
    dateien_.pruefungStarten(global_.DateiNr);
    dateien_.vorratErneuern(global_.DateiNr);
}

void Editor::nachDemOeffnenPruefen(std::function<void()> geprueft)
{
    dateien_.nachDemOeffnenPruefen([this, geprueft = std::move(geprueft)] {
        if (dateien_.istOffen(global_.DateiNr))
            schreibschutzZeigen();
        if (geprueft)
            geprueft();
    });
}

void Editor::herunterfahren()
{
    // What the close logged of changes made outside goes unsaid: the
    // program ends, and a box would hold up the end a logout asks for.
    const auto ungesagt = qScopeGuard([this] { dateien_.hinweiseAbholen(); });
    dateien_.alleSchliessen();
}

void Editor::kassenbuchOeffnen()
{
    EditorLeeren();
    dateien_.alleSchliessen();
    global_.Dateiname = naechstesKassenbuch();
    oeffnenUndZaehlen();
    PositionZeigen();
}

QString Editor::naechstesKassenbuch() const
{
    return global_.Dateiname.isEmpty() ? StandardKassenbuch : global_.Dateiname;
}

QString Editor::offenesKassenbuch() const
{
    return dateien_.istOffen(global_.DateiNr) ? dateien_.name(global_.DateiNr) : QString();
}

void Editor::kassenbuchNoetig() const
{
    if (!dateien_.istOffen(global_.DateiNr))
        throw KeinKassenbuchFehler();
}

} // namespace selvar
