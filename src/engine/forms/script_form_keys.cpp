// The events of keys and of the focus: the key events of a form's window
// go to the form and to the control that has the focus, the dialog keys
// click the form's default and cancel buttons, and a control hears the
// focus come and go.
#include "engine/forms/form_controls.h"
#include "engine/forms/form_life.h"
#include "engine/forms/form_widgets.h"
#include "engine/forms/script_form_internal.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <utility>

namespace scriptform {

namespace {

// The key events of a window's controls and of the form itself. The
// form's own keys come first, before any handler sees them, unless the
// control with the focus takes the key itself: Tab and Shift+Tab move the
// focus (a memo that wants tabs and a grid that moves between its cells
// with them take them), Ctrl+Tab and Ctrl+Shift+Tab turn the pages of the
// page or tab control it lies on, Return clicks the focused button or the
// form's default button (a memo that wants returns and the editor of an
// item take it, a cell's editor where the form has no default button),
// Escape the cancel button (a memo that wants returns and the editor of an
// item or a cell take it). Then each key goes to the form's handler when
// the form previews keys, then to the handler of the control that has the
// focus; without preview the form's handler hears only the keys typed
// while no control has the focus, as the platform's forms do.
class KeyDispatcher : public WindowEvents {
public:
    struct Handler {
        Args args;
        bool onPress;   // OnKeyUp: on release
        Fire fire;      // given the key (and the shift state); adds the sender
    };
    explicit KeyDispatcher(QWidget* window) : WindowEvents(window), FWindow(window) {}
    void add(QWidget* target, Handler handler) { FHandlers.emplace_back(target, std::move(handler)); }

protected:
    bool windowEvent(QObject* watched, QEvent* event) override
    {
        // A button's Alt letter clicks it at once, as the platform's does (Qt
        // shows it pressed a moment first, and a key typed meanwhile that
        // closes the form left its click to come after the form was gone).
        if (event->type() == QEvent::Shortcut) {
            auto* button = qobject_cast<QAbstractButton*>(watched);
            auto* shortcut = static_cast<QShortcutEvent*>(event);
            if (!button || !FWindow || !FWindow->isAncestorOf(button) || shortcut->isAmbiguous()
                || shortcut->key() != button->shortcut())
                return false;
            button->click();
            return true;
        }
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
            return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || !FWindow || (widget != FWindow && !FWindow->isAncestorOf(widget)) || FBusy)
            return false;
        // The Tab the window is given to move the focus is Qt's: dispatched
        // again, it would be given again, without end (where no control has
        // the focus, the window is where each key goes).
        if (event == FToWindow)
            return false;
        // Each key is dispatched once, at its first delivery.
        QWidget* focus = QApplication::focusWidget();
        if (widget != (focus && FWindow->isAncestorOf(focus) ? focus : FWindow.data()))
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        const bool press = event->type() == QEvent::KeyPress;
        // A grid that opens a cell's editor with a typed key hands that key
        // on to the editor: it was dispatched as it reached the grid.
        const Delivery toView = std::exchange(FToView, {});
        if (toView.key == key && toView.view && editedView(widget) == toView.view)
            return false;
        if (press)
            switch (formKey(widget, key)) {
            case FormKey::None: break;
            case FormKey::Done: return true;
            case FormKey::Qt: return false;
            }
        const bool preview = FWindow->property("vornKeyPreview").toBool();
        QWidget* control = nullptr;
        for (QWidget* w = widget; w && w != FWindow; w = w->parentWidget())
            if (handles(w)) {
                control = w;
                break;
            }
        std::vector<QPointer<QWidget>> targets;
        if (preview)
            targets.emplace_back(FWindow);
        if (control)
            targets.emplace_back(control);
        else if (!preview && widget == FWindow)
            targets.emplace_back(FWindow);
        if (dispatch(targets, key, press))
            return true;
        if (press)
            if (auto* view = qobject_cast<QAbstractItemView*>(widget))
                FToView = {key, view};
        if (!press || !isReturn(key) || !isMemo(widget))
            return false;
        // Ctrl+Return makes a new line in any memo; a memo that does not
        // want returns makes none of another Return.
        if ((key->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier) {
            if (auto* memo = qobject_cast<QPlainTextEdit*>(widget); memo && !memo->isReadOnly())
                memo->insertPlainText(QStringLiteral("\n"));
            else if (auto* rich = qobject_cast<QTextEdit*>(widget); rich && !rich->isReadOnly())
                rich->insertPlainText(QStringLiteral("\n"));
            return true;
        }
        return !wantsReturns(widget);
    }

private:
    struct Delivery {
        const QKeyEvent* key = nullptr;
        QPointer<QAbstractItemView> view;
    };
    bool handles(QWidget* w) const
    {
        for (const auto& [target, h] : FHandlers)
            if (target == w)
                return true;
        return false;
    }
    // The target's handlers of one kind (copied: a handler may bind more).
    std::vector<Fire> firesOf(QWidget* target, Args args, bool press) const
    {
        std::vector<Fire> fires;
        for (const auto& [w, h] : FHandlers)
            if (w == target && h.args == args && h.onPress == press)
                fires.push_back(h.fire);
        return fires;
    }
    // Runs the handlers of the key as the platform's forms do: OnKeyDown
    // (OnKeyUp) of each target in turn, the previewing form first, each
    // seeing the key as the one before left it, until one clears it; then
    // for a character OnKeyPress the same way. A character changed, or one
    // whose key was cleared, is typed once, in place of the key's. True
    // when a handler took the key.
    bool dispatch(const std::vector<QPointer<QWidget>>& targets, QKeyEvent* key, bool press)
    {
        const QPointer<KeyDispatcher> self(this);
        bool taken = false;
        Variant code(int32_t(formwidgets::VirtualKeyOf(key->key())));
        const int32_t shift = int32_t(shiftOf(key->modifiers()));
        for (const QPointer<QWidget>& target : targets) {
            for (const Fire& fire : target ? firesOf(target, Args::Key, press) : std::vector<Fire>{}) {
                std::vector<TVarRec> args = {TVarRec(&code), TVarRec(shift)};
                fire(args);
                if (!self)
                    return true;
                if (VariantToInteger(code) == 0)
                    break;
            }
            if (VariantToInteger(code) == 0) {
                taken = true;
                break;
            }
        }
        const QString typed = key->text().left(1);
        if (!press || typed.isEmpty())
            return taken;
        // An Alt letter that no label, button or menu took types nothing,
        // as on the platform (nor is it a character for OnKeyPress).
        if ((key->modifiers() & (Qt::AltModifier | Qt::ControlModifier)) == Qt::AltModifier && typed[0].isPrint())
            return true;
        Variant ch(typed);
        auto cleared = [&] {
            const QString text = VariantToString(ch);
            return text.isEmpty() || text[0] == QChar(0);
        };
        for (const QPointer<QWidget>& target : targets) {
            for (const Fire& fire : target ? firesOf(target, Args::KeyPress, true) : std::vector<Fire>{}) {
                std::vector<TVarRec> args = {TVarRec(&ch)};
                // A handler that fails refuses the character, as one that
                // clears it.
                if (!fire(args) || !self)
                    return true;
                if (cleared())
                    return true;
            }
        }
        const QString text = VariantToString(ch).left(1);
        // A key's code cleared still types its character, as the platform's
        // controls do (a control character goes no further).
        if (text == typed && (!taken || !text[0].isPrint()))
            return taken;
        // Another character, or the character of a cleared key: typed in
        // place of the key's.
        FBusy = true;
        QKeyEvent replaced(QEvent::KeyPress, 0, key->modifiers(), text);
        QWidget* focus = QApplication::focusWidget();
        if (FWindow && focus && FWindow->isAncestorOf(focus))
            QCoreApplication::sendEvent(focus, &replaced);
        else if (!targets.empty() && targets.back())
            QCoreApplication::sendEvent(targets.back(), &replaced);
        if (self)
            FBusy = false;
        return true;
    }

