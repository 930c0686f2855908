#pragma once
// What native code of the form layer holds across a call into a script.
//
// Any call into a script can free anything: the control whose event runs,
// its parent, its owner, its form, other forms, the items of a view. The
// form layer calls scripts in one place, the handler runner
// (script_form_handlers.cpp), which Qt's signals and events, the
// comparisons of a sort and the deletions of a view reach. These keep
// native code sound around it:
// - A control or form freed while a handler runs leaves its widget (its
//   window) to the event loop, deleted once no handler runs (the deferred
//   deletion of script_form_freeing.cpp): Qt's own code that emitted the
//   signal goes on with a widget that is still there.
// - Native code of the form layer that goes on after anything that can
//   reach a handler (a Qt call that may emit a signal, a sort's comparison,
//   a deletion's notice) holds what it uses afterwards in a Held made
//   before the call, and asks it before it uses any of it again. Held is
//   the one way to ask: no call site keeps serials or pointers of its own.
// - Qt cannot have a widget's items changed while it is changing them or
//   painting them: native code that changes them holds an ItemsChange,
//   and the handler runner holds one while Qt paints, so that a handler
//   run meanwhile that asks for another change ends with an error.
// - Freeing a form or control tears its widgets down, and Qt goes on from
//   them as they go: it moves the focus to another control, turns a page
//   control to another sheet, moves a view's current item on. A handler
//   run then could free what the freeing still holds (the control, its
//   parent, its page control, its form). So Qt's deletions are a
//   Teardown, while which the handler runner runs no handler at all, and
//   the whole freeing is a Freeing of the form or control, while which it
//   runs none of it nor of the controls on it. Other handlers run
//   meanwhile: a form freed with a control that owns it runs its
//   OnDestroy, and a form shown modally there, its timers and its
//   buttons work, as do the controls beside the one freed. (A form's
//   OnDestroy runs before its own freeing starts, the form still whole;
//   freeing a form or control again while its freeing is under way does
//   nothing.)
// Handlers that raise their own events again end with the script's stack
// overflow before the native stack runs out (TatVirtualMachine::
// NativeStackLow, asked by every nested run and by the handler runner).
#include <QPersistentModelIndex>
#include <QPointer>
#include <cstdint>
#include <utility>
#include <vector>

class TObject;
class QTreeWidgetItem;

namespace formlife {

class Held {
public:
    Held() = default;
    // Each of the objects, as hold takes it.
    template<class... T>
    explicit Held(T*... objects)
    {
        (hold(objects), ...);
    }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;

    // A script object (a form, a control, a view's item, a part): the same
    // live object, not another one made since at its address. Null: nothing.
    Held& hold(const TObject* object);
    // A widget or another Qt object.
    Held& hold(QObject* object);
    // An item of a list or tree view (one in no view: nothing).
    Held& hold(QTreeWidgetItem* item);

    // Everything held is still there.
    bool intact() const;
    explicit operator bool() const { return intact(); }

private:
    std::vector<std::pair<const TObject*, uint64_t>> FObjects;
    std::vector<QPointer<QObject>> FQtObjects;
    std::vector<QPersistentModelIndex> FItems;
};

// How many handlers of scripts run now, one inside another (the handler
// runner counts them).
int& HandlersRunning();

// A form or control being freed (see above): made by the destructors of
// forms and controls around what they tear down, with the widget of the
// form or control (none: nothing is held off).
class Freeing {
public:
    explicit Freeing(QObject* widget);
    ~Freeing();
    Freeing(const Freeing&) = delete;
    Freeing& operator=(const Freeing&) = delete;
    // A handler of the object (a control's widget, a form's window, or a
    // timer, an action ... in one) may not run now: it is, or lies in, a
    // form or control being freed, or Qt deletes widgets.
    static bool Holds(const QObject* object);

private:
    QPointer<QObject> FObject;
};

// Qt deleting widgets (those of a form or control freed, those left
// behind by freeings while handlers ran): no handler runs meanwhile.
class Teardown {
public:
    Teardown();
    ~Teardown();
    Teardown(const Teardown&) = delete;
    Teardown& operator=(const Teardown&) = delete;
};

// A change Qt makes to the items of a widget (a list's or combo box's
// items, tabs, pages, a grid's rows and columns) runs handlers from its
// signals before it is done (the current item moves on as items go): made
// around the Qt call, it refuses a change of the same widget's items that a
// handler run meanwhile asks for, with EInvalidOperation, which that
// handler ends with. (The native routine itself may change them in steps.)
// A view's items have their own (script_parts.cpp).
class ItemsChange {
public:
    // With steady, it refuses nothing itself: it only holds the items
    // steady (while Qt paints the widget and its handlers draw).
    explicit ItemsChange(QObject* widget, bool steady = false);
    // Refuses, as a change would, without marking: for code that changes
    // items under a scope of its own.
    static void Refuse(QObject* widget);
    ~ItemsChange();
    ItemsChange(const ItemsChange&) = delete;
    ItemsChange& operator=(const ItemsChange&) = delete;

private:
    QPointer<QObject> FWidget;
    bool FFirst = false;
};

// Qt painting or laying out a control, and asking its handlers to draw or
// measure: made by the handler runner around them with the control.
// Meanwhile a handler cannot place a control elsewhere in that control's
// window, nor take one out of it, restyle how one there draws or restack
// it (Qt is going through the window's controls and their drawing): Refuse
// raises EInvalidOperation, which the handler ends with. Other windows are
// not painted meanwhile.
class Painting {
public:
    // nullptr: nothing is painted.
    explicit Painting(QObject* widget);
    ~Painting();
    Painting(const Painting&) = delete;
    Painting& operator=(const Painting&) = delete;
    // For a control about to be placed, restyled or restacked (or the
    // parent it goes to).
    static void Refuse(const QObject* control);
    // Qt paints (or lays out) the control's window now.
    static bool Under(const QObject* control);

private:
    bool FOn = false;
};

// An item held: the item while it is in its view, nullptr once it has gone.
class HeldItem {
public:
    explicit HeldItem(QTreeWidgetItem* item);
    QTreeWidgetItem* get() const;
    explicit operator bool() const { return get() != nullptr; }

private:
    QPointer<QObject> FView;
    QPersistentModelIndex FIndex;
};

} // namespace formlife
