// The property table (the properties of each class, how they are read and
// written) and the class table, with their lookups.
// Native code here that goes on after a Qt call that may run a script's
// handler asks a formlife::Held first (form_life.h); changes of a widget's
// items hold a formlife::ItemsChange.
#include "engine/forms/form_controls_internal.h"
#include "engine/forms/form_text.h"
#include "engine/forms/script_form.h"
#include "engine/names.h"
#include "engine/values.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QHeaderView>
#include <QIcon>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QKeyEvent>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QWidget>
#include <algorithm>
#include <array>
#include <unordered_map>
#include <utility>
#include <cmath>
#include <vector>

namespace formcontrols {

namespace {

// A masked edit checks its text when the focus leaves it for another
// control of its form: a text changed since it got the focus that the mask
// does not accept (a digit missing) takes the focus back and says so. Escape
// gives the change up (the text it had when it got the focus) before it
// cancels the form.
class MaskCheck : public QObject {
public:
    // The edit is both the QObject parent and the watched object: the filter is deleted with it,
    // so FEdit is used without a null test. HelperOf finds the filter again from the edit. The
    // EditMask setter looks for one before it makes another, which keeps it at one filter per
    // edit; a second would handle each focus change twice.
    explicit MaskCheck(QLineEdit* edit) : QObject(edit), FEdit(edit) { edit->installEventFilter(this); }
    // The modified flag is Qt's own: typing sets it, setText clears it, and a fresh FocusIn below
    // clears it too. So a text put in by a script does not count as a change, and an edit without
    // the focus reports none, whatever its flag says.
    bool changed() const { return FEdit->hasFocus() && FEdit->isModified(); }
    // A change the mask does not accept, asked to be taken as the form's
    // answer while the edit keeps the focus: refused, and said once the
    // key that asked is done with.
    bool refuse()
    {
        // Each of the three tests lets the answer through. With the mask 00/00 the text 12/34 is
        // acceptable and 12/3 with its last digit missing is not; even the second is refused only
        // when the user typed something since entering the edit. A field that was incomplete from
        // the start and was left alone does not hold the form back.
        if (FEdit->inputMask().isEmpty() || !changed() || FEdit->hasAcceptableInput())
            return false;
        // Raised at once and not in the timer, so that the time until the notice is covered as
        // well: a second request in between makes AnswerRefused stop at EditRefusing, and no
        // second notice is queued.
        FRefusing = true;
        // A zero timer runs when control is back in the event loop, after the key or click in
        // progress has been handled. Passing this as the context makes Qt drop the call when the
        // filter is deleted first, so the captured pointer cannot outlive its object.
        QTimer::singleShot(0, this, [this] {
            // The window is looked up and tested when the timer fires, since the form may have
            // been hidden between the request and now. In that case nothing is said and the flag
            // alone goes down; left up, it would make EditRefusing hold back the form's answers
            // when it is shown again.
            QWidget* window = FEdit->window();
            if (FEdit->isVisible() && window->isVisible())
                say(window);
            else
                FRefusing = false;
        });
        // True tells the caller to drop the answer it was about to give. The notice has not been
        // shown at this point, it only waits in the event loop, so the caller should return
        // without waiting for it.
        return true;
    }
    // The edit is about to say (or says) that it refuses its text: a button
    // clicked meanwhile gives the form no answer.
    bool refusing() const { return FRefusing; }

protected:
    // Returns false on every path but the accepted Escape, so the line edit still gets its own
    // focus and key events after they were looked at here. Returning true for a focus event would
    // keep QLineEdit from handling it, its cursor and selection included.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The mask is tested at each event and not once at the start, because the filter stays
        // installed when EditMask is set again. If the new value leaves the edit without an input
        // mask, the filter stays but does nothing.
        if (watched != FEdit || FEdit->inputMask().isEmpty())
            return false;
        // The three events form one cycle: FocusIn records the text to go back to, FocusOut
        // decides whether the edit may be left, and KeyPress lets Escape restore the recorded
        // text. FEntered, FTakenBack and Qt's modified flag carry the state from one to the next.
        switch (event->type()) {
        // Focus arrives for two different reasons: the user enters the field, or the focus comes
        // back from another window, a popup or a menu. The second is no new entry. If it were
        // taken for one, typing 12/3, switching to another window and returning would make 12/3
        // the text that Escape goes back to, and the change would no longer be checked.
        case QEvent::FocusIn: {
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason
                || reason == Qt::MenuBarFocusReason) {
                // The form shown with the focus here: the text it starts with.
                if (!FEdit->isModified())
                    FEntered = FEdit->text();
                // Leaves before FTakenBack is looked at, so a mark set by the timer below is not
                // used up by a mere window activation; it waits for the focus event that setFocus
                // causes.
                break;
            }
            // Taken back: the change stays one.
            if (std::exchange(FTakenBack, false))
                FEdit->setModified(true);
            else {
                // A fresh entry: the present text becomes the one Escape restores. It is taken as
                // it stands, acceptable to the mask or not, so Escape can also bring back a text
                // that was incomplete before.
                FEntered = FEdit->text();
                // From here the flag means "typed since this entry", which is what changed() and
                // the FocusOut test below rely on. Without the reset, an edit changed and accepted
                // earlier would still count as changed when the user merely passes through it.
                FEdit->setModified(false);
            }
            break;
        }
        // Leaving is checked only when the focus moves to another control. Switching windows,
        // opening a popup or a menu does not end the entry, and a text that is unchanged or that
        // the mask accepts may be left freely.
        case QEvent::FocusOut: {
            // The same three reasons are left out here as in FocusIn, and the two lists have to
            // agree: a reason skipped on one side only would end an entry that never restarts, or
            // restart one that never ended.
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason
                || reason == Qt::MenuBarFocusReason || !FEdit->isModified() || FEdit->hasAcceptableInput())
                break;
            // After the move: the focus goes back once the control it went
            // to has it.
            FRefusing = true;
            // The focus is not taken back from inside FocusOut, since the move is still under way
            // and the other control would get it afterwards. FRefusing is already up, so a click
            // that moved the focus to a button finds the refusal in place before this timer has
            // run.
            QTimer::singleShot(0, this, [this] {
                // Asked for when the timer fires, so that the tests below and the notice use the
                // window the edit is in by then.
                QWidget* window = FEdit->window();
                // The edit gives up its claim when it can no longer take the focus (hidden,
                // disabled, form hidden), when it has the focus again already, or when the focus
                // is now in a different window, which it must not pull the user out of. When no
                // widget of the program has the focus, focusWidget() is null and the edit still
                // takes it back.
                if (!FEdit->isVisible() || !FEdit->isEnabled() || !window->isVisible() || FEdit->hasFocus()
                    || (QApplication::focusWidget() && QApplication::focusWidget()->window() != window)) {
                    // Giving up has to lower the flag here, because say(), which lowers it
                    // otherwise, is not reached. The text stays as typed and the edit is left.
                    FRefusing = false;
                    return;
                }
                // Set before setFocus, because Qt can deliver the FocusIn during that call. The
                // handler then finds the mark, clears it and sets the modified flag again in place
                // of recording a new entry. Without it the refused text would become FEntered,
                // Escape would restore the very text that was refused, and the next attempt to
                // leave would pass as unchanged.
                FTakenBack = true;
                // The reason given must not be one of the three that FocusIn skips, or the mark
                // just set would not be consumed there.
                FEdit->setFocus(Qt::OtherFocusReason);
                // Said after the focus is back, so that the user can go on in the edit once the
                // notice is closed. say() also ends the refusal by lowering FRefusing.
                say(window);
            });
            break;
        }
        // Only a plain Escape on a changed text is taken; the keypad modifier is allowed because
        // it tells where the key is and not that another is held. Shift+Escape or Ctrl+Escape goes
        // through untouched, and so does Escape on an unchanged text.
        case QEvent::KeyPress: {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() != Qt::Key_Escape || (key->modifiers() & ~Qt::KeypadModifier) || !FEdit->isModified())
                break;
            // Going back runs through setText, so the edit's textChanged handlers see the old text
            // return like any other change.
            FEdit->setText(FEntered);
            // The restored text counts as unchanged, so leaving the edit is allowed now even if
            // the mask would not accept that text.
            FEdit->setModified(false);
            // Consumes the key. A first Escape therefore only undoes the typing; a second finds
            // the text unmodified, is not taken here and goes on to the edit and its form.
            // TakesEscape tells others beforehand which of the two cases holds.
            return true;
        }
        default:
            break;
        }
        return false;
    }

private:
    // Both ways to a refusal, a changed edit being left and an answer asked for while it has the
    // focus, end here. FRefusing stays up while ShowFormNotice runs, so a button clicked during
    // that time still gives no answer.
    void say(QWidget* window)
    {
        // The edit, and this child of it, may be gone when the notice returns, for instance
        // because the form was destroyed meanwhile. The guarded pointer tells, and the member is
        // then not touched.
        const QPointer<MaskCheck> self(this);
        // The text names Escape because that is the way out which KeyPress above offers: it
        // restores the text of the entry, after which the edit can be left.
        ShowFormNotice(window, QStringLiteral("Invalid input value. Use the Escape key to give the change up."), true);
        if (self)
            FRefusing = false;
    }

    // Not owned: the edit is this object's parent and outlives it.
    QLineEdit* FEdit;
    QString FEntered;       // the text when it got the focus
    // A message from the timer that returns the focus to the FocusIn it causes. The handler reads
    // and clears it in one step, so it covers one focus event.
    bool FTakenBack = false;
    // Up from the moment a text is refused until the notice has returned or the refusal was given
    // up. Each path that raises it queues a timer, and each end of those timers lowers it again.
    bool FRefusing = false;
};

} // namespace

// Applies the edit's CharCase to a text: for "aBc", mode 1 gives "ABC", mode 2 gives "abc", and
// other modes return the text unchanged. The CharCase setter's textChanged handler calls it for
// each change.
QString CasedText(const QObject* edit, const QString& text)
{
    // A property that was never set reads as 0, so an edit without a CharCase keeps its text as
    // typed.
    const int mode = edit->property("vornCharCase").toInt();
    return mode == 1 ? text.toUpper() : mode == 2 ? text.toLower() : text;
}

// Tells whether an Escape pressed now would be used up by the edit's MaskCheck to give a change
// up. It repeats the filter's own conditions (a filter, a mask, a text changed while focused)
// without changing anything, so a caller can ask before it treats the key as the form's cancel.
bool TakesEscape(const QWidget* control)
{
    // The cast gives null for a null control and for one that is no line edit; both then end in
    // false.
    const auto* edit = qobject_cast<const QLineEdit*>(control);
    const MaskCheck* check = edit ? formwidgets::HelperOf<MaskCheck>(edit) : nullptr;
    return check && !edit->inputMask().isEmpty() && check->changed();
}

// True while an edit of the window has refused its text and the notice is still to come or is
// open. It only reads the flags, so it can be asked at any time, unlike RefusesAnswer, which may
// start a refusal itself.
bool EditRefusing(QWidget* window)
{
    // The search goes through all levels of children, so edits on panels and pages are found, and
    // also the inner edits of combo boxes and the like; those without a MaskCheck are passed over.
    for (const QLineEdit* edit : window->findChildren<QLineEdit*>())
        if (const MaskCheck* check = formwidgets::HelperOf<MaskCheck>(edit); check && check->refusing())
            return true;
    return false;
}

// Asked before a form takes an answer such as a modal result. It looks at refusals already under
// way first, then lets the focused edit check its text. A true result can have a side effect: the
// check raises the refusal and queues the notice.
bool AnswerRefused(QWidget* window)
{
    // Has to come first. When the edit lost its focus to the clicked button, the focused control
    // is no longer the edit and RefusesAnswer would find nothing wrong; the flag raised in
    // FocusOut is then what stops the answer. It also keeps a second notice from being queued.
    if (EditRefusing(window))
        return true;
    // (An accelerator clicks the button with the focus where it was.)
    QWidget* focus = window->focusWidget();
    // A window without a focused child refuses nothing. focusWidget() of a window is the child
    // that has or last had its focus, and refuse() asks in addition that the edit has the focus
    // now.
    return focus && RefusesAnswer(focus);
}

// The check for one control. Controls other than line edits, and line edits without a MaskCheck,
// do not refuse. For the rest the decision and the queued notice are MaskCheck::refuse's, so a
// call that returns true should be followed by dropping the answer.
bool RefusesAnswer(QWidget* control)
{
    auto* edit = qobject_cast<QLineEdit*>(control);
    MaskCheck* check = edit ? formwidgets::HelperOf<MaskCheck>(edit) : nullptr;
    return check && check->refuse();
}

// ---------------------------------------------------------------------------
// The property table

