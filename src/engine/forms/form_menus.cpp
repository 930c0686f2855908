// Menus, popup menus and their items, and the form's main menu bar.
// Native code here that goes on after a Qt call that may run a script's
// handler asks a formlife::Held first (form_life.h).
#include "engine/forms/form_controls_internal.h"
#include "engine/values.h"

#include <QAction>
#include <QEvent>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>
#include <algorithm>

namespace formcontrols {

// ---------------------------------------------------------------------------
// Menus: a main menu is a menu bar, a popup menu a menu, an item an action
// (with a menu of its own when it holds items).

QMenu* submenuOf(QAction* item)
{
    if (!item->menu()) {
        auto* menu = new QMenu(formWindowOf(item));
        menu->setProperty("vornTopMenu", item->property("vornTopMenu"));
        menu->setProperty(MenuItemProperty, QVariant::fromValue<QObject*>(item));
        item->setMenu(menu);
    }
    return item->menu<QMenu*>();
}

// An item with a check mark is checkable; an item that checks itself too.
void setItemChecked(QAction* item, bool checked)
{
    item->setCheckable(checked || item->property("vornAutoCheck").toBool());
    item->setChecked(checked);
    // Radio items of a group: checking one unchecks the others.
    if (!checked || !item->property("vornRadioItem").toBool())
        return;
    const int group = item->property("vornGroupIndex").toInt();
    if (QObject* parent = item->parent())
        for (QAction* other : parent->findChildren<QAction*>(Qt::FindDirectChildrenOnly))
            if (other != item && other->property("vornRadioItem").toBool()
                && other->property("vornGroupIndex").toInt() == group && other->isChecked()) {
                other->setChecked(false);
                other->setCheckable(other->property("vornAutoCheck").toBool());
            }
}

// The shortcut of an item or action works while the form is active, its
// menu closed.
void setShortCut(QAction* action, const Variant& v)
{
    action->setShortcut(formwidgets::KeySequenceOf(VariantToInteger(v)));
    if (QWidget* window = formWindowOf(action); window && !action->shortcut().isEmpty())
        window->addAction(action);
}

// A control's popup menu opens on its context-menu request.
void watchContextMenu(QWidget* w)
{
    if (w->property("vornPopupWatched").toBool())
        return;
    w->setProperty("vornPopupWatched", true);
    w->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(w, &QWidget::customContextMenuRequested, w, [w](const QPoint& pos) {
        auto* menu = qobject_cast<QMenu*>(componentNamed(w, w->property("vornPopupMenu").toString(), bit(Kind::PopupMenu)));
        if (!menu || !VariantToBoolean(stored(menu, "vornAutoPopup", Variant(true))))
            return;
        auto* area = qobject_cast<QAbstractScrollArea*>(w);
        menu->setProperty(PopupComponentProperty, QVariant::fromValue<QObject*>(w));
        menu->popup((area ? area->viewport() : w)->mapToGlobal(pos));
    });
}

// ---------------------------------------------------------------------------
// A form with a main menu: the menu bar at the top of the window and the
// controls in a client area under it, so that their positions stay those
// of the description.

namespace {

class ClientLayout : public QObject {
public:
    explicit ClientLayout(QWidget* window) : QObject(window), FWindow(window), FClient(new QWidget(window))
    {
        FClient->setObjectName(QString());
        for (QWidget* w : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (w == FClient || w->isWindow() || qobject_cast<QMenuBar*>(w))
                continue;
            const QPoint at = w->pos();
            const bool hidden = w->isHidden();
            w->setParent(FClient);
            w->move(at);
            if (!hidden)
                w->show();
        }
        FClient->setGeometry(window->rect());
        window->installEventFilter(this);
    }
    int barHeight() const { return FBar && !FBar->isHidden() ? FBar->sizeHint().height() : 0; }
    void place()
    {
        const int h = barHeight();
        if (FBar)
            FBar->setGeometry(0, 0, FWindow->width(), h);
        FClient->setGeometry(0, h, FWindow->width(), std::max(FWindow->height() - h, 0));
        if (FClient->property("vornAligning").toBool())
            AlignFilter::arrange(FClient);
    }
    QWidget* client() const { return FClient; }
    QPointer<QMenuBar> FBar;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Resize)
            place();
        return false;
    }

private:
    QWidget* FWindow;
    QWidget* FClient;
};

} // namespace

int menuHeight(const QWidget* window)
{
    const ClientLayout* layout = formwidgets::HelperOf<ClientLayout>(window);
    return layout ? layout->barHeight() : 0;
}

void placeClient(QWidget* window)
{
    if (ClientLayout* layout = formwidgets::HelperOf<ClientLayout>(window))
        layout->place();
}

// Shows the menu bar on the form; the client area keeps its height.
void setFormMenu(QWidget* window, QMenuBar* bar)
{
    ClientLayout* layout = formwidgets::HelperOf<ClientLayout>(window);
    if (!layout && !bar)
        return;
    if (!layout) {
        const bool watched = window->property("vornAligning").toBool();
        layout = new ClientLayout(window);
        if (watched)
            watch(layout->client());
    }
    const int before = layout->barHeight();
    if (layout->FBar && layout->FBar != bar) {
        layout->FBar->hide();
        window->removeEventFilter(layout->FBar);
    }
    layout->FBar = bar;
    if (bar) {
        // (Only the form's menu watches the form for its keys.)
        if (bar->parentWidget() == window)
            window->installEventFilter(bar);
        bar->show();
        bar->raise();
    }
    resizeTo(window, window->width(), window->height() + layout->barHeight() - before);
    layout->place();
}

QWidget* ClientOf(QWidget* window)
{
    ClientLayout* layout = formwidgets::HelperOf<ClientLayout>(window);
    return layout ? layout->client() : window;
}

} // namespace formcontrols
