#include "ui/new_dialog.h"

#include "editor/editor_state.h"
#include "ledger/errors.h"
#include "ui/dialog_layout.h"
#include "ui/message_box.h"

#include <QLineEdit>
#include <QPushButton>
#include <limits>
#include <optional>

namespace selvar {

namespace {

// Runs one step of OK. A step that fails is passed over and the next one
// follows: once the file could not be opened, the steps after it fail in
// turn on the handle that was never bound.
template <typename Schritt>
void versuchen(Schritt schritt)
{
    try {
        schritt();
    } catch (const Fehler &) {
    }
}

Meldung anlegenFehlgeschlagen(const QString &name, const Fehler &fehler)
{
    const QString text =
        name.isEmpty()
            ? QStringLiteral("Es ist kein Dateiname angegeben; es wurde keine Datei angelegt.")
            : QStringLiteral("Die Datei „%1“ kann nicht angelegt werden: %2.").arg(name, fehlerGrund(fehler));
    return {QStringLiteral("Datei anlegen"), text, Meldung::Symbol::Warnung, Meldung::Knoepfe::Ok};
}

} // namespace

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
    for (QPushButton *befehl : {befehl1, befehl2}) {
        befehl->setAutoDefault(false);
        befehl->setDefault(false);
    }
    setTabOrder(text1_, befehl1);
    setTabOrder(befehl1, befehl2);
    text1_->setFocus();

    // Every change of the name, the preset one included, is the name to open next.
    connect(text1_, &QLineEdit::textChanged, this,
            [this](const QString &text) { editor_.global().Dateiname = text; });
    connect(befehl1, &QPushButton::clicked, this, &Anlegen::ok);
    connect(befehl2, &QPushButton::clicked, this, &Anlegen::reject);

    text1_->setText(StandardKassenbuch);
}

void Anlegen::ok()
{
    Dateien &dateien = editor_.dateien();
    std::int16_t nummer = 0;
    versuchen([&] { nummer = dateien.freieNummer(); });
    const QString name = text1_->text();

    std::optional<Meldung> warnung;
    try {
        dateien.oeffnen(name, nummer, 1);
    } catch (const Fehler &fehler) {
        warnung = anlegenFehlgeschlagen(name, fehler);
    }
    // A length that cannot be read counts as 0.
    bool leer = true;
    versuchen([&] { leer = dateien.laenge(nummer) == 0; });
    if (leer)
        versuchen([&] { dateien.bytesSchreiben(nummer, 1, QByteArrayLiteral(" ")); });
    versuchen([&] { dateien.schliessen(nummer); });

    if (warnung)
        meldungen_.zeigen(this, *warnung);
    accept();
}

} // namespace selvar