    static QAbstractSpinBox* spinBoxOf(QWidget* widget)
    {
        auto* spin = qobject_cast<QAbstractSpinBox*>(widget);
        return spin ? spin : qobject_cast<QAbstractSpinBox*>(widget->parentWidget());
    }
    static bool isReturn(const QKeyEvent* key) { return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter; }
    static bool isMemo(const QWidget* w) { return qobject_cast<const QPlainTextEdit*>(w) || qobject_cast<const QTextEdit*>(w); }
    static bool wantsReturns(const QWidget* memo)
    {
        const QVariant wants = memo->property("vornWantReturns");
        return !wants.isValid() || wants.toBool();
    }
    // The item view whose item (a list or tree view's) or cell (a grid's)
    // the widget edits; nullptr when it edits none.
    QAbstractItemView* editedView(QWidget* widget) const
    {
        for (QWidget* w = widget->parentWidget(); w && w != FWindow; w = w->parentWidget())
            if (auto* view = qobject_cast<QAbstractItemView*>(w); view && view->viewport()->isAncestorOf(widget))
                return view;
        return nullptr;
    }
    // The control takes Tab itself: a memo that wants tabs, a grid that
    // moves between its cells with it (also from its cell's editor).
    bool wantsTab(QWidget* widget) const
    {
        if (auto* memo = qobject_cast<QPlainTextEdit*>(widget))
            return !memo->tabChangesFocus();
        if (auto* rich = qobject_cast<QTextEdit*>(widget))
            return !rich->tabChangesFocus();
        auto* view = qobject_cast<QAbstractItemView*>(widget);
        if (!view)
            view = editedView(widget);
        return view && view->tabKeyNavigation();
    }

