// The tab order of a form's controls. Each control that can hold the focus
// (not the ones drawn on their parent: labels, images, shapes ...) has a
// place in the tab list of the control it lies on: the form file's
// controls in their order within each parent, a control placed later after
// the others, a TabOrder set moving it among them (the others renumbered).
// Tab goes through the lists depth first, a container's controls after it.
//
// Until a form's order differs from the order its controls were made in,
// that order is Qt's focus chain itself and nothing is kept. The first
// change (a TabOrder set, a form file's TabOrder that reorders, a control
// moved to another parent) numbers every control of the window, and the
// focus chain is rebuilt from the numbers before it is next used (Tab, the
// form shown).
#include "engine/forms/form_controls_internal.h"

#include <QHash>
#include <algorithm>

namespace formcontrols {

namespace {

// On each control of a numbered window: its place in its parent's list
// (while a form file is read: the TabOrder the file gives).
const char* const kKey = "vornTabOrder";
// On a window whose controls are numbered.
const char* const kNumbered = "vornTabNumbered";
// On a numbered window whose focus chain is to be rebuilt.
const char* const kStale = "vornTabChainStale";
// On a window whose form file gives TabOrder lines, while it is read.
const char* const kGiven = "vornTabOrderGiven";

constexpr Kinds kDrawn = kinds(Kind::Label, Kind::Image, Kind::Bevel, Kind::Shape, Kind::PaintBox, Kind::SpeedButton,
                               Kind::Splitter);

bool listed(const QObject* o) { return has(kControls & ~kDrawn, KindOf(o)); }

// The control (or the form's window) a widget lies on.
QWidget* holderOf(const QWidget* w)
{
    for (QWidget* p = w->parentWidget(); p; p = p->parentWidget())
        if (KindOf(p) != Kind::None)
            return p;
    return nullptr;
}

bool numbered(const QWidget* window) { return window->property(kNumbered).toBool(); }

// Each widget's place in the window's focus chain.
QHash<const QWidget*, int> chainPlaces(QWidget* window)
{
    QHash<const QWidget*, int> places;
    int i = 0;
    for (QWidget* w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain()) {
        if (places.contains(w))
            break;
        places.insert(w, i++);
    }
    return places;
}

// The window's controls, each holder's listed ones and Qt's own widgets of
// each control (its parts), in the order they are in: by their numbers in
// a numbered window, else (and the parts always) by the focus chain.
struct Lists {
    QHash<QWidget*, std::vector<QWidget*>> controls;
    QHash<QWidget*, std::vector<QWidget*>> parts;
};

Lists listsOf(QWidget* window, const QWidget* only = nullptr)
{
    Lists lists;
    const QHash<const QWidget*, int> places = chainPlaces(window);
    QWidget* root = only ? const_cast<QWidget*>(only) : window;
    for (QWidget* w : root->findChildren<QWidget*>()) {
        if (w->window() != window)
            continue;
        QWidget* holder = holderOf(w);
        if (!holder || (only && holder != only))
            continue;
        if (listed(w))
            lists.controls[holder].push_back(w);
        else if (KindOf(w) == Kind::None)
            lists.parts[holder].push_back(w);
    }
    const auto chained = [&](const QWidget* a, const QWidget* b) { return places.value(a, INT_MAX) < places.value(b, INT_MAX); };
    const bool keyed = numbered(window);
    for (auto& list : lists.controls)
        std::stable_sort(list.begin(), list.end(), [&](const QWidget* a, const QWidget* b) {
            if (keyed) {
                const int ka = storedInt(a, kKey, INT_MAX), kb = storedInt(b, kKey, INT_MAX);
                if (ka != kb)
                    return ka < kb;
            }
            return chained(a, b);
        });
    for (auto& list : lists.parts)
        std::stable_sort(list.begin(), list.end(), chained);
    return lists;
}

// Numbers every control of the window by its place in its list.
void numberAll(QWidget* window, const Lists& lists)
{
    for (const std::vector<QWidget*>& list : lists.controls)
        for (size_t i = 0; i < list.size(); ++i)
            list[i]->setProperty(kKey, int(i));
    window->setProperty(kNumbered, true);
}

void number(QWidget* window)
{
    if (!numbered(window))
        numberAll(window, listsOf(window));
}

void markStale(QWidget* window) { window->setProperty(kStale, true); }

} // namespace

int TabOrderOf(QWidget* control)
{
    if (!listed(control) || !control->parentWidget())
        return -1;
    QWidget* holder = holderOf(control);
    if (!holder)
        return -1;
    const std::vector<QWidget*> list = listsOf(control->window(), holder).controls.value(holder);
    const auto at = std::find(list.begin(), list.end(), control);
    return at == list.end() ? -1 : int(at - list.begin());
}

void SetTabOrderOf(QWidget* control, int order, bool loading)
{
    // A form file's numbers are put in place once the whole file is read.
    if (loading) {
        control->setProperty(kKey, order);
        control->window()->setProperty(kGiven, true);
        return;
    }
    // A control on no parent has no place to move in.
    QWidget* holder = control->parentWidget() ? holderOf(control) : nullptr;
    if (!listed(control) || !holder)
        return;
    QWidget* window = control->window();
    number(window);
    std::vector<QWidget*> list = listsOf(window, holder).controls.value(holder);
    list.erase(std::remove(list.begin(), list.end(), control), list.end());
    const size_t at = size_t(std::clamp(order, 0, int(list.size())));
    list.insert(list.begin() + qsizetype(at), control);
    for (size_t i = 0; i < list.size(); ++i)
        list[i]->setProperty(kKey, int(i));
    markStale(window);
}

TabPlacing TabOrderPlacing(QWidget* control, QWidget* parent)
{
    QWidget* window = control->window();
    const TabPlacing placing{control->parentWidget() ? holderOf(control) : nullptr, numbered(window)};
    if (!parent)
        return placing;
    // A control moved to another parent of its window goes after that
    // parent's controls, whatever its place in the focus chain; one that
    // comes with numbered controls on it, into the numbers of its window.
    if (parent->window() == window ? placing.holder && placing.holder != parent : numbered(window))
        number(parent->window());
    return placing;
}

void TabOrderPlaced(QWidget* control, const TabPlacing& placing)
{
    // Taken off its parent, the control is a window of its own: the
    // controls on it keep their numbers.
    if (!control->parentWidget()) {
        if (placing.numbered)
            control->setProperty(kNumbered, true);
        return;
    }
    if (OwnProperty(control, kNumbered).isValid())
        control->setProperty(kNumbered, QVariant());
    QWidget* window = control->window();
    QWidget* holder = holderOf(control);
    if (!listed(control) || !holder || !numbered(window)
        || (holder == placing.holder && OwnProperty(control, kKey).isValid()))
        return;
    std::vector<QWidget*> list = listsOf(window, holder).controls.value(holder);
    list.erase(std::remove(list.begin(), list.end(), control), list.end());
    list.push_back(control);
    for (size_t i = 0; i < list.size(); ++i)
        list[i]->setProperty(kKey, int(i));
    markStale(window);
}

void TabStopChanged(QWidget* control)
{
    if (QWidget* window = control->window(); numbered(window))
        markStale(window);
}

void FinishTabOrder(QWidget* window)
{
    // (A form file without TabOrder lines leaves its controls as made.)
    if (!window->property(kGiven).toBool())
        return;
    window->setProperty(kGiven, QVariant());
    Lists lists = listsOf(window);
    bool given = false, moved = false;
    for (auto it = lists.controls.begin(); it != lists.controls.end(); ++it) {
        // As the form library fixes its lists up after reading: each control
        // the file numbers goes to its number, in the order of the numbers,
        // the others keeping their order around them.
        std::vector<QWidget*>& list = it.value();
        const size_t count = list.size();
        std::vector<QWidget*> wanted(count, nullptr);
        for (QWidget* w : list)
            if (const QVariant key = OwnProperty(w, kKey); key.isValid()) {
                given = true;
                if (const int j = key.toInt(); j >= 0 && size_t(j) < count)
                    wanted[size_t(j)] = w;
            }
        std::vector<QWidget*> order = list;
        for (size_t i = 0; i < count; ++i)
            if (QWidget* w = wanted[i]) {
                order.erase(std::find(order.begin(), order.end(), w));
                order.insert(order.begin() + qsizetype(i), w);
            }
        moved = moved || order != list;
        list = std::move(order);
    }
    if (!given)
        return;
    if (moved) {
        numberAll(window, lists);
        markStale(window);
        return;
    }
    // The order is the one the controls were made in: nothing is kept.
    for (const std::vector<QWidget*>& list : lists.controls)
        for (QWidget* w : list)
            w->setProperty(kKey, QVariant());
}

void SettleTabOrder(QWidget* window)
{
    if (!window || !window->property(kStale).toBool())
        return;
    window->setProperty(kStale, QVariant());
    // The window's controls depth first, each followed by its own parts and
    // then by the controls on it; each widget that can take the focus put
    // after the one before it in the focus chain.
    const Lists lists = listsOf(window);
    std::vector<QWidget*> order;
    const std::function<void(QWidget*)> visit = [&](QWidget* holder) {
        for (QWidget* part : lists.parts.value(holder))
            order.push_back(part);
        for (QWidget* control : lists.controls.value(holder)) {
            order.push_back(control);
            visit(control);
        }
    };
    visit(window);
    // Qt puts a widget after another only where both can take the focus:
    // the window (the first control goes right after it, where the window
    // looks for the control to focus as it opens) and the containers and
    // controls that cannot (a panel, a control without TabStop) are lent a
    // focus policy meanwhile. (A control whose focus goes to a widget of its
    // own would lend its policy to that one.)
    std::vector<std::pair<QWidget*, Qt::FocusPolicy>> lent = {{window, window->focusPolicy()}};
    window->setFocusPolicy(Qt::TabFocus);
    QWidget* before = window;
    for (QWidget* w : order) {
        if (w->focusPolicy() == Qt::NoFocus) {
            if (!listed(w) || w->focusProxy())
                continue;
            lent.emplace_back(w, Qt::NoFocus);
            w->setFocusPolicy(Qt::TabFocus);
        }
        QWidget::setTabOrder(before, w);
        before = w;
    }
    for (const auto& [w, policy] : lent)
        w->setFocusPolicy(policy);
}

} // namespace formcontrols
