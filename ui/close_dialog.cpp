/*
 * Runs the dialog that closes the books, with formular_ as the state behind its controls. A change
 * of the day, of a count or of the typed total goes into the form first, and betraegeZeigen() then
 * reads balance and difference back from it. A count also comes back from the form as the text of
 * the counted field. The constructor fills the controls before it connects their signals, so
 * setting them up runs no handler. Closing hands the form to the editor, and the dialog ends when
 * that reports success.
 */
#include "ui/close_dialog.h"

#include "editor/editor_state.h"
#include "ledger/errors.h"
#include "ui/accessibility.h"
#include "ui/dialog_layout.h"
#include "ui/message_box.h"

#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <algorithm>
#include <utility>

namespace selvar {

namespace {

const QString Titel = QStringLiteral("Abschluss");
constexpr int GroessteStueckzahl = 99999;
constexpr int Zeilen = 5; // of the count aid, filled column by column

// The number of pieces of one note or coin: digits alone. A spin box would
// take "2,5" for 25, reading the comma as one between thousands.
class Stueckzahlfeld : public QSpinBox {
public:
    using QSpinBox::QSpinBox;

protected:
    // Refuses a text with any character outside 0 to 9, so signs and separators never reach the
    // field. An empty text has none and goes on to the spin box's own check, which also looks
    // after the range.
    QValidator::State validate(QString &text, int &stelle) const override
    {
        if (std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c < u'0' || c > u'9'; }))
            return QValidator::Invalid;
        return QSpinBox::validate(text, stelle);
    }
};

// A caption in the dialog's bold font, for the control beside it.
QLabel *bezeichnung(QWidget *eltern, const char *name, QRect platz, const QString &text, QWidget *fuer)
{
    auto *l = anlegen<QLabel>(eltern, name, platz, text);
    // The buddy is what an access key leads to: Alt+T for "&Tag:" puts the focus on the date
    // field.
    l->setBuddy(fuer);
    return l;
}

// A figure the dialog shows, named for a screen reader by its caption and
// the figure.
void betragZeigen(QLabel *label, const QString &bezeichnung, const QString &betrag)
{
    label->setText(betrag);
    // Without a figure the name is the caption alone, with no colon left hanging: "Differenz" and
    // "5" give "Differenz: 5", an empty figure gives "Differenz".
    label->setAccessibleName(betrag.isEmpty() ? bezeichnung : bezeichnung + QStringLiteral(": ") + betrag);
}

} // namespace

