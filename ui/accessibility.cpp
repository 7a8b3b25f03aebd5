#include "ui/accessibility.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QEvent>

#include <optional>
#include <utility>

namespace selvar {

namespace {

// A list's name is its accessible name, its value the entry it shows; its
// one child is the popup list, as in Qt's own interface.
class BenannteListe : public QAccessibleWidget {
public:
    explicit BenannteListe(QComboBox *liste) : QAccessibleWidget(liste, QAccessible::ComboBox) {}

    QString text(QAccessible::Text art) const override
    {
        if (art == QAccessible::Value)
            return liste()->currentText();
        return QAccessibleWidget::text(art);
    }

    int childCount() const override { return 1; }
    QAccessibleInterface *child(int index) const override
    {
        return index == 0 ? QAccessible::queryAccessibleInterface(liste()->view()) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface *kind) const override
    {
        return kind && kind->object() == liste()->view() ? 0 : -1;
    }

    QAccessible::State state() const override
    {
        QAccessible::State zustand = QAccessibleWidget::state();
        const bool offen = liste()->view()->isVisible();
        zustand.expandable = true;
        zustand.expanded = offen;
        zustand.collapsed = !offen;
        return zustand;
    }

    QStringList actionNames() const override { return {showMenuAction(), pressAction()}; }
    void doAction(const QString &aktion) override
    {
        if (aktion == showMenuAction() || aktion == pressAction())
            liste()->showPopup();
    }

private:
    QComboBox *liste() const { return static_cast<QComboBox *>(widget()); }
};

QAccessibleInterface *listenFabrik(const QString &klasse, QObject *objekt)
{
    auto *liste = qobject_cast<QComboBox *>(objekt);
    if (klasse != u"QComboBox" || !liste || liste->isEditable() || liste->accessibleName().isEmpty())
        return nullptr;
    return new BenannteListe(liste);
}

// Gives a control back its own description once it loses the focus.
class BeschreibungZurueck : public QObject {
public:
    explicit BeschreibungZurueck(QWidget *steuerelement) : QObject(steuerelement)
    {
        steuerelement->installEventFilter(this);
    }

    // The control's description is about to hold an announcement.
    void ansage(const QWidget &steuerelement)
    {
        if (!eigene_)
            eigene_ = steuerelement.accessibleDescription();
    }

    bool eventFilter(QObject *objekt, QEvent *ereignis) override
    {
        if (ereignis->type() == QEvent::FocusOut && eigene_)
            static_cast<QWidget *>(objekt)->setAccessibleDescription(*std::exchange(eigene_, std::nullopt));
        return false;
    }

private:
    std::optional<QString> eigene_; // while an announcement stands there
};

} // namespace

void zugaenglichkeitEinrichten()
{
    static const bool eingerichtet = [] {
        QAccessible::installFactory(listenFabrik);
        return true;
    }();
    Q_UNUSED(eingerichtet);
}

void ansagen(QWidget *fokus, const QString &text)
{
    if (!fokus || text.isEmpty())
        return;
    auto *zurueck = fokus->findChild<BeschreibungZurueck *>(QString(), Qt::FindDirectChildrenOnly);
    if (!zurueck)
        zurueck = new BeschreibungZurueck(fokus);
    zurueck->ansage(*fokus);
    // Emptied first, so that the same words said twice are a change again.
    fokus->setAccessibleDescription(QString());
    fokus->setAccessibleDescription(text);
}

} // namespace selvar
