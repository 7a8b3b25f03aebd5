// The controls of the main window with their places, sizes, captions,
// colours and fonts, and the focus order set when the window loads.

#include "ui/editor_fields.h"
#include "ui/enter_key.h"
#include "ui/layout.h"
#include "ui/main_window.h"
#include "ui/record_list.h"
#include "ui/scroll_bar.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

namespace selvar {

namespace {

QGroupBox *rahmen(QWidget *eltern, const char *name, const QRect &ort, const QString &titel)
{
    return anlegen<QGroupBox>(eltern, name, ort, titel);
}

// ausrichtung gives the horizontal side only, since the top alignment is added to it here. Without
// the argument the text stands at the left.
QLabel *bezeichnung(QWidget *eltern, const char *name, const QRect &ort, const QString &text,
                    Qt::Alignment ausrichtung = Qt::AlignLeft)
{
    auto *l = anlegen<QLabel>(eltern, name, ort, text);
    // Some of these labels later get a ledger's name or figures from anzeigen(). Qt's automatic
    // format would render a text that looks like HTML as markup; plain text shows its characters
    // as they are.
    l->setTextFormat(Qt::PlainText);
    l->setAlignment(ausrichtung | Qt::AlignTop);
    return l;
}

// A value label of the statistics: right-aligned, regular font.
QLabel *wert(QWidget *eltern, const char *name, const QRect &ort)
{
    auto *l = bezeichnung(eltern, name, ort, QString(), Qt::AlignRight);
    l->setFont(schrift(false));
    return l;
}

// The caller creates the field, so it picks the subclass (Datumsfeld or Betragsfeld), which is
// handled as a plain QLineEdit from here on. setText() emits no textEdited, so a text given here
// is not taken for typing.
QLineEdit *textfeld(QLineEdit *feld, const QString &text)
{
    feld->setFont(schrift(false));
    feld->setText(text);
    return feld;
}

// sprechname: what a screen reader says instead of a caption such as "+".
QPushButton *knopf(QWidget *eltern, const char *name, const QRect &ort, const QString &text,
                   const QString &sprechname = QString())
{
    auto *k = anlegen<QPushButton>(eltern, name, ort, text);
    // Without a spoken name the button is announced by its caption, which is enough for
    // "Auswertung".
    if (!sprechname.isEmpty())
        k->setAccessibleName(sprechname);
    k->setFont(schrift(false));
    k->setAutoDefault(false);
    enterDrueckt(*k);
    farben(k, {{QPalette::Button, k->palette().color(QPalette::Base)}});
    return k;
}

QComboBox *liste(QWidget *eltern, const char *name, const QRect &ort)
{
    auto *k = anlegen<QComboBox>(eltern, name, ort);
    k->setFont(schrift(false));
    k->setEditable(false);
    // Tab and a click give the list the focus, turning the mouse wheel over it does not. The
    // policy must not be NoFocus, or verbinden() would leave the list without the event filter
    // that reports focus changes.
    k->setFocusPolicy(Qt::StrongFocus);
    farben(k, {{QPalette::Base, Qt::white}, {QPalette::Button, Qt::white}});
    listeEinrichten(*k);
    return k;
}

} // namespace

// Has to run before verbinden(), tabReihenfolgeSetzen() and the first behandeln(), which all use
// the pointers assigned here. Each control hangs under the surface or one of its frames, so Qt
// deletes it with the window and the members own nothing.
void Selvar::steuerelementeAnlegen()
{
    auto *flaeche = new QWidget(this);
    flaeche->setObjectName(QStringLiteral("Selvar"));
    // The window cannot be resized, so whatever reaches beyond this size is cut off. Rahmen2
    // extends to 75 + 8610 = 8685 of the 8760 twips across, the scroll bar to 1200 + 3240 = 4440
    // of the 4485 down.
    flaeche->setFixedSize(pixelAusTwips(8760), pixelAusTwips(4485));
    // Children that set no font of their own inherit this one, as the captions do; fields,
    // figures, buttons and lists choose schrift(false) instead.
    flaeche->setFont(schrift(true));
    // verbinden() looks for focusable controls below the central widget, so a control placed
    // elsewhere in the window would not report its focus.
    setCentralWidget(flaeche);

    auto *rahmen2 = rahmen(flaeche, "Rahmen2", twips(75, 60, 8610, 990),
                           QStringLiteral("Listenaufstellung Einnahmen/Ausgaben"));
    bezeichnung(rahmen2, "Bezeichnung6", twips(60, 315, 120, 195), QStringLiteral("+"));
    KomboEin = liste(rahmen2, "KomboEin", twips(240, 255, 8295, 315));
    KomboEin->setAccessibleName(QStringLiteral("Einnahmen"));
    bezeichnung(rahmen2, "Label1", twips(60, 660, 120, 195), QStringLiteral("-"));
    KomboAus = liste(rahmen2, "KomboAus", twips(225, 600, 8295, 315));
    KomboAus->setAccessibleName(QStringLiteral("Ausgaben"));

    auto *rahmen1 = rahmen(flaeche, "Rahmen1", twips(105, 1080, 4575, 3330), QStringLiteral("Datensatzeditor:"));
    bezeichnung(rahmen1, "Bezeichnung1", twips(120, 480, 1695, 255), QStringLiteral("Datensatznummer.:"));
    // Wider to the right, into free space of its frame, so that
    // ‹32767 / 32767› shows whole in the substitute font.
    CtlSatzNr = bezeichnung(rahmen1, "CtlSatzNr", twips(1845, 405, 1695, 300), AnfangsPosition);
    CtlSatzNr->setFont(schrift(true, 12));
    bezeichnung(rahmen1, "Bezeichnung2", twips(120, 840, 1695, 255), QStringLiteral("Datum.................:"));
    CtlDatum = textfeld(anlegen<Datumsfeld>(rahmen1, "CtlDatum", twips(1800, 750, 1125, 285)), QString());
    CtlDatum->setAccessibleName(QStringLiteral("Datum"));
    bezeichnung(rahmen1, "Bezeichnung3", twips(120, 1200, 1695, 255), QStringLiteral("Einnahme............:"));
    CtlEin = textfeld(anlegen<Betragsfeld>(rahmen1, "CtlEin", twips(1800, 1080, 1845, 285)), LeererBetrag);
    // Blue for income and red for expenses are the same two colours that saldoTextfarbe() returns
    // for Blau and Rot.
    farben(CtlEin, {{QPalette::Base, Qt::white}, {QPalette::Text, QColor(0, 0, 255)}});
    CtlEin->setAccessibleName(QStringLiteral("Einnahme"));
    bezeichnung(rahmen1, "Bezeichnung4", twips(120, 1545, 1695, 255), QStringLiteral("Ausgabe.............:"));
    CtlAus = textfeld(anlegen<Betragsfeld>(rahmen1, "CtlAus", twips(1800, 1440, 1845, 285)), LeererBetrag);
    farben(CtlAus, {{QPalette::Text, QColor(255, 0, 0)}});
    CtlAus->setAccessibleName(QStringLiteral("Ausgabe"));
    bezeichnung(rahmen1, "Bezeichnung5", twips(120, 1920, 1695, 255), QStringLiteral("Beschreibung......:"));
    CtlBeschreibung = anlegen<Beschreibungsfeld>(rahmen1, "CtlBeschreibung", twips(1800, 1800, 2640, 1455));
    CtlBeschreibung->setFont(schrift(false));
    CtlBeschreibung->setAccessibleName(QStringLiteral("Beschreibung"));
    // Must name the same text as the box shows: anzeigen() compares the editor's description with
    // this member, not with the box, and skips the write when they are equal. textChanged is not
    // connected yet, so showing the text here does not count as an edit.
    beschreibungGezeigt_ = AnfangsBeschreibung;
    CtlBeschreibung->platzhalterZeigen(beschreibungGezeigt_);

    // Places count from the parent's corner: at 45 inside Rahmen1, which stands at 105, this frame
    // begins 150 twips from the left edge of the surface.
    auto *rahmen3 = rahmen(rahmen1, "Rahmen3", twips(45, 2190, 1695, 1095), QString());
    CtlPlus = knopf(rahmen3, "CtlPlus", twips(75, 255, 375, 285), QStringLiteral("+"),
                    QStringLiteral("Nächster Datensatz"));
    CtlPlus10 = knopf(rahmen3, "CtlPlus10", twips(510, 255, 495, 285), QStringLiteral("+10"),
                      QStringLiteral("Zehn Datensätze vor"));
    CtlPos1 = knopf(rahmen3, "CtlPos1", twips(1050, 255, 585, 285), QStringLiteral("Pos1"),
                    QStringLiteral("Erster Datensatz"));
    CtlMinus = knopf(rahmen3, "CtlMinus", twips(75, 600, 375, 285), QStringLiteral("-"),
                     QStringLiteral("Vorheriger Datensatz"));
    CtlMinus10 = knopf(rahmen3, "CtlMinus10", twips(510, 600, 495, 285), QStringLiteral("-10"),
                       QStringLiteral("Zehn Datensätze zurück"));
    CtlEnde = knopf(rahmen3, "CtlEnde", twips(1050, 600, 585, 285), QStringLiteral("Ende"),
                    QStringLiteral("Letzter Datensatz"));

    // Stands directly against Rahmen1, whose right edge is at 105 + 4575 = 4680, and ends at 4950,
    // short of Rahmen4 at 5040.
    CtlRoll = anlegen<Datensatzrollbalken>(flaeche, "CtlRoll", twips(4680, 1200, 270, 3240));
    const Rollbalken anfang;
    // The range comes before the value because setValue() clamps to the range in force; under Qt's
    // initial 0 to 99, a value of 100 would turn into 99.
    CtlRoll->setRange(anfang.minimum, anfang.maximum);
    CtlRoll->setValue(anfang.wert);
    CtlRoll->setSingleStep(anfang.kleinerSchritt);
    CtlRoll->setPageStep(anfang.grosserSchritt);
    // A drag arrives when the thumb is released; arrows and trough at once.
    CtlRoll->setTracking(false);
    CtlRoll->setAccessibleName(QStringLiteral("Datensatz"));

    auto *rahmen4 = rahmen(flaeche, "Rahmen4", twips(5040, 1080, 3630, 3330), QStringLiteral("Statistik"));
    bezeichnung(rahmen4, "Bezeichnung15", twips(150, 420, 2055, 240), QStringLiteral("aktuelle Datei...........:"));
    TXT_Datei = bezeichnung(rahmen4, "TXT_Datei", twips(120, 645, 3375, 225), QString());
    TXT_Datei->setFont(schrift(false));
    bezeichnung(rahmen4, "Bezeichnung7", twips(105, 1305, 2055, 255), QStringLiteral("Anzahl Datensätze....:"));
    // The figures reach to where their frame ends, so that sums of ten
    // integer digits show whole in the substitute font.
    TXT_SatzNr = wert(rahmen4, "TXT_SatzNr", twips(2085, 1305, 1500, 195));
    bezeichnung(rahmen4, "Bezeichnung8", twips(105, 1545, 1965, 225), QStringLiteral("Summe Einnahme......:"));
    Txt_Ein = wert(rahmen4, "Txt_Ein", twips(2085, 1560, 1500, 195));
    bezeichnung(rahmen4, "Bezeichnung9", twips(105, 1770, 1965, 225), QStringLiteral("Summe Ausgaben......:"));
    TXT_Aus = wert(rahmen4, "TXT_Aus", twips(2085, 1755, 1500, 225));
    bezeichnung(rahmen4, "Bezeichnung10", twips(120, 2145, 1980, 195), QStringLiteral("Saldo/Haben............:"));
    // Begins 30 twips further right than the sums above but is 30 narrower, so its right-aligned
    // figure ends at the same 3585 twips. anzeigen() sets its colour along with the text.
    TXT_Saldo = wert(rahmen4, "TXT_Saldo", twips(2115, 2160, 1470, 225));
    CtlStatistik = knopf(rahmen4, "CtlStatistik", twips(930, 2760, 2010, 390), QStringLiteral("Auswertung"));
}

// The lists are created first but come last here; without this chain Tab would follow the order of
// creation. A new focusable control needs its place in the array.
void Selvar::tabReihenfolgeSetzen()
{
    QWidget *const reihenfolge[] = {CtlDatum, CtlEin,     CtlAus,  CtlBeschreibung, CtlPlus,      CtlPlus10, CtlPos1,
                                    CtlMinus, CtlMinus10, CtlEnde, CtlRoll,         CtlStatistik, KomboEin,  KomboAus};
    // Links neighbours from front to back, 13 pairs for 14 controls; i + 1 keeps the last pair
    // inside the array. The direction matters, as setTabOrder() moves the second control behind
    // the first.
    for (std::size_t i = 0; i + 1 < std::size(reihenfolge); ++i)
        setTabOrder(reihenfolge[i], reihenfolge[i + 1]);
}

} // namespace selvar
