#include "ui/record_list.h"

#include "editor/description.h"

#include <QAbstractListModel>
#include <QComboBox>
#include <QEvent>
#include <QListView>
#include <QProxyStyle>

namespace selvar {

namespace {

// Opens the list below the box with its visible rows only. In the style's
// other form the popup measures the width of every entry and the height of
// every row each time it opens, which costs seconds with 32 767 entries.
class ListenStil : public QProxyStyle {
public:
    int styleHint(StyleHint hinweis, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *rueckgabe) const override
    {
        if (hinweis == SH_ComboBox_Popup)
            return 0;
        return QProxyStyle::styleHint(hinweis, option, widget, rueckgabe);
    }
};

// The rows of one list, each made into its text when the view asks for it.
// Every entry is shown on one line: a line break of a description stands as
// a blank, so that the uniform rows of the list are not cut.
class Eintragsmodell : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    // Shows eintraege, which are shared with the run's display, not copied.
    // Returns false where the rows were the same already: the view needs no
    // reset, and the rows are still taken, so that they are held only once.
    bool setEintraege(const Listeneintraege &eintraege)
    {
        if (eintraege_ == eintraege) {
            eintraege_ = eintraege;
            return false;
        }
        beginResetModel();
        eintraege_ = eintraege;
        endResetModel();
        return true;
    }

    void leeren()
    {
        beginResetModel();
        eintraege_.clear();
        endResetModel();
    }

    int rowCount(const QModelIndex &eltern) const override { return eltern.isValid() ? 0 : int(eintraege_.size()); }

    // The view asks for the index of every row when it lays the rows out;
    // this one checks the row without the base class's virtual calls.
    QModelIndex index(int zeile, int spalte, const QModelIndex &eltern) const override
    {
        if (eltern.isValid() || spalte != 0 || zeile < 0 || zeile >= eintraege_.size())
            return {};
        return createIndex(zeile, spalte);
    }

    QVariant data(const QModelIndex &index, int rolle) const override
    {
        if (rolle != Qt::DisplayRole || !checkIndex(index, CheckIndexOption::IndexIsValid))
            return {};
        QString text = einheitlicheZeilenumbrueche(eintraege_.at(index.row()));
        text.replace(u'\n', u' ');
        return text;
    }

private:
    Listeneintraege eintraege_{Listenart::Einnahmen}; // empty until the first fill
};

// The list's model, set up on first use.
Eintragsmodell &modellDer(QComboBox &liste)
{
    auto *modell = dynamic_cast<Eintragsmodell *>(liste.model());
    if (!modell) {
        listeEinrichten(liste);
        modell = dynamic_cast<Eintragsmodell *>(liste.model());
    }
    return *modell;
}

// A closed list lets the mouse wheel pass it by: each notch would pick the
// next entry, and each pick stores the record and moves. The open list is
// a window of its own and scrolls.
class OhneRad : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject *, QEvent *ereignis) override { return ereignis->type() == QEvent::Wheel; }
};

} // namespace

void listeEinrichten(QComboBox &liste)
{
    auto *stil = new ListenStil;
    stil->setParent(&liste);
    liste.setStyle(stil);
    liste.installEventFilter(new OhneRad(&liste));
    liste.setEditable(false);
    liste.setModel(new Eintragsmodell(&liste));
    // The window fixes the size; measuring every entry for a size hint would
    // scan the whole list after each fill.
    liste.setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    if (auto *ansicht = qobject_cast<QListView *>(liste.view()))
        ansicht->setUniformItemSizes(true);
    // Entries end in the blanks of their description; an ellipsis there
    // would only hide that the text goes on.
    liste.view()->setTextElideMode(Qt::ElideNone);
    // The box made its popup in the style's other form, which scrolls with
    // arrows instead of a scroll bar, and the new style does not change
    // that: without this, a list of more entries than it shows looks as if
    // it ended there.
    liste.view()->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

void listeFuellen(QComboBox &liste, const Listeneintraege &eintraege)
{
    Eintragsmodell &modell = modellDer(liste);
    // The window shows its lists after every action; a list that already
    // holds these entries (shared, so the comparison is cheap) stays as it is.
    if (!modell.setEintraege(eintraege))
        return;
    // Lay the rows out now, as part of the fill, rather than when the list
    // is first opened: opening then costs the same for any number of entries.
    liste.view()->doItemsLayout();
    // Nothing is chosen until the user picks an entry.
    liste.setCurrentIndex(-1);
}

void listeLeeren(QComboBox &liste)
{
    modellDer(liste).leeren();
    liste.setCurrentIndex(-1);
}

} // namespace selvar
