#pragma once

// The user actions of a sequence, drawn at random, and the start files.

#include "session_model.h"

#include <QMap>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QString>

struct Aktion {
    enum class Art { Knopf, Tippen, FokusTaste, Rollen, Auswerten, ListenWahl, Anlegen, Oeffnen };
    Art art = Art::Auswerten;
    modell::Knopf knopf = modell::Knopf::Plus;
    modell::Fokus feld = modell::Fokus::Datum;
    QString text;  // what is typed: into a field, or the new ledger's name
    int taste = 0; // focus key, Qt key code
    // Scroll bar: a slider action, or SliderNoAction to drag it to wert.
    QAbstractSlider::SliderAction rollAktion = QAbstractSlider::SliderNoAction;
    int wert = 0;
    bool einnahmen = true; // which list
    int index = 0;
    bool ok = true; // the new-ledger dialog left with OK or Abbrechen

    QString beschreiben() const;
};

// The scroll bar as the user finds it.
struct Rollstand {
    int minimum = 1;
    int maximum = 10000;
    int wert = 1;
    int kleinerSchritt = 1;
    int grosserSchritt = 1;
};

// The position the scroll bar takes from the action, as the toolkit clamps it.
int rollZiel(const Rollstand &stand, const Aktion &aktion);

Aktion zufaelligeAktion(QRandomGenerator &zufall, const modell::Sitzung &sitzung, int folge);

// The files of a sequence's working folder at start: SELVAR.SLV (missing,
// empty, a blank byte or records) and sometimes a second ledger B.SLV.
QMap<QString, QByteArray> zufaelligeDateien(QRandomGenerator &zufall);
