#pragma once

// What a sequence runs against: the editor logic driven as the window would
// drive it, or the real main window driven through its widgets.

#include "user_actions.h"

#include "editor/editor_state.h"
#include "editor/entry_rules.h"
#include "evaluation/evaluation.h"
#include "ui/answering_messages.h"

#include <QStringList>
#include <memory>
#include <optional>

namespace selvar {
class Selvar;
}

struct Beobachtung {
    int satz = 0;
    int anzahl = 0;
    QString datum, ein, aus, beschreibung;
    QList<int> listeEin, listeAus; // record numbers of the list entries
    QStringList meldungen;         // texts of the boxes shown so far
    std::optional<modell::Fokus> fokus;
    Rollstand roll;
};

class Pruefling {
public:
    virtual ~Pruefling() = default;
    // ziel: for a scroll action, the position it gives the scroll bar.
    virtual void ausfuehren(const Aktion &aktion, int ziel) = 0;
    virtual Beobachtung beobachten() const = 0;
};

// Syncs cost time and the test checks contents only.
class OhneSichern : public selvar::DateiSystem {
public:
    int datenSichern(int) override { return 0; }
    int verzeichnisSichern(const QString &) override { return 0; }
};

// The Editor and the evaluation called as the window's handlers call them;
// the focus rules run where the focus would move, amounts are typed through
// ZifferFilter, and the two dialogs are used without being shown.
class EditorPruefling : public Pruefling {
public:
    // Works in ordner, the sequence's working folder.
    EditorPruefling(selvar::DateiSystem &system, const QString &ordner);
    void ausfuehren(const Aktion &aktion, int ziel) override;
    Beobachtung beobachten() const override;

private:
    void fokusNach(modell::Fokus neu);
    void bedienen(const Aktion &aktion, int ziel);

    selvar::Editor editor_;
    selvar::Auswertungsanzeige anzeige_;
    selvar::AntwortendeMeldungen meldungen_;
    QStringList fehler_;
    modell::Fokus fokus_ = modell::Fokus::Datum;
};

// The main window, shown offscreen and active, used as a user would: focus
// into a control, then its click, typed keys, scroll actions, list picks
// and the menu commands with their modal dialogs.
class FensterPruefling : public Pruefling {
public:
    FensterPruefling(selvar::DateiSystem &system, const QString &ordner);
    ~FensterPruefling() override;
    bool bereit() const;
    void ausfuehren(const Aktion &aktion, int ziel) override;
    Beobachtung beobachten() const override;

private:
    template <typename W = QWidget>
    W *kind(const char *name) const;
    void menue(const char *befehl, const std::function<void(QWidget &dialog)> &imDialog);

    selvar::AntwortendeMeldungen meldungen_;
    std::unique_ptr<selvar::Selvar> fenster_;
    bool aktiv_ = false;
};
