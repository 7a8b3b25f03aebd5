// The main window's binding: what the user types goes into EditorFelder as
// it is typed, every event runs its handler through behandeln(), and
// afterwards anzeigen() shows what the handler changed.

#include "ui/main_window.h"

#include "editor/entry_rules.h"
#include "editor/write_protection.h"
#include "program/version.h"
#include "ui/accessibility.h"
#include "ui/editor_fields.h"
#include "ui/layout.h"
#include "ui/message_box.h"
#include "ui/record_list.h"
#include "ui/scroll_bar.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QIcon>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QTimer>
#include <utility>

static void ressourcenLaden()
{
    Q_INIT_RESOURCE(selvar);
}

namespace selvar {

namespace {

// The hourglass while the evaluation runs, the arrow again however it ends.
class Sanduhr {
public:
    Sanduhr() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~Sanduhr() { QApplication::restoreOverrideCursor(); }
    Sanduhr(const Sanduhr &) = delete;
    Sanduhr &operator=(const Sanduhr &) = delete;
};

// A text box or label gets a text only when it shows another one.
template <typename Steuerelement>
void textZeigen(Steuerelement *element, const QString &text)
{
    if (element->text() != text)
        element->setText(text);
}

// The whole text of an editor field, to be replaced by what is typed next.
void ganzMarkieren(QWidget *feld)
{
    if (auto *zeile = qobject_cast<QLineEdit *>(feld))
        zeile->selectAll();
    else if (auto *text = qobject_cast<QPlainTextEdit *>(feld))
        text->selectAll();
}

// A field that the keyboard or the program gives the focus has its text
// selected, as Qt's line edits do it for Tab alone; a click places the
// caret, and the focus that comes back from a menu, a box or another
// window finds the field as it left it.
bool markiertBeimBetreten(Qt::FocusReason grund)
{
    return grund == Qt::TabFocusReason || grund == Qt::BacktabFocusReason || grund == Qt::ShortcutFocusReason
        || grund == Qt::OtherFocusReason;
}

// A field that has the focus when the program gives it a new text, or when
// the editor goes to another record, has its text selected: what is typed
// then replaces it.
void feldZeigen(QLineEdit *feld, const QString &text, bool andererSatz)
{
    if (feld->text() == text && !andererSatz)
        return;
    textZeigen(feld, text);
    if (feld->hasFocus())
        feld->selectAll();
}

// A label of a figure or name shows its text; where the text is wider than
// the label, the tooltip holds the whole of it. zusatz follows in the
// tooltip as a paragraph of its own, wrapped to the tooltip's width.
void beschriftungZeigen(QLabel *label, const QString &text, const QString &zusatz = QString())
{
    textZeigen(label, text);
    const bool zuBreit = label->fontMetrics().horizontalAdvance(text) > label->contentsRect().width();
    QString tipp = zuBreit ? text : QString();
    if (!zusatz.isEmpty()) {
        QStringList absaetze{zusatz.toHtmlEscaped()};
        if (zuBreit)
            absaetze.prepend(text.toHtmlEscaped());
        tipp = QStringLiteral("<p>%1</p>").arg(absaetze.join(QStringLiteral("</p><p>")));
    }
    if (label->toolTip() != tipp)
        label->setToolTip(tipp);
}

QColor saldoTextfarbe(SaldoFarbe farbe)
{
    switch (farbe) {
    case SaldoFarbe::Rot: return QColor(255, 0, 0);
    case SaldoFarbe::Blau: return QColor(0, 0, 255);
    case SaldoFarbe::Anfang: break;
    }
    return QColor(128, 0, 0);
}

} // namespace

Selvar::Selvar(const Umgebung &umgebung, QWidget *eltern)
    : QMainWindow(eltern), editor_(umgebung.dateiSystem, umgebung.ordner, umgebung.heute),
      meldungen_(umgebung.meldungen), locale_(umgebung.locale)
{
    // The start and the open of a ledger show it before its log's chain is
    // checked; what the check finds is shown as what an open finds. Asked
    // for first, so that what the quick open needs is set up beside the
    // building of the window.
    editor_.nachDemOeffnenPruefen([this] { QTimer::singleShot(0, this, [this] { behandeln([] {}); }); });
    ressourcenLaden();
    zugaenglichkeitEinrichten();
    setWindowTitle(
        QStringLiteral("Selvar - Einnahmen-/ Ausgabenüberschußrechnung %1 © Selvar-Entwickler").arg(SelvarVersion));
    setWindowIcon(QIcon(QStringLiteral(":/selvar/selvar.png")));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    steuerelementeAnlegen();
    ansagenVorbereiten(*this);
    menuesAnlegen();
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    verbinden();

    // Load: the focus order, then the start-up. The date field holds the
    // focus from the first moment on, so its GotFocus runs now.
    tabReihenfolgeSetzen();
    behandeln([this, &umgebung] { editor_.start(umgebung.kassenbuch); });
    fokusInsDatum();

    adjustSize();
    if (const QScreen *bildschirm = screen())
        move(bildschirm->availableGeometry().center() - rect().center());
}

Selvar::~Selvar() = default;

Editor &Selvar::editor()
{
    return editor_;
}

const Auswertungsanzeige &Selvar::auswertung() const
{
    return anzeige_;
}

void Selvar::behandeln(const std::function<void()> &handler)
{
    std::optional<Meldung> fehler;
    const bool warAktiv = isActiveWindow();
    try {
        handler();
    } catch (const Fehler &f) {
        fehler = fehlerMeldung(f);
    } catch (const std::exception &e) {
        fehler = Meldung{QStringLiteral("Fehler"),
                         QStringLiteral("Unerwarteter Fehler: %1").arg(QString::fromLocal8Bit(e.what())),
                         Meldung::Symbol::Warnung, Meldung::Knoepfe::Ok};
    }
    anzeigen();
    // Once the user sees the result: the log's check and what makes the
    // next stores cheap; at the start, once the window is drawn.
    if (gemalt_)
        QTimer::singleShot(0, this, [this] { editor_.leerlauf(); });
    // The start's words wait for the window, and so do those of a command
    // that took the keyboard from it (a dialog) until it has it back; a
    // command given to a window that is not the active one is told at once.
    if (!gezeigt_ || warAktiv)
        ansagenImAktivenFenster(*this, editor_.ansageAbholen());
    else
        ansagen(this, editor_.ansageAbholen());
    for (const QString &hinweis : editor_.hinweiseAbholen())
        melden({QStringLiteral("Hinweis"), hinweis, Meldung::Symbol::Warnung, Meldung::Knoepfe::Ok});
    if (fehler)
        melden(*fehler);
}

void Selvar::melden(const Meldung &meldung)
{
    if (gezeigt_)
        meldungen_.zeigen(this, meldung);
    else
        wartend_.append(meldung);
}

void Selvar::showEvent(QShowEvent *ereignis)
{
    QMainWindow::showEvent(ereignis);
    if (gezeigt_)
        return;
    gezeigt_ = true;
    // Once the window stands in its place, the boxes stand over it.
    QTimer::singleShot(0, this, [this] {
        for (const Meldung &meldung : std::exchange(wartend_, {}))
            meldungen_.zeigen(this, meldung);
    });
}

void Selvar::paintEvent(QPaintEvent *ereignis)
{
    QMainWindow::paintEvent(ereignis);
    if (gemalt_)
        return;
    gemalt_ = true;
    QTimer::singleShot(0, this, [this] { editor_.leerlauf(); });
}

void Selvar::verbinden()
{
    connect(CtlDatum, &QLineEdit::textEdited, this, [this](const QString &t) { editor_.felder().CtlDatum = t; });
    connect(CtlEin, &QLineEdit::textEdited, this, [this](const QString &t) { editor_.felder().CtlEin = t; });
    connect(CtlAus, &QLineEdit::textEdited, this, [this](const QString &t) { editor_.felder().CtlAus = t; });
    connect(CtlBeschreibung, &QPlainTextEdit::textChanged, this, [this] {
        if (!zeigtAn_)
            beschreibungBearbeitet();
    });
    CtlBeschreibung->setLaengenmass([this](const QString &text) { return editor_.beschreibungsLaenge(text); });

    const auto knopf = [this](QPushButton *k, void (Editor::*bewegung)()) {
        connect(k, &QPushButton::clicked, this,
                [this, bewegung] { behandeln([this, bewegung] { (editor_.*bewegung)(); }); });
    };
    knopf(CtlPlus, &Editor::plus);
    knopf(CtlPlus10, &Editor::plus10);
    knopf(CtlPos1, &Editor::pos1);
    knopf(CtlMinus, &Editor::minus);
    knopf(CtlMinus10, &Editor::minus10);
    knopf(CtlEnde, &Editor::ende);

    connect(CtlRoll, &QAbstractSlider::valueChanged, this, [this](int wert) {
        if (!zeigtAn_)
            behandeln([this, wert] { editor_.rollGeaendert(wert); });
    });
    connect(CtlStatistik, &QPushButton::clicked, this, [this] { auswertungStarten(); });
    for (QComboBox *liste : {KomboEin, KomboAus})
        connect(liste, &QComboBox::activated, this, [this, liste](int index) {
            behandeln([this, liste, index] { ListenWahl(editor_, liste->itemText(index)); });
        });

    // Every control that can take the focus reports when it gets it; the
    // menu bar, menus, boxes and dialogs are no controls of the window.
    for (QWidget *steuerelement : centralWidget()->findChildren<QWidget *>())
        if (steuerelement->focusPolicy() != Qt::NoFocus && steuerelement->window() == this)
            steuerelement->installEventFilter(this);
}

bool Selvar::eventFilter(QObject *objekt, QEvent *ereignis)
{
    const std::optional<Feld> feld = objekt == CtlDatum        ? std::optional(Feld::Datum)
                                   : objekt == CtlEin          ? std::optional(Feld::Ein)
                                   : objekt == CtlAus          ? std::optional(Feld::Aus)
                                   : objekt == CtlBeschreibung ? std::optional(Feld::Beschreibung)
                                                               : std::nullopt;
    switch (ereignis->type()) {
    case QEvent::KeyPress:
        // KeyDown: the focus keys act before the field sees the key.
        if (!feld)
            break;
        if (const auto ziel = fokusZiel(*feld, virtuellerTastenCode(static_cast<QKeyEvent *>(ereignis)->key()))) {
            QWidget *const felder[] = {CtlDatum, CtlEin, CtlAus, CtlBeschreibung};
            felder[static_cast<int>(*ziel)]->setFocus(Qt::OtherFocusReason);
            return true;
        }
        break;
    case QEvent::FocusIn:
        // Before the control acts on its focus, so that the date fill comes
        // before a Tab selects the date.
        fokusAngekommen(feld);
        if (feld && markiertBeimBetreten(static_cast<QFocusEvent *>(ereignis)->reason()))
            ganzMarkieren(static_cast<QWidget *>(objekt));
        break;
    case QEvent::FocusOut:
        // The description lets go of its selection as the line edits do.
        if (objekt == CtlBeschreibung) {
            const Qt::FocusReason grund = static_cast<QFocusEvent *>(ereignis)->reason();
            if (grund != Qt::ActiveWindowFocusReason && grund != Qt::PopupFocusReason) {
                QTextCursor cursor = CtlBeschreibung->textCursor();
                cursor.clearSelection();
                CtlBeschreibung->setTextCursor(cursor);
            }
        }
        break;
    default: break;
    }
    return QMainWindow::eventFilter(objekt, ereignis);
}

void Selvar::fokusAngekommen(std::optional<Feld> feld)
{
    const std::optional<Feld> von = fokusFeld_;
    fokusFeld_ = feld;
    behandeln([this, von, feld] { editor_.fokusWechsel(von, feld); });
}

void Selvar::fokusInsDatum()
{
    // In a window that is not active yet the focus comes without an event:
    // its GotFocus runs here.
    CtlDatum->setFocus(Qt::OtherFocusReason);
    if (fokusFeld_ != Feld::Datum)
        fokusAngekommen(Feld::Datum);
    CtlDatum->selectAll();
}

void Selvar::closeEvent(QCloseEvent *ereignis)
{
    // Unload: all files closed, the editor not stored.
    if (!beendet_) {
        beendet_ = true;
        behandeln([this] { editor_.herunterfahren(); });
    }
    ereignis->accept();
}

void Selvar::beschreibungBearbeitet()
{
    beschreibungGezeigt_ = CtlBeschreibung->feldText();
    editor_.beschreibungBearbeitet(beschreibungGezeigt_);
}

void Selvar::auswertungStarten()
{
    behandeln([this] {
        const Sanduhr sanduhr;
        // The run clears both lists first, and so do the widgets: the rows of
        // the last run are let go before the new ones are made.
        listeLeeren(*KomboEin);
        listeLeeren(*KomboAus);
        auswerten(editor_, anzeige_, locale_);
    });
}

void Selvar::auswertungLeeren()
{
    anzeige_.leeren();
    anzeigen();
}

void Selvar::anzeigen()
{
    zeigtAn_ = true;
    const EditorFelder &f = editor_.felder();
    // Every move, append and open shows another position.
    const bool andererSatz = CtlSatzNr->text() != f.CtlSatzNr;
    feldZeigen(CtlDatum, f.CtlDatum, andererSatz);
    feldZeigen(CtlEin, f.CtlEin, andererSatz);
    feldZeigen(CtlAus, f.CtlAus, andererSatz);
    const bool beschreibungNeu = f.CtlBeschreibung != beschreibungGezeigt_;
    if (beschreibungNeu) {
        beschreibungGezeigt_ = f.CtlBeschreibung;
        CtlBeschreibung->setPlainText(beschreibungGezeigt_);
    }
    if ((beschreibungNeu || andererSatz) && CtlBeschreibung->hasFocus())
        CtlBeschreibung->selectAll();
    beschriftungZeigen(CtlSatzNr, f.CtlSatzNr);
    // A ledger that is only read, or a record a close fixed: the fields can
    // be read, selected and copied but take no typing, and the file label
    // says why.
    const bool nurLesen = nurLesbar(f);
    for (QLineEdit *feld : {CtlDatum, CtlEin, CtlAus})
        feld->setReadOnly(nurLesen);
    CtlBeschreibung->setReadOnly(nurLesen);
    const QString grund = feldschutzGrund(f);
    beschriftungZeigen(TXT_Datei, f.TXT_Datei, grund);
    if (TXT_Datei->accessibleDescription() != grund)
        TXT_Datei->setAccessibleDescription(grund);

    {
        const QSignalBlocker sperre(CtlRoll);
        const Rollbalken &roll = f.CtlRoll;
        if (CtlRoll->minimum() != roll.minimum || CtlRoll->maximum() != roll.maximum)
            CtlRoll->setRange(roll.minimum, roll.maximum);
        CtlRoll->setSingleStep(roll.kleinerSchritt);
        CtlRoll->setPageStep(roll.grosserSchritt);
        CtlRoll->setValue(roll.wert);
    }

    beschriftungZeigen(TXT_SatzNr, anzeige_.TXT_SatzNr);
    beschriftungZeigen(Txt_Ein, anzeige_.Txt_Ein);
    beschriftungZeigen(TXT_Aus, anzeige_.TXT_Aus);
    beschriftungZeigen(TXT_Saldo, anzeige_.TXT_Saldo);
    const QColor saldoFarbe = saldoTextfarbe(anzeige_.saldoFarbe);
    if (TXT_Saldo->palette().color(QPalette::WindowText) != saldoFarbe)
        farben(TXT_Saldo, {{QPalette::WindowText, saldoFarbe}});
    listeFuellen(*KomboEin, anzeige_.KomboEin);
    listeFuellen(*KomboAus, anzeige_.KomboAus);
    zeigtAn_ = false;
}

} // namespace selvar