    enum class FormKey {
        None,   // not the form's: the handlers have it
        Done,   // the form's, and done
        Qt,     // the form's, done by Qt as the key goes on
    };
    FormKey formKey(QWidget* widget, QKeyEvent* key)
    {
        const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            if (mods & Qt::AltModifier)
                return FormKey::None;
            const bool back = key->key() == Qt::Key_Backtab || (mods & Qt::ShiftModifier);
            if (mods & Qt::ControlModifier)
                return turnPage(widget, back) ? FormKey::Done : FormKey::None;
            if (wantsTab(widget))
                return FormKey::None;
            // The window moves the focus from the widget that has it (where
            // nothing can take it, the key does nothing), in its tab order.
            formcontrols::SettleTabOrder(FWindow);
            QKeyEvent tab(QEvent::KeyPress, back ? Qt::Key_Backtab : Qt::Key_Tab, mods);
            const QPointer<KeyDispatcher> self(this);
            const QEvent* outer = std::exchange(FToWindow, &tab);
            QCoreApplication::sendEvent(FWindow, &tab);
            if (self)
                FToWindow = outer;
            return FormKey::Done;
        }
        const bool enter = isReturn(key);
        if ((!enter && key->key() != Qt::Key_Escape) || mods)
            return FormKey::None;
        // A memo that wants returns wants all keys: Escape too. The editor
        // of a view's item takes both; a grid cell's editor only Escape, and
        // leaves Return to the default button where the form has one (the
        // cell has the text as typed already).
        QAbstractItemView* edited = editedView(widget);
        if ((edited && !(enter && dynamic_cast<formwidgets::Grid*>(edited))) || (isMemo(widget) && wantsReturns(widget))
            || (!enter && formcontrols::TakesEscape(widget)))
            return FormKey::None;
        // A focused push button takes Return as its own click; other
        // controls (check boxes, edits, lists ...) leave it to the form.
        if (auto* pressed = qobject_cast<QPushButton*>(widget); enter && pressed) {
            pressed->click();
            return FormKey::Done;
        }
        for (QPushButton* b : FWindow->findChildren<QPushButton*>())
            if (b->isVisible() && b->isEnabled() && (enter ? b->isDefault() : b->property("vornCancel").toBool())) {
                // The default button takes the field's text as it is once
                // done: a masked edit's text its mask refuses keeps the
                // form up, a spin edit's typed number is taken (within its
                // bounds) first.
                if (enter) {
                    if (formcontrols::RefusesAnswer(widget))
                        return FormKey::Done;
                    if (auto* spin = spinBoxOf(widget))
                        spin->interpretText();
                    // A cell's editor closes first, its text taken, as
                    // Return alone closes it.
                    if (QAbstractItemView* view = editedView(widget)) {
                        const formlife::Held held(b, view);
                        QAbstractItemDelegate* delegate = view->itemDelegateForIndex(view->currentIndex());
                        Q_EMIT delegate->commitData(widget);
                        if (held)
                            Q_EMIT delegate->closeEditor(widget, QAbstractItemDelegate::NoHint);
                        if (!held)
                            return FormKey::Done;
                    }
                }
                b->click();
                return FormKey::Done;
            }
        return FormKey::None;
    }
    // Ctrl+Tab in a page control (a tab control): its next page (tab) that
    // can be chosen, asked as a click on its tab is; false when the widget
    // lies on none.
    bool turnPage(QWidget* widget, bool back)
    {
        QTabBar* bar = nullptr;
        for (QWidget* w = widget; w && w != FWindow && !bar; w = w->parentWidget()) {
            if (auto* pages = qobject_cast<QTabWidget*>(w))
                bar = pages->tabBar();
            else if (auto* strip = dynamic_cast<formwidgets::TabStrip*>(w))
                bar = strip->bar();
        }
        if (!bar || bar->count() < 2)
            return bar != nullptr;
        const int n = bar->count();
        for (int step = 1; step < n; ++step) {
            const int i = ((bar->currentIndex() + (back ? -step : step)) % n + n) % n;
            if (bar->isTabEnabled(i) && bar->isTabVisible(i)) {
                bar->setCurrentIndex(i);
                break;
            }
        }
        return true;
    }

