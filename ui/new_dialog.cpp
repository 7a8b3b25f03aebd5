/*
 * Builds a small fixed dialog with a name field and two buttons, and has the editor create a
 * ledger under the typed name. Typing writes straight to the editor's Dateiname, while creation
 * waits for ok(), reached by button or Enter.
 */
#include "ui/new_dialog.h"

#include "editor/editor_state.h"
#include "ui/dialog_layout.h"
#include "ui/enter_key.h"
#include "ui/message_box.h"

#include <QLineEdit>
#include <QPushButton>
#include <limits>

namespace selvar {

Anlegen::Anlegen(Editor &editor, Meldungen &meldungen, QWidget *eltern)
    : QDialog(eltern), editor_(editor), meldungen_(meldungen)
{
    festenDialogEinrichten(*this, QStringLiteral("Lw:\\Pfad\\Dateiname der anzulegenden Datei"),
                           twips(1620, 2775, 5310, 945));

    text1_ = steuerelement<QLineEdit>(*this, "Text1", twips(105, 75, 5085, 315));
    auto *befehl1 = steuerelement<QPushButton>(*this, "Befehl1", twips(2520, 480, 1305, 375));
    auto *befehl2 = steuerelement<QPushButton>(*this, "Befehl2", twips(3930, 480, 1245, 375));

    text1_->setMaxLength(std::numeric_limits<int>::max());
    text1_->setAccessibleName(QStringLiteral("Dateiname"));
    befehl1->setText(QStringLiteral("OK"));
    befehl2->setText(QStringLiteral("Abbrechen"));
    // With auto-default on, QDialog would also click a button on Enter in the name field, running
    // ok() a second time.
    for (QPushButton *befehl : {befehl1, befehl2}) {
        befehl->setAutoDefault(false);
        befehl->setDefault(false);
        enterDrueckt(*befehl);
    }
    setTabOrder(text1_, befehl1);
    setTabOrder(befehl1, befehl2);
    text1_->setFocus();

    // Every change of the name, the preset one included, is the name to open next.
    connect(text1_, &QLineEdit::textChanged, this, [this](const QString &text) { editor_.global().Dateiname = text; });
    // Enter in the name is OK; Escape, as in every dialog, Abbrechen.
    connect(text1_, &QLineEdit::returnPressed, this, &Anlegen::ok);
    connect(befehl1, &QPushButton::clicked, this, &Anlegen::ok);
    // Cancelling creates nothing, but this dialog does not restore the earlier Dateiname.
    connect(befehl2, &QPushButton::clicked, this, &Anlegen::reject);

    // Must follow the textChanged connection, or the preset would not reach Dateiname.
    text1_->setText(StandardKassenbuch);
}

void Anlegen::ok()
{
    // The ledger is created first, then its warnings appear over the still open dialog, which
    // closes with or without them.
    zeigen(meldungen_, this, editor_.kassenbuchAnlegen(text1_->text()));
    accept();
}

} // namespace selvar
