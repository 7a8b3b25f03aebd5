#include "editor/entry_rules.h"

#include "editor/editor_state.h"

#include <QtCore/qnamespace.h>

namespace selvar {

namespace {

const QString ZiffernUndPunkt = QStringLiteral("1234567890.");
constexpr int Leerzeichen = 32;
constexpr int Komma = 44;
constexpr int Punkt = 46;
constexpr int Tilde = 126;

// One amount per record: leaving a field that holds a positive amount while
// the other one holds one too clears the other one.
void anderenBetragLeeren(const QString &verlassen, QString &anderer)
{
    if (TextWert(verlassen) > 0 && TextWert(anderer) > 0)
        anderer = LeererBetrag;
}

} // namespace

int ZifferFilter(QStringView text, int zeichenCode)
{
    // Blank, control characters (Backspace, Enter, the clipboard keys) and
    // everything from "~" on pass untouched.
    if (zeichenCode <= Leerzeichen || zeichenCode >= Tilde)
        return zeichenCode;
    const bool hatPunkt = text.contains(QLatin1Char('.'));
    if (zeichenCode == Komma)
        return hatPunkt ? 0 : Punkt;
    if (!ZiffernUndPunkt.contains(QChar(zeichenCode)))
        return 0;
    if (zeichenCode == Punkt && hatPunkt)
        return 0;
    return zeichenCode;
}

QString ziffernGefiltert(QStringView text, QStringView bleibt, QStringView eingabe)
{
    QString eingefuegt;
    for (QChar zeichen : eingabe) {
        const QString davor = eingefuegt.isEmpty() ? text.toString() : bleibt.toString() + eingefuegt;
        if (const int code = ZifferFilter(davor, zeichen.unicode()))
            eingefuegt.append(QChar(code));
    }
    return eingefuegt;
}

void Editor::einVerlassen()
{
    anderenBetragLeeren(felder_.CtlEin, felder_.CtlAus);
}

void Editor::ausVerlassen()
{
    anderenBetragLeeren(felder_.CtlAus, felder_.CtlEin);
}

void Editor::datumBetreten()
{
    // Only a record the count does not include yet gets today's date. The
    // date the program fills in is none the user typed.
    if (global_.Satz > global_.Anzahl) {
        felder_.CtlDatum = heuteText();
        if (neuerSatz_)
            neuerSatz_->datum = felder_.CtlDatum;
    }
}

void Editor::fokusWechsel(std::optional<Feld> von, std::optional<Feld> nach)
{
    if (von == nach)
        return;
    if (von == Feld::Ein)
        einVerlassen();
    else if (von == Feld::Aus)
        ausVerlassen();
    if (nach == Feld::Datum)
        datumBetreten();
}

int virtuellerTastenCode(int qtTaste)
{
    switch (qtTaste) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return TasteEnter;
    case Qt::Key_Up: return TasteHoch;
    case Qt::Key_Down: return TasteRunter;
    default: return 0;
    }
}

std::optional<Feld> fokusZiel(Feld von, int tastenCode)
{
    switch (tastenCode) {
    case TasteEnter:
        if (von == Feld::Beschreibung)
            return std::nullopt; // a new line in the description
        [[fallthrough]];
    case TasteRunter:
        switch (von) {
        case Feld::Datum: return Feld::Ein;
        case Feld::Ein: return Feld::Aus;
        case Feld::Aus: return Feld::Beschreibung;
        case Feld::Beschreibung: return Feld::Datum;
        }
        break;
    case TasteHoch:
        switch (von) {
        case Feld::Datum: return Feld::Beschreibung;
        case Feld::Ein: return Feld::Datum;
        case Feld::Aus: return Feld::Ein;
        case Feld::Beschreibung: return Feld::Aus;
        }
        break;
    }
    return std::nullopt;
}

} // namespace selvar