    QPointer<QWidget> FWindow;
    std::vector<std::pair<QWidget*, Handler>> FHandlers;
    bool FBusy = false;
    const QEvent* FToWindow = nullptr;   // the Tab given to the window now
    Delivery FToView;   // the key pressed on an item view, while it may hand it on
};
// The focus moving between the controls of a form, told as the platform's
// forms tell it: Qt has moved the focus; the controls it left run OnExit
// (the control, then each one holding it that does not hold the control
// entered) and the controls it entered run OnEnter (the outermost first).
// A handler that moves the focus elsewhere (a validation that sets it back
// to the control it leaves, a box it shows) ends the move: none of its
// events run after that one. A handler that sends the focus to the control
// the move goes to (at once, or after a move elsewhere) lets the move go on
// there. A handler that takes the control out of the containers the move
// entered (freeing them, giving it another parent) has the move leave them
// and enter those that hold it now; a control that can no longer take the
// focus (freed, hidden, disabled, on another form) is not entered: the move
// ends there: the move is dropped, and no control has the focus (Qt's
// focus goes nowhere, where Qt would pass it on to the next control; the
// form's ActiveControl is nil). Focus that leaves the window (another
// window activated, the form hidden or closed) or comes back to the
// control that had it (the window activated again) runs nothing. A
// control freed while it (a control on it) has the focus takes the focus
// with it: it goes nowhere, and the form's focus is on the control the
// freed one lay on, as it is when the platform's forms free one.
class FocusTracker : public QObject {
public:
    FocusTracker(QWidget* window, std::shared_ptr<TScriptForm::HandlerState> state)
        : QObject(window), FWindow(window), FState(std::move(state))
    {
        if (QWidget* focus = window->focusWidget())
            FFocused = scriptControlOf(focus, window);
        // One connection tells the tracker of the window the focus went to.
        static QPointer<QCoreApplication> connected;
        if (connected != QCoreApplication::instance() && qApp) {
            connected = QCoreApplication::instance();
            QObject::connect(qApp, &QApplication::focusChanged, qApp, [](QWidget* old, QWidget* now) {
                if (auto* tracker = now ? formwidgets::HelperOf<FocusTracker>(now->window()) : nullptr)
                    if (!tracker->passedOn(old, now))
                        tracker->moved(now);
            });
        }
    }

