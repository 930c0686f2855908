#pragma once
// The controls of script forms on Qt widgets: the classes a form
// description may hold and the widget (or timer) each is shown with, and
// the properties descriptions and scripts read and write, by class. Used by
// the form layer only.
// What native code holds across a call that may run a script's handler is
// asked of a formlife::Held (form_life.h).
#include "platform/rtti/object.h"
#include "platform/variant/variant.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <span>
#include <utility>
#include <vector>

class QColor;
class QIcon;
class QObject;
class QTextCursor;
class QUrl;
class QWidget;
class IMachineUserInterface;
class TComponent;
class TScriptControl;
struct TFormValue;

namespace formcontrols {

enum class Kind : int {
    Form, Panel, Label, Edit, Memo, Button, CheckBox, ComboBox, ListBox, GroupBox, RadioButton, RadioGroup,
    BitBtn, SpeedButton, StaticText, CheckListBox, ScrollBar, TrackBar, ProgressBar, PageControl, TabSheet,
    Bevel, ScrollBox, Timer, RichEdit, MaskEdit, SpinEdit, DateTimePicker, Image,
    MainMenu, PopupMenu, MenuItem, StringGrid, DrawGrid, ListView, TreeView, StatusBar, ToolBar, ToolButton,
    Splitter, Shape, PaintBox, UpDown, HotKey, TabControl, MonthCalendar, LabeledEdit, ActionList, Action,
    ImageList, OpenDialog, SaveDialog, ColorDialog, FontDialog, OpenPictureDialog, SavePictureDialog,
    PrintDialog, PrinterSetupDialog, PageSetupDialog, FindDialog, ReplaceDialog,
    EditCut, EditCopy, EditPaste, EditSelectAll, EditUndo, EditDelete,
    SearchFind, SearchReplace, SearchFindNext, FileOpen, FileSaveAs, FilePrintSetup, FileExit, WindowClose,
    FilePageSetup, PrintDlg, ColorSelect, OpenPicture, SavePicture,
    ListControlCopySelection, ListControlDeleteSelection, ListControlSelectAll, ListControlClearSelection, ListControlMoveSelection,
    RichEditBold, RichEditItalic, RichEditUnderline, RichEditStrikeOut, RichEditBullets, RichEditAlignLeft, RichEditAlignRight, RichEditAlignCenter, FontEdit, BrowseURL, FileRun, None
};

struct ControlClass {
    const char* name;
    Kind kind;
    TClass (*cls)();
    // The component scripts see, owned by the form, for the control.
    TScriptControl* (*make)(TComponent* owner, QObject* control);
};

// The control classes (the form's own class is not among them).
std::span<const ControlClass> ControlClasses();
// By class name (A-Z in any case); Kind::None when the layer has no such class.
Kind KindOfClassName(const QString& name);
const char* ClassNameOf(Kind kind);
// Kinds without a widget of their own in the form's client area (timers,
// menus, actions, image lists, dialogs).
bool NonVisual(Kind kind);
// The kind of a control's widget or object (Kind::None for others), and
// the object made a control of the kind (Kind::None: no longer a control).
Kind KindOf(const QObject* control);
void SetKindOf(QObject* control, Kind kind);
// The boxes and dialogs a script shows (its message and input boxes, the
// common dialogs of its dialog components) are marked as the script's, so
// a host tells them from its own windows.
void MarkScriptDialog(QWidget* dialog);
bool IsScriptDialog(const QWidget* window);
// A box the script's form shows by itself (a standard action that cannot
// act, an edit that refuses its text): a warning or a notice over parent,
// titled with the application's name and marked as the script's.
void ShowFormNotice(QWidget* parent, const QString& text, bool warning);

// A new control of the kind under parent (the container of the control
// it is placed on: a widget, a menu, an action list), with window the
// form's window.
QObject* NewControl(Kind kind, QObject* parent, QWidget* window);
// The control takes Escape itself: a masked edit changed since it got the
// focus gives its change up with it (the form's cancel button does not hear
// the key).
bool TakesEscape(const QWidget* control);
// The text as an edit's CharCase has it: in upper or lower case, or as it
// is. An edit's change to a text not so cased is cased at once, and only
// the cased text is its change.
QString CasedText(const QObject* edit, const QString& text);
// The form's answer (its default button) is refused while the control has
// the focus: a masked edit changed to a text its mask does not accept says
// so and keeps the focus, as when the focus leaves it.
bool RefusesAnswer(QWidget* control);
// A masked edit of the window refuses its text (the focus left it with
// that text, or it has the focus still): a button's modal result, but a
// cancel's, is no answer.
bool AnswerRefused(QWidget* window);
// A masked edit of the window that the focus left refuses its text (it is
// about to take the focus back, or says so).
bool EditRefusing(QWidget* window);
// Where a control's children go: the page of a scroll box, the menu of a
// menu item, the control itself for the others; nullptr for controls that
// hold none.
QObject* ContainerOf(Kind kind, QObject* control);
// Why a control of the kind cannot be placed on one of parentKind (empty
// when it can); name names the control.
QString PlacementError(Kind kind, Kind parentKind, const QString& name);
// A control (with its widget) placed on a parent of the same form (the
// form's window, a control, a page control for a tab sheet, a tool bar),
// or on none (nullptr): it is not shown then. Raises when it cannot be.
void Place(QObject* control, Kind kind, QObject* parent, Kind parentKind);
// A control freed while Qt may still be inside it: its widget (timer,
// menu item) stays for the caller to delete later, but is from now on no
// part of its form: hidden (stopped), off its page control or tool bar,
// and no longer a control of the form.
void Retire(QObject* control);

bool KnownProperty(Kind kind, const QString& name);
// A property whose value in a description is a collection of items, each
// with the properties "name.Property" (item is the item's index there).
bool CollectionProperty(Kind kind, const QString& name);
// Writes a property; false when the kind has no such property. A value
// the property does not take raises (ERangeError for positions and sizes
// a screen cannot hold, EConvertError otherwise). While loading, a
// property that names other controls keeps the name until FinishLoading.
// item: the index of a collection item, for the items' properties.
bool SetProperty(QObject* control, Kind kind, const QString& name, const Variant& value, bool loading = false,
                 int item = -1);
bool GetProperty(const QObject* control, Kind kind, const QString& name, Variant& out, int item = -1);
// A property that names another component of the form (a script may give
// the component itself).
bool ReferenceProperty(Kind kind, const QString& name);
// A property the component keeps itself (Tag): reading or writing it
// tells its widget nothing.
bool KeptProperty(Kind kind, const QString& name);
// A component of a form renamed: the properties of the form's controls
// (onForm says which are) that name it by its old name (A-Z in any case)
// name it by the new one.
void RenameReferences(const std::function<bool(const QObject*)>& onForm, const QString& oldName,
                      const QString& newName);
// The properties scripts reach on a class, without a dot in their name.
std::vector<const char*> ScriptPropertyNames(Kind kind);
// The objects scripts reach through a class's dotted properties ("Font"
// for "Font.Size" ...; a collection's items as "Panels"), and the names
// of the properties under one of them (its items' for a collection).
std::vector<QString> ScriptPartNames(Kind kind);
std::vector<QString> ScriptPartPropertyNames(Kind kind, const QString& part);
// The names of the enumeration and set values the properties take, with
// their ordinals, as script constants.
std::span<const std::pair<const char*, int>> ValueConstants();

// A description's value as the property value it stands for: numbers,
// texts, True and False, identifiers as texts, sets and lists as arrays of
// texts, binary data as a byte array.
Variant ValueOf(const TFormValue& value);

// The string lists of controls ("Items", "Lines", "Tabs"): EListError
// "List index out of bounds (%d)" for an index outside.
int StringsCount(const QObject* control, Kind kind, const QString& list);
QString StringsGet(const QObject* control, Kind kind, const QString& list, int index);
void StringsPut(QObject* control, Kind kind, const QString& list, int index, const QString& text);
// index may be the count (appends: a sorted list adds in its order). The
// index the text went to. Lines added at the end of a memo or rich edit
// may wait, as one edit of its document, until SettleLineBatch.
int StringsInsert(QObject* control, Kind kind, const QString& list, int index, const QString& text);
void StringsDelete(QObject* control, Kind kind, const QString& list, int index);
// Sorts the items by text (A-Z in any case); moves one item to another
// place. A list box's items keep their checks and selection.
void StringsSort(QObject* control, Kind kind, const QString& list);
void StringsMove(QObject* control, Kind kind, const QString& list, int from, int to);
// All the items at once, read or replaced.
QStringList StringsAll(const QObject* control, Kind kind, const QString& list);
void StringsAssign(QObject* control, Kind kind, const QString& list, const QStringList& items);
// Ends the edit of the lines a script is adding to a memo, if any: its
// document reports them and its view lays them out. Whatever reaches a
// control other than by reading or adding lines calls it first; the event
// loop does too.
void SettleLineBatch();
// The memo's or rich edit's document takes the changes that follow into
// the one edit of the lines a script is changing (another's edit is
// settled first): a script's changes of the formats of a rich edit
// without a change handler, one after another, are laid out once.
void JoinLineBatch(QObject* control, Kind kind);
// Changes a memo's or rich edit's text at its selection (change gets the
// control's cursor, set back after it), as a step of that edit: a run of
// such changes (SelText set one after another) is laid out once, and a
// change handler hears of each as it comes.
void ChangeAtSelection(QObject* control, Kind kind, const std::function<void(QTextCursor&)>& change);
// The number of a collection's items ("Panels", "Columns"); adding one
// gives it the defaults; deleting outside raises EListError.
int CollectionCount(const QObject* control, Kind kind, const QString& collection);
void CollectionAdd(QObject* control, Kind kind, const QString& collection);
void CollectionDelete(QObject* control, Kind kind, const QString& collection, int index);

// A string grid's cell; EListError "Grid index out of range" outside.
QString GridCell(const QObject* grid, int col, int row);
void SetGridCell(QObject* grid, int col, int row, const QString& text);
// A manual tick of a track bar.
void SetTick(QObject* trackBar, int value);
// The image of a list or tree view's image list ("SmallImages",
// "Images" ...) at index; an empty icon without one.
QIcon ImageOf(const QObject* view, const QString& listProperty, int index);
// Shows a dialog component's dialog (modal, over parent) with its settings;
// true when the user accepted it, whose choice the settings then hold.
// A find or replace dialog is not modal: Execute shows its window and gives
// true; the window tells the settings through OnFind and OnReplace, and
// CloseFindDialog closes it.
bool ExecuteDialog(QObject* dialog, Kind kind, QWidget* parent);
// Where no one could see a dialog (a runner without a display), its Execute
// is an input query of answers instead (nullptr, the default: dialogs show):
// a file dialog's answer is its file name; another dialog's accepts it as it
// stands; a cancelled query cancels the dialog.
void SetDialogAnswers(IMachineUserInterface* answers);
void CloseFindDialog(QObject* dialog);

// A colour value (TColor, or a colour's name) as a colour; an invalid
// colour for clNone and clDefault. EConvertError for a value that is none.
QColor ColorOf(const Variant& value);
int32_t ColorValueOf(const Variant& value);
// A font style set (fsBold, fsItalic, fsUnderline, fsStrikeOut) as a mask.
int FontStyleMaskOf(const Variant& value);
// An ordinal of bsSolid ... bsDiagCross, psSolid ... psInsideFrame.
int BrushStyleOf(const Variant& value);
int PenStyleOf(const Variant& value);

// After a description has been read into the window: the focus order,
// hints, the labels' focus controls, the page controls' active pages and
// the design-time distances of anchored controls, the form's menu, the
// controls' popup menus, actions and images, the tool bars' buttons.
void FinishLoading(QWidget* window);
// While a description is read into the window (until FinishLoading).
void ReadingForm(QWidget* window, bool reading);
// Starts the enabled timers of a form whose events are bound.
void StartTimers(QWidget* window);
// Applies the window's own settings that take effect when it is shown
// (position, state, alignment to the screen, the active control).
void PrepareShow(QWidget* window);
// Shows a form's window or a control as a script asks it. Qt delivers a
// widget's pending resize before it marks the widget shown: an OnResize
// that hides the form (or a control, as its form shows) then leaves it
// marked hidden yet on screen. Such widgets are hidden for good once the
// show is done (their OnHide runs), so that Visible says what the screen
// shows. Handlers run: the widget may be gone afterwards.
void ShowWidget(QWidget* widget);
// Where the form's controls are: the area under its menu bar when it has
// one, else the window itself.
QWidget* ClientOf(QWidget* window);

// The page a scroll box scrolls over made as large as the controls on it
// now: before its form first shows, Qt tells the box of no move or size
// of a control on it.
void FitScrollPage(QWidget* page);

// A modal result given by name (mrOk ...) or as a number.
int ModalResultOf(const Variant& value);
// mrNone ... mrYesToAll, by value.
std::span<const char* const> ModalResultNames();

// A property of ours kept on an object (invalid when not set): looked for
// among the few the object carries before Qt searches its class's many.
inline QVariant OwnProperty(const QObject* o, const char* name)
{
    const QList<QByteArray> names = o->dynamicPropertyNames();   // const: not copied
    for (const QByteArray& own : names)
        if (own == name)
            return o->property(name);
    return QVariant();
}

// On the menu of a menu item's items: the item.
inline const char* const MenuItemProperty = "vornMenuItem";
// Where a button's or a form's modal result is kept (on its widget).
inline const char* const ModalResultProperty = "vornModalResult";
// Set on a widget while ShowWidget hides it for good: its handlers of
// hiding ran already, as a handler hid it while Qt showed it.
inline const char* const HiddenAgainProperty = "vornHiddenAgain";
// Set on a form's window while Qt makes its frame anew (its border or
// style changed), which hides and shows the window: no script hid it.
inline const char* const RecreatingProperty = "vornRecreating";
// Set on the window of a form class's definition form (never shown): its
// grids keep their counts but no cells, and count toward no bound of all
// forms' cells.
inline const char* const DefinitionFormProperty = "vornDefinitionForm";
// A control's DragMode (dmManual 0, dmAutomatic 1), and the Qt cursor
// shape of its DragCursor (unset: crDrag's).
inline const char* const DragModeProperty = "vornDragMode";
inline const char* const DragShapeProperty = "vornDragShape";
// Set on a control whose own OnClick is bound: its click runs that
// handler, not its action; on a standard edit action whose OnExecute is
// bound: that runs instead of the edit.
inline const char* const OwnClickProperty = "vornOwnClick";
// The button's last click was refused by a masked edit: it does nothing.
inline const char* const ClickRefusedProperty = "vornClickRefused";
// A window's control whose OnExit failed kept the focus: the click of the
// press that moved it gives no answer.
inline const char* const ExitFailedProperty = "vornExitFailed";
// On a popup menu: the control whose context menu it showed last.
inline const char* const PopupComponentProperty = "vornPopupComponent";
// Set on a control while the program changes its selection (TabIndex,
// ItemIndex ...): its OnChange is the user's only.
inline const char* const ByProgramProperty = "vornByProgram";
// Set on a memo or rich edit while a handler of its OnChange is bound.
inline const char* const ChangeHandledProperty = "vornChangeHandled";
// Set on a memo or rich edit while the edit of lines a script changed one
// by one, each reported to its OnChange handler as it came, ends: the
// document's report of that edit is no change of its own.
inline const char* const ChangesReportedProperty = "vornChangesReported";

// Hands an address to the desktop (its browser); true when it took it.
// Tests put a recorder in its place.
using DesktopOpener = bool (*)(const QUrl& url);
void SetDesktopOpener(DesktopOpener opener);

} // namespace formcontrols
