// Status bars and their panels, tool bars and their buttons, and the
// label of a labelled edit.
// Native code here that goes on after a Qt call that may run a script's
// handler asks a formlife::Held first (form_life.h).
#include "engine/forms/form_controls_internal.h"
#include "engine/values.h"

#include <QAction>
#include <QPointer>
#include <QSignalBlocker>
#include <QToolBar>
#include <QToolButton>
#include <QWidget>
#include <QWidgetAction>
#include <algorithm>
#include <vector>

namespace formcontrols {

// ---------------------------------------------------------------------------
// Status bars: the panels are labels in the bar, each of its width but the
// last, which takes the rest; a simple bar shows one text instead.

StatusPanels* panelsOf(const QObject* o) { return formwidgets::HelperOf<StatusPanels>(o); }

// ---------------------------------------------------------------------------
// Tool bars: the buttons and controls placed on one go into it in the
// order of their places.

namespace {

// The action a control of a tool bar stands for in it. The bar's own
// addWidget first takes the control out of its window, which searches the
// window's whole focus chain (for every control, all the others); this
// action hands the bar the control where it is, and leaves it to the form
// when the bar lets it go.
class ToolControl : public QWidgetAction {
public:
    ToolControl(QToolBar* bar, QWidget* control) : QWidgetAction(bar), FControl(control) {}

protected:
    // The control goes to the first that asks (the bar): others (the menu
    // of the bar's overflow) show the action itself, as for any action
    // whose control is in use.
    QWidget* createWidget(QWidget* parent) override
    {
        if (!FControl || !createdWidgets().isEmpty())
            return nullptr;
        if (FControl->parentWidget() != parent)
            FControl->setParent(parent);
        FControl->hide();
        return FControl;
    }
    void deleteWidget(QWidget* widget) override { widget->hide(); }

private:
    QPointer<QWidget> FControl;
};

} // namespace

QAction* addToToolBar(QToolBar* bar, QWidget* control, bool visible)
{
    auto* action = new ToolControl(bar, control);
    action->setVisible(visible);
    bar->addAction(action);
    control->setProperty("vornToolAction", QVariant::fromValue<QObject*>(action));
    return action;
}

void arrangeToolBar(QToolBar* bar)
{
    std::vector<QWidget*> controls;
    for (QWidget* w : bar->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (KindOf(w) != Kind::None && !w->property("vornToolAction").isValid())
            controls.push_back(w);
    std::stable_sort(controls.begin(), controls.end(), [](QWidget* a, QWidget* b) {
        return std::pair(a->y(), a->x()) < std::pair(b->y(), b->x());
    });
    for (QWidget* w : controls)
        addToToolBar(bar, w, !w->isHidden());
}

void applyToolBarButtons(QToolBar* bar)
{
    const bool captions = VariantToBoolean(stored(bar, "vornShowCaptions", Variant(false)));
    const bool list = VariantToBoolean(stored(bar, "vornList", Variant(false)));
    const int width = storedInt(bar, "vornButtonWidth", 23), height = storedInt(bar, "vornButtonHeight", 22);
    for (QToolButton* b : bar->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly)) {
        if (KindOf(b) != Kind::ToolButton)
            continue;
        const int style = storedInt(b, "vornStyle", 0);
        b->setToolButtonStyle(!captions ? Qt::ToolButtonIconOnly
                                        : list ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonTextUnderIcon);
        b->setAutoRaise(VariantToBoolean(stored(bar, "vornFlat", Variant(true))));
        if (style == 3 || style == 4)
            b->setFixedSize(storedInt(b, "vornWidth", 8), height);
        else
            b->setMinimumSize(width, height);
    }
}

namespace {
void setCheckedQuietly(QToolButton* b, bool checked)
{
    const QSignalBlocker quiet(b);
    b->setChecked(checked);
}

// A grouped button the user lets up stays down without AllowAllUp.
void keepDownUnlessAllUp(QToolButton* button)
{
    if (!VariantToBoolean(stored(button, "vornAllowAllUp", Variant(false))) && button->property("vornUserToggle").toBool())
        setCheckedQuietly(button, true);
}
} // namespace

// Checking a grouped check button of a bar releases the others of its run
// of grouped buttons; without AllowAllUp the last one stays down.
void groupToolButton(QToolButton* button, bool checked)
{
    auto grouped = [](QToolButton* b) {
        return VariantToBoolean(stored(b, "vornGrouped", Variant(false))) && storedInt(b, "vornStyle", 0) == 1;
    };
    if (!grouped(button))
        return;
    auto* bar = qobject_cast<QToolBar*>(button->parentWidget());
    if (!bar)
        return;
    if (!checked) {
        keepDownUnlessAllUp(button);
        return;
    }
    std::vector<QToolButton*> order;
    for (QAction* a : bar->actions())
        if (auto* b = qobject_cast<QToolButton*>(bar->widgetForAction(a)))
            order.push_back(b);
    const auto at = std::find(order.begin(), order.end(), button);
    if (at == order.end())
        return;
    for (auto i = at + 1; i != order.end() && grouped(*i); ++i)
        setCheckedQuietly(*i, false);
    for (auto i = at; i != order.begin() && grouped(*(i - 1)); --i)
        setCheckedQuietly(*(i - 1), false);
}

void groupSpeedButton(QToolButton* button, bool checked)
{
    const int group = storedInt(button, "vornGroupIndex", 0);
    if (group <= 0 || !button->parentWidget())
        return;
    if (!checked) {
        keepDownUnlessAllUp(button);
        return;
    }
    for (QToolButton* other : button->parentWidget()->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly))
        if (other != button && storedInt(other, "vornGroupIndex", 0) == group && other->isChecked())
            setCheckedQuietly(other, false);
}

// ---------------------------------------------------------------------------
// A labelled edit: the label beside the edit, on the side its position
// says, following the edit as it moves, shows, hides or is disabled.

EditLabel* editLabelOf(const QObject* o) { return formwidgets::HelperOf<EditLabel>(o); }

} // namespace formcontrols
