// The events of keys and of the focus: the key events of a form's window
// go to the form and to the control that has the focus, the dialog keys
// click the form's default and cancel buttons, and a control hears the
// focus come and go.
#include "engine/forms/form_widgets.h"
#include "engine/forms/script_form_internal.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTextEdit>
#include <QWidget>

namespace scriptform {

namespace {

// The key events of a window's controls and of the form itself: each goes
// first to the form's handler when the form previews keys, then to the
// handler of the control that has the focus, then (without preview) to
// the form's when no control took it. Enter clicks the default button and
// Escape the cancel button, as in a dialog.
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
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
            return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || !FWindow || (widget != FWindow && !FWindow->isAncestorOf(widget)) || FBusy)
            return false;
        // Each key is dispatched once, at its first delivery.
        QWidget* focus = QApplication::focusWidget();
        if (widget != (focus && FWindow->isAncestorOf(focus) ? focus : FWindow.data()))
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        const bool press = event->type() == QEvent::KeyPress;
        const bool preview = FWindow->property("vornKeyPreview").toBool();
        QWidget* control = nullptr;
        for (QWidget* w = widget; w && w != FWindow; w = w->parentWidget())
            if (handles(w)) {
                control = w;
                break;
            }
        std::vector<QWidget*> targets;
        if (preview)
            targets.push_back(FWindow);
        if (control)
            targets.push_back(control);
        else if (!preview)
            targets.push_back(FWindow);
        bool swallowed = false;
        for (QWidget* target : targets)
            if (dispatch(target, key, press))
                swallowed = true;
        if (swallowed)
            return true;
        return press && dialogKey(widget, key);
    }

private:
    bool handles(QWidget* w) const
    {
        for (const auto& [target, h] : FHandlers)
            if (target == w)
                return true;
        return false;
    }
    // Runs the target's handlers of the key; true when one took the key.
    bool dispatch(QWidget* target, QKeyEvent* key, bool press)
    {
        bool taken = false;
        for (auto& [w, h] : FHandlers) {
            if (w != target || h.onPress != press || (h.args == Args::KeyPress && key->text().isEmpty()))
                continue;
            Variant value = h.args == Args::KeyPress ? Variant(key->text().left(1))
                                                     : Variant(int32_t(formwidgets::VirtualKeyOf(key->key())));
            std::vector<TVarRec> args = {TVarRec(&value)};
            if (h.args == Args::Key)
                args.emplace_back(int32_t(shiftOf(key->modifiers())));
            h.fire(args);
            if (h.args == Args::Key) {
                taken = taken || VariantToInteger(value) == 0;
                continue;
            }
            const QString text = VariantToString(value);
            if (text.isEmpty() || text[0] == QChar(0)) {
                taken = true;
            } else if (text.left(1) != key->text().left(1)) {
                // Another character: typed in place of the key's.
                taken = true;
                FBusy = true;
                QKeyEvent replaced(QEvent::KeyPress, 0, key->modifiers(), text.left(1));
                QWidget* focus = QApplication::focusWidget();
                QCoreApplication::sendEvent(focus && FWindow->isAncestorOf(focus) ? focus : target, &replaced);
                FBusy = false;
            }
        }
        return taken;
    }
    bool dialogKey(QWidget* widget, QKeyEvent* key)
    {
        if (key->modifiers() & ~Qt::KeypadModifier)
            return false;
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (!enter && key->key() != Qt::Key_Escape)
            return false;
        // The editor of a list or tree view item (in the view, or in a list
        // view's icon pane) ends its edit with them; a view keeps no other.
        for (QWidget* w = widget->parentWidget(); w && w != FWindow; w = w->parentWidget())
            if (auto* view = qobject_cast<QAbstractItemView*>(w); view && !qobject_cast<QTableView*>(view)
                && view->viewport()->isAncestorOf(widget))
                return false;
        // A memo takes Enter as a new line unless it does not want returns:
        // then Enter is the form's, and no new line either way.
        const bool memo = qobject_cast<QPlainTextEdit*>(widget) || qobject_cast<QTextEdit*>(widget);
        const QVariant wants = widget->property("vornWantReturns");
        const bool wantsReturns = memo && (!wants.isValid() || wants.toBool());
        if (enter && wantsReturns)
            return false;
        // A focused push button takes Return as its own click; other
        // controls (check boxes, edits, lists ...) leave it to the form.
        if (auto* pressed = qobject_cast<QPushButton*>(widget); enter && pressed) {
            pressed->click();
            return true;
        }
        for (QPushButton* b : FWindow->findChildren<QPushButton*>())
            if (b->isVisible() && b->isEnabled() && (enter ? b->isDefault() : b->property("vornCancel").toBool())) {
                b->click();
                return true;
            }
        return enter && memo;
    }

    QPointer<QWidget> FWindow;
    std::vector<std::pair<QWidget*, Handler>> FHandlers;
    bool FBusy = false;
};

} // namespace

QObject* NewKeyDispatcher(QWidget* window) { return new KeyDispatcher(window); }

void BindKeyEvent(const EventBinding& b)
{
    switch (b.def->args) {
    case Args::KeyPress: case Args::Key:
        static_cast<KeyDispatcher*>(b.keys)->add(b.widget, {b.def->args, !is(b.event, "OnKeyUp"), b.fire});
        return;
    default:
        // OnEnter and OnExit: the focus comes to the control, or leaves it.
        b.relay(b.widget, {is(b.event, "OnEnter") ? QEvent::FocusIn : QEvent::FocusOut});
        return;
    }
}

} // namespace scriptform