    // The focus is on the widget now (or will be once the window is
    // active).
    void moved(QWidget* now)
    {
        QObject* target = scriptControlOf(now, FWindow);
        const int move = ++FMoves;
        if (!target)
            return;
        // The move under way goes there already: it goes on, as this one.
        if (target == FEntering) {
            FEnteringMove = move;
            return;
        }
        if (target == focused())
            return;
        const QPointer<QObject> outer = std::exchange(FEntering, target);
        const int outerMove = std::exchange(FEnteringMove, move);
        const QPointer<FocusTracker> self(this);
        go(QPointer<QObject>(target));
        if (!self)
            return;
        FEntering = outer;
        FEnteringMove = outerMove;
    }
    // The last move towards the control ended before it was entered, as the
    // control went (was freed) meanwhile.
    bool lost(const QObject* control) const { return control && FLost == control; }
    void forgetLost() { FLost = nullptr; }
    // The control is freed: when the form's focus is in it, the form's
    // focus is on the control it lies on from now on (no OnExit runs; that
    // one's runs as the focus moves on).
    void goes(QObject* control)
    {
        if (FFocused && holds(control, FFocused))
            FFocused = parentOf(control);
    }
    // Qt passes the focus on by itself from a widget hidden or disabled
    // while a move goes to the control it lies in (a handler of the move
    // hid or disabled the control, or its container): that is no move, and
    // the focus goes nowhere, as the move it was on is dropped.
    bool passedOn(QWidget* old, QWidget* now) const
    {
        if (!FEntering || !old || old->window() != FWindow || !holds(FEntering, old)
            || (old->isVisible() && old->isEnabled()))
            return false;
        now->clearFocus();
        return true;
    }

private:
    void go(const QPointer<QObject>& target)
    {
        const QPointer<QObject> from = focused();
        // The controls this move entered: none is entered twice, so a move
        // whose handlers keep taking its control elsewhere ends. And those
        // it left: one an OnExit took the focus back to is left again
        // without its OnExit, so a move whose handlers keep taking the
        // focus back ends too.
        std::vector<QPointer<QObject>> entered;
        std::vector<QPointer<QObject>> exited;
        for (;;) {
            // Each control left is left before its OnExit runs. An OnExit
            // that fails ends the move where it began: the focus goes back
            // to the control it left, which has it still.
            while (focused() != FWindow && target && !holds(focused(), target)) {
                const QPointer<QObject> left = focused();
                FFocused = parentOf(left);
                if (std::find(exited.begin(), exited.end(), left) != exited.end())
                    continue;
                exited.push_back(left);
                bool failed = false;
                if (!run(left, "OnExit", &failed)) {
                    if (failed && from && !formlife::Freeing::Holds(left.data())) {
                        takeBack(from);
                        refuseClick();
                    }
                    return;
                }
            }
            // Then each control on the way in, while they hold it.
            for (;;) {
                if (target && focused() == target) {
                    focusOn(target);
                    return;
                }
                if (!takesFocus(target)) {
                    if (!target || formcontrols::KindOf(target) == Kind::None)
                        FLost = target;
                    drop(target);
                    return;
                }
                QObject* next = below(focused(), target);
                if (!next)
                    break;
                for (const QPointer<QObject>& e : entered)
                    if (e == next)
                        return;
                entered.emplace_back(next);
                FFocused = next;
                if (!run(next, "OnEnter"))
                    return;
                // (Entered, the control may go: the move is done.)
                if (next == target) {
                    focusOn(target);
                    return;
                }
            }
            // A handler took the control out of the ones entered: the move
            // leaves those, and enters the ones that hold it now.
        }
    }
    // False when the move ends: the form went, or the handler moved the
    // focus elsewhere. failed (when given) tells that the handler failed,
    // the form and the tracker still there.
    bool run(QObject* control, const char* event, bool* failed = nullptr)
    {
        const EventSlots* bound = control ? formwidgets::HelperOf<EventSlots>(control) : nullptr;
        if (const Fire* fire = bound ? bound->bound(event) : nullptr) {
            const std::shared_ptr<TScriptForm::HandlerState> state = FState;
            const QPointer<FocusTracker> self(this);
            std::vector<TVarRec> args;
            const bool ran = (*fire)(args);
            if (!state->alive || !self)
                return false;
            if (!ran && failed) {
                *failed = true;
                return false;
            }
        }
        // (A move to the same control made meanwhile carries this one on.)
        return FEnteringMove == FMoves;
    }
    // The control can be entered: it is a control of this form, shown and
    // enabled there.
    bool takesFocus(const QObject* target) const
    {
        auto* w = qobject_cast<const QWidget*>(target);
        return w && FWindow && formcontrols::KindOf(w) != Kind::None && FWindow->isAncestorOf(w)
               && w->isVisibleTo(FWindow) && w->isEnabledTo(FWindow);
    }
    // The control just inside outer on the way to the target (nullptr: outer
    // does not hold it).
    QObject* below(QObject* outer, QObject* target) const
    {
        for (QObject* c = target; c && c != FWindow; c = parentOf(c))
            if (parentOf(c) == outer)
                return c;
        return nullptr;
    }
    // A button whose press moved the focus refuses the click its release
    // makes, as the press's error took it (the error said, the user acts
    // anew): the window says so until the release is done with, or the
    // next key.
    void refuseClick()
    {
        if (!FWindow)
            return;
        FWindow->setProperty(formcontrols::ExitFailedProperty, true);
        if (!std::exchange(FWatching, true))
            qApp->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (FWatching && (event->type() == QEvent::KeyPress || event->type() == QEvent::MouseButtonRelease)) {
            FWatching = false;
            qApp->removeEventFilter(this);
            const QPointer<QWidget> window = FWindow;
            const auto done = [window] {
                if (window)
                    window->setProperty(formcontrols::ExitFailedProperty, false);
            };
            if (event->type() == QEvent::KeyPress)
                done();
            else
                QTimer::singleShot(0, this, done);
        }
        return QObject::eventFilter(watched, event);
    }
    // The control a move entered has Qt's focus (a handler that moved it
    // within the window took Qt's focus off it on the way).
    void focusOn(QObject* control)
    {
        auto* widget = qobject_cast<QWidget*>(control);
        QWidget* focus = FWindow ? FWindow->focusWidget() : nullptr;
        if (!takesFocus(widget) || (focus && holds(widget, focus)))
            return;
        QWidget* inner = widget->focusProxy() ? widget->focusProxy() : widget;
        inner->setFocus(Qt::OtherFocusReason);
    }
    // A move dropped: no control has the focus, nor is the form's active
    // one. (Qt's focus may still be on the control, hidden or disabled, or
    // on another Qt gave it to while the window was not active.)
    void drop(const QPointer<QObject>& target)
    {
        if (!FWindow)
            return;
        FWindow->setProperty("vornActiveControl", QString());
        QWidget* focus = FWindow->focusWidget();
        if (focus && (!target || holds(target, focus) || scriptControlOf(focus, FWindow) != focused()))
            focus->clearFocus();
    }
    // The focus back on the control a move began from.
    void takeBack(const QPointer<QObject>& control)
    {
        FFocused = control;
        auto* widget = qobject_cast<QWidget*>(control.data());
        if (!widget || !FWindow || !FWindow->isVisible() || !widget->isVisible() || !widget->isEnabled())
            return;
        // (Its own move, which finds the focus where it is: no events.)
        QWidget* inner = widget->focusProxy() ? widget->focusProxy() : widget;
        inner->setFocus(Qt::OtherFocusReason);
    }
    // The control that has the focus in the form (the window: none).
    QObject* focused() const { return FFocused ? FFocused.data() : FWindow.data(); }
    // The control (the window) the control lies on.
    QObject* parentOf(QObject* control) const
    {
        auto* w = qobject_cast<QWidget*>(control);
        QObject* parent = w && w != FWindow ? scriptControlOf(w->parentWidget(), FWindow) : nullptr;
        return parent ? parent : FWindow.data();
    }
    bool holds(QObject* outer, QObject* inner) const
    {
        auto* o = qobject_cast<QWidget*>(outer);
        auto* i = qobject_cast<QWidget*>(inner);
        return o && i && (o == i || o->isAncestorOf(i));
    }

