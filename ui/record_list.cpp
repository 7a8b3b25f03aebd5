#include "ui/record_list.h"

#include <QComboBox>
#include <QListView>
#include <QProxyStyle>
#include <QStringListModel>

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

// Shows every entry on one line: a line break of a description stands as a
// blank, so that the uniform rows of the list are not cut.
class EinzeiligeEintraege : public QStringListModel {
public:
    using QStringListModel::QStringListModel;

    QVariant data(const QModelIndex &index, int rolle) const override
    {
        QVariant wert = QStringListModel::data(index, rolle);
        if (rolle != Qt::DisplayRole)
            return wert;
        QString text = wert.toString();
        if (text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'))) {
            text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
            text.replace(QLatin1Char('\r'), QLatin1Char(' '));
            text.replace(QLatin1Char('\n'), QLatin1Char(' '));
        }
        return text;
    }
};

} // namespace

void listeEinrichten(QComboBox &liste)
{
    liste.setEditable(false);
    liste.setModel(new EinzeiligeEintraege(&liste));
    // The window fixes the size; measuring every entry for a size hint would
    // scan the whole list after each fill.
    liste.setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    if (auto *ansicht = qobject_cast<QListView *>(liste.view()))
        ansicht->setUniformItemSizes(true);
    // Entries end in the blanks of their description; an ellipsis there
    // would only hide that the text goes on.
    liste.view()->setTextElideMode(Qt::ElideNone);
    auto *stil = new ListenStil;
    stil->setParent(&liste);
    liste.setStyle(stil);
}

void listeFuellen(QComboBox &liste, const QStringList &eintraege)
{
    auto *modell = qobject_cast<QStringListModel *>(liste.model());
    if (!modell) {
        listeEinrichten(liste);
        modell = qobject_cast<QStringListModel *>(liste.model());
    }
    // The window shows its lists after every action; a list that already
    // holds these entries (shared, so the comparison is cheap) stays as it is.
    if (modell->stringList() == eintraege)
        return;
    modell->setStringList(eintraege);
    // Lay the rows out now, as part of the fill, rather than when the list
    // is first opened: opening then costs the same for any number of entries.
    liste.view()->doItemsLayout();
    // Nothing is chosen until the user picks an entry.
    liste.setCurrentIndex(-1);
}

} // namespace selvar