// The editor and the message boxes are kept as references and must outlive the dialog; the form is
// its own copy to change.
Abschlussdialog::Abschlussdialog(Editor &editor, Meldungen &meldungen, Abschlussformular formular, QWidget *eltern)
    : QDialog(eltern), editor_(editor), meldungen_(meldungen), formular_(std::move(formular))
{
    zugaenglichkeitEinrichten();
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    setWindowTitle(Titel);
    // What anlegen() makes inherits this bold font, captions and group box alike. steuerelement()
    // sets the regular one, and the children of the group box need it set by hand below.
    setFont(schrift(true));
    // No place of its own: it stands centred over the main window.
    setFixedSize(pixelAusTwips(6600), pixelAusTwips(5640));

    // Created in the order of the tab positions.
    tag_ = steuerelement<QDateEdit>(*this, "Tag", twips(2550, 180, 1650, 360));
    sollbestand_ = steuerelement<QLabel>(*this, "Sollbestand", twips(2550, 660, 2100, 300));
    auto *zaehlhilfe = anlegen<QGroupBox>(this, "Zaehlhilfe", twips(180, 1110, 6240, 2550),
                                          QStringLiteral("Zählhilfe: Scheine und Münzen"));
    for (int i = 0; i < StueckelungsAnzahl; ++i) {
        const Stueckelung &s = stueckelungen()[std::size_t(i)];
        // The division comes first and drops the remainder. Piece i = 7 stands in column 1, row 2:
        // links = 150 + 2025 = 2175 and oben = 360 + 840 = 1200 twips, counted from the corner of
        // the group box. A third column would end at 150 + 4050 + 900 + 975 = 6075 of the box's
        // 6240 twips, so more than 15 pieces would need a wider box.
        const int links = 150 + i / Zeilen * 2025;
        const int oben = 360 + i % Zeilen * 420;
        QSpinBox *stueck = anlegen<Stueckzahlfeld>(zaehlhilfe,
                                                   QStringLiteral("Stueck%1").arg(i + 1).toLatin1().constData(),
                                                   twips(links + 900, oben, 975, 360));
        stueck->setFont(schrift(false));
        stueck->setRange(0, GroessteStueckzahl);
        stueck->setAlignment(Qt::AlignRight);
        stueck->setAccessibleName(QStringLiteral("Anzahl der %1 zu %2")
                                      .arg(s.schein ? QStringLiteral("Scheine") : QStringLiteral("Münzen"), s.name));
        auto *name = anlegen<QLabel>(zaehlhilfe, QStringLiteral("Stueckname%1").arg(i + 1).toLatin1().constData(),
                                     twips(links, oben + 30, 840, 300), s.name);
        name->setFont(schrift(false));
        name->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        name->setBuddy(stueck);
        // The index ties the field to stueckelungen()[i]; stueckGezaehlt() hands the counts over
        // in the same order.
        stueck_[std::size_t(i)] = stueck;
    }
    gezaehlt_ = steuerelement<QLineEdit>(*this, "Gezaehlt", twips(2550, 3840, 2100, 360));
    differenz_ = steuerelement<QLabel>(*this, "Differenz", twips(2550, 4320, 2100, 300));
    auto *hinweis = steuerelement<QLabel>(*this, "Hinweis", twips(180, 4680, 6240, 300));
    auto *befehl1 = steuerelement<QPushButton>(*this, "Befehl1", twips(2550, 5070, 1875, 420));
    auto *befehl2 = steuerelement<QPushButton>(*this, "Befehl2", twips(4545, 5070, 1875, 420));

    bezeichnung(this, "Bezeichnung1", twips(180, 225, 2250, 300), QStringLiteral("&Tag:"), tag_);
    bezeichnung(this, "Bezeichnung2", twips(180, 660, 2250, 300), QStringLiteral("Sollbestand:"), sollbestand_);
    bezeichnung(this, "Bezeichnung3", twips(180, 3885, 2250, 300), QStringLiteral("&Gezählter Bestand:"), gezaehlt_);
    bezeichnung(this, "Bezeichnung4", twips(180, 4320, 2250, 300), QStringLiteral("Differenz:"), differenz_);

    tag_->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    // formular_.tag has to lie within this range: the field bounds the date it is given, and no
    // handler is connected yet that would carry a bounded date back into the form.
    tag_->setDateRange(formular_.ersterTag(), formular_.letzterTag());
    tag_->setDate(formular_.tag);
    tag_->setAccessibleName(QStringLiteral("Tag"));
    for (QLabel *betrag : {sollbestand_, differenz_})
        betrag->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    gezaehlt_->setAlignment(Qt::AlignRight);
    gezaehlt_->setAccessibleName(QStringLiteral("Gezählter Bestand"));
    hinweis->setText(formular_.zaehlungsHinweis());
    befehl1->setText(QStringLiteral("Abschließen"));
    befehl2->setText(QStringLiteral("Abbrechen"));
    // Enter anywhere closes the books, on "Abbrechen" it leaves.
    befehl1->setDefault(true);

    QWidget *vorige = tag_;
    // exchange() hands out the previous control and stores this one in its place, so the chain
    // runs from the day through the counts in their order, and vorige ends as the last count
    // field.
    for (QSpinBox *stueck : stueck_)
        setTabOrder(std::exchange(vorige, stueck), stueck);
    setTabOrder(vorige, gezaehlt_);
    setTabOrder(gezaehlt_, befehl1);
    setTabOrder(befehl1, befehl2);
    gezaehlt_->setFocus();
    betraegeZeigen();

    connect(tag_, &QDateEdit::dateChanged, this, &Abschlussdialog::tagGewaehlt);
    for (QSpinBox *stueck : stueck_)
        connect(stueck, &QSpinBox::valueChanged, this, &Abschlussdialog::stueckGezaehlt);
    // textEdited reports typing but not setText(), so the total that stueckGezaehlt() writes into
    // the field does not come back as if it had been typed.
    connect(gezaehlt_, &QLineEdit::textEdited, this, &Abschlussdialog::gezaehltGetippt);
    connect(befehl1, &QPushButton::clicked, this, &Abschlussdialog::abschliessen);
    connect(befehl2, &QPushButton::clicked, this, &Abschlussdialog::reject);
}

void Abschlussdialog::tagGewaehlt()
{
    formular_.tag = tag_->date();
    betraegeZeigen();
}

// The count fields keep their numbers beside a typed total. The next change of a count replaces
// that total with what the form then holds.
void Abschlussdialog::gezaehltGetippt(const QString &text)
{
    formular_.gezaehlt = text;
    betraegeZeigen();
}

// Collects all counts anew, whichever field changed, so the form gets a complete count each time.
void Abschlussdialog::stueckGezaehlt()
{
    Zaehlung zaehlung;
    for (std::size_t i = 0; i < stueck_.size(); ++i)
        zaehlung.stueck[i] = stueck_[i]->value();
    formular_.zaehlungUebernehmen(zaehlung);
    gezaehlt_->setText(formular_.gezaehlt);
    betraegeZeigen();
}

// Has to follow every change of formular_, as the labels do not update by themselves.
void Abschlussdialog::betraegeZeigen()
{
    betragZeigen(sollbestand_, QStringLiteral("Sollbestand"), formular_.sollbestandText());
    betragZeigen(differenz_, QStringLiteral("Differenz"), formular_.differenzText());
}

void Abschlussdialog::abschliessen()
{
    // The editor supplies the question and calls back while it closes the day. Any answer but Ja
    // counts as a no.
    const auto differenzBuchen = [this](const QString &frage) {
        return meldungen_.zeigen(this, {Titel, frage, Meldung::Symbol::Warnung, Meldung::Knoepfe::JaNein})
            == Antwort::Ja;
    };
    // A result of false leaves the dialog open without a further message from here. Errors other
    // than Fehler are not caught and pass on to the caller.
    try {
        if (editor_.tagAbschliessen(formular_, differenzBuchen))
            accept();
    } catch (const Fehler &fehler) {
        // The dialog stays, with what was typed.
        meldungen_.zeigen(this, fehlerMeldung(fehler));
    }
}

} // namespace selvar