namespace {

// The locale's long time format without its time zone, which the
// platform's time picker does not show.
QString timeFormatWithoutZone()
{
    // The long format of the user's locale. A format such as "HH:mm:ss t" becomes "HH:mm:ss": the
    // t is dropped in the loop and the space it leaves at the end is trimmed.
    const QString format = QLocale().timeFormat(QLocale::LongFormat);
    QString kept;
    // Text between single quotes in a Qt time format is literal. The flag follows the quotes so
    // that a t inside a word such as 'at' stays.
    bool quoted = false;
    for (const QChar c : format) {
        // The quote itself is kept, since it falls through to the append below; without it the
        // literal text would be read as format letters. A doubled quote, which stands for one
        // quote character, flips the flag twice and so leaves it as it was.
        if (c == u'\'')
            quoted = !quoted;
        // A zone can be written with several t in a row, and each one is skipped here, so longer
        // forms such as "tttt" vanish as well. The test is for the small letter alone.
        if (!quoted && c == u't')
            continue;
        kept += c;
    }
    // A zone in the middle leaves two spaces next to each other: "HH:mm t AP" becomes "HH:mm  AP"
    // and then "HH:mm AP". At either end the single space left over is what trimmed() removes.
    return kept.replace(QStringLiteral("  "), QStringLiteral(" ")).trimmed();
}

// Radio buttons of a group, tabs of a tab control; status panels and list
// view columns.
constexpr qsizetype kMaxButtonItems = 1000;
// Bounds the number of columns and panels a script or description can ask for. The setters check
// the count before their loops start, so a huge number fails at once and does not first create
// some of the items.
constexpr qsizetype kMaxCollectionItems = 1000;
// The characters of a caption, as of an edit's text.
constexpr qsizetype kMaxTextLength = 32767;

// Flags of a property: it names another component; its value in a
// description is a collection; it is a property of a collection's items
// (reached with the item's index); scripts reach it but descriptions do
// not hold it.
// A property scripts reach by an index too (one width of a grid's).
enum : unsigned { fRef = 1, fCollection = 2, fItem = 4, fRunTime = 8, fIndexed = 16, fKept = 32 };

// One property of a set of kinds. The functions get the object together with its kind, so that one
// row can serve several widget classes and choose among them. A name may stand in several rows for
// different kinds; findProperty takes the first row that covers the kind. The item is -1 when no
// index was given, and loading is true when a value should be stored without acting on other
// components that may not exist yet.
struct PropertyDef {
    const char* name;
    Kinds kinds;
    Variant (*get)(const QObject*, Kind, int item);
    void (*set)(QObject*, Kind, const Variant&, bool loading, int item);
    unsigned flags = 0;
};

// Design-time values the running form has no use for: the form's design
// metrics and a control's design-time bounds.
Variant noValue(const QObject*, Kind, int) { return Variant(); }
// Accepts the value and drops it. The property still counts as known, and SetProperty reports
// success, so a description that holds it can be read. Paired with noValue, whose address the
// script name lists compare against to leave such properties out.
void ignore(QObject*, Kind, const Variant&, bool, int) {}

// Rows are written as lambdas without captures, because only those convert to the plain function
// pointers of PropertyDef. A row that needs a state keeps it on the object, as a dynamic property
// or in a helper, and not in the lambda. Both macros are undefined after the table.
#define GET [](const QObject* o, [[maybe_unused]] Kind k, [[maybe_unused]] int item) -> Variant
#define SET [](QObject* o, [[maybe_unused]] Kind k, const Variant& v, [[maybe_unused]] bool loading, [[maybe_unused]] int item)

// The order matters in two ways: for a name that has several rows the first one covering the kind
// is used, and the script name lists come out in this order. A new row under an existing name
// should cover kinds that the earlier rows of that name leave out, or it is not reached for them.
const PropertyDef kProperties[] = {
    // --- Position, size, state
    // Components without a widget keep their place in the designer.
    {"Left", kVisual | kPlaced,
     GET { (void)k; return has(kPlaced, k) ? stored(o, "vornLeft", Variant(int32_t(0))) : Variant(int32_t(as<QWidget>(o)->x())); },
     SET { (void)loading; if (has(kPlaced, k)) o->setProperty("vornLeft", coordinate(v)); else as<QWidget>(o)->move(coordinate(v), as<QWidget>(o)->y()); }},
    {"Top", kVisual | kPlaced,
     GET { return has(kPlaced, k) ? stored(o, "vornTop", Variant(int32_t(0))) : Variant(int32_t(as<QWidget>(o)->y())); },
     SET { (void)loading; if (has(kPlaced, k)) o->setProperty("vornTop", coordinate(v)); else as<QWidget>(o)->move(as<QWidget>(o)->x(), coordinate(v)); }},
    // A simple combo box's height holds its list; a tool bar lays out its
    // buttons, keeping a separator's width.
    {"Width", kVisual, GET { (void)k; return Variant(int32_t(as<QWidget>(o)->width())); },
     SET {
         (void)loading;
         if (k == Kind::ToolButton)
             o->setProperty("vornWidth", coordinate(v));
         resizeTo(as<QWidget>(o), coordinate(v), as<QWidget>(o)->height());
         if (k == Kind::Form)
             placeClient(as<QWidget>(o));
     }},
    {"Height", kVisual,
     GET {
         const SimpleList* list = k == Kind::ComboBox ? formwidgets::HelperOf<SimpleList>(o) : nullptr;
         return Variant(int32_t(list ? list->totalHeight() : as<QWidget>(o)->height()));
     },
     SET {
         (void)loading;
         if (SimpleList* list = k == Kind::ComboBox ? formwidgets::HelperOf<SimpleList>(o) : nullptr) {
             // In the simple style the height belongs to the edit and the list below it together.
             // The getter reads totalHeight() in the same case, so a height that was set is
             // measured on the same thing when it is read.
             list->setTotalHeight(coordinate(v));
             // Leaves out resizeTo, which would give the whole height to the combo box itself.
             return;
         }
         resizeTo(as<QWidget>(o), as<QWidget>(o)->width(), coordinate(v));
         if (k == Kind::Form)
             placeClient(as<QWidget>(o));
     }},
    {"ClientWidth", bit(Kind::Form), GET { (void)k; return Variant(int32_t(as<QWidget>(o)->width())); },
     SET { (void)k; (void)loading; resizeTo(as<QWidget>(o), coordinate(v), as<QWidget>(o)->height()); placeClient(as<QWidget>(o)); }},
    {"ClientHeight", bit(Kind::Form), GET { (void)k; return Variant(int32_t(as<QWidget>(o)->height() - menuHeight(as<QWidget>(o)))); },
     SET {
         (void)k; (void)loading;
         auto* w = as<QWidget>(o);
         resizeTo(w, w->width(), coordinate(v) + menuHeight(w));
         placeClient(w);
     }},
    {"Visible", kVisual | kActions,
     GET {
         if (auto* action = as<QAction>(o))
             return Variant(action->isVisible());
         if (k == Kind::TabSheet)
             return Variant(sheetVisible(as<QWidget>(o)));
         // A control a script made and has not placed yet keeps its own.
         if (k != Kind::Form && !as<QWidget>(o)->parentWidget())
             return stored(o, "vornVisible", Variant(true));
         return Variant(!as<QWidget>(o)->isHidden());
     },
     SET {
         (void)loading;
         if (auto* action = as<QAction>(o)) {
             // Menu items and actions are QActions and not widgets, so they are dealt with before
             // the casts to QWidget below.
             action->setVisible(VariantToBoolean(v));
             return;
         }
         auto* w = as<QWidget>(o);
         if (k == Kind::TabSheet) {
             // A tab sheet takes the same way as its TabVisible property; hiding the page widget
             // itself would not deal with its tab.
             setSheetVisible(w, VariantToBoolean(v));
         } else if (k != Kind::Form && !w->parentWidget()) {
             // A widget without a parent would open as a window of its own when shown. The wish is
             // stored instead, and the getter reads it back from the same place until the control
             // has a parent.
             o->setProperty("vornVisible", VariantToBoolean(v));
         } else if (auto* inBar = qobject_cast<QAction*>(w->property("vornToolAction").value<QObject*>())) {
             // A widget placed in a QToolBar is shown and hidden through the action the bar made
             // for it; the bar's layout goes by the action, so calling setVisible on the widget
             // would not last.
             inBar->setVisible(VariantToBoolean(v));
         } else if (VariantToBoolean(v)) {
             // Showing a control can run a script's handler, and that may destroy the control. The
             // guard is taken before the call, since afterwards the bare pointer could not be
             // tested any more.
             const QPointer<QWidget> held(w);
             // Goes on to the realign at the end when the control is still there, because an
             // aligned control that appears takes room from its neighbours.
             ShowWidget(w);
             if (!held)
                 return;
         } else {
             // Hiding does not return early either: an aligned control gives its room back through
             // the same realign below.
             w->setVisible(false);
         }
         if (k != Kind::Form && storedInt(w, "vornAlign", 0) != 0)
             realign(w);
     }},
    {"Enabled", kVisual | kActions | bit(Kind::Timer),
     GET {
         if (auto* action = as<QAction>(o))
             return Variant(action->isEnabled());
         return k == Kind::Timer ? stored(o, "vornEnabled", Variant(true)) : Variant(as<QWidget>(o)->isEnabled());
     },
     SET {
         if (auto* action = as<QAction>(o)) {
             // Disabling an action also disables it wherever it is shown, in menus as well as in
             // tool bars, since these share the one QAction.
             action->setEnabled(VariantToBoolean(v));
             return;
         }
         if (k != Kind::Timer) {
             // Timers are the exception among the kinds of this row: they are no widgets, so their
             // state is kept in a property and turned into start or stop below. While a
             // description is read a timer is not started, only its wish is kept.
             as<QWidget>(o)->setEnabled(VariantToBoolean(v));
             // The widget's case ends here, because the cast to QTimer that follows holds for
             // timers alone.
             return;
         }
         o->setProperty("vornEnabled", VariantToBoolean(v));
         auto* t = as<QTimer>(o);
         if (!loading && VariantToBoolean(v) && t->interval() > 0)
             t->start();
         else if (!VariantToBoolean(v))
             t->stop();
     }},
    // A form aligns to the screen when it is shown.
    {"Align", kVisual, GET { (void)k; return Variant(int32_t(storedInt(o, "vornAlign", 0))); },
     SET {
         (void)loading;
         o->setProperty("vornAlign", ordinalOf(v, kAlign));
         if (k != Kind::Form)
             realign(as<QWidget>(o));
     }},
    {"Anchors", kControls, GET { (void)k; return Variant(int32_t(storedInt(o, "vornAnchors", akLeft | akTop))); },
     SET {
         (void)k;
         o->setProperty("vornAnchors", maskOf(v, kAnchors));
         if (!loading)
             recordMargins(as<QWidget>(o));
     }},
    // Aligned controls keep their margins clear; containers their padding.
    {"AlignWithMargins", kControls, GET { (void)k; return Variant(o->property("vornAlignWithMargins").toBool()); },
     SET { (void)k; (void)loading; o->setProperty("vornAlignWithMargins", VariantToBoolean(v)); realign(as<QWidget>(o)); }},
    {"Margins.Left", kControls, GET { (void)k; return Variant(int32_t(storedInt(o, "vornAlignMarginLeft", 3))); },
     SET { (void)k; (void)loading; o->setProperty("vornAlignMarginLeft", spacing(v)); realign(as<QWidget>(o)); }},
    {"Margins.Top", kControls, GET { (void)k; return Variant(int32_t(storedInt(o, "vornAlignMarginTop", 3))); },
     SET { (void)k; (void)loading; o->setProperty("vornAlignMarginTop", spacing(v)); realign(as<QWidget>(o)); }},
    {"Margins.Right", kControls, GET { (void)k; return Variant(int32_t(storedInt(o, "vornAlignMarginRight", 3))); },
     SET { (void)k; (void)loading; o->setProperty("vornAlignMarginRight", spacing(v)); realign(as<QWidget>(o)); }},
    {"Margins.Bottom", kControls, GET { (void)k; return Variant(int32_t(storedInt(o, "vornAlignMarginBottom", 3))); },
     SET { (void)k; (void)loading; o->setProperty("vornAlignMarginBottom", spacing(v)); realign(as<QWidget>(o)); }},
    {"Padding.Left", kPadded, GET { (void)k; return Variant(int32_t(storedInt(o, "vornPaddingLeft", 0))); },
     SET { (void)k; (void)loading; o->setProperty("vornPaddingLeft", spacing(v)); rearrangeInside(o, k); }},
    {"Padding.Top", kPadded, GET { (void)k; return Variant(int32_t(storedInt(o, "vornPaddingTop", 0))); },
     SET { (void)k; (void)loading; o->setProperty("vornPaddingTop", spacing(v)); rearrangeInside(o, k); }},
    {"Padding.Right", kPadded, GET { (void)k; return Variant(int32_t(storedInt(o, "vornPaddingRight", 0))); },
     SET { (void)k; (void)loading; o->setProperty("vornPaddingRight", spacing(v)); rearrangeInside(o, k); }},
    {"Padding.Bottom", kPadded, GET { (void)k; return Variant(int32_t(storedInt(o, "vornPaddingBottom", 0))); },
     SET { (void)k; (void)loading; o->setProperty("vornPaddingBottom", spacing(v)); rearrangeInside(o, k); }},
    {"AutoSize", kLabels | kLineEdits | kinds(Kind::Form, Kind::SpinEdit),
     GET { return Variant(autoSized(o, k)); },
     SET {
         o->setProperty("vornAutoSize", VariantToBoolean(v));
         if (!loading && VariantToBoolean(v))
             fitToText(as<QWidget>(o), k);
     }},
    // --- Texts
    // A caption is bounded as an edit's text is: a longer one would take
    // seconds to lay out each time it is shown.
    {"Caption", kCaptioned, GET { return Variant(captionOf(o, k)); },
     SET {
         const QString text = VariantToString(v);
         checkCount("Caption", text.size(), kMaxTextLength, "characters");
         setCaption(o, k, text, loading);
     }},
    // A description gives a combo box's text before its items and style: a
    // list without an edit chooses its item once they are read.
    {"Text", kTexts, GET { return Variant(textOf(o, k)); },
     SET {
         if (loading && k == Kind::ComboBox)
             o->setProperty("vornText", VariantToString(v));
         setText(o, k, VariantToString(v));
     }},
    {"Lines.Strings", kMemos, GET { return Variant(textOf(o, k)); },
     SET { (void)loading; setText(o, k, textsOf(v).join(u'\n')); }},
    {"Items.Strings", kItems, GET { return Variant(itemsOf(o, k).join(u'\n')); },
     SET {
         (void)loading;
         const QStringList items = textsOf(v);
         // A button per item: no more than a window can show.
         if (k == Kind::RadioGroup)
             checkCount("Items", items.size(), kMaxButtonItems, "radio buttons");
         setItems(o, k, items);
     }},
    // An item's or action's hint is its tool tip and status text.
    {"Hint", kVisual | kActions, GET { (void)k; return Variant(o->property("vornHint").toString()); },
     SET {
         o->setProperty("vornHint", VariantToString(v));
         if (auto* action = as<QAction>(o)) {
             // A hint may have two parts divided by a bar: "Open|Opens a file" gives the tool tip
             // "Open" and the status text "Opens a file". The full text stays in the property, so
             // reading the hint returns both parts.
             action->setToolTip(VariantToString(v).section(u'|', 0, 0));
             // The last part is counted from the end. Without a bar the first and the last part
             // are the same, so "Open" serves as tool tip and status text alike.
             action->setStatusTip(VariantToString(v).section(u'|', -1));
         } else if (!loading) {
             // Whether a widget shows its hint depends on ShowHint and ParentShowHint as well.
             // While a description is read these may still follow, so the three setters only store
             // their values then and leave the applying for later.
             applyHints(as<QWidget>(o));
         }
     }},
    {"ShowHint", kVisual, GET { (void)k; return Variant(o->property("vornShowHint").toBool()); },
     SET { (void)k; o->setProperty("vornShowHint", VariantToBoolean(v)); if (!loading) applyHints(as<QWidget>(o)); }},
    {"ParentShowHint", kControls, GET { (void)k; return stored(o, "vornParentShowHint", Variant(true)); },
     SET { (void)k; o->setProperty("vornParentShowHint", VariantToBoolean(v)); if (!loading) applyHints(as<QWidget>(o)); }},
    // --- Colours and fonts
    {"Color", kVisual | bit(Kind::ColorDialog),
     GET { return Variant(int32_t(storedInt(o, "vornColor", k == Kind::ColorDialog ? 0 : kClDefault))); },
     SET {
         (void)loading;
         if (k == Kind::ColorDialog)
             o->setProperty("vornColor", colorOf(v));
         else
             setBackground(as<QWidget>(o), k, colorOf(v));
     }},
    {"Font.Color", kVisual | bit(Kind::FontDialog), GET { (void)k; return Variant(int32_t(storedInt(o, "vornFontColor", sys(8)))); },
     SET { (void)k; (void)loading; setTextColor(o, colorOf(v)); }},
    {"Font.Name", kVisual | bit(Kind::FontDialog), GET { (void)k; return Variant(fontOf(o).family()); },
     SET { (void)k; (void)loading; setFont(o, [&](QFont& f) { f.setFamily(VariantToString(v)); }); }},
    {"Font.Size", kVisual | bit(Kind::FontDialog), GET { (void)k; return Variant(int32_t(std::lround(fontOf(o).pointSizeF()))); },
     SET {
         (void)k; (void)loading;
         const int size = VariantToInteger(v);
         if (size < 1 || size > 1000)
             invalidValue();
         setFont(o, [&](QFont& f) { f.setPointSize(size); });
     }},
    {"Font.Height", kVisual | bit(Kind::FontDialog),
     GET { (void)k; const QFont f = fontOf(o); return Variant(int32_t(f.pixelSize() > 0 ? -f.pixelSize() : 0)); },
     SET {
         (void)k; (void)loading;
         // Negative: the height of the characters; positive: of the cell.
         const int height = std::abs(VariantToInteger(v));
         if (height < 1 || height > 1000)
             invalidValue();
         setFont(o, [&](QFont& f) { f.setPixelSize(height); });
     }},
    {"Font.Style", kVisual | bit(Kind::FontDialog),
     GET {
         (void)k;
         const QFont f = fontOf(o);
         return Variant(int32_t((f.bold() ? 1 : 0) | (f.italic() ? 2 : 0) | (f.underline() ? 4 : 0) | (f.strikeOut() ? 8 : 0)));
     },
     SET {
         (void)k; (void)loading;
         const int mask = maskOf(v, kFontStyles);
         setFont(o, [&](QFont& f) {
             // The mask has one bit per style, the same bits the getter builds: 1 bold, 2 italic,
             // 4 underline, 8 struck out. A value of 5 thus means bold and underlined, and italic
             // and strike-out are switched off, because each of the four is set from its bit and
             // not merely added.
             f.setBold(mask & 1);
             f.setItalic(mask & 2);
             f.setUnderline(mask & 4);
             f.setStrikeOut(mask & 8);
         });
     }},
    {"Font.Pitch", kVisual | bit(Kind::FontDialog), GET { (void)k; return Variant(int32_t(fontOf(o).fixedPitch() ? 2 : 0)); },
     SET {
         (void)k; (void)loading;
         const int pitch = ordinalOf(v, kFontPitch);
         setFont(o, [&](QFont& f) {
             // Only ordinal 2 is a fixed pitch. The others are treated alike and read back as 0,
             // since the getter derives the value from the font and not from what was set.
             f.setFixedPitch(pitch == 2);
             // The style hint guides Qt when the named family is not installed: with TypeWriter it
             // looks for a monospaced replacement. It is set back to AnyStyle for the other
             // pitches, or an earlier fixed pitch would go on steering the choice.
             f.setStyleHint(pitch == 2 ? QFont::TypeWriter : QFont::AnyStyle);
         });
     }},
    // Texts are Unicode: no character set to choose.
    {"Font.Charset", kVisual | bit(Kind::FontDialog), noValue, ignore},
    // A control takes its parent's font and colour until it has its own,
    // which is what these flags choose in a description.
    {"ParentFont", kControls, noValue, ignore},
    {"ParentColor", kControls, noValue, ignore},
    {"ParentBackground", kControls, noValue, ignore},
    // --- Focus
    {"TabStop", kControls,
     GET { (void)k; return Variant(as<QWidget>(o)->focusPolicy() != Qt::NoFocus); },
     SET { (void)k; (void)loading; as<QWidget>(o)->setFocusPolicy(VariantToBoolean(v) ? Qt::StrongFocus : Qt::NoFocus); }},
    {"TabOrder", kControls, GET { (void)k; return Variant(int32_t(storedInt(o, "vornTabOrder", 0))); },
     SET { (void)k; (void)loading; o->setProperty("vornTabOrder", VariantToInteger(v)); }},
    // --- Labels, panels, bevels
    {"Alignment", kLabels | kLineEdits | kinds(Kind::CheckBox, Kind::RadioButton),
     GET { (void)k; return Variant(int32_t(storedInt(o, "vornAlignment", 0))); },
     SET {
         (void)loading;
         const int a = ordinalOf(v, kAlignment);
         o->setProperty("vornAlignment", a);
         const Qt::Alignment h = a == 0 ? Qt::AlignLeft : a == 1 ? Qt::AlignRight : Qt::AlignHCenter;
         if (auto* label = as<QLabel>(o))
             label->setAlignment(h | (label->alignment() & Qt::AlignVertical_Mask));
         else if (auto* edit = as<QLineEdit>(o))
             edit->setAlignment(h);
         else   // left-justified: the text left of the box
             as<QWidget>(o)->setLayoutDirection(a == 0 ? Qt::RightToLeft : Qt::LeftToRight);
     }},
    {"Layout", kLabels, GET { (void)k; return Variant(int32_t(storedInt(o, "vornLayout", 0))); },
     SET {
         (void)k; (void)loading;
         const int l = ordinalOf(v, kLayout);
         o->setProperty("vornLayout", l);
         auto* label = as<QLabel>(o);
         label->setAlignment((label->alignment() & Qt::AlignHorizontal_Mask)
                             | (l == 0 ? Qt::AlignTop : l == 1 ? Qt::AlignVCenter : Qt::AlignBottom));
     }},
    {"WordWrap", kLabels | kMemos,
     GET {
         if (auto* label = as<QLabel>(o))
             return Variant(label->wordWrap());
         return Variant(k == Kind::Memo ? as<QPlainTextEdit>(o)->lineWrapMode() != QPlainTextEdit::NoWrap
                                        : as<QTextEdit>(o)->lineWrapMode() != QTextEdit::NoWrap);
     },
     SET {
         (void)loading;
         const bool wrap = VariantToBoolean(v);
         if (auto* label = as<QLabel>(o))
             label->setWordWrap(wrap);
         else if (k == Kind::Memo)
             as<QPlainTextEdit>(o)->setLineWrapMode(wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
         else
             as<QTextEdit>(o)->setLineWrapMode(wrap ? QTextEdit::WidgetWidth : QTextEdit::NoWrap);
     }},
    {"Transparent", bit(Kind::Label), GET { (void)k; return Variant(o->property("vornTransparent").toBool()); },
     SET {
         (void)k; (void)loading;
         o->setProperty("vornTransparent", VariantToBoolean(v));
         as<QWidget>(o)->setAutoFillBackground(!VariantToBoolean(v) && o->property("vornColor").isValid());
     }},
    {"FocusControl", bit(Kind::Label), GET { (void)k; return Variant(o->property("vornFocusControl").toString()); },
     SET { (void)k; (void)loading; o->setProperty("vornFocusControl", nameOf(v)); }, fRef},
    {"BevelOuter", bit(Kind::Panel), GET { (void)k; return Variant(int32_t(storedInt(o, "vornBevelOuter", 2))); },
     SET { (void)k; (void)loading; o->setProperty("vornBevelOuter", ordinalOf(v, kBevelCut)); setPanelFrame(as<QLabel>(o)); }},
    {"BevelInner", bit(Kind::Panel), GET { (void)k; return Variant(int32_t(storedInt(o, "vornBevelInner", 0))); },
     SET { (void)k; (void)loading; o->setProperty("vornBevelInner", ordinalOf(v, kBevelCut)); setPanelFrame(as<QLabel>(o)); }},
    {"Shape", bit(Kind::Bevel), GET { (void)k; return Variant(int32_t(storedInt(o, "vornShape", 0))); },
     SET { (void)k; (void)loading; o->setProperty("vornShape", ordinalOf(v, kBevelShape)); setBevelFrame(as<QFrame>(o)); }},
    {"Style", kinds(Kind::Bevel, Kind::ComboBox), GET { (void)k; return Variant(int32_t(storedInt(o, "vornStyle", 0))); },
     SET {
         (void)loading;
         if (k == Kind::Bevel) {
             // Bevels and combo boxes share this row and the stored property but not the meaning
             // of the ordinal, so each reads the value with its own list of names. The list boxes,
             // tool buttons and tab controls have rows of their own further down.
             o->setProperty("vornStyle", ordinalOf(v, kBevelStyle));
             // The frame follows from Style and Shape together, which is why both setters store
             // their value first and then call the same function.
             setBevelFrame(as<QFrame>(o));
             // The rest of the setter casts to a combo box, which a bevel is not.
             return;
         }
         const int style = ordinalOf(v, kComboStyle);
         o->setProperty("vornStyle", style);
         auto* combo = as<QComboBox>(o);
         // Owner-drawn combo boxes are lists without an edit.
         setComboEditable(combo, style < 2);
         setOwnerDraw(combo, style >= 3, style == 4);
         SimpleList* list = formwidgets::HelperOf<SimpleList>(o);
         if (style == 1 && !list)
             new SimpleList(combo);
         else if (style != 1 && list) {
             // Read before the list is deleted, since the total height is the helper's knowledge
             // and goes with it.
             const int total = list->totalHeight();
             // Only the simple style (1) has this helper. Deleting it when the style changes means
             // that HelperOf finds none afterwards, and Height then goes back to the combo box's
             // own height.
             delete list;
             // The combo box takes over the height it had together with its list, so the Height a
             // script reads is the same before and after the change of style.
             combo->resize(combo->width(), total);
         }
     }},
    {"BorderStyle", kinds(Kind::Form, Kind::Panel, Kind::StaticText, Kind::ScrollBox) | kLineEdits | kMemos | kLists | kGrids | kViews,
     GET { (void)k; return Variant(int32_t(storedInt(o, "vornBorderStyle", k == Kind::Form ? 2 : k == Kind::Panel || k == Kind::StaticText ? 0 : 1))); },
     SET {
         (void)loading;
         if (k == Kind::Form) {
             // The ordinal is read with the form's own names. Forms, static texts and the other
             // controls have different sets of border styles, so the same number or name can be
             // valid for one and refused for another.
             o->setProperty("vornBorderStyle", ordinalOf(v, kFormBorderStyle));
             // The window flags are worked out from several stored properties: BorderIcons and
             // FormStyle store their values and call the same function, so the order in which the
             // three are set does not matter to what is stored.
             setFormFlags(as<QWidget>(o));
         } else if (k == Kind::StaticText) {
             // 0 draws no border, 1 a plain single-line box, and the remaining value a sunken
             // panel.
             const int s = ordinalOf(v, kStaticBorderStyle);
             o->setProperty("vornBorderStyle", s);
             // The style is set as a whole, shape and shadow in one call, so nothing of an earlier
             // border is left over.
             as<QLabel>(o)->setFrameStyle(s == 0 ? QFrame::NoFrame : s == 1 ? QFrame::Box | QFrame::Plain
                                                                           : QFrame::Panel | QFrame::Sunken);
         } else {
             // For the remaining kinds there are two styles, with 1 as the one that has a border.
             // That is also what the getter assumes for them when nothing was stored, panels
             // excepted, which start with 0.
             const int s = ordinalOf(v, kBorderStyle);
             o->setProperty("vornBorderStyle", s);
             // A panel's frame is composed of its bevels and its border, so it is rebuilt from the
             // stored values. A line edit is no QFrame and has a switch of its own; the others
             // reach the final cast and have to be QFrames, as Qt's scroll areas are.
             if (k == Kind::Panel)
                 setPanelFrame(as<QLabel>(o));
             else if (auto* edit = as<QLineEdit>(o))
                 edit->setFrame(s == 1);
             else
                 as<QFrame>(o)->setFrameShape(s == 1 ? QFrame::StyledPanel : QFrame::NoFrame);
         }
     }},
    // --- Edits
    // A list or tree view without ReadOnly lets the user edit its texts.
    {"ReadOnly", kLineEdits | kMemos | kViews | bit(Kind::SpinEdit),
     GET {
         if (has(kViews, k))
             return Variant(o->property("vornReadOnly").toBool());
         if (auto* edit = as<QLineEdit>(o))
             return Variant(edit->isReadOnly());
         if (k == Kind::Memo)
             return Variant(as<QPlainTextEdit>(o)->isReadOnly());
         return Variant(k == Kind::RichEdit ? as<QTextEdit>(o)->isReadOnly() : as<QSpinBox>(o)->isReadOnly());
     },
     SET {
         (void)loading;
         const bool ro = VariantToBoolean(v);
         if (has(kViews, k)) {
             // Stored as well as applied, because a view has no read-only flag in Qt; the getter
             // reads this property instead of guessing from the edit triggers.
             o->setProperty("vornReadOnly", ro);
             // Editing is allowed by a click on an item already selected or by the platform's edit
             // key. A double click is not among the triggers, so it stays free for its other uses.
             viewOf(o)->setEditTriggers(ro ? QAbstractItemView::NoEditTriggers
                                           : QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
             // Called after the triggers have changed, as MultiSelect does after changing the
             // selection mode, so that it sees the new setting.
             viewWidgetOf(o)->syncPane();
         } else if (auto* edit = as<QLineEdit>(o))
             edit->setReadOnly(ro);
         else if (k == Kind::Memo)
             as<QPlainTextEdit>(o)->setReadOnly(ro);
         else if (k == Kind::RichEdit)
             as<QTextEdit>(o)->setReadOnly(ro);
         else
             as<QSpinBox>(o)->setReadOnly(ro);
     }},
    {"MaxLength", kLineEdits | bit(Kind::ComboBox),
     GET {
         const QLineEdit* edit = k == Kind::ComboBox ? as<QComboBox>(o)->lineEdit() : as<QLineEdit>(o);
         const int max = edit ? edit->maxLength() : 32767;
         return Variant(int32_t(max == 32767 ? 0 : max));
     },
     SET {
         (void)loading;
         const int max = VariantToInteger(v);
         if (max < 0)
             invalidValue();
         QLineEdit* edit = k == Kind::ComboBox ? as<QComboBox>(o)->lineEdit() : as<QLineEdit>(o);
         if (edit)
             edit->setMaxLength(max == 0 ? 32767 : max);
     }},
    {"PasswordChar", kLineEdits,
     // The edit hides its text with the platform's mark; the character set
     // is the one read back.
     GET {
         (void)k;
         const QString c = o->property("vornPasswordChar").toString();
         return Variant(as<QLineEdit>(o)->echoMode() == QLineEdit::Password ? c.isEmpty() ? QStringLiteral("*") : c
                                                                              : QString(QChar(0)));
     },
     SET {
         (void)k; (void)loading;
         const QString c = VariantToString(v).left(1);
         const bool hides = !c.isEmpty() && c[0] != QChar(0);
         o->setProperty("vornPasswordChar", hides ? c : QString());
         as<QLineEdit>(o)->setEchoMode(hides ? QLineEdit::Password : QLineEdit::Normal);
     }},
    {"CharCase", kinds(Kind::Edit, Kind::LabeledEdit), GET { (void)k; return Variant(int32_t(storedInt(o, "vornCharCase", 0))); },
     SET {
         (void)k; (void)loading;
         const int c = ordinalOf(v, kCharCase);
         auto* edit = as<QLineEdit>(o);
         if (!edit->property("vornCharCase").isValid())
             QObject::connect(edit, &QLineEdit::textChanged, edit, [edit](const QString& text) {
                 // Connected when CharCase is set for the first time and not again, which the test
                 // for a stored value ensures. The handler asks CasedText at each change and so
                 // follows a later CharCase without a new connection. After storing the mode the
                 // setter emits textChanged itself, because setting the same text again emits
                 // nothing and the text already there would keep its case.
                 const QString cased = CasedText(edit, text);
                 // This comparison ends the recursion: the setText below emits textChanged once
                 // more, and that inner call finds the text already in its case and does nothing.
                 if (cased != text) {
                     // Saved because setText moves the cursor to the end. Without it, typing a
                     // letter in the middle of a word would throw the cursor behind the last
                     // character.
                     const int cursor = edit->cursorPosition();
                     edit->setText(cased);
                     edit->setCursorPosition(cursor);
                 }
             });
         edit->setProperty("vornCharCase", c);
         edit->setText(edit->text());
         Q_EMIT edit->textChanged(edit->text());
     }},
    {"EditMask", bit(Kind::MaskEdit), GET { (void)k; return Variant(o->property("vornEditMask").toString()); },
     SET {
         (void)k; (void)loading;
         o->setProperty("vornEditMask", VariantToString(v));
         auto* edit = as<QLineEdit>(o);
         edit->setInputMask(inputMaskOf(VariantToString(v)));
         if (!formwidgets::HelperOf<MaskCheck>(edit))
             new MaskCheck(edit);
     }},
    // A memo shows its bars always, a grid when its cells need them.
    {"ScrollBars", kMemos | kGrids, GET { return Variant(int32_t(storedInt(o, "vornScrollBars", has(kGrids, k) ? 3 : 0))); },
     SET {
         (void)loading;
         const int s = ordinalOf(v, kScrollStyle);
         o->setProperty("vornScrollBars", s);
         auto* area = as<QAbstractScrollArea>(o);
         const Qt::ScrollBarPolicy on = has(kGrids, k) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOn;
         area->setHorizontalScrollBarPolicy(s & 1 ? on : Qt::ScrollBarAlwaysOff);
         area->setVerticalScrollBarPolicy(s & 2 ? on : Qt::ScrollBarAlwaysOff);
     }},
    {"WantTabs", kMemos,
     GET { return Variant(k == Kind::Memo ? !as<QPlainTextEdit>(o)->tabChangesFocus() : !as<QTextEdit>(o)->tabChangesFocus()); },
     SET {
         (void)loading;
         if (k == Kind::Memo)
             as<QPlainTextEdit>(o)->setTabChangesFocus(!VariantToBoolean(v));
         else
             as<QTextEdit>(o)->setTabChangesFocus(!VariantToBoolean(v));
     }},
    // --- Buttons and check boxes
    {"Checked", kinds(Kind::CheckBox, Kind::RadioButton) | kActions,
     GET {
         if (auto* action = as<QAction>(o))
             return Variant(action->isChecked());
         return Variant(as<QAbstractButton>(o)->isChecked());
     },
     SET {
         (void)loading;
         if (auto* action = as<QAction>(o))
             setItemChecked(action, VariantToBoolean(v));
         else
             as<QAbstractButton>(o)->setChecked(VariantToBoolean(v));
     }},
    {"State", bit(Kind::CheckBox), GET { (void)k; return Variant(int32_t(as<QCheckBox>(o)->checkState() == Qt::Checked ? 1 : as<QCheckBox>(o)->checkState() == Qt::PartiallyChecked ? 2 : 0)); },
     SET {
         (void)k; (void)loading;
         const int s = ordinalOf(v, kCheckState);
         if (s == 2)
             as<QCheckBox>(o)->setTristate(true);
         as<QCheckBox>(o)->setCheckState(s == 0 ? Qt::Unchecked : s == 1 ? Qt::Checked : Qt::PartiallyChecked);
     }},
    {"AllowGrayed", bit(Kind::CheckBox), GET { (void)k; return Variant(as<QCheckBox>(o)->isTristate()); },
     SET { (void)k; (void)loading; as<QCheckBox>(o)->setTristate(VariantToBoolean(v)); }},
    {"ModalResult", kPushButtons | bit(Kind::Form), GET { (void)k; return Variant(int32_t(o->property(ModalResultProperty).toInt())); },
     SET { (void)k; (void)loading; o->setProperty(ModalResultProperty, modalResultOf(v)); }},
    {"Default", kPushButtons, GET { (void)k; return Variant(as<QPushButton>(o)->isDefault()); },
     SET { (void)k; (void)loading; as<QPushButton>(o)->setDefault(VariantToBoolean(v)); }},
    {"Cancel", kPushButtons, GET { (void)k; return Variant(o->property("vornCancel").toBool()); },
     SET { (void)k; (void)loading; o->setProperty("vornCancel", VariantToBoolean(v)); }},
    {"Kind", kinds(Kind::BitBtn, Kind::ScrollBar, Kind::DateTimePicker),
     GET {
         if (k == Kind::ScrollBar)
             return Variant(int32_t(as<QScrollBar>(o)->orientation() == Qt::Vertical ? 1 : 0));
         return Variant(int32_t(storedInt(o, "vornKind", 0)));
     },
     SET {
         if (k == Kind::BitBtn) {
             // Passes loading on, since a button's kind touches other properties that a
             // description may also give.
             setBitBtnKind(as<QPushButton>(o), ordinalOf(v, kBitBtnKind), loading);
         } else if (k == Kind::ScrollBar) {
             // For a scroll bar Kind is its direction: ordinal 0 is horizontal, and any other
             // accepted value is vertical, which matches the 1 and 0 the getter reports.
             as<QScrollBar>(o)->setOrientation(ordinalOf(v, kScrollBarKind) ? Qt::Vertical : Qt::Horizontal);
         } else {
             // A date picker has two forms here: 0 picks a date, anything else a time. The value
             // is stored since DateFormat looks at it and changes the display format for the date
             // form only.
             const int kind = ordinalOf(v, kDateTimeKind);
             o->setProperty("vornKind", kind);
             auto* edit = as<QDateTimeEdit>(o);
             // The format decides which sections of the date and time the user sees and edits. The
             // hidden part keeps its value in the edit, which is why the Date and Time setters
             // each carry the other half over: setting a date of 45000 on a picker at 12:00 gives
             // 45000.5.
             edit->setDisplayFormat(kind == 0 ? QLocale().dateFormat(QLocale::ShortFormat)
                                              : timeFormatWithoutZone());
             // The popup calendar belongs to the date form; without it the edit shows up and down
             // arrows, which suit a time.
             edit->setCalendarPopup(kind == 0);
         }
     }},
    // A glyph bitmap holds NumGlyphs images side by side (up, disabled,
    // clicked, down): the first is the button's.
    {"Glyph.Data", kinds(Kind::BitBtn, Kind::SpeedButton), noValue,
     SET { (void)k; (void)loading; o->setProperty("vornGlyph", pictureOf(bytesOf(v), false)); applyGlyph(as<QAbstractButton>(o)); }},
    {"NumGlyphs", kinds(Kind::BitBtn, Kind::SpeedButton), GET { (void)k; return Variant(int32_t(storedInt(o, "vornNumGlyphs", 1))); },
     SET {
         (void)k; (void)loading;
         const int n = VariantToInteger(v);
         if (n < 1 || n > 4)
             invalidValue();
         o->setProperty("vornNumGlyphs", n);
         applyGlyph(as<QAbstractButton>(o));
     }},
    // The glyph's side of the caption.
    {"Layout", kinds(Kind::BitBtn, Kind::SpeedButton), GET { (void)k; return Variant(int32_t(storedInt(o, "vornGlyphLayout", 0))); },
     SET {
         (void)loading;
         const int layout = ordinalOf(v, kButtonLayout);
         o->setProperty("vornGlyphLayout", layout);
         if (k == Kind::SpeedButton)
             as<QToolButton>(o)->setToolButtonStyle(layout >= 2 ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonTextBesideIcon);
         as<QWidget>(o)->setLayoutDirection(layout == 1 ? Qt::RightToLeft : Qt::LeftToRight);
     }},
    // Distances inside the button: Qt's style sets them.
    {"Spacing", kinds(Kind::BitBtn, Kind::SpeedButton), noValue, ignore},
    {"Margin", kinds(Kind::BitBtn, Kind::SpeedButton), noValue, ignore},
    // Speed buttons of one group index: one down at a time; without
    // AllowAllUp the one down stays down.
    {"GroupIndex", bit(Kind::SpeedButton), GET { (void)k; return Variant(int32_t(storedInt(o, "vornGroupIndex", 0))); },
     SET {
         (void)k; (void)loading;
         o->setProperty("vornGroupIndex", VariantToInteger(v));
         as<QToolButton>(o)->setCheckable(VariantToInteger(v) > 0);
     }},
    {"Down", bit(Kind::SpeedButton), GET { (void)k; return Variant(as<QToolButton>(o)->isChecked()); },
     SET {
         (void)k; (void)loading;
         auto* b = as<QToolButton>(o);
         if (VariantToBoolean(v))
             b->setCheckable(true);
         b->setChecked(VariantToBoolean(v));
     }},
    {"AllowAllUp", bit(Kind::SpeedButton), GET { (void)k; return stored(o, "vornAllowAllUp", Variant(false)); },
     SET { (void)k; (void)loading; o->setProperty("vornAllowAllUp", VariantToBoolean(v)); }},
    {"Flat", bit(Kind::SpeedButton), GET { (void)k; return Variant(as<QToolButton>(o)->autoRaise()); },
     SET { (void)k; (void)loading; as<QToolButton>(o)->setAutoRaise(VariantToBoolean(v)); }},
    // --- Lists
    // A description gives the index before the items: it waits for them.
    {"ItemIndex", kItems, GET { return Variant(int32_t(itemIndexOf(o, k))); },
     SET {
         if (loading) {
             // Kept in a property of its own and not applied, so the range is not tested here
             // against a list that is still empty.
             o->setProperty("vornItemIndex", VariantToInteger(v));
         } else {
             // The object lives to the end of this block and so spans the call of setItemIndex; it
             // has to be declared before that call and kept as a named variable, as an unnamed
             // temporary would end at once.
             ProgramChange programmatic(o);
             setItemIndex(o, k, VariantToInteger(v));
         }
     }},
    // Sorted: the items there are sorted, and those added later go to their
    // place (a virtual list's order is its script's).
    {"Sorted", kLists | bit(Kind::ComboBox), GET { (void)k; return Variant(o->property("vornSorted").toBool()); },
     SET {
         (void)loading;
         o->setProperty("vornSorted", VariantToBoolean(v));
         if (VariantToBoolean(v))
             StringsSort(o, k, QStringLiteral("Items"));
     }},
    // Several items: with Shift and Ctrl as well (ExtendedSelect, the
    // default), or each click toggling one.
    {"MultiSelect", kLists,
     GET { (void)k; return Variant(as<QListWidget>(o)->selectionMode() != QAbstractItemView::SingleSelection); },
     SET { (void)k; (void)loading; o->setProperty("vornMultiSelect", VariantToBoolean(v)); applyListSelection(as<QListWidget>(o)); }},
    {"ExtendedSelect", kLists, GET { (void)k; return stored(o, "vornExtendedSelect", Variant(true)); },
     SET { (void)k; (void)loading; o->setProperty("vornExtendedSelect", VariantToBoolean(v)); applyListSelection(as<QListWidget>(o)); }},
    // The height of owner-drawn items; the font sets it otherwise.
    // The height of an owner-drawn style's items (of a variable style's
    // unless OnMeasureItem says otherwise).
    {"ItemHeight", kLists | bit(Kind::ComboBox), GET { (void)k; return Variant(int32_t(storedInt(o, "vornItemHeight", 13))); },
     SET {
         (void)k; (void)loading;
         const int height = VariantToInteger(v);
         if (height < 0 || height > MaxCoordinate)
             invalidValue();
         o->setProperty("vornItemHeight", height);
         if (auto* draw = formwidgets::HelperOf<formwidgets::OwnerDraw>(o)) {
             // The helper exists only for controls that are or were owner-drawn. For others the
             // height is just stored, so setting ItemHeight before Style loses nothing that can be
             // read back.
             draw->itemHeight = height;
             // The items have been laid out with the old height, so the new one shows only after
             // this.
             draw->refresh();
         }
     }},
    // The virtual styles (a list box's, not a check list's) hold a number of
    // items whose texts OnData gives; lbVirtualOwnerDraw draws them as
    // lbOwnerDrawFixed does.
    {"Style", kLists, GET { (void)k; return Variant(int32_t(storedInt(o, "vornStyle", 0))); },
     SET {
         (void)loading;
         const int style = ordinalOf(v, kListBoxStyle);
         if (style >= 3 && k != Kind::ListBox)
             invalidValue();
         o->setProperty("vornStyle", style);
         static_cast<formwidgets::ListBox*>(as<QListWidget>(o))->setVirtual(style >= 3);
         setOwnerDraw(as<QWidget>(o), style == 1 || style == 2 || style == 4, style == 2);
     }},
    {"Count", bit(Kind::ListBox), GET { (void)k; return Variant(int32_t(as<QListWidget>(o)->count())); },
     SET {
         (void)k; (void)loading;
         auto* list = static_cast<formwidgets::ListBox*>(as<QListWidget>(o));
         if (!list->isVirtual())
             throw EInvalidOperation(QStringLiteral("Listbox (%1) style must be virtual in order to set Count").arg(o->objectName()));
         const int count = VariantToInteger(v);
         if (count < 0)
             invalidValue();
         list->setVirtualCount(count);
     }, fRunTime},
    {"DropDownCount", bit(Kind::ComboBox), GET { (void)k; return Variant(int32_t(as<QComboBox>(o)->maxVisibleItems())); },
     SET { (void)k; (void)loading; as<QComboBox>(o)->setMaxVisibleItems(std::clamp(VariantToInteger(v), 1, 1000)); }},
    {"Columns", bit(Kind::RadioGroup), GET { (void)k; return Variant(int32_t(storedInt(o, "vornColumns", 1))); },
     SET {
         (void)loading;
         o->setProperty("vornColumns", std::clamp(VariantToInteger(v), 1, 16));
         const int index = itemIndexOf(o, k);
         setItems(o, k, itemsOf(o, k));
         setItemIndex(o, k, index);
     }},
    // --- Ranges
    {"Min", kRanged,
     GET { (void)k; return Variant(int32_t(k == Kind::ProgressBar ? as<QProgressBar>(o)->minimum() : as<QAbstractSlider>(o)->minimum())); },
     SET { (void)loading; if (k == Kind::ProgressBar) as<QProgressBar>(o)->setMinimum(VariantToInteger(v)); else as<QAbstractSlider>(o)->setMinimum(VariantToInteger(v)); }},
    {"Max", kRanged,
     GET { (void)k; return Variant(int32_t(k == Kind::ProgressBar ? as<QProgressBar>(o)->maximum() : as<QAbstractSlider>(o)->maximum())); },
     SET { (void)loading; if (k == Kind::ProgressBar) as<QProgressBar>(o)->setMaximum(VariantToInteger(v)); else as<QAbstractSlider>(o)->setMaximum(VariantToInteger(v)); }},
    {"Position", kRanged | bit(Kind::Form),
     GET {
         if (k == Kind::Form)
             return Variant(int32_t(storedInt(o, "vornPosition", 0)));
         return Variant(int32_t(k == Kind::ProgressBar ? as<QProgressBar>(o)->value() : as<QAbstractSlider>(o)->value()));
     },
     SET {
         (void)loading;
         if (k == Kind::Form)
             o->setProperty("vornPosition", ordinalOf(v, kPosition));
         else if (k == Kind::ProgressBar)
             as<QProgressBar>(o)->setValue(VariantToInteger(v));
         else
             as<QAbstractSlider>(o)->setValue(VariantToInteger(v));
     }},
    {"LargeChange", bit(Kind::ScrollBar), GET { (void)k; return Variant(int32_t(as<QAbstractSlider>(o)->pageStep())); },
     SET { (void)k; (void)loading; as<QAbstractSlider>(o)->setPageStep(VariantToInteger(v)); }},
    {"SmallChange", bit(Kind::ScrollBar), GET { (void)k; return Variant(int32_t(as<QAbstractSlider>(o)->singleStep())); },
     SET { (void)k; (void)loading; as<QAbstractSlider>(o)->setSingleStep(VariantToInteger(v)); }},
    {"PageSize", bit(Kind::TrackBar), GET { (void)k; return Variant(int32_t(as<QAbstractSlider>(o)->pageStep())); },
     SET { (void)k; (void)loading; as<QAbstractSlider>(o)->setPageStep(VariantToInteger(v)); }},
    {"LineSize", bit(Kind::TrackBar), GET { (void)k; return Variant(int32_t(as<QAbstractSlider>(o)->singleStep())); },
     SET { (void)k; (void)loading; as<QAbstractSlider>(o)->setSingleStep(VariantToInteger(v)); }},
    {"Frequency", bit(Kind::TrackBar), GET { (void)k; return Variant(int32_t(as<QSlider>(o)->tickInterval())); },
     SET { (void)k; (void)loading; as<QSlider>(o)->setTickInterval(VariantToInteger(v)); }},
    {"TickMarks", bit(Kind::TrackBar), GET { (void)k; return Variant(int32_t(storedInt(o, "vornTickMarks", 0))); },
     SET {
         (void)k; (void)loading;
         const int marks = ordinalOf(v, kTickMarks);
         o->setProperty("vornTickMarks", marks);
         if (storedInt(o, "vornTickStyle", 1) != 0)
             as<QSlider>(o)->setTickPosition(marks == 0 ? QSlider::TicksBelow : marks == 1 ? QSlider::TicksAbove : QSlider::TicksBothSides);
     }},
    {"TickStyle", bit(Kind::TrackBar), GET { (void)k; return Variant(int32_t(storedInt(o, "vornTickStyle", 1))); },
     SET {
         (void)k; (void)loading;
         const int style = ordinalOf(v, kTickStyle);
         o->setProperty("vornTickStyle", style);
         const int marks = storedInt(o, "vornTickMarks", 0);
         // Manual ticks: at the ends and where the program sets them.
         if (auto* track = dynamic_cast<formwidgets::TrackBar*>(o))
             track->manualTicks = style == 2;
         as<QSlider>(o)->setTickPosition(style == 0 ? QSlider::NoTicks : marks == 0 ? QSlider::TicksBelow
                                                                      : marks == 1 ? QSlider::TicksAbove : QSlider::TicksBothSides);
         as<QSlider>(o)->update();
     }},
    {"Orientation", kinds(Kind::TrackBar, Kind::ProgressBar),
     GET { return Variant(int32_t((k == Kind::TrackBar ? as<QSlider>(o)->orientation() : as<QProgressBar>(o)->orientation()) == Qt::Vertical)); },
     SET {
         (void)loading;
         const bool vertical = ordinalOf(v, k == Kind::TrackBar ? Names(kTrackOrientation) : Names(kProgressOrientation)) == 1;
         if (auto* track = dynamic_cast<formwidgets::TrackBar*>(o))
             track->setVertical(vertical);
         else
             as<QProgressBar>(o)->setOrientation(vertical ? Qt::Vertical : Qt::Horizontal);
     }},
    {"MinValue", bit(Kind::SpinEdit), GET { (void)k; return Variant(int32_t(storedInt(o, "vornMinValue", 0))); },
     SET { (void)k; (void)loading; o->setProperty("vornMinValue", VariantToInteger(v)); spinRange(o); }},
    {"MaxValue", bit(Kind::SpinEdit), GET { (void)k; return Variant(int32_t(storedInt(o, "vornMaxValue", 0))); },
     SET { (void)k; (void)loading; o->setProperty("vornMaxValue", VariantToInteger(v)); spinRange(o); }},
    {"Value", bit(Kind::SpinEdit), GET { (void)k; return Variant(int32_t(as<QSpinBox>(o)->value())); },
     SET { (void)k; (void)loading; as<QSpinBox>(o)->setValue(VariantToInteger(v)); }},
    {"Increment", bit(Kind::SpinEdit), GET { (void)k; return Variant(int32_t(as<QSpinBox>(o)->singleStep())); },
     SET { (void)k; (void)loading; as<QSpinBox>(o)->setSingleStep(VariantToInteger(v)); }},
    {"Date", bit(Kind::DateTimePicker), GET { (void)k; return Variant::fromDate(std::floor(dateTimeValue(as<QDateTimeEdit>(o)->dateTime()))); },
     SET {
         (void)k; (void)loading;
         auto* edit = as<QDateTimeEdit>(o);
         const double time = dateTimeValue(edit->dateTime());
         edit->setDateTime(dateTimeOf(std::floor(VariantToFloat(v)) + (time - std::floor(time))));
     }},
    {"Time", bit(Kind::DateTimePicker),
     GET { (void)k; const double d = dateTimeValue(as<QDateTimeEdit>(o)->dateTime()); return Variant::fromDate(d - std::floor(d)); },
     SET {
         (void)k; (void)loading;
         auto* edit = as<QDateTimeEdit>(o);
         const double t = VariantToFloat(v);
         edit->setDateTime(dateTimeOf(std::floor(dateTimeValue(edit->dateTime())) + (t - std::floor(t))));
     }},
    {"DateFormat", bit(Kind::DateTimePicker), GET { (void)k; return Variant(int32_t(storedInt(o, "vornDateFormat", 0))); },
     SET {
         (void)k; (void)loading;
         const int f = ordinalOf(v, kDateFormat);
         o->setProperty("vornDateFormat", f);
         if (storedInt(o, "vornKind", 0) == 0)
             as<QDateTimeEdit>(o)->setDisplayFormat(QLocale().dateFormat(f ? QLocale::LongFormat : QLocale::ShortFormat));
     }},
    // --- Pages
    {"ActivePage", bit(Kind::PageControl),
     GET { (void)k; QWidget* page = as<QTabWidget>(o)->currentWidget(); return Variant(page ? page->objectName() : QString()); },
     SET {
         (void)k;
         const QString name = VariantToString(v);
         auto* tabs = as<QTabWidget>(o);
         if (loading) {
             // During loading only the name is noted, since the pages named may not have been
             // created yet. Afterwards the name has to belong to a child that really is a page of
             // this control; the test with indexOf refuses a button that happens to lie on one of
             // the pages.
             o->setProperty("vornActivePage", name);
             return;
         }
         QWidget* page = tabs->findChild<QWidget*>(name);
         if (!page || tabs->indexOf(page) < 0)
             invalidValue();
         ChangeGuardScope programmatic(tabs);
         tabs->setCurrentWidget(page);
     }, fRef},
    {"ActivePageIndex", bit(Kind::PageControl), GET { (void)k; return Variant(int32_t(as<QTabWidget>(o)->currentIndex())); },
     SET {
         (void)k; (void)loading;
         ChangeGuardScope programmatic(o);
         as<QTabWidget>(o)->setCurrentIndex(VariantToInteger(v));
     }, fRunTime},
    {"TabIndex", bit(Kind::PageControl), GET { (void)k; return Variant(int32_t(as<QTabWidget>(o)->currentIndex())); },
     SET {
         (void)k; (void)loading;
         ChangeGuardScope programmatic(o);
         as<QTabWidget>(o)->setCurrentIndex(VariantToInteger(v));
     }},
    {"TabPosition", bit(Kind::PageControl), GET { (void)k; return Variant(int32_t(as<QTabWidget>(o)->tabPosition())); },
     SET {
         (void)k; (void)loading;
         static const QTabWidget::TabPosition positions[] = {QTabWidget::North, QTabWidget::South, QTabWidget::West, QTabWidget::East};
         as<QTabWidget>(o)->setTabPosition(positions[ordinalOf(v, kTabPosition)]);
     }},
    {"TabVisible", bit(Kind::TabSheet), GET { (void)k; return Variant(sheetVisible(as<QWidget>(o))); },
     SET { (void)k; (void)loading; setSheetVisible(as<QWidget>(o), VariantToBoolean(v)); }},
    // A sheet's place among its page control's (-1 on none); set, it moves.
    {"PageIndex", bit(Kind::TabSheet),
     GET { (void)k; QTabWidget* tabs = tabsOf(as<QWidget>(o)); return Variant(int32_t(tabs ? tabs->indexOf(const_cast<QWidget*>(as<QWidget>(o))) : -1)); },
     SET {
         (void)k; (void)loading;
         if (QTabWidget* tabs = tabsOf(as<QWidget>(o))) {
             // Held while the tab moves, as for the other changes of a page control made by
             // program; moving a tab can make Qt report a change of the current index.
             ChangeGuardScope programmatic(tabs);
             // The position is limited to the tabs there are: with 3 pages, 5 moves the sheet to
             // place 2 and -1 to place 0. The tab bar is moved and not the page, because
             // QTabWidget reorders its pages to follow its bar.
             tabs->tabBar()->moveTab(tabs->indexOf(as<QWidget>(o)), std::clamp(VariantToInteger(v), 0, tabs->count() - 1));
         }
     }, fRunTime},
    // The page control a page is on: its parent in a description.
    {"PageControl", bit(Kind::TabSheet),
     GET { (void)k; QTabWidget* tabs = tabsOf(as<QWidget>(o)); return Variant(tabs ? tabs->objectName() : QString()); },
     SET {
         (void)k; (void)loading;
         QTabWidget* tabs = tabsOf(as<QWidget>(o));
         if (!tabs || !names::sameText(tabs->objectName(), VariantToString(v)))
             invalidValue();
     }},
    // --- Pictures
    {"Picture.Data", bit(Kind::Image), noValue,
     SET { (void)k; (void)loading; as<QLabel>(o)->setPixmap(pictureOf(bytesOf(v), true)); }},
    {"Stretch", bit(Kind::Image), GET { (void)k; return Variant(as<QLabel>(o)->hasScaledContents()); },
     SET { (void)k; (void)loading; as<QLabel>(o)->setScaledContents(VariantToBoolean(v)); }},
    {"Center", bit(Kind::Image), GET { (void)k; return Variant(bool(as<QLabel>(o)->alignment() & Qt::AlignHCenter)); },
     SET { (void)k; (void)loading; as<QLabel>(o)->setAlignment(VariantToBoolean(v) ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignTop); }},
    // --- Timers
    {"Interval", bit(Kind::Timer), GET { (void)k; return Variant(int32_t(as<QTimer>(o)->interval())); },
     SET {
         (void)k;
         const int interval = VariantToInteger(v);
         if (interval < 0)
             invalidValue();
         auto* t = as<QTimer>(o);
         t->setInterval(interval);
         if (interval == 0)
             t->stop();
         else if (!loading && o->property("vornEnabled").toBool())
             t->start();
     }},
    // --- The form
    {"BorderIcons", bit(Kind::Form), GET { (void)k; return Variant(int32_t(storedInt(o, "vornBorderIcons", 7))); },
     SET { (void)k; (void)loading; o->setProperty("vornBorderIcons", maskOf(v, kBorderIcons)); setFormFlags(as<QWidget>(o)); }},
    {"WindowState", bit(Kind::Form), GET { (void)k; return Variant(int32_t(storedInt(o, "vornWindowState", 0))); },
     SET {
         (void)k;
         const int state = ordinalOf(v, kWindowState);
         o->setProperty("vornWindowState", state);
         if (!loading)
             as<QWidget>(o)->setWindowState(state == 0 ? Qt::WindowNoState : state == 1 ? Qt::WindowMinimized : Qt::WindowMaximized);
     }},
    {"FormStyle", bit(Kind::Form), GET { (void)k; return Variant(int32_t(storedInt(o, "vornFormStyle", 0))); },
     SET {
         (void)k; (void)loading;
         const int style = ordinalOf(v, kFormStyle);
         if (style == 1 || style == 2)   // no window here holds other forms
             invalidValue();
         o->setProperty("vornFormStyle", style);
         setFormFlags(as<QWidget>(o));
     }},
    {"KeyPreview", bit(Kind::Form), GET { (void)k; return Variant(o->property("vornKeyPreview").toBool()); },
     SET { (void)k; (void)loading; o->setProperty("vornKeyPreview", VariantToBoolean(v)); }},
    {"ActiveControl", bit(Kind::Form), GET { (void)k; return Variant(o->property("vornActiveControl").toString()); },
     SET {
         (void)k;
         o->setProperty("vornActiveControl", VariantToString(v));
         if (!loading)
             if (QWidget* control = o->findChild<QWidget*>(VariantToString(v)))
                 control->setFocus();
     }, fRef},
    {"OldCreateOrder", bit(Kind::Form), noValue, ignore},
    {"PixelsPerInch", bit(Kind::Form), noValue, ignore},
    {"TextHeight", bit(Kind::Form), noValue, ignore},
    {"Scaled", bit(Kind::Form), noValue, ignore},
    {"DesignSize", kControls, noValue, ignore},
    {"ExplicitLeft", kVisual, noValue, ignore},
    {"ExplicitTop", kVisual, noValue, ignore},
    {"ExplicitWidth", kVisual, noValue, ignore},
    {"ExplicitHeight", kVisual, noValue, ignore},
    // --- Common to the controls
    {"Tag", kAll, GET { (void)k; return Variant(int32_t(storedInt(o, "vornTag", 0))); },
     SET { (void)k; (void)loading; o->setProperty("vornTag", VariantToInteger(v)); }, fKept},
    {"Cursor", kVisual, GET { (void)k; return Variant(int32_t(storedInt(o, "vornCursor", 0))); },
     SET {
         (void)k; (void)loading;
         const NamedCursor& cursor = cursorOf(v);
         o->setProperty("vornCursor", cursor.value);
         if (cursor.value == 0)
             as<QWidget>(o)->unsetCursor();
         else
             as<QWidget>(o)->setCursor(cursor.shape);
     }},
    // Dragging between the form's controls (docking is not done here).
    {"DragMode", kControls, GET { (void)k; return Variant(int32_t(storedInt(o, DragModeProperty, 0))); },
     SET { (void)k; (void)loading; o->setProperty(DragModeProperty, ordinalOf(v, kDragMode)); }},
    {"DragKind", kControls, GET { (void)k; return Variant(int32_t(0)); },
     SET { (void)k; (void)loading; if (ordinalOf(v, kDragKind) != 0) invalidValue(); }},
    {"DragCursor", kControls, GET { (void)k; return Variant(int32_t(storedInt(o, "vornDragCursor", -12))); },
     SET {
         (void)k; (void)loading;
         const NamedCursor& cursor = cursorOf(v);
         o->setProperty("vornDragCursor", cursor.value);
         o->setProperty(DragShapeProperty, int(cursor.shape));
     }},
    // Size limits; 0 is none.
    {"Constraints.MinWidth", kVisual, GET { (void)k; return Variant(int32_t(as<QWidget>(o)->minimumWidth())); },
     SET { (void)k; (void)loading; as<QWidget>(o)->setMinimumWidth(std::max(coordinate(v), 0)); }},
    {"Constraints.MinHeight", kVisual, GET { (void)k; return Variant(int32_t(as<QWidget>(o)->minimumHeight())); },
     SET { (void)k; (void)loading; as<QWidget>(o)->setMinimumHeight(std::max(coordinate(v), 0)); }},
    {"Constraints.MaxWidth", kVisual,
     GET { (void)k; const int m = as<QWidget>(o)->maximumWidth(); return Variant(int32_t(m >= MaxCoordinate ? 0 : m)); },
     SET { (void)k; (void)loading; const int m = coordinate(v); as<QWidget>(o)->setMaximumWidth(m <= 0 ? MaxCoordinate : m); }},
    {"Constraints.MaxHeight", kVisual,
     GET { (void)k; const int m = as<QWidget>(o)->maximumHeight(); return Variant(int32_t(m >= MaxCoordinate ? 0 : m)); },
     SET { (void)k; (void)loading; const int m = coordinate(v); as<QWidget>(o)->setMaximumHeight(m <= 0 ? MaxCoordinate : m); }},
    {"PopupMenu", kVisual, GET { (void)k; return Variant(o->property("vornPopupMenu").toString()); },
     SET {
         (void)k;
         o->setProperty("vornPopupMenu", nameOf(v));
         watchContextMenu(as<QWidget>(o));
     }, fRef},
    // The action a control, menu item or tool button stands for (linked
    // when the form is read, or at once).
    {"Action", kActionClients, GET { (void)k; return Variant(o->property("vornAction").toString()); },
     SET {
         o->setProperty("vornAction", nameOf(v));
         if (!loading)
             linkAction(o, k);
     }, fRef},
    // --- Menus and actions
    {"Menu", bit(Kind::Form), GET { (void)k; return Variant(o->property("vornMenu").toString()); },
     SET {
         (void)k;
         o->setProperty("vornMenu", nameOf(v));
         if (!loading) {
             // Looked up among main menus only, so the name of a popup menu is not accepted here.
             // While a description is read this is left out and the name alone is stored, as the
             // menu may come later in it.
             QObject* bar = componentNamed(o, nameOf(v), bit(Kind::MainMenu));
             // A name that finds nothing is an error, except the empty one, which asks for no
             // menu.
             if (!bar && !nameOf(v).isEmpty())
                 invalidValue();
             // A null bar takes the present menu off: setFormMenu hides the old bar and shrinks
             // the window by the bar's height, so that the client area stays as high as it was.
             setFormMenu(as<QWidget>(o), as<QMenuBar>(bar));
         }
     }, fRef},
    {"Images", kImageUsers, GET { (void)k; return Variant(o->property("vornImages").toString()); },
     SET {
         (void)k;
         o->setProperty("vornImages", nameOf(v));
         if (!loading)
             for (QObject* child : o->findChildren<QObject*>())
                 if (has(kinds(Kind::MenuItem, Kind::ToolButton) | kActionKinds, KindOf(child)))
                     applyImage(child, KindOf(child));
     }, fRef},
    {"ImageIndex", kinds(Kind::MenuItem, Kind::ToolButton) | kActionKinds,
     GET { (void)k; return Variant(int32_t(storedInt(o, "vornImageIndex", -1))); },
     SET {
         o->setProperty("vornImageIndex", VariantToInteger(v));
         if (!loading)
             applyImage(o, k);
     }},
    {"ShortCut", kActions,
     GET { (void)k; return Variant(int32_t(formwidgets::ShortCutOf(as<QAction>(o)->shortcut()))); },
     SET { (void)k; (void)loading; setShortCut(as<QAction>(o), v); }},
    {"AutoCheck", kActions, GET { (void)k; return Variant(o->property("vornAutoCheck").toBool()); },
     SET {
         (void)k; (void)loading;
         o->setProperty("vornAutoCheck", VariantToBoolean(v));
         as<QAction>(o)->setCheckable(VariantToBoolean(v) || as<QAction>(o)->isChecked());
     }},
    {"GroupIndex", kActions, GET { (void)k; return Variant(int32_t(storedInt(o, "vornGroupIndex", 0))); },
     SET { (void)k; (void)loading; o->setProperty("vornGroupIndex", VariantToInteger(v)); }},
    {"RadioItem", bit(Kind::MenuItem), GET { (void)k; return Variant(o->property("vornRadioItem").toBool()); },
     SET { (void)k; (void)loading; o->setProperty("vornRadioItem", VariantToBoolean(v)); }},
    // The default item of a menu is shown in bold.
    {"Default", bit(Kind::MenuItem), GET { (void)k; return Variant(as<QAction>(o)->font().bold()); },
     SET {
         (void)k; (void)loading;
         QFont f = as<QAction>(o)->font();
         f.setBold(VariantToBoolean(v));
         as<QAction>(o)->setFont(f);
     }},
    {"Category", kActionKinds, GET { (void)k; return Variant(o->property("vornCategory").toString()); },
     SET { (void)k; (void)loading; o->setProperty("vornCategory", VariantToString(v)); }},
    {"AutoPopup", bit(Kind::PopupMenu), GET { (void)k; return stored(o, "vornAutoPopup", Variant(true)); },
     SET { (void)k; (void)loading; o->setProperty("vornAutoPopup", VariantToBoolean(v)); }},
    {"Alignment", bit(Kind::PopupMenu), GET { (void)k; return Variant(int32_t(storedInt(o, "vornAlignment", 0))); },
     SET { (void)k; (void)loading; o->setProperty("vornAlignment", ordinalOf(v, kPopupAlignment)); }},
    // Mnemonics are those of the captions.
    {"AutoHotkeys", kMenus, GET { (void)k; return Variant(int32_t(storedInt(o, "vornAutoHotkeys", 0))); },
     SET { (void)k; (void)loading; o->setProperty("vornAutoHotkeys", ordinalOf(v, kMenuAutoHotkeys)); }},
    // --- Image lists
    {"Width", bit(Kind::ImageList), GET { (void)k; return Variant(int32_t(dynamic_cast<const formwidgets::ImageList*>(o)->width)); },
     SET {
         (void)k; (void)loading;
         const int w = VariantToInteger(v);
         if (w < 1 || w > 1024)
             invalidValue();
         dynamic_cast<formwidgets::ImageList*>(o)->width = w;
     }},
    {"Height", bit(Kind::ImageList), GET { (void)k; return Variant(int32_t(dynamic_cast<const formwidgets::ImageList*>(o)->height)); },
     SET {
         (void)k; (void)loading;
         const int h = VariantToInteger(v);
         if (h < 1 || h > 1024)
             invalidValue();
         dynamic_cast<formwidgets::ImageList*>(o)->height = h;
     }},
    {"Bitmap", bit(Kind::ImageList), noValue,
     SET {
         (void)k; (void)loading;
         auto* list = dynamic_cast<formwidgets::ImageList*>(o);
         list->images = formwidgets::ImagesOfStream(bytesOf(v), list->width, list->height);
     }},
    {"Count", bit(Kind::ImageList),
     GET { (void)k; return Variant(int32_t(dynamic_cast<const formwidgets::ImageList*>(o)->images.size())); }, ignore, fRunTime},
    // How the images were kept and drawn on Windows: nothing to choose here.
    {"Masked", bit(Kind::ImageList), noValue, ignore},
    {"BkColor", bit(Kind::ImageList), noValue, ignore},
    {"BlendColor", bit(Kind::ImageList), noValue, ignore},
    {"DrawingStyle", bit(Kind::ImageList), noValue, ignore},
    {"ImageType", bit(Kind::ImageList), noValue, ignore},
    {"AllocBy", bit(Kind::ImageList), noValue, ignore},
    {"ShareImages", bit(Kind::ImageList), noValue, ignore},
    {"ColorDepth", bit(Kind::ImageList), noValue, ignore},
    // --- Grids
    {"ColCount", kGrids, GET { (void)k; return Variant(int32_t(GridCount(o, true))); },
     SET { (void)k; (void)loading; setGridCount(o, true, v); }},
    {"RowCount", kGrids, GET { (void)k; return Variant(int32_t(GridCount(o, false))); },
     SET { (void)k; (void)loading; setGridCount(o, false, v); }},
    {"FixedCols", kGrids, GET { (void)k; return Variant(int32_t(storedInt(o, "vornFixedCols", 1))); },
     SET {
         (void)k; (void)loading;
         const int n = VariantToInteger(v);
         if (n < 0)
             invalidValue();
         if (n >= GridCount(o, true))
             throw EInvalidOperation(QStringLiteral("Fixed column count must be less than column count"));
         o->setProperty("vornFixedCols", n);
         keepCurrentCell(gridOf(o));
         gridOf(o)->viewport()->update();
         refreshFixed(o);
     }},
    {"FixedRows", kGrids, GET { (void)k; return Variant(int32_t(storedInt(o, "vornFixedRows", 1))); },
     SET {
         (void)k; (void)loading;
         const int n = VariantToInteger(v);
         if (n < 0)
             invalidValue();
         if (n >= GridCount(o, false))
             throw EInvalidOperation(QStringLiteral("Fixed row count must be less than row count"));
         o->setProperty("vornFixedRows", n);
         keepCurrentCell(gridOf(o));
         gridOf(o)->viewport()->update();
         refreshFixed(o);
     }},
    {"DefaultColWidth", kGrids, GET { (void)k; return Variant(int32_t(gridOf(o)->horizontalHeader()->defaultSectionSize())); },
     SET { (void)k; (void)loading; setDefaultSectionSize(o, true, v); }},
    {"DefaultRowHeight", kGrids, GET { (void)k; return Variant(int32_t(gridOf(o)->verticalHeader()->defaultSectionSize())); },
     SET { (void)k; (void)loading; setDefaultSectionSize(o, false, v); }},
    {"DefaultDrawing", kGrids, GET { (void)k; return Variant(o->property("vornDefaultDrawing").toBool()); },
     SET { (void)k; (void)loading; o->setProperty("vornDefaultDrawing", VariantToBoolean(v)); gridOf(o)->viewport()->update(); refreshFixed(o); }},
    {"Options", kGrids, GET { (void)k; return Variant(int32_t(storedInt(o, "vornOptions", kGridDefaultOptions))); },
     SET { (void)k; (void)loading; o->setProperty("vornOptions", maskOf(v, kGridOptions)); applyGridOptions(gridOf(o)); }},
    {"FixedColor", kGrids, GET { (void)k; return Variant(int32_t(storedInt(o, "vornFixedColor", sys(15)))); },
     SET {
         (void)k; (void)loading;
         const int32_t color = colorOf(v);
         o->setProperty("vornFixedColor", color);
         o->setProperty("vornFixedQColor", qColorOf(color));
         gridOf(o)->viewport()->update();
         refreshFixed(o);
     }},
    {"ColWidths", kGrids, GET { (void)k; return sectionSizes(gridOf(o), true, item); },
     SET { (void)k; (void)loading; setSectionSizes(gridOf(o), true, v, item); }, fIndexed},
    {"RowHeights", kGrids, GET { (void)k; return sectionSizes(gridOf(o), false, item); },
     SET { (void)k; (void)loading; setSectionSizes(gridOf(o), false, v, item); }, fIndexed},
    // Lines are one pixel wide; 0 draws none.
    {"GridLineWidth", kGrids, GET { (void)k; return Variant(int32_t(gridOf(o)->showGrid() ? 1 : 0)); },
     SET {
         (void)k; (void)loading;
         if (VariantToInteger(v) < 0)
             invalidValue();
         if (VariantToInteger(v) == 0)
             gridOf(o)->setShowGrid(false);
         else
             applyGridOptions(gridOf(o));
         refreshFixed(o);
     }},
    {"Col", kGrids, GET { (void)k; return Variant(int32_t(gridOf(o)->currentColumn())); },
     SET {
         (void)k; (void)loading;
         checkCell(gridOf(o), VariantToInteger(v), std::max(gridOf(o)->currentRow(), 0));
         gridOf(o)->setCurrentCell(std::max(gridOf(o)->currentRow(), 0), VariantToInteger(v));
     }, fRunTime},
    {"Row", kGrids, GET { (void)k; return Variant(int32_t(gridOf(o)->currentRow())); },
     SET {
         (void)k; (void)loading;
         checkCell(gridOf(o), std::max(gridOf(o)->currentColumn(), 0), VariantToInteger(v));
         gridOf(o)->setCurrentCell(VariantToInteger(v), std::max(gridOf(o)->currentColumn(), 0));
     }, fRunTime},
    // --- List views
    {"ViewStyle", bit(Kind::ListView), GET { (void)k; return Variant(int32_t(storedInt(o, "vornViewStyle", 0))); },
     SET { (void)k; (void)loading; o->setProperty("vornViewStyle", ordinalOf(v, kViewStyle)); applyViewStyle(viewOf(o)); }},
    {"ShowColumnHeaders", bit(Kind::ListView), GET { (void)k; return stored(o, "vornShowColumnHeaders", Variant(true)); },
     SET { (void)k; (void)loading; o->setProperty("vornShowColumnHeaders", VariantToBoolean(v)); applyViewStyle(viewOf(o)); }},
    {"Columns", bit(Kind::ListView), GET { (void)k; return Variant(int32_t(columnCount(o))); },
     SET {
         (void)k; (void)loading;
         const int n = VariantToInteger(v);
         if (n < 0)
             invalidValue();
         checkCount("Columns", n, kMaxCollectionItems, "columns");
         while (columnCount(o) > n)
             deleteColumn(viewOf(o), columnCount(o) - 1);
         while (columnCount(o) < n)
             addColumn(viewOf(o));
     }, fCollection},
    {"Columns.Caption", bit(Kind::ListView), GET { (void)k; checkColumn(o, item); return Variant(viewOf(o)->headerItem()->text(item)); },
     SET { (void)k; (void)loading; checkColumn(o, item); viewOf(o)->headerItem()->setText(item, VariantToString(v)); }, fItem},
    {"Columns.Width", bit(Kind::ListView), GET { (void)k; checkColumn(o, item); return Variant(int32_t(viewOf(o)->columnWidth(item))); },
     SET {
         (void)k; (void)loading;
         checkColumn(o, item);
         const int w = coordinate(v);
         // -1 and -2: as wide as the texts, or the header.
         if (w < 0)
             viewOf(o)->resizeColumnToContents(item);
         else
             viewOf(o)->setColumnWidth(item, w);
     }, fItem},
    {"Columns.Alignment", bit(Kind::ListView),
     GET { (void)k; checkColumn(o, item); return Variant(int32_t(storedInt(o, qPrintable(QStringLiteral("vornColumnAlignment%1").arg(item)), 0))); },
     SET {
         (void)k; (void)loading;
         checkColumn(o, item);
         const int a = ordinalOf(v, kAlignment);
         o->setProperty(qPrintable(QStringLiteral("vornColumnAlignment%1").arg(item)), a);
         viewOf(o)->headerItem()->setTextAlignment(item, (a == 0 ? Qt::AlignLeft : a == 1 ? Qt::AlignRight : Qt::AlignHCenter) | Qt::AlignVCenter);
     }, fItem},
    {"Columns.AutoSize", bit(Kind::ListView), GET { (void)k; checkColumn(o, item); return Variant(viewOf(o)->header()->sectionResizeMode(item) == QHeaderView::Stretch); },
     SET {
         (void)k; (void)loading;
         checkColumn(o, item);
         viewOf(o)->header()->setSectionResizeMode(item, VariantToBoolean(v) ? QHeaderView::Stretch : QHeaderView::Interactive);
     }, fItem},
    {"Columns.MinWidth", bit(Kind::ListView), noValue, SET { (void)k; (void)loading; checkColumn(o, item); (void)coordinate(v); }, fItem},
    {"Columns.MaxWidth", bit(Kind::ListView), noValue, SET { (void)k; (void)loading; checkColumn(o, item); (void)coordinate(v); }, fItem},
    {"RowSelect", kViews,
     GET { (void)k; return Variant(viewOf(o)->selectionBehavior() == QAbstractItemView::SelectRows); },
     SET { (void)k; (void)loading; viewOf(o)->setSelectionBehavior(VariantToBoolean(v) ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems); }},
    {"MultiSelect", kViews,
     GET { (void)k; return Variant(viewOf(o)->selectionMode() == QAbstractItemView::ExtendedSelection); },
     SET {
         (void)k; (void)loading;
         viewOf(o)->setSelectionMode(VariantToBoolean(v) ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
         viewWidgetOf(o)->syncPane();
     }},
    {"GridLines", bit(Kind::ListView), GET { (void)k; return Variant(o->property("vornGridLines").toBool()); },
     SET { (void)k; (void)loading; o->setProperty("vornGridLines", VariantToBoolean(v)); viewOf(o)->viewport()->update(); }},
    {"Checkboxes", bit(Kind::ListView), GET { (void)k; return Variant(o->property("vornCheckboxes").toBool()); },
     SET {
         (void)k; (void)loading;
         const bool on = VariantToBoolean(v);
         o->setProperty("vornCheckboxes", on);
         QTreeWidget* view = viewOf(o);
         for (int i = 0; i < view->topLevelItemCount(); ++i) {
             // The check box of an item is nothing but data in column 0: Qt draws a box when the
             // item has a check state and none when it has not. Items have to be gone through one
             // by one, as the view has no switch for it.
             QTreeWidgetItem* it = view->topLevelItem(i);
             // Switching on gives a state to the items without one and leaves the others as they
             // are, so setting True twice does not clear any ticks. Switching off removes the
             // data, and with it the ticks: after off and on again all items start unchecked.
             if (on)
                 it->setCheckState(0, it->data(0, Qt::CheckStateRole).isValid() ? it->checkState(0) : Qt::Unchecked);
             else
                 it->setData(0, Qt::CheckStateRole, QVariant());
         }
     }},
    {"ColumnClick", bit(Kind::ListView), GET { (void)k; return Variant(viewOf(o)->header()->sectionsClickable()); },
     SET { (void)k; (void)loading; viewOf(o)->header()->setSectionsClickable(VariantToBoolean(v)); }},
    {"SortType", kViews, GET { (void)k; return Variant(int32_t(storedInt(o, "vornSortType", 0))); },
     SET {
         (void)k; (void)loading;
         const int sort = ordinalOf(v, kSortType);
         o->setProperty("vornSortType", sort);
         // By text: stText and stBoth; data means nothing here. The header
         // stays as clickable as ColumnClick says.
         const bool clickable = viewOf(o)->header()->sectionsClickable();
         viewOf(o)->setSortingEnabled(sort >= 2);
         viewOf(o)->header()->setSectionsClickable(clickable);
         if (sort >= 2)
             viewOf(o)->sortItems(0, Qt::AscendingOrder);
     }},
    {"SmallImages", bit(Kind::ListView), GET { (void)k; return Variant(o->property("vornSmallImages").toString()); },
     SET { (void)k; (void)loading; o->setProperty("vornSmallImages", nameOf(v)); }, fRef},
    {"LargeImages", bit(Kind::ListView), GET { (void)k; return Variant(o->property("vornLargeImages").toString()); },
     SET { (void)k; (void)loading; o->setProperty("vornLargeImages", nameOf(v)); }, fRef},
    {"StateImages", kViews, GET { (void)k; return Variant(o->property("vornStateImages").toString()); },
     SET { (void)k; (void)loading; o->setProperty("vornStateImages", nameOf(v)); }, fRef},
    // The selection keeps its colour while the view has no focus.
    // The selection shows only while the view has the focus.
    {"HideSelection", kViews, GET { (void)k; return Variant(viewWidgetOf(o)->hideSelection); },
     SET { (void)k; (void)loading; viewWidgetOf(o)->hideSelection = VariantToBoolean(v); viewWidgetOf(o)->viewport()->update(); }},
    {"ItemIndex", bit(Kind::ListView),
     GET {
         (void)k;
         const QTreeWidget* view = viewOf(o);
         return Variant(int32_t(view->currentItem() ? view->indexOfTopLevelItem(view->currentItem()) : -1));
     },
     SET {
         (void)k; (void)loading;
         QTreeWidget* view = viewOf(o);
         const int i = VariantToInteger(v);
         view->setCurrentItem(i >= 0 && i < view->topLevelItemCount() ? view->topLevelItem(i) : nullptr);
         if (i < 0)
             view->clearSelection();
     }, fRunTime},
    // --- Tree views
    {"ShowButtons", bit(Kind::TreeView), GET { (void)k; return stored(o, "vornShowButtons", Variant(true)); },
     SET {
         (void)k; (void)loading;
         o->setProperty("vornShowButtons", VariantToBoolean(v));
         viewOf(o)->setStyleSheet(VariantToBoolean(v) ? QString() : QStringLiteral("QTreeView::branch { image: none; border-image: none; }"));
     }},
    {"ShowRoot", bit(Kind::TreeView), GET { (void)k; return Variant(viewOf(o)->rootIsDecorated()); },
     SET { (void)k; (void)loading; viewOf(o)->setRootIsDecorated(VariantToBoolean(v)); }},
    {"ShowLines", bit(Kind::TreeView), GET { (void)k; return Variant(viewWidgetOf(o)->showLines); },
     SET { (void)k; (void)loading; viewWidgetOf(o)->showLines = VariantToBoolean(v); viewWidgetOf(o)->viewport()->update(); }},
    {"Indent", bit(Kind::TreeView), GET { (void)k; return Variant(int32_t(viewOf(o)->indentation())); },
     SET { (void)k; (void)loading; viewOf(o)->setIndentation(std::clamp(VariantToInteger(v), 0, 1000)); }},
    // A node expands when it is selected.
    {"AutoExpand", bit(Kind::TreeView), GET { (void)k; return Variant(o->property("vornAutoExpand").toBool()); },
     SET { (void)k; (void)loading; o->setProperty("vornAutoExpand", VariantToBoolean(v)); }},
    {"HotTrack", kinds(Kind::TreeView, Kind::ListView, Kind::TabControl, Kind::PageControl), GET { (void)k; return Variant(o->property("vornHotTrack").toBool()); },
     SET {
         (void)loading;
         o->setProperty("vornHotTrack", VariantToBoolean(v));
         if (k == Kind::TreeView || k == Kind::ListView)
             viewWidgetOf(o)->setHotTrack(VariantToBoolean(v));
         else
             formwidgets::setHotTrack(k == Kind::PageControl ? as<QTabWidget>(o)->tabBar() : tabBarOf(o), VariantToBoolean(v));
     }},
    // htHandPoint 1, htUnderlineCold 2, htUnderlineHot 4.
    {"HotTrackStyles", bit(Kind::ListView), GET { (void)k; return Variant(int32_t(viewWidgetOf(o)->hotStyles)); },
     SET { (void)k; (void)loading; viewWidgetOf(o)->setHotStyles(maskOf(v, kHotTrackStyles)); }},
    // --- Status bars
    {"Panels", bit(Kind::StatusBar), GET { (void)k; return Variant(int32_t(panelsOf(o)->panels.size())); },
     SET {
         (void)k; (void)loading;
         const int n = VariantToInteger(v);
         if (n < 0)
             invalidValue();
         checkCount("Panels", n, kMaxCollectionItems, "panels");
         StatusPanels* panels = panelsOf(o);
         while (int(panels->panels.size()) > n)
             panels->remove(int(panels->panels.size()) - 1);
         while (int(panels->panels.size()) < n)
             panels->add();
     }, fCollection},
    {"Panels.Text", bit(Kind::StatusBar), GET { (void)k; return Variant(panelsOf(o)->panel(item)->text()); },
     SET { (void)k; (void)loading; panelsOf(o)->panel(item)->setText(VariantToString(v)); }, fItem},
    {"Panels.Width", bit(Kind::StatusBar), GET { (void)k; return Variant(int32_t(panelsOf(o)->panel(item)->property("vornWidth").toInt())); },
     SET {
         (void)k; (void)loading;
         const int w = coordinate(v);
         if (w < 0)
             invalidValue();
         panelsOf(o)->setWidth(item, w);
     }, fItem},
    {"Panels.Alignment", bit(Kind::StatusBar), GET { (void)k; return Variant(int32_t(storedInt(panelsOf(o)->panel(item), "vornAlignment", 0))); },
     SET {
         (void)k; (void)loading;
         QLabel* p = panelsOf(o)->panel(item);
         const int a = ordinalOf(v, kAlignment);
         p->setProperty("vornAlignment", a);
         p->setAlignment((a == 0 ? Qt::AlignLeft : a == 1 ? Qt::AlignRight : Qt::AlignHCenter) | Qt::AlignVCenter);
     }, fItem},
    {"Panels.Bevel", bit(Kind::StatusBar), GET { (void)k; return Variant(int32_t(storedInt(panelsOf(o)->panel(item), "vornBevel", 1))); },
     SET {
         (void)k; (void)loading;
         QLabel* p = panelsOf(o)->panel(item);
         const int b = ordinalOf(v, kPanelBevel);
         p->setProperty("vornBevel", b);
         p->setFrameStyle(b == 0 ? QFrame::NoFrame : QFrame::Panel | (b == 1 ? QFrame::Sunken : QFrame::Raised));
     }, fItem},
    // Panels that their program draws need a drawing handler: not offered.
    {"Panels.Style", bit(Kind::StatusBar),
     GET { (void)k; return Variant(int32_t(panelsOf(o)->panel(item)->property("vornOwnerDraw").toBool() ? 1 : 0)); },
     SET {
         (void)k; (void)loading;
         QLabel* panel = panelsOf(o)->panel(item);
         const bool ownerDraw = ordinalOf(v, kPanelStyle) == 1;
         panel->setProperty("vornOwnerDraw", ownerDraw);
         auto* drawer = formwidgets::HelperOf<formwidgets::PanelDrawer>(o);
         if (!drawer)
             drawer = new formwidgets::PanelDrawer(o);
         if (ownerDraw)
             panel->installEventFilter(drawer);
         else
             panel->removeEventFilter(drawer);
         panel->update();
     }, fItem},
    {"SimplePanel", bit(Kind::StatusBar), GET { (void)k; return Variant(panelsOf(o)->simple()); },
     SET { (void)k; (void)loading; panelsOf(o)->setSimple(VariantToBoolean(v)); }},
    {"SimpleText", bit(Kind::StatusBar), GET { (void)k; return Variant(panelsOf(o)->simpleLabel()->text()); },
     SET { (void)k; (void)loading; panelsOf(o)->simpleLabel()->setText(VariantToString(v)); }},
    {"SizeGrip", bit(Kind::StatusBar), GET { (void)k; return stored(o, "vornSizeGrip", Variant(true)); },
     SET {
         (void)k;
         o->setProperty("vornSizeGrip", VariantToBoolean(v));
         if (!loading)
             as<QStatusBar>(o)->setSizeGripEnabled(VariantToBoolean(v));
     }},
    // Hints are shown as tool tips, not in the status bar.
    {"AutoHint", bit(Kind::StatusBar), GET { (void)k; return Variant(o->property("vornAutoHint").toBool()); },
     SET { (void)k; (void)loading; o->setProperty("vornAutoHint", VariantToBoolean(v)); }},
    // --- Tool bars and their buttons
    {"ButtonWidth", bit(Kind::ToolBar), GET { (void)k; return Variant(int32_t(storedInt(o, "vornButtonWidth", 23))); },
     SET { (void)k; o->setProperty("vornButtonWidth", coordinate(v)); if (!loading) applyToolBarButtons(as<QToolBar>(o)); }},
    {"ButtonHeight", bit(Kind::ToolBar), GET { (void)k; return Variant(int32_t(storedInt(o, "vornButtonHeight", 22))); },
     SET { (void)k; o->setProperty("vornButtonHeight", coordinate(v)); if (!loading) applyToolBarButtons(as<QToolBar>(o)); }},
    {"ShowCaptions", bit(Kind::ToolBar), GET { (void)k; return stored(o, "vornShowCaptions", Variant(false)); },
     SET { (void)k; o->setProperty("vornShowCaptions", VariantToBoolean(v)); if (!loading) applyToolBarButtons(as<QToolBar>(o)); }},
    {"List", bit(Kind::ToolBar), GET { (void)k; return stored(o, "vornList", Variant(false)); },
     SET { (void)k; o->setProperty("vornList", VariantToBoolean(v)); if (!loading) applyToolBarButtons(as<QToolBar>(o)); }},
    {"Flat", bit(Kind::ToolBar), GET { (void)k; return stored(o, "vornFlat", Variant(true)); },
     SET { (void)k; o->setProperty("vornFlat", VariantToBoolean(v)); if (!loading) applyToolBarButtons(as<QToolBar>(o)); }},
    // Buttons that do not fit are behind the bar's extension button.
    {"Wrapable", bit(Kind::ToolBar), GET { (void)k; return stored(o, "vornWrapable", Variant(true)); },
     SET { (void)k; (void)loading; o->setProperty("vornWrapable", VariantToBoolean(v)); }},
    {"Style", bit(Kind::ToolButton), GET { (void)k; return Variant(int32_t(storedInt(o, "vornStyle", 0))); },
     SET {
         (void)k;
         const int style = ordinalOf(v, kToolButtonStyle);
         o->setProperty("vornStyle", style);
         auto* b = as<QToolButton>(o);
         b->setCheckable(style == 1 || o->property("vornDown").toBool());
         b->setPopupMode(style == 2 ? QToolButton::MenuButtonPopup : QToolButton::DelayedPopup);
         // A separator or divider: an empty gap in the row.
         b->setEnabled(style != 3 && style != 4);
         if (style == 3 || style == 4)
             b->setText(QString());
         if (!loading)
             if (auto* bar = qobject_cast<QToolBar*>(b->parentWidget()))
                 applyToolBarButtons(bar);
     }},
    {"Down", bit(Kind::ToolButton), GET { (void)k; return Variant(as<QToolButton>(o)->isChecked()); },
     SET {
         (void)k; (void)loading;
         auto* b = as<QToolButton>(o);
         o->setProperty("vornDown", VariantToBoolean(v));
         b->setCheckable(VariantToBoolean(v) || storedInt(o, "vornStyle", 0) == 1);
         b->setChecked(VariantToBoolean(v));
     }},
    {"Grouped", bit(Kind::ToolButton), GET { (void)k; return stored(o, "vornGrouped", Variant(false)); },
     SET { (void)k; (void)loading; o->setProperty("vornGrouped", VariantToBoolean(v)); }},
    {"AllowAllUp", bit(Kind::ToolButton), GET { (void)k; return stored(o, "vornAllowAllUp", Variant(false)); },
     SET { (void)k; (void)loading; o->setProperty("vornAllowAllUp", VariantToBoolean(v)); }},
    {"DropdownMenu", bit(Kind::ToolButton), GET { (void)k; return Variant(o->property("vornDropdownMenu").toString()); },
     SET {
         (void)k;
         o->setProperty("vornDropdownMenu", nameOf(v));
         if (!loading)
             as<QToolButton>(o)->setMenu(qobject_cast<QMenu*>(componentNamed(o, nameOf(v), bit(Kind::PopupMenu))));
     }, fRef},
    // A button that starts a new row: the bar keeps one row.
    {"Wrap", bit(Kind::ToolButton), GET { (void)k; return stored(o, "vornWrap", Variant(false)); },
     SET { (void)k; (void)loading; o->setProperty("vornWrap", VariantToBoolean(v)); }},
    // --- Splitters
    {"MinSize", bit(Kind::Splitter), GET { (void)k; return Variant(int32_t(dynamic_cast<const formwidgets::Splitter*>(o)->minSize)); },
     SET {
         (void)k; (void)loading;
         const int size = VariantToInteger(v);
         if (size < 0 || size > MaxCoordinate)
             invalidValue();
         dynamic_cast<formwidgets::Splitter*>(o)->minSize = size;
     }},
    {"ResizeStyle", bit(Kind::Splitter), GET { (void)k; return Variant(int32_t(dynamic_cast<const formwidgets::Splitter*>(o)->resizeStyle)); },
     SET { (void)k; (void)loading; dynamic_cast<formwidgets::Splitter*>(o)->resizeStyle = ordinalOf(v, kResizeStyle); }},
    {"AutoSnap", bit(Kind::Splitter), GET { (void)k; return Variant(dynamic_cast<const formwidgets::Splitter*>(o)->autoSnap); },
     SET { (void)k; (void)loading; dynamic_cast<formwidgets::Splitter*>(o)->autoSnap = VariantToBoolean(v); }},
    {"Beveled", bit(Kind::Splitter), GET { (void)k; return Variant(as<QFrame>(o)->frameShape() != QFrame::NoFrame); },
     SET { (void)k; (void)loading; as<QFrame>(o)->setFrameStyle(VariantToBoolean(v) ? QFrame::Panel | QFrame::Raised : QFrame::NoFrame); }},
    // --- Shapes
    {"Shape", bit(Kind::Shape), GET { (void)k; return Variant(int32_t(dynamic_cast<const formwidgets::Shape*>(o)->shape)); },
     SET { (void)k; (void)loading; auto* s = dynamic_cast<formwidgets::Shape*>(o); s->shape = ordinalOf(v, kShapeType); s->update(); }},
    {"Brush.Color", bit(Kind::Shape), GET { (void)k; return Variant(int32_t(storedInt(o, "vornBrushColor", 0xFFFFFF))); },
     SET {
         (void)k; (void)loading;
         auto* s = dynamic_cast<formwidgets::Shape*>(o);
         const int32_t color = colorOf(v);
         o->setProperty("vornBrushColor", color);
         s->brushColor = qColorOf(color);
         // A clear brush given a colour paints again.
         if (s->brushStyle == 1)
             s->brushStyle = 0;
         s->update();
     }},
    {"Brush.Style", bit(Kind::Shape), GET { (void)k; return Variant(int32_t(dynamic_cast<const formwidgets::Shape*>(o)->brushStyle)); },
     SET { (void)k; (void)loading; auto* s = dynamic_cast<formwidgets::Shape*>(o); s->brushStyle = ordinalOf(v, kBrushStyle); s->update(); }},
    {"Pen.Color", bit(Kind::Shape), GET { (void)k; return Variant(int32_t(storedInt(o, "vornPenColor", 0))); },
     SET {
         (void)k; (void)loading;
         auto* s = dynamic_cast<formwidgets::Shape*>(o);
         const int32_t color = colorOf(v);
         o->setProperty("vornPenColor", color);
         s->penColor = qColorOf(color);
         s->update();
     }},
    {"Pen.Width", bit(Kind::Shape), GET { (void)k; return Variant(int32_t(dynamic_cast<const formwidgets::Shape*>(o)->penWidth)); },
     SET {
         (void)k; (void)loading;
         const int w = VariantToInteger(v);
         if (w < 0 || w > 1000)
             invalidValue();
         auto* s = dynamic_cast<formwidgets::Shape*>(o);
         s->penWidth = w;
         s->update();
     }},
    {"Pen.Style", bit(Kind::Shape), GET { (void)k; return Variant(int32_t(dynamic_cast<const formwidgets::Shape*>(o)->penStyle)); },
     SET { (void)k; (void)loading; auto* s = dynamic_cast<formwidgets::Shape*>(o); s->penStyle = ordinalOf(v, kPenStyle); s->update(); }},
    // --- Up-down arrows
    {"Associate", bit(Kind::UpDown), GET { (void)k; return Variant(o->property("vornAssociate").toString()); },
     SET {
         (void)k;
         o->setProperty("vornAssociate", nameOf(v));
         if (!loading)
             dynamic_cast<formwidgets::UpDown*>(o)->setAssociate(qobject_cast<QWidget*>(componentNamed(o, nameOf(v), kControls)));
     }, fRef},
    {"Min", bit(Kind::UpDown), GET { (void)k; return Variant(int32_t(dynamic_cast<const formwidgets::UpDown*>(o)->minimum)); },
     SET { (void)k; (void)loading; auto* u = dynamic_cast<formwidgets::UpDown*>(o); u->minimum = VariantToInteger(v); u->setPosition(u->position()); }},
    {"Max", bit(Kind::UpDown), GET { (void)k; return Variant(int32_t(dynamic_cast<const formwidgets::UpDown*>(o)->maximum)); },
     SET { (void)k; (void)loading; auto* u = dynamic_cast<formwidgets::UpDown*>(o); u->maximum = VariantToInteger(v); u->setPosition(u->position()); }},
    {"Position", bit(Kind::UpDown), GET { (void)k; return Variant(int32_t(dynamic_cast<const formwidgets::UpDown*>(o)->position())); },
     SET { (void)k; (void)loading; dynamic_cast<formwidgets::UpDown*>(o)->setPosition(VariantToInteger(v)); }},
    {"Increment", bit(Kind::UpDown), GET { (void)k; return Variant(int32_t(dynamic_cast<const formwidgets::UpDown*>(o)->increment)); },
     SET { (void)k; (void)loading; dynamic_cast<formwidgets::UpDown*>(o)->increment = VariantToInteger(v); }},
    {"Orientation", bit(Kind::UpDown), GET { (void)k; return Variant(int32_t(dynamic_cast<const formwidgets::UpDown*>(o)->horizontal() ? 0 : 1)); },
     SET { (void)k; (void)loading; dynamic_cast<formwidgets::UpDown*>(o)->setHorizontal(ordinalOf(v, kUpDownOrientation) == 0); }},
    {"Wrap", bit(Kind::UpDown), GET { (void)k; return Variant(dynamic_cast<const formwidgets::UpDown*>(o)->wrap); },
     SET { (void)k; (void)loading; dynamic_cast<formwidgets::UpDown*>(o)->wrap = VariantToBoolean(v); }},
    {"Thousands", bit(Kind::UpDown), GET { (void)k; return Variant(dynamic_cast<const formwidgets::UpDown*>(o)->thousands); },
     SET { (void)k; (void)loading; auto* u = dynamic_cast<formwidgets::UpDown*>(o); u->thousands = VariantToBoolean(v); u->setPosition(u->position()); }},
    {"ArrowKeys", bit(Kind::UpDown), GET { (void)k; return Variant(dynamic_cast<const formwidgets::UpDown*>(o)->arrowKeys); },
     SET { (void)k; (void)loading; dynamic_cast<formwidgets::UpDown*>(o)->arrowKeys = VariantToBoolean(v); }},
    // The side of its control the designer put the arrows on.
    {"AlignButton", bit(Kind::UpDown), GET { (void)k; return Variant(int32_t(storedInt(o, "vornAlignButton", 1))); },
     SET { (void)k; (void)loading; o->setProperty("vornAlignButton", ordinalOf(v, kUpDownAlign)); }},
    // --- Hot keys
    {"HotKey", bit(Kind::HotKey), GET { (void)k; return Variant(int32_t(formwidgets::ShortCutOf(as<QKeySequenceEdit>(o)->keySequence()))); },
     SET { (void)k; (void)loading; as<QKeySequenceEdit>(o)->setKeySequence(formwidgets::KeySequenceOf(VariantToInteger(v))); }},
    {"InvalidKeys", bit(Kind::HotKey), GET { (void)k; return Variant(int32_t(storedInt(o, "vornInvalidKeys", 3))); },
     SET { (void)k; (void)loading; o->setProperty("vornInvalidKeys", maskOf(v, kHotKeyInvalid)); }},
    {"Modifiers", bit(Kind::HotKey), GET { (void)k; return Variant(int32_t(storedInt(o, "vornModifiers", 4))); },
     SET { (void)k; (void)loading; o->setProperty("vornModifiers", maskOf(v, kHotKeyModifiers)); }},
    // --- Tab controls
    {"Tabs.Strings", bit(Kind::TabControl), GET { (void)k; return Variant(tabTexts(o).join(u'\n')); },
     SET {
         (void)k; (void)loading;
         QTabBar* bar = tabBarOf(o);
         const QStringList tabs = textsOf(v);
         // Each tab added lays out all of them again.
         checkCount("Tabs", tabs.size(), kMaxButtonItems, "tabs");
         const formlife::ItemsChange change(o);
         ChangeGuardScope programmatic(o);
         while (bar->count() > 0)
             bar->removeTab(bar->count() - 1);
         for (const QString& text : tabs)
             bar->addTab(text);
     }},
    {"TabIndex", bit(Kind::TabControl), GET { (void)k; return Variant(int32_t(tabBarOf(o)->currentIndex())); },
     SET {
         (void)k; (void)loading;
         ChangeGuardScope programmatic(o);
         tabBarOf(o)->setCurrentIndex(VariantToInteger(v));
     }},
    {"TabPosition", bit(Kind::TabControl), GET { (void)k; return Variant(int32_t(dynamic_cast<const formwidgets::TabStrip*>(o)->tabPosition())); },
     SET { (void)k; (void)loading; dynamic_cast<formwidgets::TabStrip*>(o)->setTabPosition(ordinalOf(v, kTabPosition)); }},
    // Qt's tab rows scroll instead of wrapping; tabs look like tabs.
    {"MultiLine", kinds(Kind::TabControl, Kind::PageControl), GET { (void)k; return Variant(o->property("vornMultiLine").toBool()); },
     SET { (void)k; (void)loading; o->setProperty("vornMultiLine", VariantToBoolean(v)); }},
    // A page control in a button style shows no frame around its pages.
    {"Style", kinds(Kind::TabControl, Kind::PageControl), GET { (void)k; return Variant(int32_t(storedInt(o, "vornStyle", 0))); },
     SET {
         (void)loading;
         const int style = ordinalOf(v, kTabStyle);
         o->setProperty("vornStyle", style);
         if (k == Kind::PageControl) {
             // Qt's document mode is what takes the frame away; style 0, the ordinary tabs, brings
             // it back.
             as<QTabWidget>(o)->setDocumentMode(style != 0);
             // The tab bar itself is styled by the same function as a tab control's, so both kinds
             // look alike for the same ordinal.
             formwidgets::setTabStyle(as<QTabWidget>(o)->tabBar(), style);
         } else {
             // A tab control has a tab bar but no pages in a QTabWidget, so there is no frame to
             // switch off here.
             formwidgets::setTabStyle(tabBarOf(o), style);
         }
     }},
    {"Images", kinds(Kind::TabControl, Kind::PageControl), GET { (void)k; return Variant(o->property("vornImages").toString()); },
     SET { (void)k; (void)loading; o->setProperty("vornImages", nameOf(v)); }, fRef},
    // --- Month calendars
    {"Date", bit(Kind::MonthCalendar), GET { (void)k; return Variant::fromDate(std::floor(dateTimeValue(QDateTime(as<QCalendarWidget>(o)->selectedDate(), QTime(0, 0))))); },
     SET { (void)k; (void)loading; as<QCalendarWidget>(o)->setSelectedDate(dateTimeOf(std::floor(VariantToFloat(v))).date()); }},
    {"MinDate", bit(Kind::MonthCalendar), GET { (void)k; return Variant::fromDate(std::floor(dateTimeValue(QDateTime(as<QCalendarWidget>(o)->minimumDate(), QTime(0, 0))))); },
     SET { (void)k; (void)loading; as<QCalendarWidget>(o)->setMinimumDate(dateTimeOf(std::floor(VariantToFloat(v))).date()); }},
    {"MaxDate", bit(Kind::MonthCalendar), GET { (void)k; return Variant::fromDate(std::floor(dateTimeValue(QDateTime(as<QCalendarWidget>(o)->maximumDate(), QTime(0, 0))))); },
     SET { (void)k; (void)loading; as<QCalendarWidget>(o)->setMaximumDate(dateTimeOf(std::floor(VariantToFloat(v))).date()); }},
    {"WeekNumbers", bit(Kind::MonthCalendar), GET { (void)k; return Variant(as<QCalendarWidget>(o)->verticalHeaderFormat() == QCalendarWidget::ISOWeekNumbers); },
     SET { (void)k; (void)loading; as<QCalendarWidget>(o)->setVerticalHeaderFormat(VariantToBoolean(v) ? QCalendarWidget::ISOWeekNumbers : QCalendarWidget::NoVerticalHeader); }},
    {"FirstDayOfWeek", bit(Kind::MonthCalendar), GET { (void)k; return Variant(int32_t(storedInt(o, "vornFirstDayOfWeek", 7))); },
     SET {
         (void)k; (void)loading;
         const int day = ordinalOf(v, kDayOfWeek);
         o->setProperty("vornFirstDayOfWeek", day);
         as<QCalendarWidget>(o)->setFirstDayOfWeek(day == 7 ? QLocale().firstDayOfWeek() : Qt::DayOfWeek(day + 1));
     }},
    // Today is marked by the calendar's own look.
    {"ShowToday", bit(Kind::MonthCalendar), GET { (void)k; return stored(o, "vornShowToday", Variant(true)); },
     SET { (void)k; (void)loading; o->setProperty("vornShowToday", VariantToBoolean(v)); }},
    {"ShowTodayCircle", bit(Kind::MonthCalendar), GET { (void)k; return stored(o, "vornShowTodayCircle", Variant(true)); },
     SET { (void)k; (void)loading; o->setProperty("vornShowTodayCircle", VariantToBoolean(v)); }},
    // One date is chosen at a time.
    {"MultiSelect", bit(Kind::MonthCalendar), GET { (void)k; return Variant(false); },
     SET { (void)k; (void)loading; if (VariantToBoolean(v)) invalidValue(); }},
    // --- Labelled edits
    {"EditLabel.Caption", bit(Kind::LabeledEdit), GET { (void)k; return Variant(editLabelOf(o)->label->text()); },
     SET { (void)k; (void)loading; editLabelOf(o)->label->setText(VariantToString(v)); editLabelOf(o)->place(); }},
    // The label takes the size of its caption.
    {"EditLabel.Width", bit(Kind::LabeledEdit), GET { (void)k; return Variant(int32_t(editLabelOf(o)->label->width())); }, ignore},
    {"EditLabel.Height", bit(Kind::LabeledEdit), GET { (void)k; return Variant(int32_t(editLabelOf(o)->label->height())); }, ignore},
    {"EditLabel.ExplicitLeft", bit(Kind::LabeledEdit), noValue, ignore},
    {"EditLabel.ExplicitTop", bit(Kind::LabeledEdit), noValue, ignore},
    {"EditLabel.ExplicitWidth", bit(Kind::LabeledEdit), noValue, ignore},
    {"EditLabel.ExplicitHeight", bit(Kind::LabeledEdit), noValue, ignore},
    {"LabelPosition", bit(Kind::LabeledEdit), GET { (void)k; return Variant(int32_t(editLabelOf(o)->position)); },
     SET { (void)k; (void)loading; editLabelOf(o)->position = ordinalOf(v, kLabelPosition); editLabelOf(o)->place(); }},
    {"LabelSpacing", bit(Kind::LabeledEdit), GET { (void)k; return Variant(int32_t(editLabelOf(o)->spacing)); },
     SET { (void)k; (void)loading; editLabelOf(o)->spacing = coordinate(v); editLabelOf(o)->place(); }},
    // --- Dialogs
    {"FileName", kFileDialogs, GET { (void)k; return Variant(o->property("vornFileName").toString()); },
     SET { (void)k; (void)loading; o->setProperty("vornFileName", VariantToString(v)); }},
    {"Filter", kFileDialogs, GET { (void)k; return Variant(o->property("vornFilter").toString()); },
     SET { (void)k; (void)loading; o->setProperty("vornFilter", VariantToString(v)); }},
    {"FilterIndex", kFileDialogs, GET { (void)k; return Variant(int32_t(storedInt(o, "vornFilterIndex", 1))); },
     SET { (void)k; (void)loading; o->setProperty("vornFilterIndex", VariantToInteger(v)); }},
    {"DefaultExt", kFileDialogs, GET { (void)k; return Variant(o->property("vornDefaultExt").toString()); },
     SET { (void)k; (void)loading; o->setProperty("vornDefaultExt", VariantToString(v)); }},
    {"InitialDir", kFileDialogs, GET { (void)k; return Variant(o->property("vornInitialDir").toString()); },
     SET { (void)k; (void)loading; o->setProperty("vornInitialDir", VariantToString(v)); }},
    {"Title", kFileDialogs, GET { (void)k; return Variant(o->property("vornTitle").toString()); },
     SET { (void)k; (void)loading; o->setProperty("vornTitle", VariantToString(v)); }},
    {"Options", kFileDialogs, GET { (void)k; return Variant(int32_t(storedInt(o, "vornOptions", 4))); },
     SET { (void)k; (void)loading; o->setProperty("vornOptions", maskOf(v, kOpenOptions)); }},
    {"Options", bit(Kind::ColorDialog), GET { (void)k; return Variant(int32_t(storedInt(o, "vornOptions", 0))); },
     SET { (void)k; (void)loading; o->setProperty("vornOptions", maskOf(v, kColorDialogOptions)); }},
    {"CustomColors.Strings", bit(Kind::ColorDialog), GET { (void)k; return Variant(o->property("vornCustomColors").toStringList().join(u'\n')); },
     SET { (void)k; (void)loading; o->setProperty("vornCustomColors", textsOf(v)); }},
    {"Options", bit(Kind::FontDialog), GET { (void)k; return Variant(int32_t(storedInt(o, "vornOptions", 4))); },
     SET { (void)k; (void)loading; o->setProperty("vornOptions", maskOf(v, kFontDialogOptions)); }},
    {"MinFontSize", bit(Kind::FontDialog), GET { (void)k; return Variant(int32_t(storedInt(o, "vornMinFontSize", 0))); },
     SET { (void)k; (void)loading; o->setProperty("vornMinFontSize", VariantToInteger(v)); }},
    {"MaxFontSize", bit(Kind::FontDialog), GET { (void)k; return Variant(int32_t(storedInt(o, "vornMaxFontSize", 0))); },
     SET { (void)k; (void)loading; o->setProperty("vornMaxFontSize", VariantToInteger(v)); }},
    // Print dialogs: what the user chose stays on the component.
    {"Copies", bit(Kind::PrintDialog), GET { (void)k; return Variant(int32_t(storedInt(o, "vornCopies", 0))); },
     SET { (void)k; (void)loading; o->setProperty("vornCopies", std::clamp(VariantToInteger(v), 0, 9999)); }},
    {"Collate", bit(Kind::PrintDialog), GET { (void)k; return stored(o, "vornCollate", Variant(false)); },
     SET { (void)k; (void)loading; o->setProperty("vornCollate", VariantToBoolean(v)); }},
    {"PrintToFile", bit(Kind::PrintDialog), GET { (void)k; return stored(o, "vornPrintToFile", Variant(false)); },
     SET { (void)k; (void)loading; o->setProperty("vornPrintToFile", VariantToBoolean(v)); }},
    {"FromPage", bit(Kind::PrintDialog), GET { (void)k; return Variant(int32_t(storedInt(o, "vornFromPage", 0))); },
     SET { (void)k; (void)loading; o->setProperty("vornFromPage", VariantToInteger(v)); }},
    {"ToPage", bit(Kind::PrintDialog), GET { (void)k; return Variant(int32_t(storedInt(o, "vornToPage", 0))); },
     SET { (void)k; (void)loading; o->setProperty("vornToPage", VariantToInteger(v)); }},
    {"MinPage", bit(Kind::PrintDialog), GET { (void)k; return Variant(int32_t(storedInt(o, "vornMinPage", 0))); },
     SET { (void)k; (void)loading; o->setProperty("vornMinPage", VariantToInteger(v)); }},
    {"MaxPage", bit(Kind::PrintDialog), GET { (void)k; return Variant(int32_t(storedInt(o, "vornMaxPage", 0))); },
     SET { (void)k; (void)loading; o->setProperty("vornMaxPage", VariantToInteger(v)); }},
    {"PrintRange", bit(Kind::PrintDialog), GET { (void)k; return Variant(int32_t(storedInt(o, "vornPrintRange", 0))); },
     SET { (void)k; (void)loading; o->setProperty("vornPrintRange", ordinalOf(v, kPrintRange)); }},
    {"Options", bit(Kind::PrintDialog), GET { (void)k; return Variant(int32_t(storedInt(o, "vornOptions", 0))); },
     SET { (void)k; (void)loading; o->setProperty("vornOptions", maskOf(v, kPrintOptions)); }},
    {"Options", bit(Kind::PageSetupDialog), GET { (void)k; return Variant(int32_t(storedInt(o, "vornOptions", 1))); },
     SET { (void)k; (void)loading; o->setProperty("vornOptions", maskOf(v, kPageSetupOptions)); }},
    {"Units", bit(Kind::PageSetupDialog), GET { (void)k; return Variant(int32_t(storedInt(o, "vornUnits", 0))); },
     SET { (void)k; (void)loading; o->setProperty("vornUnits", ordinalOf(v, kPageMeasureUnits)); }},
    {"MarginLeft", bit(Kind::PageSetupDialog), GET { (void)k; return Variant(int32_t(storedInt(o, "vornMarginLeft", 0))); },
     SET { (void)k; (void)loading; o->setProperty("vornMarginLeft", std::max(VariantToInteger(v), 0)); }},
    {"MarginTop", bit(Kind::PageSetupDialog), GET { (void)k; return Variant(int32_t(storedInt(o, "vornMarginTop", 0))); },
     SET { (void)k; (void)loading; o->setProperty("vornMarginTop", std::max(VariantToInteger(v), 0)); }},
    {"MarginRight", bit(Kind::PageSetupDialog), GET { (void)k; return Variant(int32_t(storedInt(o, "vornMarginRight", 0))); },
     SET { (void)k; (void)loading; o->setProperty("vornMarginRight", std::max(VariantToInteger(v), 0)); }},
    {"MarginBottom", bit(Kind::PageSetupDialog), GET { (void)k; return Variant(int32_t(storedInt(o, "vornMarginBottom", 0))); },
     SET { (void)k; (void)loading; o->setProperty("vornMarginBottom", std::max(VariantToInteger(v), 0)); }},
    {"MinMarginLeft", bit(Kind::PageSetupDialog), GET { (void)k; return Variant(int32_t(storedInt(o, "vornMinMarginLeft", 0))); },
     SET { (void)k; (void)loading; o->setProperty("vornMinMarginLeft", std::max(VariantToInteger(v), 0)); }},
    {"MinMarginTop", bit(Kind::PageSetupDialog), GET { (void)k; return Variant(int32_t(storedInt(o, "vornMinMarginTop", 0))); },
     SET { (void)k; (void)loading; o->setProperty("vornMinMarginTop", std::max(VariantToInteger(v), 0)); }},
    {"MinMarginRight", bit(Kind::PageSetupDialog), GET { (void)k; return Variant(int32_t(storedInt(o, "vornMinMarginRight", 0))); },
     SET { (void)k; (void)loading; o->setProperty("vornMinMarginRight", std::max(VariantToInteger(v), 0)); }},
    {"MinMarginBottom", bit(Kind::PageSetupDialog), GET { (void)k; return Variant(int32_t(storedInt(o, "vornMinMarginBottom", 0))); },
     SET { (void)k; (void)loading; o->setProperty("vornMinMarginBottom", std::max(VariantToInteger(v), 0)); }},
    {"PageWidth", bit(Kind::PageSetupDialog), GET { (void)k; return Variant(int32_t(storedInt(o, "vornPageWidth", 0))); },
     SET { (void)k; (void)loading; o->setProperty("vornPageWidth", std::max(VariantToInteger(v), 0)); }},
    {"PageHeight", bit(Kind::PageSetupDialog), GET { (void)k; return Variant(int32_t(storedInt(o, "vornPageHeight", 0))); },
     SET { (void)k; (void)loading; o->setProperty("vornPageHeight", std::max(VariantToInteger(v), 0)); }},
    // Find and replace dialogs; an open window shows a change at once.
    {"FindText", kFindDialogs, GET { (void)k; return Variant(o->property("vornFindText").toString()); },
     SET { (void)k; (void)loading; o->setProperty("vornFindText", VariantToString(v)); showFindSettings(o); }},
    {"ReplaceText", bit(Kind::ReplaceDialog), GET { (void)k; return Variant(o->property("vornReplaceText").toString()); },
     SET { (void)k; (void)loading; o->setProperty("vornReplaceText", VariantToString(v)); showFindSettings(o); }},
    // The dialog of a standard action, with its dialog's properties.
    {"Dialog.FileName", kFileActions, GET { return actionDialogGet(o, k, "FileName"); }, SET { actionDialogSet(o, k, "FileName", v, loading); }},
    {"Dialog.Filter", kFileActions, GET { return actionDialogGet(o, k, "Filter"); }, SET { actionDialogSet(o, k, "Filter", v, loading); }},
    {"Dialog.FilterIndex", kFileActions, GET { return actionDialogGet(o, k, "FilterIndex"); }, SET { actionDialogSet(o, k, "FilterIndex", v, loading); }},
    {"Dialog.DefaultExt", kFileActions, GET { return actionDialogGet(o, k, "DefaultExt"); }, SET { actionDialogSet(o, k, "DefaultExt", v, loading); }},
    {"Dialog.InitialDir", kFileActions, GET { return actionDialogGet(o, k, "InitialDir"); }, SET { actionDialogSet(o, k, "InitialDir", v, loading); }},
    {"Dialog.Title", kFileActions, GET { return actionDialogGet(o, k, "Title"); }, SET { actionDialogSet(o, k, "Title", v, loading); }},
    {"Dialog.Options", kFileActions | kSearchActions | bit(Kind::FontEdit), GET { return actionDialogGet(o, k, "Options"); }, SET { actionDialogSet(o, k, "Options", v, loading); }},
    {"Dialog.Color", bit(Kind::ColorSelect), GET { return actionDialogGet(o, k, "Color"); }, SET { actionDialogSet(o, k, "Color", v, loading); }},
    {"Dialog.Font.Name", bit(Kind::FontEdit), GET { return actionDialogGet(o, k, "Font.Name"); }, SET { actionDialogSet(o, k, "Font.Name", v, loading); }},
    {"Dialog.Font.Size", bit(Kind::FontEdit), GET { return actionDialogGet(o, k, "Font.Size"); }, SET { actionDialogSet(o, k, "Font.Size", v, loading); }},
    {"Dialog.Font.Height", bit(Kind::FontEdit), GET { return actionDialogGet(o, k, "Font.Height"); }, SET { actionDialogSet(o, k, "Font.Height", v, loading); }},
    {"Dialog.Font.Color", bit(Kind::FontEdit), GET { return actionDialogGet(o, k, "Font.Color"); }, SET { actionDialogSet(o, k, "Font.Color", v, loading); }},
    {"Dialog.Font.Style", bit(Kind::FontEdit), GET { return actionDialogGet(o, k, "Font.Style"); }, SET { actionDialogSet(o, k, "Font.Style", v, loading); }},
    {"Dialog.Font.Charset", bit(Kind::FontEdit), noValue, ignore},
    {"Dialog.MinFontSize", bit(Kind::FontEdit), GET { return actionDialogGet(o, k, "MinFontSize"); }, SET { actionDialogSet(o, k, "MinFontSize", v, loading); }},
    {"Dialog.MaxFontSize", bit(Kind::FontEdit), GET { return actionDialogGet(o, k, "MaxFontSize"); }, SET { actionDialogSet(o, k, "MaxFontSize", v, loading); }},
    // The address TBrowseURL hands to the browser.
    {"URL", bit(Kind::BrowseURL), GET { (void)k; return Variant(o->property("vornURL").toString()); },
     SET { (void)k; (void)loading; o->setProperty("vornURL", VariantToString(v)); }},
    // TFileRun's file; Parameters is kept for scripts but never passed on.
    {"FileName", bit(Kind::FileRun), GET { return Variant(o->property("vornFileName").toString()); },
     SET { o->setProperty("vornFileName", VariantToString(v)); }},
    {"Directory", bit(Kind::FileRun), GET { return Variant(o->property("vornDirectory").toString()); },
     SET { o->setProperty("vornDirectory", VariantToString(v)); }},
    {"Operation", bit(Kind::FileRun), GET { return Variant(o->property("vornOperation").toString()); },
     SET { o->setProperty("vornOperation", VariantToString(v)); }},
    {"Parameters", bit(Kind::FileRun), GET { return Variant(o->property("vornParameters").toString()); },
     SET { o->setProperty("vornParameters", VariantToString(v)); }},
    {"Browse", bit(Kind::FileRun), GET { return Variant(o->property("vornBrowse").toBool()); },
     SET { o->setProperty("vornBrowse", VariantToBoolean(v)); }},
    {"BrowseDlg.FileName", bit(Kind::FileRun), GET { return actionDialogGet(o, k, "FileName"); }, SET { actionDialogSet(o, k, "FileName", v, loading); }},
    {"BrowseDlg.Filter", bit(Kind::FileRun), GET { return actionDialogGet(o, k, "Filter"); }, SET { actionDialogSet(o, k, "Filter", v, loading); }},
    {"BrowseDlg.FilterIndex", bit(Kind::FileRun), GET { return actionDialogGet(o, k, "FilterIndex"); }, SET { actionDialogSet(o, k, "FilterIndex", v, loading); }},
    {"BrowseDlg.DefaultExt", bit(Kind::FileRun), GET { return actionDialogGet(o, k, "DefaultExt"); }, SET { actionDialogSet(o, k, "DefaultExt", v, loading); }},
    {"BrowseDlg.InitialDir", bit(Kind::FileRun), GET { return actionDialogGet(o, k, "InitialDir"); }, SET { actionDialogSet(o, k, "InitialDir", v, loading); }},
    {"BrowseDlg.Title", bit(Kind::FileRun), GET { return actionDialogGet(o, k, "Title"); }, SET { actionDialogSet(o, k, "Title", v, loading); }},
    {"BrowseDlg.Options", bit(Kind::FileRun), GET { return actionDialogGet(o, k, "Options"); }, SET { actionDialogSet(o, k, "Options", v, loading); }},
    {"Dialog.FindText", kSearchActions, GET { return actionDialogGet(o, k, "FindText"); }, SET { actionDialogSet(o, k, "FindText", v, loading); }},
    {"Dialog.ReplaceText", bit(Kind::SearchReplace), GET { return actionDialogGet(o, k, "ReplaceText"); }, SET { actionDialogSet(o, k, "ReplaceText", v, loading); }},
    // The find action whose text and options Find Next uses.
    {"SearchFind", bit(Kind::SearchFindNext), GET { (void)k; return Variant(o->property("vornSearchFind").toString()); },
     SET { (void)k; (void)loading; o->setProperty("vornSearchFind", nameOf(v)); }, fRef},
    // The list control the list actions act on (none: the one that had the
    // focus last), and where the copy and move actions put the items.
    {"ListControl", kListActions, GET { (void)k; return Variant(o->property("vornListControl").toString()); },
     SET {
         (void)k;
         o->setProperty("vornListControl", nameOf(v));
         if (!loading)
             findListState(o);
     }, fRef},
    {"Destination", kListCopyActions, GET { (void)k; return Variant(o->property("vornDestination").toString()); },
     SET { (void)k; (void)loading; o->setProperty("vornDestination", nameOf(v)); }, fRef},
    {"Options", kFindDialogs, GET { (void)k; return Variant(int32_t(storedInt(o, "vornOptions", 1))); },
     SET { (void)k; (void)loading; o->setProperty("vornOptions", maskOf(v, kFindOptions)); showFindSettings(o); }},
    // --- Edits, panels, pages, the form's icon
    {"TextHint", kLineEdits | bit(Kind::ComboBox),
     GET {
         const QLineEdit* edit = k == Kind::ComboBox ? as<QComboBox>(o)->lineEdit() : as<QLineEdit>(o);
         return Variant(edit ? edit->placeholderText() : QString());
     },
     SET {
         (void)loading;
         if (QLineEdit* edit = k == Kind::ComboBox ? as<QComboBox>(o)->lineEdit() : as<QLineEdit>(o))
             edit->setPlaceholderText(VariantToString(v));
     }},
    {"NumbersOnly", kLineEdits, GET { (void)k; return Variant(as<QLineEdit>(o)->validator() != nullptr); },
     SET {
         (void)k; (void)loading;
         auto* edit = as<QLineEdit>(o);
         delete edit->validator();
         if (VariantToBoolean(v))
             edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
     }},
    // Tabbing into an edit selects its text, as Qt does.
    {"AutoSelect", kLineEdits, GET { (void)k; return stored(o, "vornAutoSelect", Variant(true)); },
     SET { (void)k; (void)loading; o->setProperty("vornAutoSelect", VariantToBoolean(v)); }},
    // Without it, Enter in a memo clicks the form's default button.
    {"WantReturns", kMemos, GET { (void)k; return stored(o, "vornWantReturns", Variant(true)); },
     SET { (void)k; (void)loading; o->setProperty("vornWantReturns", VariantToBoolean(v)); }},
    {"ShowCaption", bit(Kind::Panel), GET { (void)k; return stored(o, "vornShowCaption", Variant(true)); },
     SET {
         (void)k;
         const QString caption = captionOf(o, k);
         o->setProperty("vornShowCaption", VariantToBoolean(v));
         setCaption(o, k, caption, loading);
     }},
    {"BevelWidth", bit(Kind::Panel), GET { (void)k; return Variant(int32_t(as<QFrame>(o)->lineWidth())); },
     SET {
         (void)k; (void)loading;
         const int w = VariantToInteger(v);
         if (w < 1 || w > 100)
             invalidValue();
         as<QFrame>(o)->setLineWidth(w);
     }},
    // Space inside the panel's edges that aligned controls keep clear.
    {"BorderWidth", bit(Kind::Panel), GET { (void)k; return Variant(int32_t(as<QWidget>(o)->contentsMargins().left())); },
     SET {
         (void)k; (void)loading;
         const int w = VariantToInteger(v);
         if (w < 0 || w > 1000)
             invalidValue();
         as<QWidget>(o)->setContentsMargins(w, w, w, w);
     }},
    // The picture keeps its shape when it is stretched.
    {"Proportional", bit(Kind::Image), GET { (void)k; return stored(o, "vornProportional", Variant(false)); },
     SET { (void)k; (void)loading; o->setProperty("vornProportional", VariantToBoolean(v)); }},
    {"ImageIndex", bit(Kind::TabSheet), GET { (void)k; return Variant(int32_t(storedInt(o, "vornImageIndex", -1))); },
     SET {
         (void)k;
         o->setProperty("vornImageIndex", VariantToInteger(v));
         if (!loading)
             applyTabImage(as<QWidget>(o));
     }},
    // An icon file's data (a picture's without the class name).
    {"Icon.Data", bit(Kind::Form), noValue,
     SET { (void)k; (void)loading; as<QWidget>(o)->setWindowIcon(QIcon(pictureOf(bytesOf(v), false))); }},
    // The screen's fonts are the printer's here.
    {"Device", bit(Kind::FontDialog), GET { (void)k; return Variant(int32_t(storedInt(o, "vornDevice", 0))); },
     SET { (void)k; (void)loading; o->setProperty("vornDevice", ordinalOf(v, kFontDialogDevice)); }},
};

#undef GET
#undef SET

// ---------------------------------------------------------------------------
// Classes

template<class T>
TScriptControl* make(TComponent* owner, QObject* control) { return new T(owner, control); }

// Ties a script's class name to the kind used everywhere else, to its script class and to the
// function that makes the script object for a Qt object; make<T> gives these constructors one
// common signature. Both directions of lookup read this table, and the placement errors list class
// names in its order. The form's own class is not in it and is handled in ClassNameOf. A new class
// needs a row here, a place in the kind sets its properties use, and a row in kPlacements if its
// placing is restricted.
const ControlClass kControlClasses[] = {
    {"TPanel", Kind::Panel, &TPanel::StaticClass, &make<TPanel>},
    {"TLabel", Kind::Label, &TLabel::StaticClass, &make<TLabel>},
    {"TEdit", Kind::Edit, &TEdit::StaticClass, &make<TEdit>},
    {"TMemo", Kind::Memo, &TMemo::StaticClass, &make<TMemo>},
    {"TButton", Kind::Button, &TButton::StaticClass, &make<TButton>},
    {"TCheckBox", Kind::CheckBox, &TCheckBox::StaticClass, &make<TCheckBox>},
    {"TComboBox", Kind::ComboBox, &TComboBox::StaticClass, &make<TComboBox>},
    {"TListBox", Kind::ListBox, &TListBox::StaticClass, &make<TListBox>},
    {"TGroupBox", Kind::GroupBox, &TGroupBox::StaticClass, &make<TGroupBox>},
    {"TRadioButton", Kind::RadioButton, &TRadioButton::StaticClass, &make<TRadioButton>},
    {"TRadioGroup", Kind::RadioGroup, &TRadioGroup::StaticClass, &make<TRadioGroup>},
    {"TBitBtn", Kind::BitBtn, &TBitBtn::StaticClass, &make<TBitBtn>},
    {"TSpeedButton", Kind::SpeedButton, &TSpeedButton::StaticClass, &make<TSpeedButton>},
    {"TStaticText", Kind::StaticText, &TStaticText::StaticClass, &make<TStaticText>},
    {"TCheckListBox", Kind::CheckListBox, &TCheckListBox::StaticClass, &make<TCheckListBox>},
    {"TScrollBar", Kind::ScrollBar, &TScrollBar::StaticClass, &make<TScrollBar>},
    {"TTrackBar", Kind::TrackBar, &TTrackBar::StaticClass, &make<TTrackBar>},
    {"TProgressBar", Kind::ProgressBar, &TProgressBar::StaticClass, &make<TProgressBar>},
    {"TPageControl", Kind::PageControl, &TPageControl::StaticClass, &make<TPageControl>},
    {"TTabSheet", Kind::TabSheet, &TTabSheet::StaticClass, &make<TTabSheet>},
    {"TBevel", Kind::Bevel, &TBevel::StaticClass, &make<TBevel>},
    {"TScrollBox", Kind::ScrollBox, &TScrollBox::StaticClass, &make<TScrollBox>},
    {"TTimer", Kind::Timer, &TTimer::StaticClass, &make<TTimer>},
    {"TRichEdit", Kind::RichEdit, &TRichEdit::StaticClass, &make<TRichEdit>},
    {"TMaskEdit", Kind::MaskEdit, &TMaskEdit::StaticClass, &make<TMaskEdit>},
    {"TSpinEdit", Kind::SpinEdit, &TSpinEdit::StaticClass, &make<TSpinEdit>},
    {"TDateTimePicker", Kind::DateTimePicker, &TDateTimePicker::StaticClass, &make<TDateTimePicker>},
    {"TImage", Kind::Image, &TImage::StaticClass, &make<TImage>},
    {"TMainMenu", Kind::MainMenu, &TMainMenu::StaticClass, &make<TMainMenu>},
    {"TPopupMenu", Kind::PopupMenu, &TPopupMenu::StaticClass, &make<TPopupMenu>},
    {"TMenuItem", Kind::MenuItem, &TMenuItem::StaticClass, &make<TMenuItem>},
    {"TStringGrid", Kind::StringGrid, &TStringGrid::StaticClass, &make<TStringGrid>},
    {"TDrawGrid", Kind::DrawGrid, &TDrawGrid::StaticClass, &make<TDrawGrid>},
    {"TListView", Kind::ListView, &TListView::StaticClass, &make<TListView>},
    {"TTreeView", Kind::TreeView, &TTreeView::StaticClass, &make<TTreeView>},
    {"TStatusBar", Kind::StatusBar, &TStatusBar::StaticClass, &make<TStatusBar>},
    {"TToolBar", Kind::ToolBar, &TToolBar::StaticClass, &make<TToolBar>},
    {"TToolButton", Kind::ToolButton, &TToolButton::StaticClass, &make<TToolButton>},
    {"TSplitter", Kind::Splitter, &TSplitter::StaticClass, &make<TSplitter>},
    {"TShape", Kind::Shape, &TShape::StaticClass, &make<TShape>},
    {"TPaintBox", Kind::PaintBox, &TPaintBox::StaticClass, &make<TPaintBox>},
    {"TUpDown", Kind::UpDown, &TUpDown::StaticClass, &make<TUpDown>},
    {"THotKey", Kind::HotKey, &THotKey::StaticClass, &make<THotKey>},
    {"TTabControl", Kind::TabControl, &TTabControl::StaticClass, &make<TTabControl>},
    {"TMonthCalendar", Kind::MonthCalendar, &TMonthCalendar::StaticClass, &make<TMonthCalendar>},
    {"TLabeledEdit", Kind::LabeledEdit, &TLabeledEdit::StaticClass, &make<TLabeledEdit>},
    {"TActionList", Kind::ActionList, &TActionList::StaticClass, &make<TActionList>},
    {"TAction", Kind::Action, &TAction::StaticClass, &make<TAction>},
    {"TImageList", Kind::ImageList, &TImageList::StaticClass, &make<TImageList>},
    {"TOpenDialog", Kind::OpenDialog, &TOpenDialog::StaticClass, &make<TOpenDialog>},
    {"TSaveDialog", Kind::SaveDialog, &TSaveDialog::StaticClass, &make<TSaveDialog>},
    {"TColorDialog", Kind::ColorDialog, &TColorDialog::StaticClass, &make<TColorDialog>},
    {"TFontDialog", Kind::FontDialog, &TFontDialog::StaticClass, &make<TFontDialog>},
    {"TOpenPictureDialog", Kind::OpenPictureDialog, &TOpenPictureDialog::StaticClass, &make<TOpenPictureDialog>},
    {"TSavePictureDialog", Kind::SavePictureDialog, &TSavePictureDialog::StaticClass, &make<TSavePictureDialog>},
    {"TPrintDialog", Kind::PrintDialog, &TPrintDialog::StaticClass, &make<TPrintDialog>},
    {"TPrinterSetupDialog", Kind::PrinterSetupDialog, &TPrinterSetupDialog::StaticClass, &make<TPrinterSetupDialog>},
    {"TPageSetupDialog", Kind::PageSetupDialog, &TPageSetupDialog::StaticClass, &make<TPageSetupDialog>},
    {"TFindDialog", Kind::FindDialog, &TFindDialog::StaticClass, &make<TFindDialog>},
    {"TReplaceDialog", Kind::ReplaceDialog, &TReplaceDialog::StaticClass, &make<TReplaceDialog>},
    {"TEditCut", Kind::EditCut, &TEditCut::StaticClass, &make<TEditCut>},
    {"TEditCopy", Kind::EditCopy, &TEditCopy::StaticClass, &make<TEditCopy>},
    {"TEditPaste", Kind::EditPaste, &TEditPaste::StaticClass, &make<TEditPaste>},
    {"TEditSelectAll", Kind::EditSelectAll, &TEditSelectAll::StaticClass, &make<TEditSelectAll>},
    {"TEditUndo", Kind::EditUndo, &TEditUndo::StaticClass, &make<TEditUndo>},
    {"TEditDelete", Kind::EditDelete, &TEditDelete::StaticClass, &make<TEditDelete>},
    {"TSearchFind", Kind::SearchFind, &TSearchFind::StaticClass, &make<TSearchFind>},
    {"TSearchReplace", Kind::SearchReplace, &TSearchReplace::StaticClass, &make<TSearchReplace>},
    {"TSearchFindNext", Kind::SearchFindNext, &TSearchFindNext::StaticClass, &make<TSearchFindNext>},
    {"TFileOpen", Kind::FileOpen, &TFileOpen::StaticClass, &make<TFileOpen>},
    {"TFileSaveAs", Kind::FileSaveAs, &TFileSaveAs::StaticClass, &make<TFileSaveAs>},
    {"TFilePrintSetup", Kind::FilePrintSetup, &TFilePrintSetup::StaticClass, &make<TFilePrintSetup>},
    {"TFileExit", Kind::FileExit, &TFileExit::StaticClass, &make<TFileExit>},
    {"TWindowClose", Kind::WindowClose, &TWindowClose::StaticClass, &make<TWindowClose>},
    {"TFilePageSetup", Kind::FilePageSetup, &TFilePageSetup::StaticClass, &make<TFilePageSetup>},
    {"TPrintDlg", Kind::PrintDlg, &TPrintDlg::StaticClass, &make<TPrintDlg>},
    {"TColorSelect", Kind::ColorSelect, &TColorSelect::StaticClass, &make<TColorSelect>},
    {"TOpenPicture", Kind::OpenPicture, &TOpenPicture::StaticClass, &make<TOpenPicture>},
    {"TSavePicture", Kind::SavePicture, &TSavePicture::StaticClass, &make<TSavePicture>},
    {"TListControlCopySelection", Kind::ListControlCopySelection, &TListControlCopySelection::StaticClass, &make<TListControlCopySelection>},
    {"TListControlDeleteSelection", Kind::ListControlDeleteSelection, &TListControlDeleteSelection::StaticClass, &make<TListControlDeleteSelection>},
    {"TListControlSelectAll", Kind::ListControlSelectAll, &TListControlSelectAll::StaticClass, &make<TListControlSelectAll>},
    {"TListControlClearSelection", Kind::ListControlClearSelection, &TListControlClearSelection::StaticClass, &make<TListControlClearSelection>},
    {"TListControlMoveSelection", Kind::ListControlMoveSelection, &TListControlMoveSelection::StaticClass, &make<TListControlMoveSelection>},
    {"TRichEditBold", Kind::RichEditBold, &TRichEditBold::StaticClass, &make<TRichEditBold>},
    {"TRichEditItalic", Kind::RichEditItalic, &TRichEditItalic::StaticClass, &make<TRichEditItalic>},
    {"TRichEditUnderline", Kind::RichEditUnderline, &TRichEditUnderline::StaticClass, &make<TRichEditUnderline>},
    {"TRichEditStrikeOut", Kind::RichEditStrikeOut, &TRichEditStrikeOut::StaticClass, &make<TRichEditStrikeOut>},
    {"TRichEditBullets", Kind::RichEditBullets, &TRichEditBullets::StaticClass, &make<TRichEditBullets>},
    {"TRichEditAlignLeft", Kind::RichEditAlignLeft, &TRichEditAlignLeft::StaticClass, &make<TRichEditAlignLeft>},
    {"TRichEditAlignRight", Kind::RichEditAlignRight, &TRichEditAlignRight::StaticClass, &make<TRichEditAlignRight>},
    {"TRichEditAlignCenter", Kind::RichEditAlignCenter, &TRichEditAlignCenter::StaticClass, &make<TRichEditAlignCenter>},
    {"TFontEdit", Kind::FontEdit, &TFontEdit::StaticClass, &make<TFontEdit>},
    {"TBrowseURL", Kind::BrowseURL, &TBrowseURL::StaticClass, &make<TBrowseURL>},
    {"TFileRun", Kind::FileRun, &TFileRun::StaticClass, &make<TFileRun>},
};

// Texts to entries of a table, A-Z in any case: a property's name is looked
// up at each property a description or a script sets or reads, a class's
// at each control read.
template<class Entry>
using ByName = std::unordered_map<QString, std::vector<const Entry*>, names::Hash, names::Equal>;

// Finds the row for a name and a kind, or null when the kind has no such property. A name leads to
// all its rows: "Style" for a tool button passes over the row of bevels and combo boxes and the
// row of the lists, and stops at the tool button's. The public functions below all start from this
// lookup, apart from the name lists, which go through the table itself.
const PropertyDef* findProperty(Kind kind, const QString& name)
{
    // Built at the first call and kept for the rest of the run; C++ guarantees that this happens
    // once. The pointers stay valid because the table is constant and static.
    static const ByName<PropertyDef> byName = [] {
        ByName<PropertyDef> map;
        // Appending keeps the rows of one name in the order they are written, which is what
        // decides between two rows that cover the same kind.
        for (const PropertyDef& p : kProperties)
            map[QString::fromLatin1(p.name)].push_back(&p);   // in the table's order
        return map;
    }();
    // Uses find and not the index operator, so that asking for unknown names does not add empty
    // entries to the map.
    const auto it = byName.find(name);
    if (it != byName.end())
        for (const PropertyDef* p : it->second)
            if (has(p->kinds, kind))
                return p;
    // Reached for an unknown name and also for a known one that has no row for this kind, such as
    // "Checked" on a label. Callers see no difference between the two.
    return nullptr;
}

// Where a control may be placed: on one of the kinds given (empty: on
// any), and what a control of the kind holds (empty: any control).
struct Placement {
    // The control the row is about, seen from both sides: as the one being placed (parents) and as
    // the one others are placed on (holds).
    Kind kind;
    // A set of kinds as bits; 0 sets no limit, it does not mean that the control can be placed
    // nowhere.
    Kinds parents;
    // Also a set where 0 sets no limit. When it is not 0, the row needs a text in what, since
    // PlacementError builds its message from both.
    Kinds holds;
    // Null in the rows without a limit on what they hold, where no message uses it.
    const char* what;   // the held controls, as the error names them
};

// Kinds without a row are free on both sides. A full restriction takes two rows: the tab sheet's
// says that it goes on a page control only, and the page control's says that it takes nothing but
// tab sheets. With the first alone, a button could still be put directly on a page control. The
// actions follow the same pattern with their action list.
const Placement kPlacements[] = {
    {Kind::TabSheet, bit(Kind::PageControl), 0, nullptr},
    {Kind::PageControl, 0, bit(Kind::TabSheet), "pages"},
    {Kind::MenuItem, kMenus | bit(Kind::MenuItem), bit(Kind::MenuItem), "items"},
    {Kind::MainMenu, 0, bit(Kind::MenuItem), "items"},
    {Kind::PopupMenu, 0, bit(Kind::MenuItem), "items"},
    {Kind::Action, bit(Kind::ActionList), 0, nullptr},
    {Kind::EditCut, bit(Kind::ActionList), 0, nullptr},
    {Kind::EditCopy, bit(Kind::ActionList), 0, nullptr},
    {Kind::EditPaste, bit(Kind::ActionList), 0, nullptr},
    {Kind::EditSelectAll, bit(Kind::ActionList), 0, nullptr},
    {Kind::EditUndo, bit(Kind::ActionList), 0, nullptr},
    {Kind::EditDelete, bit(Kind::ActionList), 0, nullptr},
    {Kind::SearchFind, bit(Kind::ActionList), 0, nullptr},
    {Kind::SearchReplace, bit(Kind::ActionList), 0, nullptr},
    {Kind::SearchFindNext, bit(Kind::ActionList), 0, nullptr},
    {Kind::FileOpen, bit(Kind::ActionList), 0, nullptr},
    {Kind::FileSaveAs, bit(Kind::ActionList), 0, nullptr},
    {Kind::FilePrintSetup, bit(Kind::ActionList), 0, nullptr},
    {Kind::FileExit, bit(Kind::ActionList), 0, nullptr},
    {Kind::WindowClose, bit(Kind::ActionList), 0, nullptr},
    {Kind::FilePageSetup, bit(Kind::ActionList), 0, nullptr},
    {Kind::PrintDlg, bit(Kind::ActionList), 0, nullptr},
    {Kind::ColorSelect, bit(Kind::ActionList), 0, nullptr},
    {Kind::OpenPicture, bit(Kind::ActionList), 0, nullptr},
    {Kind::SavePicture, bit(Kind::ActionList), 0, nullptr},
    {Kind::ListControlCopySelection, bit(Kind::ActionList), 0, nullptr},
    {Kind::ListControlDeleteSelection, bit(Kind::ActionList), 0, nullptr},
    {Kind::ListControlSelectAll, bit(Kind::ActionList), 0, nullptr},
    {Kind::ListControlClearSelection, bit(Kind::ActionList), 0, nullptr},
    {Kind::ListControlMoveSelection, bit(Kind::ActionList), 0, nullptr},
    {Kind::RichEditBold, bit(Kind::ActionList), 0, nullptr},
    {Kind::RichEditItalic, bit(Kind::ActionList), 0, nullptr},
    {Kind::RichEditUnderline, bit(Kind::ActionList), 0, nullptr},
    {Kind::RichEditStrikeOut, bit(Kind::ActionList), 0, nullptr},
    {Kind::RichEditBullets, bit(Kind::ActionList), 0, nullptr},
    {Kind::RichEditAlignLeft, bit(Kind::ActionList), 0, nullptr},
    {Kind::RichEditAlignRight, bit(Kind::ActionList), 0, nullptr},
    {Kind::RichEditAlignCenter, bit(Kind::ActionList), 0, nullptr},
    {Kind::FontEdit, bit(Kind::ActionList), 0, nullptr},
    {Kind::BrowseURL, bit(Kind::ActionList), 0, nullptr},
    {Kind::FileRun, bit(Kind::ActionList), 0, nullptr},
    {Kind::ActionList, 0, kActionKinds, "actions"},
    {Kind::ToolButton, bit(Kind::ToolBar), 0, nullptr},
};

// The row for a kind, or null when nothing is restricted. The rows are spread into an array
// indexed by the kind, so each question costs one access instead of a walk through the table.
const Placement* placementOf(Kind k)
{
    // The size takes Kind::None as the highest value of the enumeration. A kind added behind it
    // would get no slot, and its row would be written outside the array.
    static const std::array<const Placement*, size_t(Kind::None) + 1> byKind = [] {
        // The empty braces set all slots to null, which is what an unrestricted kind returns.
        std::array<const Placement*, size_t(Kind::None) + 1> table{};
        // If a kind had two rows, the first would count and the second would be passed over, in
        // keeping with the property table. Parents and holds of one kind therefore belong in the
        // same row, as for the menu item.
        for (const Placement& p : kPlacements)
            if (!table[size_t(p.kind)])
                table[size_t(p.kind)] = &p;
        return table;
    }();
    // A kind beyond the table is treated as one without a row, and so as unrestricted.
    return size_t(k) < byKind.size() ? byKind[size_t(k)] : nullptr;
}

// Puts a set of kinds into words for an error text. A set of main menu, popup menu and menu item
// gives "a TMainMenu, a TPopupMenu or a TMenuItem"; a single kind gives just "a TPageControl".
QString kindNames(Kinds set)
{
    QStringList names;
    // Going through the class table gives the names in its order, whatever the order of the bits.
    // Kinds without a class row, like the form, do not appear in the text.
    for (const ControlClass& c : kControlClasses)
        if (has(set, c.kind))
            names << QStringLiteral("a %1").arg(QLatin1String(c.name));
    // From two names on, all but the last are joined with commas and the last is put behind "or".
    // With exactly two the comma part is one name, so the result is "x or y".
    if (names.size() > 1)
        return names.mid(0, names.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" or ") + names.last();
    // value(0) gives the single name, or an empty text for an empty set, where first() would fail.
    return names.value(0);
}

// An item's property needs the item's index; others take none, or may.
bool takesItem(const PropertyDef& p, int item)
{
    // Three cases: "Panels.Text" needs an index and is refused with -1; "Caption" takes none and
    // is refused with 0; "ColWidths" is accepted either way, with the index passed on to tell one
    // width from the whole set. A negative item stands for "none given".
    return (p.flags & fItem) ? item >= 0 : item < 0 || (p.flags & fIndexed);
}

// The part of a property name before its first dot.
QString partOf(const char* name)
{
    // "Font.Name" gives "Font", and "Dialog.Font.Name" gives "Dialog", as the search stops at the
    // first dot.
    const QString n = QLatin1String(name);
    const qsizetype dot = n.indexOf(u'.');
    // A name without a dot belongs to no part and gives an empty text, which ScriptPartNames uses
    // to pass over the plain properties.
    return dot < 0 ? QString() : n.left(dot);
}

} // namespace

// A view of the constant table and no copy; it stays valid for the whole run.
std::span<const ControlClass> ControlClasses() { return kControlClasses; }

// The kind for a class name as a description writes it, in any case of A-Z: "tbutton" and
// "TButton" both give Kind::Button. The form's class is not in the table, so "TScriptForm" gives
// Kind::None like an unknown name, although ClassNameOf produces it.
Kind KindOfClassName(const QString& name)
{
    // A map built once at the first call, in the way findProperty does it, since this question
    // comes up for each control that is read.
    static const ByName<ControlClass> byName = [] {
        ByName<ControlClass> map;
        for (const ControlClass& c : kControlClasses)
            map[QString::fromLatin1(c.name)].push_back(&c);
        return map;
    }();
    const auto it = byName.find(name);
    // An entry of the map is made together with its first row, so front() is there whenever the
    // name is found.
    return it == byName.end() ? Kind::None : it->second.front()->kind;
}

// The way back from a kind to its class name, by a walk through the table. The text is a literal
// and need not be copied or freed.
const char* ClassNameOf(Kind kind)
{
    // The form is created by other means than the controls and has no row in the class table, so
    // its name is given here.
    if (kind == Kind::Form)
        return "TScriptForm";
    for (const ControlClass& c : kControlClasses)
        if (c.kind == kind)
            return c.name;
    // An empty text and not null, so that the result can be put into a message without a test.
    return "";
}

// Tells the components that have no place on the form as a control; the set is one of the bit
// masks that the property table uses as well.
bool NonVisual(Kind kind) { return has(kNonVisual, kind); }

// Answers with an empty text when the placing is allowed, and otherwise with the message to show.
// Both sides have to agree: first the control's own limits are asked, then those of the parent.
// For a tab sheet on a panel the result is "A TTabSheet can be placed only on a TPageControl
// (Sheet1)", with the name of the control in brackets.
QString PlacementError(Kind kind, Kind parentKind, const QString& name)
{
    // The control's side comes first because its message is the more useful one: it says where the
    // control does belong.
    const Placement* own = placementOf(kind);
    if (own && own->parents && !has(own->parents, parentKind))
        return QStringLiteral("A %1 can be placed only on %2 (%3)")
            .arg(QLatin1String(ClassNameOf(kind)), kindNames(own->parents), name);
    // The parent's side catches what the first test lets pass. A button has no limits of its own,
    // but on a page control it gives "Only TTabSheet pages can be placed on a TPageControl
    // (Button1)".
    const Placement* parent = placementOf(parentKind);
    if (parent && parent->holds && !has(parent->holds, kind)) {
        // Plain class names here, without the article that kindNames adds, because they stand in
        // front of the word for the held controls. For an action list this becomes a long list,
        // with all the action classes.
        QStringList held;
        for (const ControlClass& c : kControlClasses)
            if (has(parent->holds, c.kind))
                held << QLatin1String(c.name);
        return QStringLiteral("Only %1 %2 can be placed on a %3 (%4)")
            .arg(held.join(QStringLiteral(", ")), QLatin1String(parent->what), QLatin1String(ClassNameOf(parentKind)), name);
    }
    // A null text counts as empty, so callers test with isEmpty().
    return QString();
}

// Tells whether a kind has a property that can be named on its own. It also says true for the
// design-time values that are accepted and dropped, and for run-time properties, which SetProperty
// still turns down while a description is read.
bool KnownProperty(Kind kind, const QString& name)
{
    const PropertyDef* p = findProperty(kind, name);
    // Properties of a collection's items are left out, as they mean nothing without an index: for
    // a status bar "Panels" is known and "Panels.Text" is not.
    return p && !(p->flags & fItem);
}

// The kind decides, not the name: "Columns" is a collection of a list view, but a plain number for
// a radio group, which has a row of its own. A collection's own value is the number of its items,
// and its items' properties follow with an index.
bool CollectionProperty(Kind kind, const QString& name)
{
    const PropertyDef* p = findProperty(kind, name);
    return p && (p->flags & fCollection);
}

// True for properties whose value is the name of another component, such as PopupMenu,
// FocusControl or ActivePage. Those are the ones whose values have to follow when a component is
// renamed, which RenameReferences does from the same flag.
bool ReferenceProperty(Kind kind, const QString& name)
{
    const PropertyDef* p = findProperty(kind, name);
    return p && (p->flags & fRef);
}

// In this table Tag is the one property with this flag. An unknown property gives false, as in the
// functions above.
bool KeptProperty(Kind kind, const QString& name)
{
    const PropertyDef* p = findProperty(kind, name);
    return p && (p->flags & fKept);
}

namespace {

// The controls a reference property was given a name on, by that name: a
// renamed component looks at the controls that named it only (some may
// have named another since, or gone). Every reference a control holds by
// name was given through SetProperty.
std::unordered_map<QString, std::vector<QPointer<QObject>>, names::Hash, names::Equal>& namers()
{
    // One map for the whole program and not one per form, so two forms with a component of the
    // same name share an entry. RenameReferences has to sort them apart with its onForm test.
    // Being local to the function, the map is created at the first use.
    static std::unordered_map<QString, std::vector<QPointer<QObject>>, names::Hash, names::Equal> byName;
    return byName;
}

// Called by SetProperty after a reference property was set, and by RenameReferences under the new
// name. It only adds: when a control names something else later, its old entry stays until a
// rename of that old name goes through the list and finds that the value no longer fits.
void noteReference(QObject* control, const Variant& value)
{
    // Only texts are names to be looked up later; a value of another type is not noted.
    if (!value.isString())
        return;
    const QString name = VariantToString(value);
    // An empty name means that the reference was taken away. There is no component to follow, and
    // an entry would collect all controls that ever cleared a reference.
    if (name.isEmpty())
        return;
    // The index operator makes an empty list for a name met for the first time. The reference into
    // the map is used at once, before anything else can be added.
    std::vector<QPointer<QObject>>& controls = namers()[name];
    // Comparing with the last entry alone is cheap and stops the list from growing when the same
    // control is set again and again. Setting A, B, A still leaves A in it twice; in a rename the
    // second visit reads A's value, finds the new name there and changes nothing.
    if (controls.empty() || controls.back() != control)
        controls.emplace_back(control);
}

// The properties of a kind that name other components.
const std::vector<const PropertyDef*>& referencesOf(Kind kind)
{
    // Worked out once for all kinds, so that a rename need not go through the entire property
    // table for each control it looks at.
    static const std::vector<std::vector<const PropertyDef*>> byKind = [] {
        // One list per kind, with Kind::None as the last index, like the array in placementOf.
        std::vector<std::vector<const PropertyDef*>> out(size_t(Kind::None) + 1);
        // A row that covers several kinds is entered in the list of each, so the inner loop tries
        // every kind against its set.
        for (const PropertyDef& p : kProperties)
            if (p.flags & fRef)
                for (size_t k = 0; k < out.size(); ++k)
                    if (has(p.kinds, Kind(k)))
                        out[k].push_back(&p);
        return out;
    }();
    // The kind is used as an index without a test, so it has to be at most Kind::None.
    return byKind[size_t(kind)];
}

} // namespace

// Follows a component's new name in the controls that refer to it. The list noted under the old
// name is taken out and sorted: destroyed controls are dropped, those of other forms are kept, and
// the rest are asked for their present values. Where one still names the component it is changed
// and noted under the new name. onForm decides which controls belong to the form of the renamed
// component.
void RenameReferences(const std::function<bool(const QObject*)>& onForm, const QString& oldName,
                      const QString& newName)
{
    // A component that had no name before cannot have been referred to, and noteReference keeps no
    // entry for the empty name.
    if (oldName.isEmpty())
        return;
    const auto named = namers().find(oldName);
    // No control was ever given this name, which is the usual case, so a rename mostly costs a
    // single lookup.
    if (named == namers().end())
        return;
    // Those of other forms keep their place.
    std::vector<QPointer<QObject>> kept;
    // The list is moved out of the map before the loop. noteReference below adds to the same map,
    // which can move its entries and make the iterator named invalid; the loop then still runs
    // over its own list.
    for (const QPointer<QObject>& o : std::exchange(named->second, {})) {
        // The guarded pointer became null when the control was destroyed. It is not kept, so the
        // lists are cleared of dead entries by the way.
        if (!o)
            continue;
        // A component of the same name on another form is a different one, and the controls there
        // must go on naming it. They are set aside and put back under the old name at the end.
        if (!onForm(o)) {
            kept.push_back(o);
            continue;
        }
        // The kind is asked from the object, since the list holds no more than pointers; it
        // selects both the properties to look at and the meaning of their values.
        const Kind k = KindOf(o);
        // Gathers the result over all properties of the control, so that one that names the
        // component twice, for instance as PopupMenu and in another property, is noted once.
        bool renamed = false;
        // The present value decides, not the fact that the control is in the list: it may have
        // been given another name since. Such a control is neither changed nor kept, as it no
        // longer belongs to this name. The comparison ignores case, as the lookup in the map does.
        for (const PropertyDef* p : referencesOf(k))
            if (const Variant v = p->get(o, k, -1); v.isString() && names::sameText(VariantToString(v), oldName)) {
                // Set as if loading, which for properties such as Menu and Action stores the new
                // name without looking the component up and linking it once more; the link to the
                // object is unaffected by its name. The setter is called directly and not through
                // SetProperty, so the noting is left to the line after the loop.
                p->set(o, k, Variant(newName), true, -1);
                renamed = true;
            }
        // Under the new name the control is found again by the next rename. Without this a
        // reference would follow the first change of name and be lost at the second.
        if (renamed)
            noteReference(o, Variant(newName));
    }
    // (The entry may have moved: the new name's was added.)
    if (const auto again = namers().find(oldName); again != namers().end()) {
        // When no control of another form is left, the entry goes altogether, so that names no
        // longer in use do not stay in the map.
        if (kept.empty())
            namers().erase(again);
        else
            again->second = std::move(kept);
    }
}

// The one way to set a property by name, for descriptions and scripts. It finds the row, checks
// that the property may be set in this situation, runs the setter and notes references. False
// means that there is no such property to set here; a value that does not fit is reported by the
// setter itself. The kind has to be that of the control, because the setters cast the object by it
// without a further test.
bool SetProperty(QObject* control, Kind kind, const QString& name, const Variant& value, bool loading, int item)
{
    // A null control is treated like an unknown property and gives false.
    const PropertyDef* p = control ? findProperty(kind, name) : nullptr;
    // Run-time properties are not read from descriptions; items' properties
    // only with an item.
    if (!p || (loading && (p->flags & fRunTime)) || !takesItem(*p, item))
        return false;
    // A collection's count (its panels, columns) changes its items.
    const formlife::ItemsChange change(item < 0 && (p->flags & fCollection) ? control : nullptr);
    // The ItemsChange above is alive during this call and ends when the function returns; for
    // properties that are no collection it was given null. If the setter throws, neither the
    // noting below nor the return of true is reached.
    p->set(control, kind, value, loading, item);
    if (p->flags & fRef)
        noteReference(control, value);
    // True also for properties whose setter is ignore: the property was recognised, although
    // nothing changed.
    return true;
}

// Reads a property by name. When it returns false, out has not been touched, so a caller may keep
// a default in it. The design-time properties that are read as noValue return true with an empty
// Variant; for them success does not mean that there is a value.
bool GetProperty(const QObject* control, Kind kind, const QString& name, Variant& out, int item)
{
    const PropertyDef* p = control ? findProperty(kind, name) : nullptr;
    // Unlike SetProperty this has no loading case, so run-time properties such as a grid's Row can
    // be read whenever the object exists.
    if (!p || !takesItem(*p, item))
        return false;
    // For an item's property the getter checks the range of the index itself, as takesItem only
    // sees that one was given.
    out = p->get(control, kind, item);
    return true;
}

// The names a script can use directly on an object of this kind, in the table's order. The
// pointers are those of the table's literals and stay valid.
std::vector<const char*> ScriptPropertyNames(Kind kind)
{
    std::vector<const char*> out;
    for (const PropertyDef& p : kProperties) {
        // Left out are the dotted names, which belong to a part (see ScriptPartNames), the values
        // that cannot be read, and collections, which appear as parts too. For a status bar this
        // leaves SimpleText and SizeGrip in, and keeps out Panels as well as Panels.Text.
        if (!has(p.kinds, kind) || QByteArray(p.name).contains('.') || p.get == noValue || (p.flags & fCollection))
            continue;
        // Keeps a name from being listed twice if two rows of that name cover the kind. The texts
        // are compared, since equal literals need not have the same address.
        if (std::none_of(out.begin(), out.end(), [&](const char* n) { return qstrcmp(n, p.name) == 0; }))
            out.push_back(p.name);
    }
    return out;
}

// The names that act as objects of their own on a control: the part before the dot, such as Font,
// and the collections, such as Panels or Columns. ScriptPartPropertyNames then gives what each of
// them holds.
std::vector<QString> ScriptPartNames(Kind kind)
{
    std::vector<QString> out;
    for (const PropertyDef& p : kProperties) {
        // Rows that cannot be read do not count, so an image gets no Picture part: its one row,
        // Picture.Data, can be set but has no value to give.
        if (!has(p.kinds, kind) || p.get == noValue)
            continue;
        // A collection counts by its own name, although that has no dot. "Panels" and
        // "Panels.Text" therefore both lead to the part Panels, and the next test drops the
        // repetition.
        const QString part = (p.flags & fCollection) ? QString::fromLatin1(p.name) : partOf(p.name);
        if (!part.isEmpty() && std::find(out.begin(), out.end(), part) == out.end())
            out.push_back(part);
    }
    return out;
}

// The properties of one part, without the part's name. The part is expected in the spelling that
// ScriptPartNames returned.
std::vector<QString> ScriptPartPropertyNames(Kind kind, const QString& part)
{
    std::vector<QString> out;
    for (const PropertyDef& p : kProperties) {
        // Compares the part exactly, capitals included, unlike the lookups by name above. The row
        // of a collection itself, such as "Panels", has no dot and is passed over here; its items'
        // properties are what is listed.
        if (!has(p.kinds, kind) || p.get == noValue || partOf(p.name) != part)
            continue;
        // Cuts off the part and its dot: for "Font.Name" with the part "Font" this is from
        // position 5 on, which leaves "Name".
        const QString name = QString::fromLatin1(p.name).mid(part.size() + 1);
        // Names that still hold a dot lie one level deeper and are left out: for the part Dialog,
        // "Options" is listed and "Font.Name" is not. As these rows are skipped, scripts see no
        // part Font below Dialog in this list.
        if (!name.contains(u'.') && std::find(out.begin(), out.end(), name) == out.end())
            out.push_back(name);
    }
    return out;
}

// Turns a value as a description holds it into the Variant that the setters of the property table
// take. It knows nothing of the property it is for, so names of enumerations stay texts and each
// setter looks them up in its own list.
Variant ValueOf(const TFormValue& v)
{
    switch (v.kind) {
    case TFormValue::Integer:
        // The parsed integer may be wider than the 32 bits used for integers here. 2147483647
        // stays an integer; 4294967295 becomes a floating-point number instead of wrapping round
        // to -1, so a setter that wants a small number can refuse it.
        return v.integer >= INT32_MIN && v.integer <= INT32_MAX ? Variant(int32_t(v.integer)) : Variant(double(v.integer));
    case TFormValue::Float: return Variant(v.number);
    case TFormValue::Identifier:
        // The two truth values are identifiers in a description, so they are sorted out before the
        // rest; other identifiers, for instance the name of a component or of an alignment, go on
        // as text.
        if (is(v.text, "True"))
            return Variant(true);
        if (is(v.text, "False"))
            return Variant(false);
        return Variant(v.text);
    // Sets and lists take the same form, an array of texts, and the setter decides what it means:
    // a mask of flags for Anchors, the lines of a text for Lines.Strings. An empty one gives an
    // array without elements and not an empty Variant, so it still clears what was there.
    case TFormValue::Set: case TFormValue::List: {
        std::vector<Variant> items;
        for (const QString& item : v.items)
            items.emplace_back(item);
        return Variant::arrayOf(std::move(items));
    }
    // Latin-1 maps each byte to the one character with the same number, so pictures and other
    // binary data pass through the text without loss. UTF-8 would not do, as arbitrary bytes are
    // mostly not valid in it. The setters for such data get the bytes back with bytesOf.
    case TFormValue::Binary: return Variant::fromString(QString::fromLatin1(v.bytes), varString);
    // What remains is passed on as its text, quoted strings among them.
    default: return Variant(v.text);
    }
}

} // namespace formcontrols
