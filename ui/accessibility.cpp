#include "ui/accessibility.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QEvent>
#include <QTimer>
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

const QString AnsageName = QStringLiteral("Ansage");

// The object a screen reader hears the announcements of a window from.
class Ansagefeld : public QWidget {
public:
    explicit Ansagefeld(QWidget *fenster) : QWidget(fenster)
    {
        setObjectName(AnsageName);
        setGeometry(0, 0, 0, 0);
        setFocusPolicy(Qt::NoFocus);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // An interface Qt made while this was still a plain widget would
        // stay a filler: it goes, and the next one is the notification.
        if (QAccessibleInterface *schnittstelle = QAccessible::queryAccessibleInterface(this);
            schnittstelle && schnittstelle->role() != QAccessible::Notification)
            QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(schnittstelle));
        fenster->installEventFilter(this);
    }

    // Appears anew, named text.
    void sagen(const QString &text)
    {
        wartend_.clear();
        hide();
        setAccessibleName(text);
        show();
    }

    void warten(const QString &text) { wartend_ = text; }

protected:
    // The window is activated before Qt moves the focus into it.
    bool eventFilter(QObject *fenster, QEvent *ereignis) override
    {
        if (ereignis->type() == QEvent::WindowActivate && !wartend_.isEmpty())
            QTimer::singleShot(0, this, [this] {
                if (!wartend_.isEmpty() && window()->isActiveWindow())
                    sagen(std::exchange(wartend_, {}));
            });
        return QWidget::eventFilter(fenster, ereignis);
    }

private:
    QString wartend_;
};

class Benachrichtigung : public QAccessibleWidget {
public:
    explicit Benachrichtigung(QWidget *feld) : QAccessibleWidget(feld, QAccessible::Notification) {}
};

QAccessibleInterface *fabrik(const QString &klasse, QObject *objekt)
{
    if (auto *ansage = dynamic_cast<Ansagefeld *>(objekt))
        return new Benachrichtigung(ansage);
    auto *liste = qobject_cast<QComboBox *>(objekt);
    if (klasse != u"QComboBox" || !liste || liste->isEditable() || liste->accessibleName().isEmpty())
        return nullptr;
    return new BenannteListe(liste);
}

} // namespace

void zugaenglichkeitEinrichten()
{
    static const bool eingerichtet = [] {
        QAccessible::installFactory(fabrik);
        return true;
    }();
    Q_UNUSED(eingerichtet);
}

namespace {

Ansagefeld &ansagefeld(QWidget &fenster)
{
    // By name: without a meta-object of its own it is any widget to findChild().
    auto *ansage = dynamic_cast<Ansagefeld *>(fenster.findChild<QWidget *>(AnsageName, Qt::FindDirectChildrenOnly));
    return ansage ? *ansage : *new Ansagefeld(&fenster);
}

} // namespace

void ansagenVorbereiten(QWidget &fenster)
{
    ansagefeld(fenster);
}

void ansagen(QWidget *imFenster, const QString &text)
{
    if (!imFenster || text.isEmpty())
        return;
    ansagefeld(*imFenster->window()).sagen(text);
}

void ansagenImAktivenFenster(QWidget &fenster, const QString &text)
{
    if (text.isEmpty())
        return;
    Ansagefeld &ansage = ansagefeld(*fenster.window());
    if (fenster.isActiveWindow())
        ansage.sagen(text);
    else
        ansage.warten(text);
}

} // namespace selvar