    QPointer<QWidget> FWindow;
    std::shared_ptr<TScriptForm::HandlerState> FState;
    QPointer<QObject> FFocused;    // the control the form's focus is in (none: the form)
    QPointer<QObject> FEntering;   // the control a move goes to now
    int FEnteringMove = 0;         // the move that goes there (the last one made towards it)
    int FMoves = 0;                // the moves the window's focus made
    QPointer<QObject> FLost;       // the control a move lost, as it went
    bool FWatching = false;        // for the end of a refused click
};

} // namespace

QObject* NewKeyDispatcher(QWidget* window) { return new KeyDispatcher(window); }

void FocusMoveAsked(QWidget* window, QWidget* control)
{
    if (auto* tracker = formwidgets::HelperOf<FocusTracker>(window))
        tracker->moved(control);
}

void FocusedControlGoes(QObject* control)
{
    auto* widget = qobject_cast<QWidget*>(control);
    QWidget* window = widget ? widget->window() : nullptr;
    if (!window || window == widget)
        return;
    if (QWidget* focus = window->focusWidget(); focus && (focus == widget || widget->isAncestorOf(focus)))
        focus->clearFocus();
    if (auto* tracker = formwidgets::HelperOf<FocusTracker>(window))
        tracker->goes(widget);
}

void FocusMoveStarts(QWidget* window)
{
    if (auto* tracker = formwidgets::HelperOf<FocusTracker>(window))
        tracker->forgetLost();
}

bool FocusMoveLost(QWidget* window, const QObject* control)
{
    const auto* tracker = formwidgets::HelperOf<FocusTracker>(window);
    return tracker && tracker->lost(control);
}

void BindKeyEvent(const EventBinding& b)
{
    switch (b.def->args) {
    case Args::KeyPress: case Args::Key:
        static_cast<KeyDispatcher*>(b.keys)->add(b.widget, {b.def->args, !is(b.event, "OnKeyUp"), b.fire});
        return;
    default: {
        // OnEnter and OnExit: the form's focus tracker runs the routine the
        // control's slot holds.
        QWidget* window = b.form->Window();
        if (!formwidgets::HelperOf<FocusTracker>(window))
            new FocusTracker(window, b.state);
        return;
    }
    }
}

} // namespace scriptform
