// Script forms: the form class and the controls as components scripts
// hold, the reader of form descriptions and their saved properties and
// events, the events of each class and the arguments they pass, the
// handler runner (TScriptForm::BindEvent: the one place the form layer
// calls a script), freeing forms and controls while handlers run (their
// widgets are deleted once none runs), modal showing, drags, and the
// members of components, controls and forms that scripts call (names,
// focus, parents, events). Native code here that goes on after something
// that can run a handler asks a formlife::Held first (form_life.h).
#include "engine/forms/script_form.h"
#include "engine/forms/form_controls.h"
#include "engine/forms/form_life.h"
#include "engine/forms/form_text.h"
#include "engine/forms/form_widgets.h"
#include "engine/forms/script_parts.h"
#include "engine/compiler/script.h"
#include "engine/errors.h"
#include "engine/host/registry.h"
#include "engine/host/scriptinfo.h"
#include "engine/names.h"
#include "engine/scripter.h"
#include "engine/values.h"
#include "engine/vm/machine.h"

#include <QAbstractScrollArea>
#include <QAbstractButton>
#include <algorithm>
#include <set>
#include <unordered_map>
#include <QAbstractEventDispatcher>
#include <QTimerEvent>
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDateTimeEdit>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QCalendarWidget>
#include <QHeaderView>
#include <QKeySequenceEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QSet>
#include <QWheelEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QTabBar>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextEdit>
#include <QTimer>
#include <QTreeWidget>
#include <QWidget>
#include <functional>
#include <map>
#include <utility>
#include <vector>

using formcontrols::Kind;

VORN_CLASS_IMPL(TScriptControl, TComponent)
VORN_CLASS_IMPL(TPanel, TScriptControl)
VORN_CLASS_IMPL(TLabel, TScriptControl)
VORN_CLASS_IMPL(TEdit, TScriptControl)
VORN_CLASS_IMPL(TMemo, TScriptControl)
VORN_CLASS_IMPL(TButton, TScriptControl)
VORN_CLASS_IMPL(TCheckBox, TScriptControl)
VORN_CLASS_IMPL(TComboBox, TScriptControl)
VORN_CLASS_IMPL(TListBox, TScriptControl)
VORN_CLASS_IMPL(TGroupBox, TScriptControl)
VORN_CLASS_IMPL(TRadioButton, TScriptControl)
VORN_CLASS_IMPL(TRadioGroup, TScriptControl)
VORN_CLASS_IMPL(TBitBtn, TScriptControl)
VORN_CLASS_IMPL(TSpeedButton, TScriptControl)
VORN_CLASS_IMPL(TStaticText, TScriptControl)
VORN_CLASS_IMPL(TCheckListBox, TScriptControl)
VORN_CLASS_IMPL(TScrollBar, TScriptControl)
VORN_CLASS_IMPL(TTrackBar, TScriptControl)
VORN_CLASS_IMPL(TProgressBar, TScriptControl)
VORN_CLASS_IMPL(TPageControl, TScriptControl)
VORN_CLASS_IMPL(TTabSheet, TScriptControl)
VORN_CLASS_IMPL(TBevel, TScriptControl)
VORN_CLASS_IMPL(TScrollBox, TScriptControl)
VORN_CLASS_IMPL(TTimer, TScriptControl)
VORN_CLASS_IMPL(TRichEdit, TScriptControl)
VORN_CLASS_IMPL(TMaskEdit, TScriptControl)
VORN_CLASS_IMPL(TSpinEdit, TScriptControl)
VORN_CLASS_IMPL(TDateTimePicker, TScriptControl)
VORN_CLASS_IMPL(TImage, TScriptControl)
VORN_CLASS_IMPL(TMainMenu, TScriptControl)
VORN_CLASS_IMPL(TPopupMenu, TScriptControl)
VORN_CLASS_IMPL(TMenuItem, TScriptControl)
VORN_CLASS_IMPL(TStringGrid, TScriptControl)
VORN_CLASS_IMPL(TDrawGrid, TScriptControl)
VORN_CLASS_IMPL(TListView, TScriptControl)
VORN_CLASS_IMPL(TTreeView, TScriptControl)
VORN_CLASS_IMPL(TStatusBar, TScriptControl)
VORN_CLASS_IMPL(TToolBar, TScriptControl)
VORN_CLASS_IMPL(TToolButton, TScriptControl)
VORN_CLASS_IMPL(TSplitter, TScriptControl)
VORN_CLASS_IMPL(TShape, TScriptControl)
VORN_CLASS_IMPL(TPaintBox, TScriptControl)
VORN_CLASS_IMPL(TUpDown, TScriptControl)
VORN_CLASS_IMPL(THotKey, TScriptControl)
VORN_CLASS_IMPL(TTabControl, TScriptControl)
VORN_CLASS_IMPL(TMonthCalendar, TScriptControl)
VORN_CLASS_IMPL(TLabeledEdit, TScriptControl)
VORN_CLASS_IMPL(TActionList, TScriptControl)
VORN_CLASS_IMPL(TAction, TScriptControl)
VORN_CLASS_IMPL(TImageList, TScriptControl)
VORN_CLASS_IMPL(TOpenDialog, TScriptControl)
VORN_CLASS_IMPL(TSaveDialog, TScriptControl)
VORN_CLASS_IMPL(TColorDialog, TScriptControl)
VORN_CLASS_IMPL(TFontDialog, TScriptControl)
VORN_CLASS_IMPL(TOpenPictureDialog, TScriptControl)
VORN_CLASS_IMPL(TSavePictureDialog, TScriptControl)
VORN_CLASS_IMPL(TPrintDialog, TScriptControl)
VORN_CLASS_IMPL(TPrinterSetupDialog, TScriptControl)
VORN_CLASS_IMPL(TPageSetupDialog, TScriptControl)
VORN_CLASS_IMPL(TFindDialog, TScriptControl)
VORN_CLASS_IMPL(TReplaceDialog, TScriptControl)
VORN_CLASS_IMPL(TEditCut, TScriptControl)
VORN_CLASS_IMPL(TEditCopy, TScriptControl)
VORN_CLASS_IMPL(TEditPaste, TScriptControl)
VORN_CLASS_IMPL(TEditSelectAll, TScriptControl)
VORN_CLASS_IMPL(TEditUndo, TScriptControl)
VORN_CLASS_IMPL(TEditDelete, TScriptControl)
VORN_CLASS_IMPL(TSearchFind, TScriptControl)
VORN_CLASS_IMPL(TSearchReplace, TScriptControl)
VORN_CLASS_IMPL(TSearchFindNext, TScriptControl)
VORN_CLASS_IMPL(TFileOpen, TScriptControl)
VORN_CLASS_IMPL(TFileSaveAs, TScriptControl)
VORN_CLASS_IMPL(TFilePrintSetup, TScriptControl)
VORN_CLASS_IMPL(TFileExit, TScriptControl)
VORN_CLASS_IMPL(TWindowClose, TScriptControl)
VORN_CLASS_IMPL(TFilePageSetup, TScriptControl)
VORN_CLASS_IMPL(TPrintDlg, TScriptControl)
VORN_CLASS_IMPL(TColorSelect, TScriptControl)
VORN_CLASS_IMPL(TOpenPicture, TScriptControl)
VORN_CLASS_IMPL(TSavePicture, TScriptControl)
VORN_CLASS_IMPL(TListControlCopySelection, TScriptControl)
VORN_CLASS_IMPL(TListControlDeleteSelection, TScriptControl)
VORN_CLASS_IMPL(TListControlSelectAll, TScriptControl)
VORN_CLASS_IMPL(TListControlClearSelection, TScriptControl)
VORN_CLASS_IMPL(TListControlMoveSelection, TScriptControl)
VORN_CLASS_IMPL(TRichEditBold, TScriptControl)
VORN_CLASS_IMPL(TRichEditItalic, TScriptControl)
VORN_CLASS_IMPL(TRichEditUnderline, TScriptControl)
VORN_CLASS_IMPL(TRichEditStrikeOut, TScriptControl)
VORN_CLASS_IMPL(TRichEditBullets, TScriptControl)
VORN_CLASS_IMPL(TRichEditAlignLeft, TScriptControl)
VORN_CLASS_IMPL(TRichEditAlignRight, TScriptControl)
VORN_CLASS_IMPL(TRichEditAlignCenter, TScriptControl)
VORN_CLASS_IMPL(TFontEdit, TScriptControl)
VORN_CLASS_IMPL(TBrowseURL, TScriptControl)
VORN_CLASS_IMPL(TFileRun, TScriptControl)
// The descriptor is the engine's (ScriptFormClassType).
TClass TScriptForm::StaticClass() { return ScriptFormClassType(); }

// A component given a name it cannot take.
VORN_DECLARE_EXCEPTION(EComponentError, Exception)
// A form file names an event routine the form's script cannot run for that
// event; the message names the form file and its line.
VORN_DECLARE_EXCEPTION(EFormEventRoutine, Exception)

namespace {

Kind kindOf(const TObject* object)
{
    if (!object)
        return Kind::None;
    if (dynamic_cast<const TScriptForm*>(object))
        return Kind::Form;
    for (const formcontrols::ControlClass& c : formcontrols::ControlClasses())
        if (object->ClassType() == c.cls())
            return c.kind;
    return Kind::None;
}

// The widget of a form or control, or a timer's timer, for a member to
// act on: the lines a script was adding to a memo are settled first.
QObject* controlOf(const TObject* object)
{
    formcontrols::SettleLineBatch();
    if (auto* form = dynamic_cast<const TScriptForm*>(object))
        return form->Window();
    if (auto* control = dynamic_cast<const TScriptControl*>(object))
        return control->Control();
    return nullptr;
}

bool is(const QString& name, const char* word) { return names::sameText(name, QString::fromLatin1(word)); }

constexpr int kMrCancel = 2;

// ---------------------------------------------------------------------------
// Freeing while handlers run. A handler runs inside a signal or an event of
// a control, or inside a statement of a script that set one off: once the
// handler returns, Qt and the statement go on with that control's widget
// and with the objects the statement reached through it. A form or control
// freed while any handler runs is taken off its form at once, but its
// widget (the form's window) and those objects are deleted by the event
// loop once no handler runs any more: the loop deletes them only after
// every event that was being delivered then has returned.

int& gHandlersRunning = formlife::HandlersRunning();

std::vector<QPointer<QObject>>& leftBehind()
{
    static std::vector<QPointer<QObject>> objects;
    return objects;
}

// The parts of freed controls, kept with a widget left behind.
class PartsKeeper : public QObject {
public:
    explicit PartsKeeper(QObject* widget) : QObject(widget) {}
    std::vector<std::unique_ptr<TControlParts>> parts;
};

void leaveBehind(QObject* object, std::vector<std::unique_ptr<TControlParts>> parts)
{
    auto* keeper = new PartsKeeper(object);
    for (std::unique_ptr<TControlParts>& p : parts)
        if (p) {
            p->Orphan();
            keeper->parts.push_back(std::move(p));
        }
    leftBehind().emplace_back(object);
}

// A handler ended with the script's stack overflow: no handler starts
// until the outermost one running then has returned.
bool gOverflowed = false;
// A handler that ends with this much native stack left (or less) above the
// machine's bound ran out of it.
constexpr size_t kOverflowSpare = 64 * 1024;

// A nested handler's run ended with the script's stack overflow: the
// native stack is nearly used up, or the machine's own stack (or its count
// of nested calls) ran out first (a deep native stack).
bool ranOutOfStack(const TatVirtualMachine* machine)
{
    return gHandlersRunning > 1
           && (TatVirtualMachine::NativeStackLow(kOverflowSpare)
               || (machine && machine->LastExceptionClassName() == QLatin1String("EStackOverflow")));
}

void handlerEnds()
{
    if (--gHandlersRunning > 0)
        return;
    gOverflowed = false;
    const std::vector<QPointer<QObject>> objects = std::exchange(leftBehind(), {});
    for (const QPointer<QObject>& o : objects)
        if (o)
            o->deleteLater();
}

// ---------------------------------------------------------------------------
// Events: which class has which, and the arguments each passes.

using formcontrols::Kind;
// A set of kinds: one bit each.
using Kinds = unsigned __int128;
constexpr Kinds bit(Kind k) { return Kinds(1) << int(k); }
template<class... K>
constexpr Kinds kinds(K... k) { return (bit(k) | ...); }

constexpr Kinds kAllKinds = (Kinds(1) << int(Kind::None)) - 1;
constexpr Kinds kGridKinds = kinds(Kind::StringGrid, Kind::DrawGrid);
constexpr Kinds kViewKinds = kinds(Kind::ListView, Kind::TreeView);
constexpr Kinds kDialogKinds = kinds(Kind::OpenDialog, Kind::SaveDialog, Kind::ColorDialog, Kind::FontDialog,
                                     Kind::OpenPictureDialog, Kind::SavePictureDialog, Kind::PrintDialog,
                                     Kind::PrinterSetupDialog, Kind::PageSetupDialog, Kind::FindDialog,
                                     Kind::ReplaceDialog);
// The standard actions that show a dialog.
constexpr Kinds kDialogActionKinds = kinds(Kind::SearchFind, Kind::SearchReplace, Kind::FileOpen, Kind::FileSaveAs,
                                           Kind::FilePrintSetup, Kind::FilePageSetup, Kind::PrintDlg, Kind::ColorSelect,
                                           Kind::OpenPicture, Kind::SavePicture, Kind::FontEdit);
constexpr Kinds kActionKinds = kinds(Kind::Action, Kind::EditCut, Kind::EditCopy, Kind::EditPaste, Kind::EditSelectAll,
                                     Kind::EditUndo, Kind::EditDelete, Kind::SearchFindNext, Kind::FileExit,
                                     Kind::WindowClose, Kind::ListControlCopySelection, Kind::ListControlDeleteSelection,
                                     Kind::ListControlSelectAll, Kind::ListControlClearSelection,
                                     Kind::ListControlMoveSelection, Kind::RichEditBold, Kind::RichEditItalic,
                                     Kind::RichEditUnderline, Kind::RichEditStrikeOut, Kind::RichEditBullets,
                                     Kind::RichEditAlignLeft, Kind::RichEditAlignRight, Kind::RichEditAlignCenter,
                                     Kind::BrowseURL, Kind::FileRun)
                               | kDialogActionKinds;
constexpr Kinds kNonVisualKinds = kinds(Kind::Timer, Kind::MainMenu, Kind::PopupMenu, Kind::MenuItem, Kind::ActionList,
                                        Kind::ImageList) | kActionKinds | kDialogKinds;
constexpr Kinds kVisualKinds = kAllKinds & ~kNonVisualKinds;
// Controls drawn on their parent: they take no focus.
constexpr Kinds kGraphicKinds = kinds(Kind::Label, Kind::Image, Kind::Bevel, Kind::Shape, Kind::PaintBox,
                                      Kind::SpeedButton, Kind::Splitter);
constexpr Kinds kWindowedKinds = kVisualKinds & ~kGraphicKinds & ~bit(Kind::Form);
constexpr Kinds kFocusKinds = kinds(Kind::Edit, Kind::MaskEdit, Kind::Memo, Kind::RichEdit, Kind::Button, Kind::BitBtn,
                                    Kind::CheckBox, Kind::RadioButton, Kind::ComboBox, Kind::ListBox,
                                    Kind::CheckListBox, Kind::ScrollBar, Kind::TrackBar, Kind::SpinEdit,
                                    Kind::DateTimePicker, Kind::PageControl, Kind::LabeledEdit, Kind::HotKey,
                                    Kind::TabControl, Kind::MonthCalendar)
                              | kGridKinds | kViewKinds;
constexpr Kinds kClickKinds = kinds(Kind::Form, Kind::Panel, Kind::Label, Kind::StaticText, Kind::Button, Kind::BitBtn,
                                    Kind::SpeedButton, Kind::CheckBox, Kind::RadioButton, Kind::GroupBox,
                                    Kind::RadioGroup, Kind::ListBox, Kind::CheckListBox, Kind::ComboBox, Kind::Edit,
                                    Kind::MaskEdit, Kind::Memo, Kind::RichEdit, Kind::Image, Kind::MenuItem,
                                    Kind::StatusBar, Kind::ToolButton, Kind::PaintBox, Kind::MonthCalendar,
                                    Kind::LabeledEdit)
                              | kGridKinds | kViewKinds;
constexpr Kinds kDblClickKinds = kinds(Kind::Form, Kind::Panel, Kind::Label, Kind::StaticText, Kind::SpeedButton,
                                       Kind::GroupBox, Kind::ListBox, Kind::CheckListBox, Kind::ComboBox, Kind::Edit,
                                       Kind::MaskEdit, Kind::Memo, Kind::RichEdit, Kind::Image, Kind::StatusBar,
                                       Kind::PaintBox, Kind::MonthCalendar, Kind::LabeledEdit)
                                 | kGridKinds | kViewKinds;
constexpr Kinds kChangeKinds = kinds(Kind::Edit, Kind::MaskEdit, Kind::Memo, Kind::RichEdit, Kind::ComboBox,
                                     Kind::ScrollBar, Kind::TrackBar, Kind::PageControl, Kind::SpinEdit,
                                     Kind::DateTimePicker, Kind::LabeledEdit, Kind::HotKey, Kind::TabControl);

// The arguments an event passes after the sender.
enum class Args {
    Notify, KeyPress, Key, Mouse, MouseMove, Close, CloseQuery,
    SelectCell,    // ACol, ARow, var CanSelect
    SetEditText,   // ACol, ARow, Value
    GetEditText,   // ACol, ARow, var Value
    DrawCell,      // ACol, ARow, Rect, State
    Paint,         // (the canvas is the control's)
    Node,          // Node
    NodeAllow,     // Node, var AllowChange (AllowExpansion, AllowCollapse)
    SelectItem,    // Item, Selected
    ColumnClick,   // Column
    Edited,        // Item or Node, var S
    UpDownClick,   // Button (btNext, btPrev)
    Allow,         // var AllowChange
    CanResize,     // var NewSize, var Accept
    DrawItem,      // Index, Rect, State
    MeasureItem,   // Index, var Height
    DrawPanel,     // Panel, Rect
    StartDrag,     // var DragObject
    DragOver,      // Source, X, Y, State, var Accept
    DragDrop,      // Source, X, Y
    EndDrag,       // Target, X, Y
    MouseWheel,    // Shift, WheelDelta, MousePos, var Handled
    MouseWheelTurn,  // Shift, MousePos, var Handled (up or down)
    ContextPopup,  // MousePos, var Handled
    CustomDraw,    // ARect, var DefaultDraw
    CustomDrawItem,  // Item or Node, State, var DefaultDraw
    CustomDrawSubItem,  // Item, SubItem, State, var DefaultDraw
    AdvancedCustomDraw,  // ARect, Stage, var DefaultDraw
    AdvancedCustomDrawItem,  // Item, State, Stage, var DefaultDraw (a tree's Node ..., var PaintImages)
    AdvancedCustomDrawSubItem,  // Item, SubItem, State, Stage, var DefaultDraw
    Data,          // Index, var Data
    DataFind,      // FindString; gives the index found
    Compare,       // Item1, Item2, Data, var Compare (a tree's Node1, Node2 ...)
    Deletion,      // Item or Node
};

struct EventDef {
    const char* name;
    Kinds kinds;
    Args args;
};

const EventDef kEvents[] = {
    {"OnClick", kClickKinds, Args::Notify},
    {"OnClick", bit(Kind::UpDown), Args::UpDownClick},
    {"OnDblClick", kDblClickKinds, Args::Notify},
    {"OnChange", kChangeKinds, Args::Notify},
    {"OnChange", bit(Kind::TreeView), Args::Node},
    {"OnChanging", bit(Kind::TreeView), Args::NodeAllow},
    {"OnChanging", kinds(Kind::UpDown, Kind::TabControl, Kind::PageControl), Args::Allow},
    {"OnEnter", kFocusKinds | kinds(Kind::Panel, Kind::GroupBox, Kind::RadioGroup, Kind::ScrollBox), Args::Notify},
    {"OnExit", kFocusKinds | kinds(Kind::Panel, Kind::GroupBox, Kind::RadioGroup, Kind::ScrollBox), Args::Notify},
    {"OnKeyPress", kFocusKinds | bit(Kind::Form), Args::KeyPress},
    {"OnKeyDown", kFocusKinds | bit(Kind::Form), Args::Key},
    {"OnKeyUp", kFocusKinds | bit(Kind::Form), Args::Key},
    {"OnMouseDown", kVisualKinds, Args::Mouse},
    {"OnMouseUp", kVisualKinds, Args::Mouse},
    {"OnMouseMove", kVisualKinds, Args::MouseMove},
    {"OnMouseEnter", kVisualKinds, Args::Notify},
    {"OnMouseLeave", kVisualKinds, Args::Notify},
    {"OnResize", kinds(Kind::Form, Kind::Panel, Kind::ScrollBox, Kind::StatusBar, Kind::TabControl), Args::Notify},
    {"OnShow", kinds(Kind::Form, Kind::TabSheet) | kDialogKinds, Args::Notify},
    {"OnHide", kinds(Kind::Form, Kind::TabSheet), Args::Notify},
    {"OnCreate", bit(Kind::Form), Args::Notify},
    {"OnDestroy", bit(Kind::Form), Args::Notify},
    {"OnActivate", bit(Kind::Form), Args::Notify},
    {"OnDeactivate", bit(Kind::Form), Args::Notify},
    {"OnClose", bit(Kind::Form), Args::Close},
    {"OnClose", kDialogKinds, Args::Notify},
    {"OnCloseQuery", bit(Kind::Form), Args::CloseQuery},
    {"OnClickCheck", bit(Kind::CheckListBox), Args::Notify},
    {"OnSelect", bit(Kind::ComboBox), Args::Notify},
    {"OnTimer", bit(Kind::Timer), Args::Notify},
    {"OnPopup", bit(Kind::PopupMenu), Args::Notify},
    {"OnExecute", kActionKinds, Args::Notify},
    {"OnUpdate", kActionKinds, Args::Notify},
    {"OnSelectCell", kGridKinds, Args::SelectCell},
    {"OnSetEditText", kGridKinds, Args::SetEditText},
    {"OnGetEditText", kGridKinds, Args::GetEditText},
    {"OnDrawCell", kGridKinds, Args::DrawCell},
    {"OnPaint", kinds(Kind::PaintBox, Kind::Form), Args::Paint},
    {"OnSelectItem", bit(Kind::ListView), Args::SelectItem},
    {"OnColumnClick", bit(Kind::ListView), Args::ColumnClick},
    {"OnEdited", kViewKinds, Args::Edited},
    {"OnExpanding", bit(Kind::TreeView), Args::NodeAllow},
    {"OnCollapsing", bit(Kind::TreeView), Args::NodeAllow},
    {"OnExpanded", bit(Kind::TreeView), Args::Node},
    {"OnCollapsed", bit(Kind::TreeView), Args::Node},
    {"OnMoved", bit(Kind::Splitter), Args::Notify},
    {"OnCanResize", bit(Kind::Splitter), Args::CanResize},
    {"OnFind", kinds(Kind::FindDialog, Kind::ReplaceDialog), Args::Notify},
    {"OnReplace", bit(Kind::ReplaceDialog), Args::Notify},
    {"OnDrawItem", kinds(Kind::ListBox, Kind::CheckListBox, Kind::ComboBox), Args::DrawItem},
    {"OnMeasureItem", kinds(Kind::ListBox, Kind::CheckListBox, Kind::ComboBox), Args::MeasureItem},
    {"OnDrawPanel", bit(Kind::StatusBar), Args::DrawPanel},
    {"OnStartDrag", kVisualKinds & ~bit(Kind::Form), Args::StartDrag},
    {"OnDragOver", kVisualKinds, Args::DragOver},
    {"OnDragDrop", kVisualKinds, Args::DragDrop},
    {"OnEndDrag", kVisualKinds & ~bit(Kind::Form), Args::EndDrag},
    {"OnMouseWheel", kVisualKinds, Args::MouseWheel},
    {"OnMouseWheelUp", kVisualKinds, Args::MouseWheelTurn},
    {"OnMouseWheelDown", kVisualKinds, Args::MouseWheelTurn},
    {"OnContextPopup", kVisualKinds, Args::ContextPopup},
    {"OnCustomDraw", kViewKinds, Args::CustomDraw},
    {"OnCustomDrawItem", kViewKinds, Args::CustomDrawItem},
    {"OnCustomDrawSubItem", bit(Kind::ListView), Args::CustomDrawSubItem},
    {"OnAdvancedCustomDraw", kViewKinds, Args::AdvancedCustomDraw},
    {"OnAdvancedCustomDrawItem", kViewKinds, Args::AdvancedCustomDrawItem},
    {"OnAdvancedCustomDrawSubItem", bit(Kind::ListView), Args::AdvancedCustomDrawSubItem},
    {"OnData", bit(Kind::ListBox), Args::Data},
    {"OnDataFind", bit(Kind::ListBox), Args::DataFind},
    {"OnCompare", kViewKinds, Args::Compare},
    {"OnDeletion", kViewKinds, Args::Deletion},
    {"OnBeforeExecute", kDialogActionKinds, Args::Notify},
    {"OnAccept", kDialogActionKinds, Args::Notify},
    {"OnCancel", kDialogActionKinds, Args::Notify},
};

// The events Qt raises as it paints or lays out a control, or asks it for
// texts meanwhile.
const std::set<Args> kPaintArgs = {Args::DrawCell, Args::Paint, Args::DrawItem, Args::MeasureItem, Args::DrawPanel,
                                   Args::CustomDraw, Args::CustomDrawItem, Args::CustomDrawSubItem,
                                   Args::AdvancedCustomDraw, Args::AdvancedCustomDrawItem,
                                   Args::AdvancedCustomDrawSubItem, Args::Data, Args::DataFind, Args::GetEditText};

// The number of arguments an event passes after the sender (a tree's
// staged item drawing passes PaintImages too).
int eventArgCount(Args args, Kind k)
{
    switch (args) {
    case Args::Notify: case Args::Paint: return 0;
    case Args::KeyPress: case Args::Close: case Args::CloseQuery: case Args::Node: case Args::ColumnClick:
    case Args::UpDownClick: case Args::Allow: case Args::StartDrag: case Args::DataFind: case Args::Deletion: return 1;
    case Args::Key: case Args::NodeAllow: case Args::SelectItem: case Args::Edited: case Args::CanResize:
    case Args::MeasureItem: case Args::DrawPanel: case Args::ContextPopup: case Args::CustomDraw: case Args::Data:
        return 2;
    case Args::MouseMove: case Args::SelectCell: case Args::SetEditText: case Args::GetEditText: case Args::DrawItem:
    case Args::DragDrop: case Args::EndDrag: case Args::MouseWheelTurn: case Args::CustomDrawItem:
    case Args::AdvancedCustomDraw:
        return 3;
    case Args::Mouse: case Args::DrawCell: case Args::MouseWheel: case Args::CustomDrawSubItem: case Args::Compare:
        return 4;
    case Args::AdvancedCustomDrawItem: return k == Kind::TreeView ? 5 : 4;
    case Args::DragOver: case Args::AdvancedCustomDrawSubItem: return 5;
    }
    return 0;
}

const EventDef* findEvent(Kind k, const QString& name)
{
    for (const EventDef& e : kEvents)
        if (k != Kind::None && (e.kinds & bit(k)) && is(name, e.name))
            return &e;
    return nullptr;
}

// Why the run script's routine cannot handle the event of a component
// (named target) of that kind: it takes more arguments than the event
// passes; "" when it can.
QString tooManyParameters(const TatRoutineInfo& info, Kind kind, const EventDef& def, const QString& target)
{
    const int passed = 1 + eventArgCount(def.args, kind);
    if (info.ArgCount() <= passed)
        return QString();
    return QStringLiteral("Routine %1 cannot handle %2.%3: it takes %4 parameters, the event passes %5")
        .arg(info.Name(), target, QLatin1String(def.name))
        .arg(info.ArgCount())
        .arg(passed);
}

// TShiftState as a mask: ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble.
int shiftOf(Qt::KeyboardModifiers mods, Qt::MouseButtons buttons = Qt::NoButton, bool dbl = false)
{
    return (mods & Qt::ShiftModifier ? 1 : 0) | (mods & Qt::AltModifier ? 2 : 0) | (mods & Qt::ControlModifier ? 4 : 0)
           | (buttons & Qt::LeftButton ? 8 : 0) | (buttons & Qt::RightButton ? 16 : 0)
           | (buttons & Qt::MiddleButton ? 32 : 0) | (dbl ? 64 : 0);
}

int mouseButtonOf(Qt::MouseButton b) { return b == Qt::RightButton ? 1 : b == Qt::MiddleButton ? 2 : 0; }

// Runs a script routine with the event's arguments; false when it did not
// run to its end (an error, or the form has gone).
using Fire = std::function<bool(std::vector<TVarRec>&)>;

// Runs a callback for one kind of event of an object.
class EventRelay : public QObject {
public:
    using Callback = std::function<bool(QEvent*)>;   // true: the event is handled
    EventRelay(QObject* watched, std::initializer_list<QEvent::Type> types, Callback callback)
        : QObject(watched), FTypes(types), FCallback(std::move(callback))
    {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        for (QEvent::Type t : FTypes)
            if (event->type() == t)
                return FCallback(event);
        return false;
    }

private:
    std::vector<QEvent::Type> FTypes;
    Callback FCallback;
};

// The key, mouse and showing events of a form's window and its controls,
// seen before they arrive by helpers of the form (its key dispatcher, drag
// tracker and action updater). One filter on the application passes each
// such event to the helpers of the window it goes to only: a filter on the
// application for each helper of each form would have every event of the
// process walk the helpers of all forms (and of freed forms until the next
// filter was installed).
class WindowEvents : public QObject {
public:
    explicit WindowEvents(QWidget* window);
    ~WindowEvents() override;
    // True: the event is handled (the helpers after it do not see it).
    virtual bool windowEvent(QObject* watched, QEvent* event) = 0;

private:
    QWidget* FServed;
};

class WindowEventsHub : public QObject {
public:
    static WindowEventsHub* instance()
    {
        if (!hub()) {
            hub() = new WindowEventsHub(QCoreApplication::instance());
            QCoreApplication::instance()->installEventFilter(hub());
        }
        return hub();
    }
    // (None once the application has gone.)
    static QPointer<WindowEventsHub>& hub()
    {
        static QPointer<WindowEventsHub> one;
        return one;
    }
    // The helper added last sees the window's events first.
    void add(QWidget* window, WindowEvents* helper)
    {
        auto& helpers = FHelpers[window];
        helpers.insert(helpers.begin(), helper);
    }
    void remove(QWidget* window, WindowEvents* helper)
    {
        const auto at = FHelpers.find(window);
        if (at == FHelpers.end())
            return;
        std::erase(at->second, helper);
        if (at->second.empty())
            FHelpers.erase(at);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress: case QEvent::KeyRelease: case QEvent::MouseButtonPress: case QEvent::MouseMove:
        case QEvent::MouseButtonRelease: case QEvent::Show:
            break;
        default:
            return false;
        }
        if (FHelpers.empty() || !watched->isWidgetType())
            return false;
        const auto at = FHelpers.find(static_cast<QWidget*>(watched)->window());
        if (at == FHelpers.end())
            return false;
        // A helper's handler may free the form, and its helpers with it.
        std::vector<QPointer<WindowEvents>> helpers(at->second.begin(), at->second.end());
        for (const QPointer<WindowEvents>& helper : helpers)
            if (helper && helper->windowEvent(watched, event))
                return true;
        return false;
    }

private:
    using QObject::QObject;
    std::unordered_map<const QWidget*, std::vector<WindowEvents*>> FHelpers;
};

WindowEvents::WindowEvents(QWidget* window) : QObject(window), FServed(window)
{
    WindowEventsHub::instance()->add(window, this);
}

WindowEvents::~WindowEvents()
{
    if (WindowEventsHub* hub = WindowEventsHub::hub())
        hub->remove(FServed, this);
}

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

// The control (or the form's window) a widget belongs to: the nearest of
// it and its parents that the form layer made.
QObject* scriptControlOf(QWidget* w, const QWidget* window)
{
    for (; w; w = w->parentWidget()) {
        if (formcontrols::KindOf(w) != Kind::None)
            return w;
        if (w == window)
            break;
    }
    return nullptr;
}

// The component of a control of the form (the form for its window).
TComponent* componentOf(TScriptForm* form, const QObject* control)
{
    if (!control || !form)
        return nullptr;
    if (control == form->Window())
        return form;
    for (int i = 0; i < form->ComponentCount(); ++i)
        if (controlOf(form->Components(i)) == control)
            return form->Components(i);
    return nullptr;
}

// Dragging between the form's controls. A control whose DragMode is
// dmAutomatic starts a drag when the left button moves it past the drag
// distance (or BeginDrag starts one): OnStartDrag; the control under the
// pointer is asked whether it takes the drag (OnDragOver, entering, moving
// and leaving, its var Accept starting True), takes it when the button is
// released over it (OnDragDrop), and the source hears how it ended
// (OnEndDrag, Target nil when nothing took it). Escape cancels. While a
// drag runs, the mouse events it is made of reach no control.
class DragTracker : public WindowEvents {
public:
    DragTracker(QWidget* window, TScriptForm* form, std::shared_ptr<TScriptForm::HandlerState> state)
        : WindowEvents(window), FWindow(window), FForm(form), FState(std::move(state))
    {
    }
    ~DragTracker() override
    {
        if (FDragging)
            QApplication::restoreOverrideCursor();
    }
    // By control (the window for the form).
    std::map<const QObject*, Fire> startDrag, dragOver, dragDrop, endDrag;

    bool dragging(const QObject* control) const { return FDragging && FSource == control; }
    // BeginDrag: at once, or once the button has moved the drag distance.
    void begin(QObject* control, bool immediate)
    {
        if (FDragging || !FPressed)
            return;
        FCandidate = control;
        if (immediate)
            start();
    }
    // EndDrag: dropped where the pointer is, or cancelled.
    void end(QObject* control, bool drop)
    {
        if (FDragging && FSource == control)
            finish(drop);
    }

protected:
    bool windowEvent(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease
            && type != QEvent::KeyPress)
            return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || !FWindow || widget->window() != FWindow || !FState->alive)
            return false;
        if (type == QEvent::KeyPress) {
            if (!FDragging || static_cast<QKeyEvent*>(event)->key() != Qt::Key_Escape)
                return false;
            finish(false);
            return true;
        }
        auto* m = static_cast<QMouseEvent*>(event);
        FAt = m->globalPosition().toPoint();
        switch (type) {
        case QEvent::MouseButtonPress:
            // The parents a press goes on to see it again: once is enough.
            if (m->button() != Qt::LeftButton || FDragging || (FPressed && m->timestamp() == FPressTime && FAt == FPressAt))
                return FDragging;
            FPressed = true;
            FPressTime = m->timestamp();
            FPressAt = FAt;
            FCandidate = nullptr;
            if (QObject* control = scriptControlOf(widget, FWindow); control && control != FWindow.data()
                && control->property(formcontrols::DragModeProperty).toInt() == 1)
                FCandidate = control;
            return false;
        case QEvent::MouseMove:
            if (FDragging) {
                move();
                return true;
            }
            if (FCandidate && (m->buttons() & Qt::LeftButton)
                && (FAt - FPressAt).manhattanLength() >= QApplication::startDragDistance()) {
                start();
                return true;
            }
            return false;
        default:
            if (m->button() != Qt::LeftButton)
                return FDragging;
            FPressed = false;
            FCandidate = nullptr;
            if (!FDragging)
                return false;
            finish(true);
            return true;
        }
    }

private:
    TComponent* component(const QObject* control) const { return componentOf(FForm, control); }

    // The control position p (global) is in, and p in its coordinates.
    QPoint local(const QObject* control, const QPoint& p) const
    {
        const QWidget* w = control == FWindow.data() ? formcontrols::ClientOf(FWindow) : qobject_cast<const QWidget*>(control);
        return w ? w->mapFromGlobal(p) : QPoint();
    }

    void start()
    {
        FSource = FCandidate;
        FCandidate = nullptr;
        FDragging = true;
        FTarget = nullptr;
        FAccepted = false;
        // A pressed button the drag started on is not clicked.
        if (auto* button = qobject_cast<QAbstractButton*>(FSource.data()))
            button->setDown(false);
        QApplication::setOverrideCursor(Qt::ForbiddenCursor);
        if (auto f = startDrag.find(FSource.data()); f != startDrag.end()) {
            Variant dragObject;
            std::vector<TVarRec> args = {TVarRec(&dragObject)};
            f->second(args);
        }
        if (FDragging)
            move();
    }

    // Asks the control under the pointer; a control left is told so first.
    void move()
    {
        // Within the form's own window.
        QObject* under = nullptr;
        const QPoint inWindow = FWindow->mapFromGlobal(FAt);
        if (FWindow->rect().contains(inWindow)) {
            QWidget* w = FWindow->childAt(inWindow);
            under = scriptControlOf(w ? w : FWindow.data(), FWindow);
        }
        if (under != FTarget.data()) {
            if (FTarget)
                ask(FTarget, 1);
            FTarget = under;
            FAccepted = under && ask(under, 0);
        } else if (under) {
            FAccepted = ask(under, 2);
        }
        if (!FDragging)
            return;
        const QVariant shape = FSource ? FSource->property(formcontrols::DragShapeProperty) : QVariant();
        QApplication::changeOverrideCursor(FAccepted ? Qt::CursorShape(shape.isValid() ? shape.toInt() : Qt::DragCopyCursor)
                                                     : Qt::ForbiddenCursor);
    }

    // OnDragOver with dsDragEnter 0, dsDragLeave 1 or dsDragMove 2: whether
    // the control takes the drag (none without a handler).
    bool ask(QObject* target, int dragState)
    {
        auto f = dragOver.find(target);
        if (f == dragOver.end())
            return false;
        const QPoint p = local(target, FAt);
        Variant accept(true);
        std::vector<TVarRec> args = {TVarRec(static_cast<TObject*>(component(FSource))), TVarRec(int32_t(p.x())),
                                     TVarRec(int32_t(p.y())), TVarRec(int32_t(dragState)), TVarRec(&accept)};
        f->second(args);
        return VariantToBoolean(accept);
    }

    void finish(bool drop)
    {
        QPointer<QObject> source = FSource, target = FTarget;
        const bool accepted = FAccepted;
        FDragging = false;
        FSource = FTarget = FCandidate = nullptr;
        QApplication::restoreOverrideCursor();
        if (target)
            ask(target, 1);
        const bool dropped = drop && target && accepted;
        const QPoint p = dropped ? local(target, FAt) : QPoint();
        if (dropped)
            if (auto f = dragDrop.find(target.data()); f != dragDrop.end() && FState->alive) {
                std::vector<TVarRec> args = {TVarRec(static_cast<TObject*>(component(source))), TVarRec(int32_t(p.x())),
                                             TVarRec(int32_t(p.y()))};
                f->second(args);
            }
        if (!source || !FState->alive)
            return;
        if (auto f = endDrag.find(source.data()); f != endDrag.end()) {
            std::vector<TVarRec> args = {TVarRec(static_cast<TObject*>(dropped ? component(target) : nullptr)),
                                         TVarRec(int32_t(p.x())), TVarRec(int32_t(p.y()))};
            f->second(args);
        }
    }

    QPointer<QWidget> FWindow;
    TScriptForm* FForm;
    std::shared_ptr<TScriptForm::HandlerState> FState;
    QPointer<QObject> FCandidate, FSource, FTarget;
    QPoint FPressAt, FAt;
    quint64 FPressTime = 0;
    bool FPressed = false;
    bool FDragging = false;
    bool FAccepted = false;
};

// The wheel of one control: OnMouseWheel first, then OnMouseWheelUp or
// OnMouseWheelDown unless it was handled; a handled turn does not scroll
// the control. MousePos is in the control's coordinates, as the X and Y of
// its other mouse events.
class WheelRelay : public QObject {
public:
    WheelRelay(QWidget* surface, QWidget* origin) : QObject(surface), FSurface(surface), FOrigin(origin)
    {
        surface->installEventFilter(this);
    }
    Fire wheel, up, down;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::Wheel)
            return false;
        auto* w = static_cast<QWheelEvent*>(event);
        const int delta = w->angleDelta().y();
        const QPoint at = FSurface->mapTo(FOrigin->window(), w->position().toPoint()) - FOrigin->mapTo(FOrigin->window(), QPoint(0, 0));
        TMousePoint pos(at.x(), at.y());
        const int32_t shift = shiftOf(w->modifiers(), w->buttons());
        Variant handled(false);
        if (wheel) {
            std::vector<TVarRec> args = {TVarRec(shift), TVarRec(int32_t(delta)), TVarRec(static_cast<TObject*>(&pos)),
                                         TVarRec(&handled)};
            wheel(args);
        }
        if (const Fire& turn = delta > 0 ? up : down; !VariantToBoolean(handled) && delta != 0 && turn) {
            std::vector<TVarRec> args = {TVarRec(shift), TVarRec(static_cast<TObject*>(&pos)), TVarRec(&handled)};
            turn(args);
        }
        return VariantToBoolean(handled);
    }

private:
    QWidget* FSurface;
    QWidget* FOrigin;
};

QString propertyErrorText(const QString& component, const QString& property)
{
    return QStringLiteral("Error reading %1.%2: Property %2 does not exist").arg(component, property);
}

[[noreturn]] void propertyError(const QString& component, const QString& property)
{
    throw EReadError(propertyErrorText(component, property));
}

// A property line of a description; the error names the component and the
// property. A collection's items are read property by property.
void readValue(QObject* control, Kind k, const QString& component, const QString& name, const TFormValue& value, int item)
{
    bool known = false;
    try {
        known = formcontrols::SetProperty(control, k, name, formcontrols::ValueOf(value), true, item);
    } catch (const EReadError&) {
        throw;
    } catch (const Exception& e) {
        throw EReadError(QStringLiteral("Error reading %1.%2: %3").arg(component, name, e.message()));
    }
    if (!known)
        propertyError(component, name);
}

// A property of a collection's item: the error names the item by its place
// ("S.Panels[1].Width") and the reading line is the property's own.
void readItemValue(TScriptForm* form, QObject* control, Kind k, const QString& component, const QString& collection,
                   int item, const TFormProperty& q)
{
    form->SetReadingLine(q.line);
    const QString itemName = QStringLiteral("%1[%2]").arg(collection).arg(item);
    bool known = false;
    try {
        known = formcontrols::SetProperty(control, k, collection + u'.' + q.name, formcontrols::ValueOf(q.value), true, item);
    } catch (const EReadError&) {
        throw;
    } catch (const Exception& e) {
        throw EReadError(QStringLiteral("Error reading %1.%2.%3: %4").arg(component, itemName, q.name, e.message()));
    }
    if (!known)
        throw EReadError(QStringLiteral("Error reading %1.%2.%3: Property %3 does not exist").arg(component, itemName, q.name));
}

void readProperty(TScriptForm* form, QObject* control, Kind k, const QString& component, const TFormProperty& p)
{
    if (p.value.kind != TFormValue::Collection) {
        readValue(control, k, component, p.name, p.value, -1);
        return;
    }
    if (!formcontrols::CollectionProperty(k, p.name))
        propertyError(component, p.name);
    TFormValue count;
    count.kind = TFormValue::Integer;
    count.integer = qint64(p.value.collection.size());
    readValue(control, k, component, p.name, count, -1);
    for (size_t i = 0; i < p.value.collection.size(); ++i)
        for (const TFormProperty& q : p.value.collection[i])
            readItemValue(form, control, k, component, p.name, int(i), q);
}

TScriptForm* formOfEvent(TComponent* component);
Variant objectOrNil(const TObject* object);

// A property that names another component of the form reads back that
// component (nil when it names none).
void accessorGet(void*, TatVirtualMachine& m)
{
    const TObject* object = m.CurrentObject();
    const Kind kind = kindOf(object);
    Variant value;
    if (!formcontrols::GetProperty(controlOf(object), kind, m.CurrentPropertyName(), value))
        m.RuntimeError(QStringLiteral("Unknown property: '%1'").arg(m.CurrentPropertyName()));
    if (formcontrols::ReferenceProperty(kind, m.CurrentPropertyName())) {
        TScriptForm* form = formOfEvent(dynamic_cast<TComponent*>(const_cast<TObject*>(object)));
        const QString name = VariantToString(value);
        value = objectOrNil(form && !name.isEmpty() ? form->FindComponent(name) : nullptr);
    }
    m.ReturnOutputArg(value);
}

// The writes of a script that a control answers with its click, as the
// platform's controls do: a check box's state changed, a radio button
// checked, a radio group's item chosen (chosen: only a write that leaves
// it checked, an item chosen, clicks). Other writes raise what their
// widgets tell of: texts and positions their OnChange; selections the
// program sets (of lists, combo boxes, page and tab controls) nothing.
// Writes of descriptions and of linked actions click nothing either: they
// do not come this way.
const struct {
    Kind kind;
    const char* property;
    bool chosen;
} kClickingWrites[] = {
    {Kind::CheckBox, "Checked", false},
    {Kind::CheckBox, "State", false},
    {Kind::RadioButton, "Checked", true},
    {Kind::RadioGroup, "ItemIndex", true},
};

// A radio button pressed while it was already checked: its click changes
// nothing, and the platform's radio buttons and groups run no OnClick then.
const char* const PressedCheckedProperty = "vornPressedChecked";

void notePress(QAbstractButton* button)
{
    if (qobject_cast<QRadioButton*>(button))
        button->setProperty(PressedCheckedProperty, button->isChecked());
}

// Whether a click that just came changed a radio button's state (the note
// of its press taken, so a later click by code is told).
bool clickChangedState(QAbstractButton* button)
{
    if (!button || !qobject_cast<QRadioButton*>(button))
        return true;
    const bool wasChecked = button->property(PressedCheckedProperty).toBool();
    button->setProperty(PressedCheckedProperty, false);
    return !wasChecked;
}

// The control's click as its widget tells of one: its OnClick and its
// action hear it.
void tellClicked(QObject* control)
{
    if (auto* button = qobject_cast<QAbstractButton*>(control)) {
        button->setProperty(PressedCheckedProperty, false);
        Q_EMIT button->clicked(button->isChecked());
    } else if (auto* group = control->findChild<QButtonGroup*>()) {
        if (QAbstractButton* chosen = group->checkedButton()) {
            chosen->setProperty(PressedCheckedProperty, false);
            const int id = group->id(chosen);
            const formlife::Held held(group);
            Q_EMIT group->buttonClicked(chosen);
            if (held)
                Q_EMIT group->idClicked(id);
        }
    }
}

void accessorSet(void*, TatVirtualMachine& m)
{
    const TObject* object = m.CurrentObject();
    const Kind kind = kindOf(object);
    const QString name = m.CurrentPropertyName();
    QObject* control = controlOf(object);
    Variant value = m.GetInputArg(0);
    // A property naming another component takes the component too.
    if (formcontrols::ReferenceProperty(kind, name) && !value.isString()) {
        auto* component = dynamic_cast<TComponent*>(VariantToObject(value));
        value = Variant(component ? component->Name() : QString());
    }
    const auto clicking = std::find_if(std::begin(kClickingWrites), std::end(kClickingWrites),
                                       [&](const auto& w) { return w.kind == kind && is(name, w.property); });
    const bool clicks = clicking != std::end(kClickingWrites);
    Variant before;
    formlife::Held held;
    if (clicks) {
        formcontrols::GetProperty(control, kind, name, before);
        held.hold(object).hold(control);
    }
    if (!formcontrols::SetProperty(control, kind, name, value))
        m.RuntimeError(QStringLiteral("Unknown property: '%1'").arg(name));
    Variant after;
    if (!clicks || !held || !formcontrols::GetProperty(control, kind, name, after)
        || VariantToString(after) == VariantToString(before))
        return;
    if (!clicking->chosen || (after.vt() == varBoolean ? VariantToBoolean(after) : VariantToInteger(after) >= 0))
        tellClicked(control);
}

TScriptForm* formOf(TatVirtualMachine& m)
{
    auto* form = dynamic_cast<TScriptForm*>(m.CurrentObject());
    if (!form)
        m.RuntimeError(ExpectedClassText(QStringLiteral("TScriptForm")));
    return form;
}

void formShow(void*, TatVirtualMachine& m) { formOf(m)->Show(); }
void formHide(void*, TatVirtualMachine& m) { formOf(m)->Hide(); }
// Closing asks the form's close events first, as the window's close box does.
void formClose(void*, TatVirtualMachine& m) { formOf(m)->Window()->close(); }

// Frees the form once the event loop turns: after the handler that asks it
// has returned.
void formRelease(void*, TatVirtualMachine& m) { formOf(m)->Release(); }

void formShowModal(void*, TatVirtualMachine& m)
{
    TScriptForm* form = formOf(m);
    if (form->Modal() || form->Window()->isVisible())
        m.RuntimeError(QStringLiteral("Cannot make a visible window modal"));
    m.ReturnOutputArg(Variant(int32_t(form->ShowModal(&m))));
}

// The members every component has: its name, owner and owned components.
TComponent* componentArg(TatVirtualMachine& m)
{
    auto* component = dynamic_cast<TComponent*>(m.CurrentObject());
    if (!component)
        m.RuntimeError(ExpectedClassText(QStringLiteral("TComponent")));
    return component;
}

Variant objectOrNil(const TObject* object) { return object ? ObjectToVariant(object) : Variant(int32_t(0)); }

void componentName(void*, TatVirtualMachine& m) { m.ReturnOutputArg(Variant(componentArg(m)->Name())); }
void componentOwner(void*, TatVirtualMachine& m) { m.ReturnOutputArg(objectOrNil(componentArg(m)->Owner())); }
void componentCount(void*, TatVirtualMachine& m)
{
    m.ReturnOutputArg(Variant(int32_t(componentArg(m)->ComponentCount())));
}
// The component's place among its owner's (-1 without an owner).
void componentIndex(void*, TatVirtualMachine& m)
{
    TComponent* component = componentArg(m);
    int index = -1;
    if (TComponent* owner = component->Owner())
        for (int i = 0; i < owner->ComponentCount() && index < 0; ++i)
            if (owner->Components(i) == component)
                index = i;
    m.ReturnOutputArg(Variant(int32_t(index)));
}
void componentAt(void*, TatVirtualMachine& m)
{
    TComponent* component = componentArg(m);
    const int index = m.GetArrayIndexAsInteger(0);
    if (index < 0 || index >= component->ComponentCount())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    m.ReturnOutputArg(ObjectToVariant(component->Components(index)));
}

// The form a control belongs to.
TScriptForm* formOfControl(const TComponent* control)
{
    return control ? dynamic_cast<TScriptForm*>(control->Owner()) : nullptr;
}

// A control's parent: the control (or the form) its widget lies on; a menu
// item's, the item whose menu holds it, or its menu.
void controlParent(void*, TatVirtualMachine& m)
{
    TComponent* control = componentArg(m);
    TScriptForm* form = formOfControl(control);
    QObject* parent = nullptr;
    if (auto* item = qobject_cast<QAction*>(controlOf(control)); item && formcontrols::KindOf(item) == Kind::MenuItem) {
        parent = item->parent();
        if (QObject* owner = parent ? parent->property(formcontrols::MenuItemProperty).value<QObject*>() : nullptr)
            parent = owner;
    } else if (auto* widget = qobject_cast<QWidget*>(controlOf(control)); widget && form) {
        parent = scriptControlOf(widget->parentWidget(), form->Window());
    }
    m.ReturnOutputArg(objectOrNil(form && parent ? componentOf(form, parent) : nullptr));
}

// Placed on another control of its form, or on the form (nil: on none).
void controlSetParent(void*, TatVirtualMachine& m)
{
    TComponent* control = componentArg(m);
    TScriptForm* form = formOfControl(control);
    auto* parent = dynamic_cast<TComponent*>(m.GetInputArgAsObject(0));
    if (parent && (!form || (parent != form && formOfControl(parent) != form)))
        m.RuntimeError(QStringLiteral("A control can be placed only on a control of its own form"));
    formcontrols::Place(controlOf(control), kindOf(control), controlOf(parent), kindOf(parent));
}

// The form an event of the component belongs to: the form itself, or the
// form that owns the control.
TScriptForm* formOfEvent(TComponent* component)
{
    if (auto* form = dynamic_cast<TScriptForm*>(component))
        return form;
    return formOfControl(component);
}

// An event property: the name of the routine bound to it ('' for none).
void eventGet(void*, TatVirtualMachine& m)
{
    TComponent* component = componentArg(m);
    TScriptForm* form = formOfEvent(component);
    m.ReturnOutputArg(Variant(form ? form->BoundRoutine(component, m.CurrentPropertyName()) : QString()));
}

void eventSet(void*, TatVirtualMachine& m)
{
    TComponent* component = componentArg(m);
    TScriptForm* form = formOfEvent(component);
    const QString routine = VariantToString(m.GetInputArg(0));
    if (!form || !form->RunScript())
        m.RuntimeError(QStringLiteral("Events are bound to routines of a form's own script"));
    if (!routine.isEmpty() && !form->RunScript()->ScriptInfo()->RoutineByName(routine))
        m.RuntimeError(QStringLiteral("Subroutine '%1' does not exist in script").arg(routine));
    form->BindEvent(component, m.CurrentPropertyName(), routine);
}

// TEdit.Create(Form) ...: a control of the form, on no parent until the
// script places it. Controls that only a form file places (menu items,
// actions in their lists) are not made.
void createControl(void*, TatVirtualMachine& m)
{
    TatClass* cls = m.CurrentClass();
    const TClass ref = cls ? cls->ClassRef() : nullptr;
    const formcontrols::ControlClass* made = nullptr;
    for (const formcontrols::ControlClass& c : formcontrols::ControlClasses())
        if (c.cls() == ref)
            made = &c;
    if (!made)
        m.RuntimeError(QStringLiteral("Cannot create an object of class %1").arg(cls ? cls->Name() : QString()));
    const QString name = QLatin1String(made->name);
    if (made->kind == Kind::MenuItem || (kActionKinds & bit(made->kind)))
        m.RuntimeError(QStringLiteral("Cannot create a %1 in a script: it is read from the form file only").arg(name));
    auto* form = dynamic_cast<TScriptForm*>(m.GetInputArgAsObject(0));
    if (!form)
        m.RuntimeError(QStringLiteral("Cannot create a %1 without a form as its owner").arg(name));
    if (form->ComponentCount() >= MaxFormObjects - 1)
        m.RuntimeError(QStringLiteral("Cannot create a %1: a form holds no more than %2 components")
                           .arg(name)
                           .arg(MaxFormObjects - 1));
    QWidget* window = form->Window();
    QObject* control = formcontrols::NewControl(made->kind, formcontrols::NonVisual(made->kind) ? window : nullptr, window);
    m.ReturnOutputArg(ObjectToVariant(made->make(form, control)));
}

// Finds an owned component by its name (A-Z in any case): nil when none.
void componentFind(void*, TatVirtualMachine& m)
{
    m.ReturnOutputArg(objectOrNil(componentArg(m)->FindComponent(m.GetInputArgAsString(0))));
}

// A name a component can take: none, or an identifier.
bool validComponentName(const QString& name)
{
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = name[i].unicode();
        const bool letter = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_';
        if (!letter && !(i > 0 && c >= u'0' && c <= u'9'))
            return false;
    }
    return true;
}

// Renames a component: the name must be an identifier that no other
// component of its owner has. A control whose caption (an edit's text) is
// its name takes the new name as caption too; the properties that name it
// follow it.
void componentSetName(void*, TatVirtualMachine& m)
{
    TComponent* component = componentArg(m);
    const QString name = VariantToString(m.GetInputArg(0)).trimmed();
    const QString old = component->Name();
    if (name == old)
        return;
    if (!validComponentName(name))
        throw EComponentError(QStringLiteral("'%1' is not a valid component name").arg(name));
    if (TComponent* owner = component->Owner(); owner && !name.isEmpty())
        if (TComponent* other = owner->FindComponent(name); other && other != component)
            throw EComponentError(QStringLiteral("A component named %1 already exists").arg(name));
    QObject* control = controlOf(component);
    const Kind kind = kindOf(component);
    // A caption (an edit's text) that is the old name takes the new one, as
    // the last step: its change event may free the component (or its form).
    QString text;
    if (control && kind != Kind::Form) {
        const QString property = formcontrols::KnownProperty(kind, QStringLiteral("Caption")) ? QStringLiteral("Caption")
                                 : kinds(Kind::Edit, Kind::MaskEdit, Kind::LabeledEdit) & bit(kind) ? QStringLiteral("Text")
                                                                                                      : QString();
        Variant shown;
        if (!property.isEmpty() && formcontrols::GetProperty(control, kind, property, shown) && VariantToString(shown) == old)
            text = property;
    }
    component->SetName(name);
    if (control)
        control->setObjectName(name);
    if (TScriptForm* form = formOfEvent(component))
        formcontrols::RenameReferences(
            [form](const QObject* o) {
                for (const QObject* up = o; up; up = up->parent())
                    if (up == form->Window())
                        return true;
                // A control not placed yet.
                return !o->parent() && componentOf(form, o);
            },
            old, name);
    if (!text.isEmpty())
        formcontrols::SetProperty(control, kind, text, Variant(name));
}

// --- Focus

// Whether the control can take the focus: it lies on its form, and it and
// the controls it lies on are visible and enabled.
bool canFocus(const TComponent* control)
{
    auto* w = qobject_cast<QWidget*>(controlOf(control));
    const TScriptForm* form = formOfControl(control);
    if (!w || !form || !(kWindowedKinds & bit(kindOf(control))))
        return false;
    QWidget* window = form->Window();
    return window->isAncestorOf(w) && w->isVisibleTo(window) && w->isEnabledTo(window);
}

[[noreturn]] void cannotFocus()
{
    throw EInvalidOperation(QStringLiteral("Cannot focus a disabled or invisible window"));
}

// The control becomes the one with the focus in its form: at once when the
// form is shown, else when it is.
void focusControl(TScriptForm* form, TComponent* control)
{
    QWidget* window = form->Window();
    window->setProperty("vornActiveControl", control ? control->Name() : QString());
    if (!control) {
        if (QWidget* focus = window->focusWidget(); focus && focus != window)
            focus->clearFocus();
        return;
    }
    auto* w = static_cast<QWidget*>(controlOf(control));
    // OnExit of the control that had the focus and OnEnter of this one run
    // here: they may free either, or the form.
    const formlife::Held held{form};
    w->setFocus(Qt::OtherFocusReason);
    if (held && window->isVisible() && !window->isActiveWindow())
        window->activateWindow();
}

void controlSetFocus(void*, TatVirtualMachine& m)
{
    TComponent* control = componentArg(m);
    if (auto* form = dynamic_cast<TScriptForm*>(control)) {
        if (!form->Window()->isVisible() || !form->Window()->isEnabled())
            cannotFocus();
        form->Window()->activateWindow();
        return;
    }
    if (!canFocus(control))
        cannotFocus();
    TScriptForm* form = formOfControl(control);
    const formlife::Held held{form};
    focusControl(form, control);
    // As the form library does: the control is the form's active one from
    // now on, but a form not shown takes no focus.
    if (held && (!form->Window()->isVisible() || !form->Window()->isEnabled()))
        cannotFocus();
}

void controlCanFocus(void*, TatVirtualMachine& m)
{
    TComponent* control = componentArg(m);
    if (auto* form = dynamic_cast<TScriptForm*>(control))
        m.ReturnOutputArg(Variant(form->Window()->isVisible() && form->Window()->isEnabled()));
    else
        m.ReturnOutputArg(Variant(canFocus(control)));
}

// The control has the focus (a combo box or spin edit also while its own
// edit has it).
void controlFocused(void*, TatVirtualMachine& m)
{
    TComponent* control = componentArg(m);
    QWidget* focus = QApplication::focusWidget();
    TScriptForm* form = dynamic_cast<TScriptForm*>(control) ? static_cast<TScriptForm*>(control) : formOfControl(control);
    const QObject* holder = form && focus ? scriptControlOf(focus, form->Window()) : nullptr;
    m.ReturnOutputArg(Variant(holder != nullptr && holder == controlOf(control)));
}

// The form's active control: the control that has the focus in it (or had
// it last, or will have it when the form is shown).
void activeControlGet(void*, TatVirtualMachine& m)
{
    TScriptForm* form = formOf(m);
    QWidget* window = form->Window();
    TComponent* found = nullptr;
    if (QWidget* focus = window->focusWidget())
        if (QObject* control = scriptControlOf(focus, window); control && control != window)
            found = componentOf(form, control);
    if (!found) {
        const QString name = window->property("vornActiveControl").toString();
        found = name.isEmpty() ? nullptr : form->FindComponent(name);
    }
    m.ReturnOutputArg(objectOrNil(found));
}

// A control of the form that can take the focus (or nil: none); it takes
// the focus when the form is shown.
void activeControlSet(void*, TatVirtualMachine& m)
{
    TScriptForm* form = formOf(m);
    const Variant value = m.GetInputArg(0);
    TComponent* control = value.isString() ? form->FindComponent(VariantToString(value))
                                           : dynamic_cast<TComponent*>(VariantToObject(value));
    if (!control && value.isString() && !VariantToString(value).trimmed().isEmpty())
        throw EConvertError(QStringLiteral("Invalid property value"));
    if (control && (formOfControl(control) != form || !canFocus(control)))
        cannotFocus();
    focusControl(form, control);
}

// A form's class is its script's.
void componentClassName(void*, TatVirtualMachine& m)
{
    TComponent* component = componentArg(m);
    auto* form = dynamic_cast<TScriptForm*>(component);
    TatScript* script = form ? (form->RunScript() ? form->RunScript() : form->DesignScript()) : nullptr;
    const QString scriptClass = script ? script->ScriptInfo()->ScriptClassName() : QString();
    m.ReturnOutputArg(Variant(scriptClass.isEmpty() ? component->ClassName() : scriptClass));
}

// A page control's pages, in their order.
QTabWidget* pagesOf(TatVirtualMachine& m)
{
    auto* tabs = qobject_cast<QTabWidget*>(controlOf(componentArg(m)));
    if (!tabs)
        m.RuntimeError(QStringLiteral("Object required"));
    return tabs;
}

void pageCount(void*, TatVirtualMachine& m) { m.ReturnOutputArg(Variant(int32_t(pagesOf(m)->count()))); }

void pageAt(void*, TatVirtualMachine& m)
{
    QTabWidget* tabs = pagesOf(m);
    const int index = m.GetArrayIndexAsInteger(0);
    if (index < 0 || index >= tabs->count())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    m.ReturnOutputArg(objectOrNil(componentOf(formOfControl(componentArg(m)), tabs->widget(index))));
}

// A tab sheet's page control, as the control; set, the sheet moves there.
void sheetPageControl(void*, TatVirtualMachine& m)
{
    TComponent* sheet = componentArg(m);
    auto* page = qobject_cast<QWidget*>(controlOf(sheet));
    QTabWidget* tabs = nullptr;
    for (QWidget* w = page ? page->parentWidget() : nullptr; w && !tabs; w = w->parentWidget())
        tabs = qobject_cast<QTabWidget*>(w);
    m.ReturnOutputArg(objectOrNil(tabs && tabs->indexOf(page) >= 0 ? componentOf(formOfControl(sheet), tabs) : nullptr));
}

// A page control's active page, as the tab sheet.
void activePageGet(void*, TatVirtualMachine& m)
{
    TComponent* control = componentArg(m);
    auto* tabs = qobject_cast<QTabWidget*>(controlOf(control));
    TScriptForm* form = formOfControl(control);
    m.ReturnOutputArg(objectOrNil(tabs && form ? componentOf(form, tabs->currentWidget()) : nullptr));
}

// A page control's active page written as the tab sheet itself: a sheet a
// script made may have no name to go by. A name goes as every reference's.
void activePageSet(void* data, TatVirtualMachine& m)
{
    const Variant value = m.GetInputArg(0);
    if (value.isString()) {
        accessorSet(data, m);
        return;
    }
    const TObject* object = m.CurrentObject();
    auto* tabs = qobject_cast<QTabWidget*>(controlOf(object));
    auto* sheet = dynamic_cast<TComponent*>(VariantToObject(value));
    auto* page = sheet ? qobject_cast<QWidget*>(controlOf(sheet)) : nullptr;
    if (!tabs || !page || tabs->indexOf(page) < 0)
        throw EConvertError(QStringLiteral("Invalid property value"));
    formcontrols::SetProperty(tabs, kindOf(object), QStringLiteral("TabIndex"), Variant(int32_t(tabs->indexOf(page))));
}

// A button's (a menu item's) click, as the user's.
void controlClick(void*, TatVirtualMachine& m)
{
    QObject* control = controlOf(componentArg(m));
    if (auto* button = qobject_cast<QAbstractButton*>(control))
        button->click();
    else if (auto* item = qobject_cast<QAction*>(control))
        item->trigger();
}

// The items of a menu or of a menu item, in their order.
std::vector<QAction*> menuItemsOf(QObject* control)
{
    std::vector<QAction*> items;
    QWidget* menu = qobject_cast<QWidget*>(control);
    if (auto* item = qobject_cast<QAction*>(control))
        menu = item->menu();
    if (menu)
        for (QAction* a : menu->actions())
            if (formcontrols::KindOf(a) == Kind::MenuItem)
                items.push_back(a);
    return items;
}

void menuCount(void*, TatVirtualMachine& m)
{
    m.ReturnOutputArg(Variant(int32_t(menuItemsOf(controlOf(componentArg(m))).size())));
}

Variant menuItemAt(TComponent* menu, int index)
{
    const std::vector<QAction*> items = menuItemsOf(controlOf(menu));
    if (index < 0 || index >= int(items.size()))
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return objectOrNil(componentOf(formOfControl(menu), items[size_t(index)]));
}

void menuItem(void*, TatVirtualMachine& m)
{
    TComponent* menu = componentArg(m);
    m.ReturnOutputArg(menuItemAt(menu, m.GetArrayIndexAsInteger(0)));
}

// A menu's Items: the root of its items, which is the menu itself here
// (with Count and the items by index); Items[i] bound at run time is the
// item.
void menuItems(void*, TatVirtualMachine& m)
{
    TComponent* menu = componentArg(m);
    const TSimplifiedCode* r = m.CurrentInstruction();
    m.ReturnOutputArg(r && r->vInteger1 == 1 ? menuItemAt(menu, m.GetArrayIndexAsInteger(0)) : ObjectToVariant(menu));
}

// The script forms shown modally now, the innermost last.
std::vector<QPointer<QWidget>>& modalForms()
{
    static std::vector<QPointer<QWidget>> forms;
    return forms;
}

// While a form is shown modally, F7, F8 and F9 pressed in it step into,
// step over and resume its script when that is paused, and Ctrl+F2 ends
// the run (the debugger's Script reset): the keys of the debugger's own
// window do not reach it while the form has the keyboard. A host that
// debugs the script carries each command out as its own action does (so
// its watches, execution point and actions follow), and takes Ctrl+F2 also
// while the script runs (an event routine that never ends); without one
// the scripter's own command acts on a paused script.
//
// When the host's windows stay usable (a debugger's), the form is not
// modal for the platform: it holds off the user's input to the script's
// other windows itself, as the platform's modal state would for every
// window of the program.
class ModalDebugKeys : public QObject {
public:
    ModalDebugKeys(QWidget* window, TatCustomScripter* scripter, std::shared_ptr<TScriptForm::HandlerState> state,
                   bool holdOffOthers)
        : FWindow(window), FScripter(scripter), FState(std::move(state)), FHoldOffOthers(holdOffOthers)
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!FState->alive || !FWindow)
            return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget)
            return false;
        if (FHoldOffOthers && heldOff(widget, event))
            return true;
        if (event->type() != QEvent::KeyPress || !FScripter
            || (widget != FWindow && !FWindow->isAncestorOf(widget)))
            return false;
        const auto* keyEvent = static_cast<const QKeyEvent*>(event);
        const int key = keyEvent->key();
        const bool reset = key == Qt::Key_F2 && keyEvent->modifiers() == Qt::ControlModifier;
        if (!reset
            && ((key != Qt::Key_F7 && key != Qt::Key_F8 && key != Qt::Key_F9)
                || keyEvent->modifiers() != Qt::NoModifier))
            return false;
        try {
            if (!FScripter->Running())
                return false;
            const bool paused = FScripter->Paused();
            if (!paused && !reset)
                return false;
            const TDebugCommand command = reset           ? TDebugCommand::Reset
                                          : key == Qt::Key_F7 ? TDebugCommand::TraceIntoLine
                                          : key == Qt::Key_F8 ? TDebugCommand::StepOverLine
                                                              : TDebugCommand::Resume;
            IMachineUserInterface* ui = FScripter->UserInterface();
            if (ui && ui->DebugCommand(command))
                return true;
            if (!paused)
                return false;
            switch (command) {
            case TDebugCommand::Reset: FScripter->Halt(); break;
            case TDebugCommand::TraceIntoLine: FScripter->DebugTraceIntoLine(); break;
            case TDebugCommand::StepOverLine: FScripter->DebugStepOverLine(); break;
            case TDebugCommand::Resume: FScripter->SetPaused(false); break;
            }
        } catch (...) {
            // No error crosses the event loop; the key stays handled.
        }
        return true;
    }

private:
    // The user's input to another script form (not one of this form's own
    // windows), while this form is the innermost modal one: dropped, and a
    // form the window manager activated gives the keyboard back.
    bool heldOff(QWidget* widget, QEvent* event)
    {
        if (!event->spontaneous() || modalForms().empty() || modalForms().back() != FWindow)
            return false;
        switch (event->type()) {
        case QEvent::MouseButtonPress: case QEvent::MouseButtonRelease: case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove: case QEvent::Wheel: case QEvent::KeyPress: case QEvent::KeyRelease:
        case QEvent::ShortcutOverride: case QEvent::ContextMenu: case QEvent::Close: case QEvent::TouchBegin:
        case QEvent::TouchUpdate: case QEvent::TouchEnd: case QEvent::TabletPress: case QEvent::TabletRelease:
        case QEvent::WindowActivate:
            break;
        default:
            return false;
        }
        QWidget* window = widget->window();
        if (window == FWindow || formcontrols::KindOf(window) != Kind::Form)
            return false;
        if (event->type() == QEvent::WindowActivate) {
            QTimer::singleShot(0, FWindow, [w = FWindow] {
                if (w) {
                    w->raise();
                    w->activateWindow();
                }
            });
            return false;
        }
        if (event->type() == QEvent::Close)
            event->ignore();
        return true;
    }

    QPointer<QWidget> FWindow;
    TatCustomScripter* FScripter;
    std::shared_ptr<TScriptForm::HandlerState> FState;
    bool FHoldOffOthers;
};

// What a program that starts without widgets runs before its first form
// (set by InitScriptEngine).
std::function<bool()> g_widgetsNeeded;

// Forms are widgets: without a widget application (a program that made
// none, and got none when its first form came) a form is a run-time error,
// never the end of the process.
void requireWidgets()
{
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    if (!QCoreApplication::instance() && g_widgetsNeeded && g_widgetsNeeded()
        && qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    RaiseRuntimeError(QStringLiteral("Script forms cannot be shown: there is no display"));
}

class TWidgetScriptFormFactory : public TScriptFormFactory {
public:
    TComponent* CreateScriptForm(TComponent* owner, TatVirtualMachine& machine) override
    {
        requireWidgets();
        return TScriptForm::CreateForScript(owner, machine);
    }
    TComponent* CreateTemplateForm(TatScript* script, const QString& formResource) override
    {
        requireWidgets();
        TatCustomScripter* scripter = script->Scripter();
        if (scripter)
            RegisterScriptFormClasses(scripter);
        auto form = std::make_unique<TScriptForm>();
        form->SetTemplateForm(true);
        form->SetDesignScript(script);
        try {
            form->LoadFormResource(formResource, scripter && scripter->LoadFormEvents());
        } catch (const Exception& e) {
            // A form file's error names the file and its line.
            if (!script->DesignFormResource().isEmpty() || script->DeclaredFormFileName().isEmpty())
                throw;
            QString text = e.message();
            const QLatin1String parsing("Form description ");
            if (e.inheritsFrom("EParserError") && text.startsWith(parsing))
                text.remove(0, parsing.size());   // "line N: ..."
            else
                text = QStringLiteral("line %1: %2").arg(form->ReadingLine()).arg(text);
            const std::unique_ptr<Exception> named(e.clone());
            named->setMessage(QStringLiteral("Form file \"%1\" %2").arg(script->DeclaredFormFileName(), text));
            named->raise();
        }
        return form.release();
    }
    TComponent* NewForm() override
    {
        requireWidgets();
        return new TScriptForm();
    }
};

} // namespace

// ---------------------------------------------------------------------------
// Controls

TScriptControl::TScriptControl(TComponent* owner, QObject* control) : TComponent(owner), FControl(control) {}

TScriptControl::~TScriptControl()
{
    // From now on its events run no handler.
    markDestroying();
    QObject* control = FControl.data();
    // The controls on it go with it. (While its form is freed it has no
    // owner: the form sees to all its controls.) What follows runs handlers
    // (of the controls on it, of its parent as it goes), which may free the
    // form: it does not free this one again.
    if (auto* form = dynamic_cast<TScriptForm*>(Owner()); form && control) {
        std::vector<std::pair<TComponent*, uint64_t>> on;
        for (int i = 0; i < form->ComponentCount(); ++i) {
            auto* other = dynamic_cast<TScriptControl*>(form->Components(i));
            for (QObject* o = other && other != this && other->Control() ? other->Control()->parent() : nullptr; o;
                 o = o->parent())
                if (o == control) {
                    on.emplace_back(other, rtti::live::serial(other));
                    break;
                }
        }
        // Each goes once: one freed already went with another.
        for (const auto& [other, serial] : on)
            if (rtti::live::serial(other) == serial)
                delete other;
    }
    if (!control) {
        // With its form the window has already gone.
    } else if (gHandlersRunning > 0) {
        formcontrols::Retire(control);
        std::vector<std::unique_ptr<TControlParts>> parts;
        parts.push_back(std::move(FParts));
        leaveBehind(control, std::move(parts));
    } else {
        delete control;
    }
}

std::unique_ptr<TControlParts> TScriptControl::TakeParts() { return std::move(FParts); }

QWidget* TScriptControl::Widget() const { return qobject_cast<QWidget*>(FControl.data()); }

TControlParts& TScriptControl::Parts()
{
    if (!FParts)
        FParts = std::make_unique<TControlParts>();
    return *FParts;
}

// ---------------------------------------------------------------------------
// Forms

namespace {
// Shown without a size, a window takes the size its controls need: no
// more than a screen holds (8K is 7680 by 4320).
constexpr int MaxWindowSize = 8192;
} // namespace

TScriptForm::TScriptForm(TComponent* owner) : TScriptFormBase(owner), FWindow(std::make_unique<QWidget>())
{
    FWindow->setProperty(formcontrols::ClassProperty, int(Kind::Form));
    FWindow->setVisible(false);
    FWindow->setMaximumSize(MaxWindowSize, MaxWindowSize);
    FKeys = new KeyDispatcher(FWindow.get());
    new DragTracker(FWindow.get(), this, FHandlers);
    FSaved = new formwidgets::SavedLists(FWindow.get());
    FSaved->props << QStringLiteral("Visible=False");
}

QStringList& TScriptForm::SaveProps() { return FSaved->props; }
QStringList& TScriptForm::SaveEvents() { return FSaved->events; }

QStringList* formwidgets::SavedLists::list(const QString& name)
{
    if (names::sameText(name, u"SaveProps"))
        return &props;
    if (names::sameText(name, u"SaveEvents"))
        return &events;
    return nullptr;
}

TScriptForm::~TScriptForm()
{
    // Its OnDestroy may free its owner, which does not free it again.
    markDestroying();
    // As the platform's forms do, the form's OnCreate and OnDestroy leave
    // their errors to the application: reported, and the form is made (or
    // freed) all the same.
    if (FOnDestroy) {
        const TatVirtualMachine::TApplicationEvents application;
        FOnDestroy();
    }
    const bool handlerRunning = FHandlers->running > 0;
    FHandlers->alive = false;
    if (TatScript* run = FRunScript; run && !run->Destroying()) {
        FRunScript = nullptr;
        run->SetServedObject(nullptr);
        TatVirtualMachine* m = run->VirtualMachine();
        if (run->Collection() && !(m && m->Running())) {
            run->Collection()->Delete(run);
        } else {
            // A run script whose machine runs (the form freed by its own
            // code) stays with the scripter: what it does with the form
            // from now on is a run-time error, not a call on a freed form.
            const QString name = Name().isEmpty() ? run->ScriptInfo()->ScriptClassName() : Name();
            run->RetireInstance(this, QStringLiteral("Form %1 was freed").arg(name));
            if (handlerRunning)
                FHandlers->runScript = run;
        }
    }
    if (gHandlersRunning > 0) {
        // The window, with the control whose event runs the handler, and
        // the parts of the form and its controls are left behind; the
        // controls leave their widgets to it.
        QWidget* window = FWindow.release();
        window->hide();
        for (QTimer* timer : window->findChildren<QTimer*>())
            timer->stop();
        std::vector<std::unique_ptr<TControlParts>> parts;
        parts.push_back(std::move(FParts));
        for (int i = 0; i < ComponentCount(); ++i)
            if (auto* control = dynamic_cast<TScriptControl*>(Components(i))) {
                // One a script made and placed nowhere is no part of the window.
                if (QObject* o = control->Control(); o && !o->parent())
                    leaveBehind(o, {});
                parts.push_back(control->TakeParts());
                control->ForgetControl();
            }
        leaveBehind(window, std::move(parts));
    } else {
        FWindow.reset();
    }
}

TControlParts& TScriptForm::Parts()
{
    if (!FParts)
        FParts = std::make_unique<TControlParts>();
    return *FParts;
}

TScriptForm* TScriptForm::CreateForScript(TComponent* owner, TatVirtualMachine& machine)
{
    auto* form = new TScriptForm(owner);
    try {
        TatScript* run = CreateFormInstanceScript(machine, form);
        form->FRunScript = run;
        TatCustomScripter* scripter = run->Scripter();
        RegisterScriptFormClasses(scripter);
        form->LoadFormResource(run->ScriptInfo()->FormResource(), scripter->LoadFormEvents());
    } catch (const EFormEventRoutine& e) {
        // An error of the statement that creates the form.
        delete form;
        machine.RuntimeError(e.message());
    } catch (...) {
        delete form;
        throw;
    }
    if (form->FOnCreate) {
        const TatVirtualMachine::TApplicationEvents application;
        form->FOnCreate();
    }
    return form;
}

void TScriptForm::Show()
{
    // Laying the form out may run handlers, which may free it.
    const formlife::Held held{this};
    if (!FWindow->isVisible())
        formcontrols::PrepareShow(FWindow.get());
    if (held)
        FWindow->show();
}

void TScriptForm::Hide() { FWindow->hide(); }

void TScriptForm::Release()
{
    // Hiding moves the focus: the handlers of that may free the form.
    const formlife::Held held{this};
    FWindow->hide();
    if (!held)
        return;
    QTimer::singleShot(0, QCoreApplication::instance(), [state = FHandlers, form = this]() {
        if (state->alive)
            delete form;
    });
}

int TScriptForm::ModalResult() const { return FWindow->property(formcontrols::ModalResultProperty).toInt(); }

void TScriptForm::SetModalResult(int value) { FWindow->setProperty(formcontrols::ModalResultProperty, value); }

QWidget* ModalScriptFormWindow()
{
    auto& forms = modalForms();
    for (auto it = forms.rbegin(); it != forms.rend(); ++it)
        if (*it && (*it)->isVisible())
            return *it;
    return nullptr;
}

int TScriptForm::ShowModal(TatVirtualMachine* caller)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return kMrCancel;
    // The form may be freed by a handler while it is up: what is read after
    // the loop is checked against the shared state first.
    const std::shared_ptr<HandlerState> state = FHandlers;
    TatScript* script = FRunScript ? FRunScript : FDesignScript;
    TatCustomScripter* scripter = script ? script->Scripter() : nullptr;
    IMachineUserInterface* ui = scripter ? scripter->UserInterface() : nullptr;
    const bool hostStaysUsable = ui && ui->HostWindowsStayUsable();
    ModalDebugKeys keys(FWindow.get(), scripter, state, hostStaysUsable);
    app->installEventFilter(&keys);
    modalForms().emplace_back(FWindow.get());
    struct Unlist {
        QWidget* window;
        ~Unlist()
        {
            auto& forms = modalForms();
            forms.erase(std::remove_if(forms.begin(), forms.end(),
                                       [this](const QPointer<QWidget>& w) { return !w || w == window; }),
                        forms.end());
        }
    } unlist{FWindow.get()};
    SetModalResult(0);
    FModal = true;
    FWindow->setWindowModality(hostStaysUsable ? Qt::NonModal : Qt::ApplicationModal);
    formcontrols::PrepareShow(FWindow.get());
    if (state->alive)
        FWindow->show();
    // The events showing the form raises are the statement's: one that
    // fails ends the wait (its error leaves the statement). Those the wait
    // delivers are the application's, and so are those of closing the form
    // for its modal result (an error there keeps it up without a result).
    while (state->alive && FWindow->isVisible() && !(caller && caller->Halted())
           && !TatVirtualMachine::EventFailed()) {
        const TatVirtualMachine::TApplicationEvents application;
        if (ModalResult() != 0) {
            // A modal result closes the form as its close box does: the
            // close query may refuse and the close event keep it open, and
            // then the form stays up without a result.
            FWindow->close();
            if (!state->alive || !FWindow->isVisible())
                break;
            SetModalResult(0);
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    app->removeEventFilter(&keys);
    if (!state->alive)
        return kMrCancel;
    FModal = false;
    FWindow->hide();
    FWindow->setWindowModality(Qt::NonModal);
    if (ModalResult() == 0)
        SetModalResult(kMrCancel);
    return ModalResult();
}

namespace {

using OnEvent = std::function<void(const QString& component, Kind, const TFormProperty&)>;

// Qt keeps a thread's timers in one list, searched from its start when a
// timer stops or starts again, and an item view starts its own again at
// each change of its geometry: with the timers of every control read so
// far still waiting for the event loop, reading a form is quadratic in its
// controls. The zero-time timers of a control's widgets run as it is read,
// doing now the layout they would do at the next turn of the loop.
//
// Posted events are kept in one list as well, which a layout's request to
// lay out its widget searches whole when the widget has an event waiting,
// as every new widget has: its request to be polished. Polishing is what
// showing a widget (or asking its size) does anyway, so those requests
// are dropped as a control is read, and so are the requests of its hidden
// widgets to lay out their layouts, which showing them does too. The calls
// a scroll area's scroll bars queue for it as their ranges change (to show
// or hide them) are made now, as the loop's next turn would make them:
// waiting, dozens for each item view, they made every later search of the
// list longer.
void runDueTimers(QObject* control)
{
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    QList<QWidget*> widgets = control->findChildren<QWidget*>();
    if (control->isWidgetType())
        widgets.append(static_cast<QWidget*>(control));
    QCoreApplication::removePostedEvents(nullptr, QEvent::PolishRequest);
    for (QWidget* w : widgets) {
        for (const QAbstractEventDispatcher::TimerInfo& t : dispatcher->registeredTimers(w))
            if (t.interval == 0) {
                QTimerEvent e(t.timerId);
                QCoreApplication::sendEvent(w, &e);
            }
        if (w->layout() && !w->isVisible())
            QCoreApplication::removePostedEvents(w, QEvent::LayoutRequest);
        if (qobject_cast<QAbstractScrollArea*>(w))
            QCoreApplication::sendPostedEvents(w, QEvent::MetaCall);
    }
}

// Builds the controls of a description under a parent widget.
// taken: the names of the form's components so far, upper-cased (looked up
// at once: thousands of controls would otherwise take quadratic time).
void readControls(TScriptForm* form, QObject* parent, Kind parentKind, const TFormObject& object, const OnEvent& onEvent,
                  QSet<QString>& taken)
{
    for (const auto& child : object.children) {
        form->SetReadingLine(child->line);
        const Kind kind = formcontrols::KindOfClassName(child->className);
        if (kind == Kind::None)
            throw EReadError(QStringLiteral("Class %1 not found").arg(child->className));
        if (const QString error = formcontrols::PlacementError(kind, parentKind, child->name); !error.isEmpty())
            throw EReadError(error);
        if (!formcontrols::NonVisual(kind) && !qobject_cast<QWidget*>(parent))
            throw EReadError(QStringLiteral("Control %1 has no parent that can hold it").arg(child->name));
        if (!child->name.isEmpty()) {
            const QString key = names::upperAscii(child->name);
            if (taken.contains(key))
                throw EReadError(QStringLiteral("A component named %1 already exists").arg(child->name));
            taken.insert(key);
        }
        QObject* control = formcontrols::NewControl(kind, parent, form->Window());
        control->setObjectName(child->name);
        for (const formcontrols::ControlClass& c : formcontrols::ControlClasses())
            if (c.kind == kind)
                c.make(form, control)->SetName(child->name);
        for (const TFormProperty& p : child->properties) {
            form->SetReadingLine(p.line);
            if (names::startsWithText(p.name, u"On") && !p.name.contains(u'.'))
                onEvent(child->name, kind, p);
            else
                readProperty(form, control, kind, child->name, p);
        }
        runDueTimers(control);
        if (!child->children.empty())
            readControls(form, formcontrols::ContainerOf(kind, control), kind, *child, onEvent, taken);
    }
}

// "SaveProps.Strings" and "SaveEvents.Strings" of a description's form:
// the form's list they set; nullptr for the other properties.
QStringList* savedLinesOf(formwidgets::SavedLists& saved, const TFormProperty& p)
{
    const qsizetype dot = p.name.indexOf(u'.');
    if (dot < 0 || !is(p.name.mid(dot + 1), "Strings"))
        return nullptr;
    QStringList* lines = saved.list(p.name.left(dot));
    if (lines && p.value.kind != TFormValue::List)
        throw EReadError(QStringLiteral("Invalid property value %1").arg(p.name));
    return lines;
}

// A saved property's text as the value of its property. The property
// converts a text by its type: a number, a name of one of its values, a
// component's name, or the text itself. A set is written "[a,b]" (the
// brackets may be left out): its names are split at the commas as they
// stand, so a name with a blank before it is no name and is left out, as
// is any part that names no value; a text shorter than 3 characters is the
// empty set. A text property takes any text as it is.
Variant savedValue(const QObject* window, const QString& name, const QString& text)
{
    Variant current;
    if (!formcontrols::GetProperty(window, Kind::Form, name, current) || current.isString())
        return Variant(text);
    // Boolean is the enumeration of False and True.
    if (current.vt() == varBoolean && (is(text, "True") || is(text, "False")))
        return Variant(is(text, "True"));
    QString inner = text;
    const bool bracketed = inner.startsWith(u'[');
    if (bracketed)
        inner.remove(0, 1);
    if (inner.endsWith(u']'))
        inner.chop(1);
    if (!bracketed && !inner.contains(u','))
        return Variant(text);   // a number, one name, or none
    std::vector<Variant> names;
    if (text.size() >= 3)
        for (const QString& part : inner.split(u','))
            for (const auto& [value, ordinal] : formcontrols::ValueConstants())
                if (is(part, value)) {
                    names.emplace_back(part);
                    break;
                }
    return Variant::arrayOf(std::move(names));
}

} // namespace

void TScriptForm::LoadFormResource(const QString& text, bool loadEvents)
{
    const std::unique_ptr<TFormObject> root = ParseFormText(text);
    FReadingLine = root->line;
    if (!root->name.isEmpty())
        SetName(root->name);
    FWindow->setObjectName(root->name);
    // The routine a form file names for an event of a form made by a
    // script must be one of its script's that can handle the event: else an
    // error names the form file, the line, the event and the routine.
    auto checkEventRoutine = [&](const QString& target, Kind kind, const EventDef& def, const TFormProperty& p) {
        const QString& routine = p.value.text;
        const TatRoutineInfo* info = FRunScript->ScriptInfo()->RoutineByName(routine);
        const QString problem =
            info ? tooManyParameters(*info, kind, def, target)
                 : QStringLiteral("%1.%2: Subroutine '%3' does not exist in script").arg(target, QLatin1String(def.name), routine);
        if (problem.isEmpty())
            return;
        const TatScript* base = FRunScript->BaseScript() ? FRunScript->BaseScript() : FRunScript;
        const QString where = base->DeclaredFormFileName().isEmpty() || !base->DesignFormResource().isEmpty()
                                  ? QStringLiteral("Form description")
                                  : QStringLiteral("Form file \"%1\"").arg(base->DeclaredFormFileName());
        throw EFormEventRoutine(QStringLiteral("%1 line %2: %3").arg(where).arg(p.line).arg(problem));
    };
    auto onEvent = [&](const QString& component, Kind kind, const TFormProperty& p) {
        const EventDef* def = findEvent(kind, p.name);
        if (!def || p.value.kind != TFormValue::Identifier)
            propertyError(component, p.name);
        if (!loadEvents)
            return;
        if (FRunScript)
            checkEventRoutine(component == u"Self" && !Name().isEmpty() ? Name() : component, kind, *def, p);
        SaveEvents() << QStringLiteral("%1.%2=%3").arg(component, p.name, p.value.text);
    };
    for (const TFormProperty& p : root->properties) {
        FReadingLine = p.line;
        if (names::startsWithText(p.name, u"On") && !p.name.contains(u'.'))
            onEvent(QStringLiteral("Self"), Kind::Form, p);
        else if (QStringList* saved = savedLinesOf(*FSaved, p))
            *saved = p.value.items;   // the lines are assigned
        else
            readProperty(this, FWindow.get(), Kind::Form, root->name, p);
    }
    QSet<QString> taken;
    for (int i = 0; i < ComponentCount(); ++i)
        if (!Components(i)->Name().isEmpty())
            taken.insert(names::upperAscii(Components(i)->Name()));
    formcontrols::ReadingForm(FWindow.get(), true);
    try {
        readControls(this, FWindow.get(), Kind::Form, *root, onEvent, taken);
    } catch (...) {
        formcontrols::ReadingForm(FWindow.get(), false);
        throw;
    }
    formcontrols::FinishLoading(FWindow.get());
    bindSavedEvents();
    // A definition form runs no handlers: its timers stay still.
    if (FRunScript)
        formcontrols::StartTimers(FWindow.get());

    // Saved properties: Position and BorderStyle last; names without a
    // property of the form are skipped.
    const QStringList props = SaveProps();
    for (int pass = 0; pass < 2; ++pass)
        for (const QString& line : props) {
            const qsizetype eq = line.indexOf(u'=');
            const QString name = eq < 0 ? line : line.left(eq);
            const bool late = is(name, "Position") || is(name, "BorderStyle");
            if (late == (pass == 1))
                formcontrols::SetProperty(FWindow.get(), Kind::Form, name,
                                          savedValue(FWindow.get(), name, eq < 0 ? QString() : line.mid(eq + 1)));
        }
}

namespace {

// Runs the OnUpdate handlers of a form's actions when the form has taken
// input or is shown and before its menus open: the moments the state of
// the actions can have changed.
class ActionUpdater : public WindowEvents {
public:
    explicit ActionUpdater(QWidget* window) : WindowEvents(window), FWindow(window)
    {
        for (QMenu* menu : window->findChildren<QMenu*>())
            QObject::connect(menu, &QMenu::aboutToShow, this, [this] { run(); });
    }
    std::vector<std::function<void()>> updates;

protected:
    bool windowEvent(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonRelease: case QEvent::KeyRelease: case QEvent::Show: {
            auto* w = qobject_cast<QWidget*>(watched);
            if (w && FWindow && (w == FWindow || FWindow->isAncestorOf(w)) && !FQueued) {
                FQueued = true;
                QTimer::singleShot(0, this, [this] { run(); });
            }
            break;
        }
        default: break;
        }
        return false;
    }

private:
    void run()
    {
        FQueued = false;
        for (const auto& update : updates)
            update();
    }
    QPointer<QWidget> FWindow;
    bool FQueued = false;
};

// The node events of a tree view: OnChanging, OnExpanding and OnCollapsing
// ask before the change stands (Qt has made it when it tells: a refused
// one is undone without a signal), then OnChange, OnExpanded, OnCollapsed.
class TreeEvents : public QObject {
public:
    using NodeFire = std::function<void(QTreeWidgetItem*)>;
    using AskFire = std::function<bool(QTreeWidgetItem*)>;
    explicit TreeEvents(QTreeWidget* tree) : QObject(tree), FTree(tree)
    {
        QObject::connect(tree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* now, QTreeWidgetItem* before) {
            if (FBusy)
                return;
            // The handlers may delete the nodes (or free the tree). A node
            // deleted by OnChanging is not told of as the one made current
            // (its deletion told of a change of its own).
            const formlife::HeldItem was(before), next(now);
            if (changing && !changing(now)) {
                undo([&] { FTree->setCurrentItem(was.get()); });
                // The click that made the change selects its node after
                // this: the selection goes back once the click is done.
                const QPersistentModelIndex keep = was ? FTree->indexFromItem(was.get()) : QModelIndex();
                QTimer::singleShot(0, FTree, [this, keep] {
                    if (!keep.isValid())
                        return;
                    undo([&] {
                        FTree->selectionModel()->setCurrentIndex(keep, QItemSelectionModel::ClearAndSelect
                                                                            | QItemSelectionModel::Rows);
                    });
                });
                return;
            }
            if (changed && (!now || next))
                changed(next.get());
        });
        QObject::connect(tree, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) {
            if (FBusy)
                return;
            const formlife::HeldItem node(item);
            if (expanding && !expanding(item)) {
                if (node)
                    undo([&] { node.get()->setExpanded(false); });
                return;
            }
            if (expanded && node)
                expanded(node.get());
        });
        QObject::connect(tree, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* item) {
            if (FBusy)
                return;
            const formlife::HeldItem node(item);
            if (collapsing && !collapsing(item)) {
                if (node)
                    undo([&] { node.get()->setExpanded(true); });
                return;
            }
            if (collapsed && node)
                collapsed(node.get());
        });
    }
    AskFire changing, expanding, collapsing;
    NodeFire changed, expanded, collapsed;

private:
    void undo(const std::function<void()>& change)
    {
        FBusy = true;
        change();
        FBusy = false;
    }
    QTreeWidget* FTree;
    bool FBusy = false;
};

// A var argument's Boolean after the handler.
bool asked(const Fire& fire, std::vector<TVarRec> args, Variant& answer)
{
    fire(args);
    return VariantToBoolean(answer);
}

} // namespace

namespace {

// The routines bound to the events of a control (of the form's window):
// one slot per event, which a routine assigned again takes over (an empty
// one: none runs).
class EventSlots : public QObject {
public:
    explicit EventSlots(QObject* control) : QObject(control) {}
    // A routine with where it is declared in its script.
    struct Routine {
        QString name;
        int row = 0, col = 0;
    };
    struct Slot {
        std::shared_ptr<Routine> routine;
        Fire fire;
    };
    std::map<QString, Slot> events;   // by the event's name as the table spells it
    // The handler of the event when a routine is bound to it.
    const Fire* bound(const char* event) const
    {
        const auto it = events.find(QLatin1String(event));
        return it != events.end() && !it->second.routine->name.isEmpty() ? &it->second.fire : nullptr;
    }
};

// The routine of the run script (where it is declared, for an error that
// can name no instruction of it).
EventSlots::Routine routineOf(TatScript* run, const QString& name)
{
    EventSlots::Routine routine{name};
    if (const TatRoutineInfo* info = name.isEmpty() ? nullptr : run->ScriptInfo()->RoutineByName(name))
        run->GetInstructionRowCol(info->DeclarationInstruction(), routine.row, routine.col);
    return routine;
}

} // namespace

// The saved events bound to the run script's routines.
void TScriptForm::bindSavedEvents()
{
    if (!FRunScript || !FRunScript->Scripter())
        return;
    for (const QString& line : SaveEvents()) {
        const qsizetype eq = line.indexOf(u'=');
        const qsizetype dot = line.indexOf(u'.');
        if (eq < 0 || dot < 0 || dot > eq)
            continue;
        const QString component = line.left(dot);
        TComponent* target = component.toUpper() == u"SELF" ? this : FindComponent(component);
        BindEvent(target, line.mid(dot + 1, eq - dot - 1), line.mid(eq + 1));
    }
}

QString TScriptForm::BoundRoutine(TComponent* target, const QString& event) const
{
    QObject* control = controlOf(target);
    const EventDef* def = findEvent(kindOf(target), event);
    const EventSlots* bound = control ? formwidgets::HelperOf<EventSlots>(control) : nullptr;
    if (!def || !bound)
        return QString();
    const auto it = bound->events.find(QLatin1String(def->name));
    return it != bound->events.end() ? it->second.routine->name : QString();
}

void TScriptForm::BindEvent(TComponent* target, const QString& event, const QString& routine)
{
    QObject* control = controlOf(target);
    const Kind kind = kindOf(target);
    const EventDef* def = findEvent(kind, event);
    if (!control || !def || !FRunScript)
        return;
    // A routine that takes more than the event passes would read arguments
    // nobody gave it.
    if (const TatRoutineInfo* info = routine.isEmpty() ? nullptr : FRunScript->ScriptInfo()->RoutineByName(routine))
        if (const QString problem =
                tooManyParameters(*info, kind, *def, target->Name().isEmpty() ? QStringLiteral("Self") : target->Name());
            !problem.isEmpty())
            throw EInvalidOperation(problem);
    auto* bound = formwidgets::HelperOf<EventSlots>(control);
    if (!bound)
        bound = new EventSlots(control);
    const QString name = QLatin1String(def->name);
    if (is(name, "OnChange"))
        control->setProperty(formcontrols::ChangeHandledProperty, !routine.isEmpty());
    if (const auto it = bound->events.find(name); it != bound->events.end()) {
        *it->second.routine = routineOf(FRunScript, routine);
        if (is(name, "OnClick") || is(name, "OnExecute"))
            control->setProperty(formcontrols::OwnClickProperty, !routine.isEmpty());
        return;
    }
    auto slot = std::make_shared<EventSlots::Routine>(routineOf(FRunScript, routine));
    auto* keys = static_cast<KeyDispatcher*>(FKeys);
    std::shared_ptr<HandlerState> state = FHandlers;
    TatScript* run = FRunScript;
    TScriptForm* form = this;
    // The routine gets as many of the event's arguments (the sender
    // first) as it takes; var arguments come back changed.
    // A control freed (or being freed) runs no handler.
    auto live = [state, target, serial = rtti::live::serial(target)] {
        return state->alive && rtti::live::serial(target) == serial && !target->ComponentDestroying();
    };
    // The objects of a view's item and of a collection's item, for the
    // arguments of an event (none once the control has gone).
    auto itemOf = [target, live](QTreeWidgetItem* item) -> TObject* { return live() ? ViewItemOf(target, item) : nullptr; };
    auto collectionItem = [target, live](const QString& name, int index) -> TObject* {
        return live() ? CollectionItemOf(target, name, index) : nullptr;
    };
    // Events Qt raises as it paints or lays out the control (or asks it for
    // texts meanwhile): their handlers may not change its items, which Qt
    // goes on with.
    const bool painting = kPaintArgs.count(def->args) > 0;
    Fire fire = [state, run, slot, target, form, live, painting, widget = QPointer<QObject>(control)](
                    std::vector<TVarRec>& args) {
        const QString routine = slot->name;
        if (!live())
            return false;
        const formlife::ItemsChange steady(painting ? widget.data() : nullptr, true);
        const formlife::Painting paint(painting ? widget.data() : nullptr);
        if (routine.isEmpty())
            return true;
        // An event a statement of a script sets off (through the host
        // routine it calls) runs inside that statement, which its error
        // leaves; one the event loop delivers, and a paint, are the
        // application's, whose errors are reported. Once an event of the
        // statement has failed, no handler runs until the error has left
        // it (a sort's comparisons, the deletions of a clearing).
        TatVirtualMachine* caller = painting ? nullptr : TatVirtualMachine::EventCaller();
        if (caller && TatVirtualMachine::EventFailed())
            return false;
        // Raised inside a try-except of the statement's, the error is that
        // try's as it is.
        const bool caught = caller && caller->InTryExcept() > 0;
        args.insert(args.begin(), TVarRec(static_cast<TObject*>(target)));
        ++state->running;
        ++gHandlersRunning;
        state->result = Variant();
        bool ran = false;
        try {
            // A unit the form's code uses was compiled again: that code is
            // gone. The error is the form unit's, at the event's routine.
            if (!run->Compiled())
                if (TatCustomScripter* scripter = run->Scripter())
                    scripter->DoRuntimeErrorAt(QStringLiteral("The script of form %1 was replaced").arg(form->Name()),
                                               run->BaseScript() ? run->BaseScript() : run, slot->row, slot->col);
            // A handler whose run ended with the script's stack overflow
            // (handlers raising their events again, through any number of
            // forms) leaves the outer ones: no handler starts until the
            // outermost has returned, as if the error had left them all.
            if (gOverflowed)
                throw EAbort();
            const TatRoutineInfo* info = run->ScriptInfo()->RoutineByName(routine);
            const size_t count = info ? std::min(size_t(std::max(info->ArgCount(), 0)), args.size()) : 0;
            // No try of the code the event interrupted takes its error (of
            // the statement that set it off: its try-except, if any).
            TatVirtualMachine* machine = run->VirtualMachine();
            const TatVirtualMachine::TTryScope tries(*machine, caught);
            state->result = machine->ExecuteSubroutine(routine, std::span<const TVarRec>(args.data(), count));
            ran = true;
        } catch (const EatScripterRuntime& e) {
            // The scripter has reported the error to its host.
            gOverflowed = gOverflowed || ranOutOfStack(run->VirtualMachine());
            if (caller)
                caller->SetEventError(e);
        } catch (const EAbort& e) {
            // A silent abort (or an error its host chose not to show).
            gOverflowed = gOverflowed || ranOutOfStack(run->VirtualMachine());
            if (caller)
                caller->SetEventError(e);
        } catch (const Exception& e) {
            // An error the statement's try-except takes as it is, or one
            // before the routine ran (no room left for it on the native
            // stack, too many nested calls): reported here, where the
            // script stands when it raised the event again, else at the
            // event's routine.
            gOverflowed = gHandlersRunning > 1 && dynamic_cast<const EStackOverflow*>(&e);
            if (caught) {
                caller->SetEventError(e);
            } else {
                try {
                    if (TatCustomScripter* scripter = run->Scripter()) {
                        const TatVirtualMachine* m = run->VirtualMachine();
                        if (m && m->Running() && m->CurrentInstruction())
                            scripter->DoRuntimeError(e.message(), run);
                        scripter->DoRuntimeErrorAt(e.message(), run, slot->row, slot->col);
                    }
                } catch (const Exception& reported) {
                    if (caller)
                        caller->SetEventError(reported);
                } catch (...) {
                }
            }
        } catch (...) {
        }
        handlerEnds();
        if (--state->running == 0 && !state->alive) {
            // The form was freed meanwhile: its run script goes now that no
            // handler of it runs.
            TatScript* left = std::exchange(state->runScript, nullptr);
            TatVirtualMachine* m = left ? left->VirtualMachine() : nullptr;
            if (left && left->Collection() && !(m && m->Running()))
                left->Collection()->Delete(left);
        }
        return ran;
    };
    bound->events[name] = {slot, fire};
    auto notify = [fire]() {
        std::vector<TVarRec> args;
        fire(args);
    };
    auto relay = [&](QObject* watched, std::initializer_list<QEvent::Type> types) {
        new EventRelay(watched, types, [notify](QEvent*) {
            notify();
            return false;
        });
    };
    // An OnChanging handler with its var AllowChange.
    auto allow = [fire]() {
        Variant allowed(true);
        return asked(fire, {TVarRec(&allowed)}, allowed);
    };
    QWidget* widget = qobject_cast<QWidget*>(control);
    // Mouse events of a list or a memo reach its viewport; the form's
    // reach the area under its menu bar.
    QWidget* surface = widget;
    if (auto* area = qobject_cast<QAbstractScrollArea*>(widget))
        surface = area->viewport();
    if (kind == Kind::Form)
        surface = formcontrols::ClientOf(FWindow.get());
    // Positions are the control's own (the form's: its client area's).
    QWidget* origin = kind == Kind::Form ? surface : widget;
    // A grid's mouse is also over the views of its fixed cells.
    std::vector<QWidget*> surfaces{surface};
    if (auto* grid = dynamic_cast<formwidgets::Grid*>(control))
        for (QWidget* fixed : grid->fixedSurfaces())
            surfaces.push_back(fixed);
    // A list view's mouse, in an icon style, is over its icon pane.
    if (auto* view = dynamic_cast<formwidgets::ViewWidget*>(control); view && view->iconPane())
        surfaces.push_back(view->iconPane()->viewport());
    switch (def->args) {
    case Args::KeyPress: case Args::Key:
        keys->add(widget, {def->args, !is(event, "OnKeyUp"), fire});
        return;
    case Args::Mouse: {
        const bool down = is(event, "OnMouseDown");
        for (QWidget* surface : surfaces)
            new EventRelay(surface, {down ? QEvent::MouseButtonPress : QEvent::MouseButtonRelease},
                           [fire, surface, origin](QEvent* e) {
                               auto* m = static_cast<QMouseEvent*>(e);
                               const QPoint at = surface->mapTo(origin->window(), m->position().toPoint())
                                                 - origin->mapTo(origin->window(), QPoint(0, 0));
                               std::vector<TVarRec> args = {int32_t(mouseButtonOf(m->button())),
                                                            int32_t(shiftOf(m->modifiers(), m->buttons())),
                                                            int32_t(at.x()), int32_t(at.y())};
                               fire(args);
                               return false;
                           });
        return;
    }
    case Args::MouseMove:
        for (QWidget* surface : surfaces) {
            surface->setMouseTracking(true);
            new EventRelay(surface, {QEvent::MouseMove}, [fire, surface, origin](QEvent* e) {
                auto* m = static_cast<QMouseEvent*>(e);
                const QPoint at = surface->mapTo(origin->window(), m->position().toPoint())
                                  - origin->mapTo(origin->window(), QPoint(0, 0));
                std::vector<TVarRec> args = {int32_t(shiftOf(m->modifiers(), m->buttons())), int32_t(at.x()),
                                             int32_t(at.y())};
                fire(args);
                return false;
            });
        }
        return;
    case Args::Close: case Args::CloseQuery:
        installCloseRelay();
        return;
    case Args::SelectCell:
        dynamic_cast<formwidgets::GridDelegate*>(static_cast<QTableWidget*>(control)->itemDelegate())->selectCell =
            [fire](int col, int row) {
                Variant can(true);
                return asked(fire, {TVarRec(int32_t(col)), TVarRec(int32_t(row)), TVarRec(&can)}, can);
            };
        return;
    case Args::SetEditText:
        dynamic_cast<formwidgets::GridDelegate*>(static_cast<QTableWidget*>(control)->itemDelegate())->setEditText =
            [fire](int col, int row, const QString& text) {
                std::vector<TVarRec> args = {TVarRec(int32_t(col)), TVarRec(int32_t(row)), TVarRec(text)};
                fire(args);
            };
        return;
    case Args::GetEditText:
        dynamic_cast<formwidgets::GridDelegate*>(static_cast<QTableWidget*>(control)->itemDelegate())->getEditText =
            [fire](int col, int row, QString& text) {
                Variant value(text);
                std::vector<TVarRec> args = {TVarRec(int32_t(col)), TVarRec(int32_t(row)), TVarRec(&value)};
                fire(args);
                text = VariantToString(value);
            };
        return;
    case Args::DrawCell: {
        // The canvas paints with the grid's font; its brush is the cell's
        // colour (the fixed colour, the selection's or the grid's).
        auto* grid = static_cast<QTableWidget*>(control);
        TCanvas* canvas = CanvasOf(target);
        dynamic_cast<formwidgets::GridDelegate*>(grid->itemDelegate())->drawCell =
            [fire, grid, canvas](QPainter* painter, const QRect& r, int col, int row, int cellState) {
                const QPalette& pal = grid->palette();
                const QVariant fixedColor = grid->property("vornFixedQColor");
                const QColor brush = cellState & 4 ? (fixedColor.isValid() ? fixedColor.value<QColor>() : pal.color(QPalette::Button))
                                     : cellState & 1 ? pal.color(QPalette::Highlight) : pal.color(QPalette::Base);
                const QColor text = cellState & 1 && !(cellState & 4) ? pal.color(QPalette::HighlightedText) : pal.color(QPalette::Text);
                canvas->Begin(painter, grid->font(), text, brush);
                TCellRect rect(r.left(), r.top(), r.right() + 1, r.bottom() + 1);
                std::vector<TVarRec> args = {TVarRec(int32_t(col)), TVarRec(int32_t(row)),
                                             TVarRec(static_cast<TObject*>(&rect)), TVarRec(int32_t(cellState))};
                fire(args);
                canvas->End();
            };
        return;
    }
    case Args::Paint: {
        TCanvas* canvas = CanvasOf(target);
        auto* box = dynamic_cast<formwidgets::PaintBox*>(control);
        if (!box) {
            // The form paints on its client area, over its colour.
            new EventRelay(surface, {QEvent::Paint}, [fire, surface, canvas](QEvent*) {
                QPainter painter(surface);
                canvas->Begin(&painter, surface->font(), surface->palette().color(QPalette::WindowText),
                              surface->palette().color(QPalette::Window));
                std::vector<TVarRec> args;
                fire(args);
                canvas->End();
                return false;
            });
            surface->update();
            return;
        }
        box->onPaint = [fire, box, canvas](QPainter& painter) {
            canvas->Begin(&painter, box->font(), box->palette().color(QPalette::WindowText),
                          box->palette().color(QPalette::Window));
            std::vector<TVarRec> args;
            fire(args);
            canvas->End();
        };
        box->update();
        return;
    }
    case Args::DrawItem: case Args::MeasureItem: {
        // Kept while the style is a standard one, used once it is owner-drawn.
        auto* draw = formwidgets::HelperOf<formwidgets::OwnerDraw>(control);
        if (!draw)
            draw = new formwidgets::OwnerDraw(widget);
        if (def->args == Args::MeasureItem) {
            draw->measureItem = [fire](int index, int height) {
                Variant value{int32_t(height)};
                std::vector<TVarRec> args = {TVarRec(int32_t(index)), TVarRec(&value)};
                fire(args);
                return VariantToInteger(value);
            };
            draw->refresh();
            return;
        }
        // The canvas starts in the item's colours (the selection's when
        // it is selected) and the control's font.
        TCanvas* canvas = CanvasOf(target);
        draw->drawItem = [fire, widget, canvas](QPainter* painter, const QRect& r, int index, int itemState) {
            const QPalette& pal = widget->palette();
            const bool selected = itemState & 1;
            canvas->Begin(painter, widget->font(), pal.color(selected ? QPalette::HighlightedText : QPalette::Text),
                          pal.color(selected ? QPalette::Highlight : QPalette::Base));
            TCellRect rect(r.left(), r.top(), r.right() + 1, r.bottom() + 1);
            std::vector<TVarRec> args = {TVarRec(int32_t(index)), TVarRec(static_cast<TObject*>(&rect)),
                                         TVarRec(int32_t(itemState))};
            fire(args);
            canvas->End();
        };
        return;
    }
    case Args::Data: case Args::DataFind: {
        auto* list = static_cast<formwidgets::ListBox*>(widget);
        if (def->args == Args::Data) {
            list->data = [fire](int index, QString& text) {
                Variant value{text};
                std::vector<TVarRec> args = {TVarRec(int32_t(index)), TVarRec(&value)};
                fire(args);
                text = VariantToString(value);
            };
            list->viewport()->update();
        } else {
            list->dataFind = [fire, state](const QString& text) {
                std::vector<TVarRec> args = {TVarRec(text)};
                fire(args);
                return state->result.isEmpty() ? -1 : VariantToInteger(state->result);
            };
        }
        return;
    }
    case Args::DrawPanel: {
        auto* drawer = formwidgets::HelperOf<formwidgets::PanelDrawer>(control);
        if (!drawer)
            drawer = new formwidgets::PanelDrawer(control);
        TCanvas* canvas = CanvasOf(target);
        drawer->drawPanel = [fire, widget, canvas, collectionItem](QPainter* painter, const QRect& r, int panel) {
            canvas->Begin(painter, widget->font(), widget->palette().color(QPalette::WindowText),
                          widget->palette().color(QPalette::Window));
            TCellRect rect(r.left(), r.top(), r.right() + 1, r.bottom() + 1);
            std::vector<TVarRec> args = {TVarRec(collectionItem(QStringLiteral("Panels"), panel)),
                                         TVarRec(static_cast<TObject*>(&rect))};
            fire(args);
            canvas->End();
        };
        return;
    }
    case Args::StartDrag: case Args::DragOver: case Args::DragDrop: case Args::EndDrag: {
        auto* drags = formwidgets::HelperOf<DragTracker>(FWindow.get());
        auto& handlers = def->args == Args::StartDrag ? drags->startDrag
                         : def->args == Args::DragOver ? drags->dragOver
                         : def->args == Args::DragDrop ? drags->dragDrop
                                                       : drags->endDrag;
        handlers[control] = fire;
        return;
    }
    case Args::MouseWheel: case Args::MouseWheelTurn: {
        WheelRelay* wheel = nullptr;
        for (QObject* child : surface->children())
            if (auto* relay = dynamic_cast<WheelRelay*>(child))
                wheel = relay;
        if (!wheel)
            wheel = new WheelRelay(surface, origin);
        (def->args == Args::MouseWheel ? wheel->wheel : is(event, "OnMouseWheelUp") ? wheel->up : wheel->down) = fire;
        return;
    }
    case Args::ContextPopup:
        // Before the popup menu opens; Handled keeps it closed. From the
        // keyboard, MousePos is (-1, -1).
        new EventRelay(surface, {QEvent::ContextMenu}, [fire, surface, origin](QEvent* e) {
            auto* c = static_cast<QContextMenuEvent*>(e);
            QPoint at(-1, -1);
            if (c->reason() != QContextMenuEvent::Keyboard)
                at = surface->mapTo(origin->window(), c->pos()) - origin->mapTo(origin->window(), QPoint(0, 0));
            TMousePoint pos(at.x(), at.y());
            Variant handled(false);
            std::vector<TVarRec> args = {TVarRec(static_cast<TObject*>(&pos)), TVarRec(&handled)};
            fire(args);
            return VariantToBoolean(handled);
        });
        return;
    case Args::CustomDraw: {
        // Before the view paints its items, on its area (a list view's
        // icon pane's in an icon style).
        TCanvas* canvas = CanvasOf(target);
        for (QWidget* surface : surfaces)
            new EventRelay(surface, {QEvent::Paint}, [fire, surface, canvas](QEvent*) {
                Variant defaultDraw(true);
                {
                    QPainter painter(surface);
                    canvas->Begin(&painter, surface->font(), surface->palette().color(QPalette::Text),
                                  surface->palette().color(QPalette::Base));
                    TCellRect rect(0, 0, surface->width(), surface->height());
                    std::vector<TVarRec> args = {TVarRec(static_cast<TObject*>(&rect)), TVarRec(&defaultDraw)};
                    fire(args);
                    canvas->End();
                }
                return !VariantToBoolean(defaultDraw);
            });
        return;
    }
    case Args::AdvancedCustomDraw: {
        // Before the view paints its items (cdPrePaint: DefaultDraw False
        // keeps them unpainted) and after (cdPostPaint), on its area (a
        // list view's icon pane's in an icon style).
        TCanvas* canvas = CanvasOf(target);
        auto stage = [fire, canvas](QWidget* surface, int stage) {
            Variant defaultDraw(true);
            QPainter painter(surface);
            canvas->Begin(&painter, surface->font(), surface->palette().color(QPalette::Text),
                          surface->palette().color(QPalette::Base));
            TCellRect rect(0, 0, surface->width(), surface->height());
            std::vector<TVarRec> args = {TVarRec(static_cast<TObject*>(&rect)), TVarRec(int32_t(stage)),
                                         TVarRec(&defaultDraw)};
            fire(args);
            canvas->End();
            return VariantToBoolean(defaultDraw);
        };
        for (QWidget* surface : surfaces) {
            auto inside = std::make_shared<bool>(false);
            new EventRelay(surface, {QEvent::Paint}, [surface, stage, inside](QEvent* e) {
                if (*inside)
                    return false;
                if (!stage(surface, 0))
                    return true;
                // The view paints now, then the handler draws over it.
                *inside = true;
                QCoreApplication::sendEvent(surface, e);
                *inside = false;
                stage(surface, 1);
                return true;
            });
            surface->update();
        }
        return;
    }
    case Args::AdvancedCustomDrawItem: case Args::AdvancedCustomDrawSubItem: {
        auto* view = static_cast<QTreeWidget*>(control);
        TCanvas* canvas = CanvasOf(target);
        const bool sub = def->args == Args::AdvancedCustomDrawSubItem;
        const bool tree = kind == Kind::TreeView;
        auto* delegate = dynamic_cast<formwidgets::ItemTextDelegate*>(view->itemDelegate());
        (sub ? delegate->stagedDrawSubItem : delegate->stagedDrawItem) =
            [fire, view, canvas, itemOf, sub, tree](QPainter* painter, const QModelIndex& index, int itemState,
                                                    int stage, QStyleOptionViewItem& look, bool& images) {
                const QColor base = look.palette.color(QPalette::Base);
                canvas->Begin(painter, look.font, look.palette.color(QPalette::Text), base);
                Variant defaultDraw(true), paintImages(images);
                std::vector<TVarRec> args = {TVarRec(itemOf(view->itemFromIndex(index.siblingAtColumn(0))))};
                if (sub)
                    args.emplace_back(int32_t(index.column()));
                args.emplace_back(int32_t(itemState));
                args.emplace_back(int32_t(stage));
                args.emplace_back(&defaultDraw);
                if (tree)
                    args.emplace_back(&paintImages);
                fire(args);
                if (stage == 0) {
                    look.font = canvas->font;
                    look.palette.setColor(QPalette::Text, canvas->fontColor);
                    if (canvas->brushColor != base)
                        look.backgroundBrush = canvas->brushColor;
                    images = VariantToBoolean(paintImages);
                }
                canvas->End();
                return VariantToBoolean(defaultDraw);
            };
        view->viewport()->update();
        return;
    }
    case Args::CustomDrawItem: case Args::CustomDrawSubItem: {
        // The canvas starts with the view's font and colours; what the
        // handler leaves in them is what the item is drawn with.
        auto* view = static_cast<QTreeWidget*>(control);
        TCanvas* canvas = CanvasOf(target);
        const bool sub = def->args == Args::CustomDrawSubItem;
        auto* delegate = dynamic_cast<formwidgets::ItemTextDelegate*>(view->itemDelegate());
        (sub ? delegate->customDrawSubItem : delegate->customDrawItem) =
            [fire, view, canvas, itemOf, sub](QPainter* painter, const QModelIndex& index, int itemState,
                                              QStyleOptionViewItem& look) {
                const QColor base = look.palette.color(QPalette::Base);
                canvas->Begin(painter, look.font, look.palette.color(QPalette::Text), base);
                Variant defaultDraw(true);
                std::vector<TVarRec> args = {TVarRec(itemOf(view->itemFromIndex(index.siblingAtColumn(0))))};
                if (sub)
                    args.emplace_back(int32_t(index.column()));
                args.emplace_back(int32_t(itemState));
                args.emplace_back(&defaultDraw);
                fire(args);
                look.font = canvas->font;
                look.palette.setColor(QPalette::Text, canvas->fontColor);
                if (canvas->brushColor != base)
                    look.backgroundBrush = canvas->brushColor;
                canvas->End();
                return VariantToBoolean(defaultDraw);
            };
        return;
    }
    case Args::Node: case Args::NodeAllow: {
        auto* tree = static_cast<QTreeWidget*>(control);
        TreeEvents* events = formwidgets::HelperOf<TreeEvents>(tree);
        if (!events)
            events = new TreeEvents(tree);
        auto node = [itemOf](QTreeWidgetItem* item) { return TVarRec(itemOf(item)); };
        if (def->args == Args::Node) {
            auto on = [fire, node](QTreeWidgetItem* item) {
                std::vector<TVarRec> args = {node(item)};
                fire(args);
            };
            (is(event, "OnChange") ? events->changed : is(event, "OnExpanded") ? events->expanded : events->collapsed) = on;
        } else {
            auto ask = [fire, node](QTreeWidgetItem* item) {
                Variant allowed(true);
                return asked(fire, {node(item), TVarRec(&allowed)}, allowed);
            };
            (is(event, "OnChanging") ? events->changing : is(event, "OnExpanding") ? events->expanding : events->collapsing) = ask;
        }
        return;
    }
    case Args::SelectItem: {
        // Each item whose selection changed: those left first, then those
        // chosen.
        auto* view = static_cast<QTreeWidget*>(control);
        // The selection as it was, each item held: one deleted since is no
        // longer in it.
        auto selected = std::make_shared<std::vector<formlife::HeldItem>>();
        for (QTreeWidgetItem* item : view->selectedItems())
            selected->emplace_back(item);
        QObject::connect(view, &QTreeWidget::itemSelectionChanged, view, [fire, view, itemOf, selected] {
            const QList<QTreeWidgetItem*> now = view->selectedItems();
            QList<QTreeWidgetItem*> before;
            for (const formlife::HeldItem& item : *selected)
                if (item)
                    before.push_back(item.get());
            std::vector<std::pair<formlife::HeldItem, bool>> changes;
            for (QTreeWidgetItem* item : before)
                if (!now.contains(item) && view->indexOfTopLevelItem(item) >= 0)
                    changes.emplace_back(formlife::HeldItem(item), false);
            for (QTreeWidgetItem* item : now)
                if (!before.contains(item))
                    changes.emplace_back(formlife::HeldItem(item), true);
            selected->clear();
            for (QTreeWidgetItem* item : now)
                selected->emplace_back(item);
            // The handlers may delete items or free the view: each item is
            // told while it is there.
            for (const auto& [item, chosen] : changes)
                if (item) {
                    std::vector<TVarRec> args = {TVarRec(itemOf(item.get())), TVarRec(chosen)};
                    fire(args);
                }
        });
        return;
    }
    case Args::ColumnClick: {
        auto* view = static_cast<QTreeWidget*>(control);
        QObject::connect(view->header(), &QHeaderView::sectionClicked, view, [fire, collectionItem](int column) {
            std::vector<TVarRec> args = {TVarRec(collectionItem(QStringLiteral("Columns"), column))};
            fire(args);
        });
        return;
    }
    case Args::Edited: {
        auto* view = static_cast<QTreeWidget*>(control);
        dynamic_cast<formwidgets::ItemTextDelegate*>(view->itemDelegate())->edited =
            [fire, view, itemOf](const QModelIndex& index, QString& text) {
                Variant value(text);
                std::vector<TVarRec> args = {TVarRec(itemOf(view->itemFromIndex(index))), TVarRec(&value)};
                fire(args);
                text = VariantToString(value);
            };
        return;
    }
    case Args::Compare:
        // The order of two items while the script sorts them; none while no
        // routine is bound (they go by their text then).
        static_cast<formwidgets::ViewWidget*>(control)->compare =
            [fire, slot, itemOf](QTreeWidgetItem* a, QTreeWidgetItem* b, int data, int& order) {
                if (slot->name.isEmpty())
                    return false;
                Variant compare(int32_t(0));
                std::vector<TVarRec> args = {TVarRec(itemOf(a)), TVarRec(itemOf(b)),
                                             TVarRec(int32_t(data)), TVarRec(&compare)};
                fire(args);
                order = VariantToInteger(compare);
                return true;
            };
        return;
    case Args::Deletion:
        static_cast<formwidgets::ViewWidget*>(control)->deletion = [fire, itemOf](QTreeWidgetItem* item) {
            std::vector<TVarRec> args = {TVarRec(itemOf(item))};
            fire(args);
        };
        return;
    case Args::UpDownClick:
        dynamic_cast<formwidgets::UpDown*>(control)->clicked = [fire](int button) {
            std::vector<TVarRec> args = {TVarRec(int32_t(button))};
            fire(args);
        };
        return;
    case Args::Allow:
        if (auto* upDown = dynamic_cast<formwidgets::UpDown*>(control))
            upDown->changing = allow;
        else if (auto* guard = formwidgets::HelperOf<formwidgets::ChangeGuard>(control))
            guard->ask = allow;
        return;
    case Args::CanResize:
        dynamic_cast<formwidgets::Splitter*>(control)->canResize = [fire](int& size) {
            Variant newSize{int32_t(size)}, accept{true};
            std::vector<TVarRec> args = {TVarRec(&newSize), TVarRec(&accept)};
            fire(args);
            size = VariantToInteger(newSize);
            return VariantToBoolean(accept);
        };
        return;
    case Args::Notify:
        break;
    }
    // Events that come as one Qt event of the control (or of the surface the
    // mouse is over).
    struct Relayed {
        const char* name;
        QEvent::Type type;
        bool onSurface;
    };
    static const Relayed kRelayed[] = {
        {"OnShow", QEvent::Show, false},           {"OnHide", QEvent::Hide, false},
        {"OnResize", QEvent::Resize, false},       {"OnActivate", QEvent::WindowActivate, false},
        {"OnDeactivate", QEvent::WindowDeactivate, false}, {"OnMouseEnter", QEvent::Enter, true},
        {"OnMouseLeave", QEvent::Leave, true},     {"OnEnter", QEvent::FocusIn, false},
        {"OnExit", QEvent::FocusOut, false},
    };
    const Relayed* relayed = std::find_if(std::begin(kRelayed), std::end(kRelayed),
                                          [&](const Relayed& r) { return is(event, r.name); });
    if (is(event, "OnCreate")) {
        FOnCreate = notify;
    } else if (is(event, "OnDestroy")) {
        FOnDestroy = notify;
    } else if (auto* dialog = dynamic_cast<formwidgets::DialogObject*>(control)) {
        (is(event, "OnShow")   ? dialog->onShow
         : is(event, "OnFind") ? dialog->onFind
         : is(event, "OnReplace") ? dialog->onReplace
                                  : dialog->onClose) = notify;
    } else if (auto* action = formwidgets::HelperOf<formwidgets::DialogObject>(control);
               action && (is(event, "OnAccept") || is(event, "OnCancel") || is(event, "OnBeforeExecute"))) {
        // A standard action's dialog.
        (is(event, "OnAccept") ? action->onAccept
         : is(event, "OnCancel") ? action->onCancel
                                 : action->onBeforeExecute) = notify;
    } else if (relayed != std::end(kRelayed)) {
        relay(relayed->onSurface ? surface : widget, {relayed->type});
    } else if (is(event, "OnTimer")) {
        QObject::connect(static_cast<QTimer*>(control), &QTimer::timeout, control, notify);
    } else if (is(event, "OnPopup")) {
        QObject::connect(static_cast<QMenu*>(control), &QMenu::aboutToShow, control, notify);
    } else if (is(event, "OnExecute")) {
        // A standard action's own work gives way to the handler.
        control->setProperty(formcontrols::OwnClickProperty, !routine.isEmpty());
        QObject::connect(static_cast<QAction*>(control), &QAction::triggered, control, notify);
    } else if (is(event, "OnUpdate")) {
        ActionUpdater* updater = formwidgets::HelperOf<ActionUpdater>(FWindow.get());
        if (!updater)
            updater = new ActionUpdater(FWindow.get());
        updater->updates.push_back(notify);
    } else if (is(event, "OnMoved")) {
        dynamic_cast<formwidgets::Splitter*>(control)->moved = notify;
    } else if (is(event, "OnClickCheck")) {
        QObject::connect(static_cast<QListWidget*>(control), &QListWidget::itemChanged, control,
                         [notify](QListWidgetItem*) { notify(); });
    } else if (is(event, "OnSelect")) {
        QObject::connect(static_cast<QComboBox*>(control), &QComboBox::activated, control, [notify](int) { notify(); });
    } else if (is(event, "OnDblClick")) {
        if (auto* list = qobject_cast<QListWidget*>(control))
            QObject::connect(list, &QListWidget::itemDoubleClicked, list, [notify](QListWidgetItem*) { notify(); });
        else if (auto* calendar = qobject_cast<QCalendarWidget*>(control))
            QObject::connect(calendar, &QCalendarWidget::activated, calendar, [notify](QDate) { notify(); });
        else
            for (QWidget* surface : surfaces)
                relay(surface, {QEvent::MouseButtonDblClick});
    } else if (is(event, "OnClick")) {
        // A control's own click handler runs instead of its action.
        control->setProperty(formcontrols::OwnClickProperty, !routine.isEmpty());
        if (auto* button = qobject_cast<QAbstractButton*>(control)) {
            QObject::connect(button, &QAbstractButton::pressed, button, [button] { notePress(button); });
            QObject::connect(button, &QAbstractButton::clicked, button, [button, notify] {
                if (clickChangedState(button))
                    notify();
            });
        } else if (auto* item = qobject_cast<QAction*>(control))
            QObject::connect(item, &QAction::triggered, item, notify);
        else if (auto* list = qobject_cast<QListWidget*>(control)) {
            // A list box is clicked by the keys that change its selection too.
            QObject::connect(list, &QListWidget::itemClicked, list, [notify](QListWidgetItem*) { notify(); });
            if (auto* box = dynamic_cast<formwidgets::ListBox*>(list))
                box->selectedByKey = notify;
        } else if (auto* calendar = qobject_cast<QCalendarWidget*>(control))
            QObject::connect(calendar, &QCalendarWidget::clicked, calendar, [notify](QDate) { notify(); });
        else if (auto* group = control->findChild<QButtonGroup*>()) {
            QObject::connect(group, &QButtonGroup::buttonPressed, control, &notePress);
            QObject::connect(group, &QButtonGroup::idClicked, control, [group, notify](int id) {
                if (clickChangedState(group->button(id)))
                    notify();
            });
        }
        else if (auto* combo = qobject_cast<QComboBox*>(control))
            QObject::connect(combo, &QComboBox::activated, combo, [notify](int) { notify(); });
        else {
            // A grid is clicked by the keys that move its current cell too.
            if (auto* grid = dynamic_cast<formwidgets::Grid*>(control))
                grid->cellChangedByKey = notify;
            for (QWidget* surface : surfaces)
                relay(surface, {QEvent::MouseButtonRelease});
        }
    } else if (is(event, "OnChange")) {
        if (auto* edit = qobject_cast<QLineEdit*>(control))
            QObject::connect(edit, &QLineEdit::textChanged, edit, notify);
        else if (auto* memo = qobject_cast<QPlainTextEdit*>(control))
            QObject::connect(memo, &QPlainTextEdit::textChanged, memo, [memo, notify] {
                if (!memo->property(formcontrols::ChangesReportedProperty).toBool())
                    notify();
            });
        else if (auto* rich = qobject_cast<QTextEdit*>(control))
            QObject::connect(rich, &QTextEdit::textChanged, rich, [rich, notify] {
                if (!rich->property(formcontrols::ChangesReportedProperty).toBool())
                    notify();
            });
        else if (auto* combo = qobject_cast<QComboBox*>(control))
            QObject::connect(combo, &QComboBox::currentTextChanged, combo, [combo, notify] {
                if (!combo->property(formcontrols::ByProgramProperty).toBool())
                    notify();
            });
        else if (auto* slider = qobject_cast<QAbstractSlider*>(control))
            QObject::connect(slider, &QAbstractSlider::valueChanged, slider, notify);
        else if (auto* tabs = qobject_cast<QTabWidget*>(control))
            // A switch OnChanging refused has been undone: no change.
            QObject::connect(tabs, &QTabWidget::currentChanged, tabs, [tabs, notify](int index) {
                if (tabs->currentIndex() == index && !tabs->property(formcontrols::ByProgramProperty).toBool())
                    notify();
            });
        else if (auto* strip = dynamic_cast<formwidgets::TabStrip*>(control))
            QObject::connect(strip->bar(), &QTabBar::currentChanged, strip, [strip, notify](int index) {
                if (strip->bar()->currentIndex() == index && !strip->property(formcontrols::ByProgramProperty).toBool())
                    notify();
            });
        else if (auto* spin = qobject_cast<QSpinBox*>(control))
            QObject::connect(spin, &QSpinBox::valueChanged, spin, notify);
        else if (auto* picker = qobject_cast<QDateTimeEdit*>(control))
            QObject::connect(picker, &QDateTimeEdit::dateTimeChanged, picker, notify);
        else if (auto* hotKey = qobject_cast<QKeySequenceEdit*>(control))
            QObject::connect(hotKey, &QKeySequenceEdit::keySequenceChanged, hotKey, notify);
    }
}

void TScriptForm::installCloseRelay()
{
    if (std::exchange(FCloseRelay, true))
        return;
    // Closing asks first whether the form may close, then what closing does:
    // caNone keeps it open, caHide hides it, caFree frees it, caMinimize
    // minimizes it.
    std::shared_ptr<HandlerState> state = FHandlers;
    TScriptForm* form = this;
    auto* bound = formwidgets::HelperOf<EventSlots>(FWindow.get());
    new EventRelay(FWindow.get(), {QEvent::Close}, [bound, form, state](QEvent* e) {
        if (const Fire* closeQuery = bound->bound("OnCloseQuery")) {
            Variant canClose(true);
            std::vector<TVarRec> args = {TVarRec(&canClose)};
            // A handler that fails keeps the form open: its checks have
            // not passed.
            const bool ran = (*closeQuery)(args);
            if (state->alive && (!ran || !VariantToBoolean(canClose))) {
                e->ignore();
                return true;
            }
        }
        const Fire* close = state->alive ? bound->bound("OnClose") : nullptr;
        if (!close)
            return false;
        Variant action(int32_t(1));
        std::vector<TVarRec> args = {TVarRec(&action)};
        (*close)(args);
        if (!state->alive)
            return false;
        switch (VariantToInteger(action)) {
        case 0:
            e->ignore();
            return true;
        case 2:
            QTimer::singleShot(0, QCoreApplication::instance(), [state, form]() {
                if (state->alive)
                    delete form;
            });
            return false;
        case 3:
            form->Window()->showMinimized();
            e->ignore();
            return true;
        default:
            return false;
        }
    });
}

// ---------------------------------------------------------------------------
// Dragging started and ended by scripts

namespace {

DragTracker* dragsOf(const QObject* control)
{
    auto* w = qobject_cast<const QWidget*>(control);
    return w ? formwidgets::HelperOf<DragTracker>(w->window()) : nullptr;
}

} // namespace

void BeginDrag(TComponent* control, bool immediate)
{
    QObject* o = controlOf(control);
    if (DragTracker* drags = dragsOf(o))
        drags->begin(o, immediate);
}

void EndDrag(TComponent* control, bool drop)
{
    QObject* o = controlOf(control);
    if (DragTracker* drags = dragsOf(o))
        drags->end(o, drop);
}

bool Dragging(TComponent* control)
{
    QObject* o = controlOf(control);
    DragTracker* drags = dragsOf(o);
    return drags && drags->dragging(o);
}

// ---------------------------------------------------------------------------
// Start-up and registration

void InitScriptEngine(std::function<bool()> widgetsNeeded)
{
    static TWidgetScriptFormFactory factory;
    SetDefaultMachineClass(EngineMachineClass());
    SetDefaultScriptFormClass(TScriptForm::StaticClass());
    SetScriptFormFactory(&factory);
    g_widgetsNeeded = std::move(widgetsNeeded);
}

void RegisterScriptFormClasses(TatCustomScripter* scripter)
{
    if (TatClass* done = scripter->ClassByName(QStringLiteral("TButton")); done && done->PropertyByName(u"Caption"))
        return;
    const TMachineProc getter{&accessorGet, scripter};
    const TMachineProc setter{&accessorSet, scripter};
    RegisterScriptParts(scripter);
    const TMachineProc none{};
    auto proc = [scripter](TMachineProc::CodeFn fn) { return TMachineProc{fn, scripter}; };
    auto define = [&](TClass cls, Kind kind) {
        TatClass* entry = scripter->DefineClass(cls);
        for (const char* name : formcontrols::ScriptPropertyNames(kind))
            entry->DefineProp(QLatin1String(name), tkVariant, getter, setter);
        // Events take the name of a routine of the form's script.
        for (const EventDef& e : kEvents)
            if (e.kinds & bit(kind))
                entry->DefineProp(QLatin1String(e.name), tkVariant, proc(&eventGet), proc(&eventSet));
        RegisterControlParts(scripter, entry, kind);
        RegisterControlMembers(scripter, entry, kind);
        return entry;
    };
    TatClass* form = define(TScriptForm::StaticClass(), Kind::Form);
    form->DefineMethod(QStringLiteral("Show"), 0, tkNone, nullptr, TMachineProc{&formShow, scripter});
    form->DefineMethod(QStringLiteral("ShowModal"), 0, tkInteger, nullptr, TMachineProc{&formShowModal, scripter});
    form->DefineMethod(QStringLiteral("Hide"), 0, tkNone, nullptr, TMachineProc{&formHide, scripter});
    form->DefineMethod(QStringLiteral("Close"), 0, tkNone, nullptr, TMachineProc{&formClose, scripter});
    form->DefineMethod(QStringLiteral("Release"), 0, tkNone, nullptr, TMachineProc{&formRelease, scripter});
    form->DefineProp(QStringLiteral("ActiveControl"), tkClass, proc(&activeControlGet), proc(&activeControlSet),
                     TScriptControl::StaticClass());
    // The focus, of the form and of the controls that take it.
    auto focusMembers = [&](TatClass* entry) {
        entry->DefineMethod(QStringLiteral("SetFocus"), 0, tkNone, nullptr, proc(&controlSetFocus));
        entry->DefineMethod(QStringLiteral("CanFocus"), 0, tkVariant, nullptr, proc(&controlCanFocus));
        entry->DefineMethod(QStringLiteral("Focused"), 0, tkVariant, nullptr, proc(&controlFocused));
    };
    focusMembers(form);
    for (const formcontrols::ControlClass& c : formcontrols::ControlClasses()) {
        TatClass* entry = define(c.cls(), c.kind);
        entry->DefineMethod(QStringLiteral("Create"), 1, tkClass, c.cls(), proc(&createControl), true, 0,
                            QStringLiteral("AOwner:TComponent"));
        if (kWindowedKinds & bit(c.kind))
            focusMembers(entry);
    }
    // What every component has: a name, its class, an owner and owned
    // components; a control its parent.
    TatClass* component = scripter->DefineClass(TComponent::StaticClass());
    component->DefineProp(QStringLiteral("Name"), tkString, proc(&componentName), proc(&componentSetName));
    component->DefineProp(QStringLiteral("ClassName"), tkString, proc(&componentClassName), none);
    component->DefineProp(QStringLiteral("Owner"), tkClass, proc(&componentOwner), none, TComponent::StaticClass());
    component->DefineProp(QStringLiteral("ComponentCount"), tkInteger, proc(&componentCount), none);
    component->DefineProp(QStringLiteral("Components"), tkClass, proc(&componentAt), none, TComponent::StaticClass(),
                          false, 1);
    component->DefineMethod(QStringLiteral("FindComponent"), 1, tkClass, TComponent::StaticClass(), proc(&componentFind),
                            false, 0, QStringLiteral("AName:string"));
    component->DefineProp(QStringLiteral("Tag"), tkVariant, getter, setter);
    component->DefineProp(QStringLiteral("ComponentIndex"), tkInteger, proc(&componentIndex), none);
    scripter->DefineClass(TScriptControl::StaticClass())
        ->DefineProp(QStringLiteral("Parent"), tkClass, proc(&controlParent), proc(&controlSetParent),
                     TComponent::StaticClass());
    TatClass* pages = scripter->DefineClass(TPageControl::StaticClass());
    pages->DefineProp(QStringLiteral("ActivePage"), tkClass, proc(&activePageGet), proc(&activePageSet),
                      TTabSheet::StaticClass());
    pages->DefineProp(QStringLiteral("PageCount"), tkInteger, proc(&pageCount), none);
    pages->DefineProp(QStringLiteral("Pages"), tkClass, proc(&pageAt), none, TTabSheet::StaticClass(), false, 1);
    scripter->DefineClass(TTabSheet::StaticClass())
        ->DefineProp(QStringLiteral("PageControl"), tkClass, proc(&sheetPageControl), proc(&controlSetParent),
                     TPageControl::StaticClass());
    for (TClass cls : {TButton::StaticClass(), TBitBtn::StaticClass(), TSpeedButton::StaticClass(), TToolButton::StaticClass(),
                       TMenuItem::StaticClass()})
        scripter->DefineClass(cls)->DefineMethod(QStringLiteral("Click"), 0, tkNone, nullptr, proc(&controlClick));
    for (TClass cls : {TMainMenu::StaticClass(), TPopupMenu::StaticClass(), TMenuItem::StaticClass()}) {
        TatClass* menu = scripter->DefineClass(cls);
        menu->DefineProp(QStringLiteral("Count"), tkInteger, proc(&menuCount), none);
        TatProperty* items = menu->DefineProp(cls == TMenuItem::StaticClass() ? QStringLiteral("Items") : QStringLiteral("Item"),
                                              tkClass, proc(&menuItem), none, TMenuItem::StaticClass(), false, 1);
        menu->SetDefaultProperty(items);
        if (cls != TMenuItem::StaticClass())
            menu->DefineProp(QStringLiteral("Items"), tkClass, proc(&menuItems), none, cls);
    }
    const auto modalResults = formcontrols::ModalResultNames();
    for (int i = 0; i < int(modalResults.size()); ++i)
        scripter->AddConstant(QLatin1String(modalResults[i]), Variant(int32_t(i)));
    for (const auto& [name, value] : formcontrols::ValueConstants())
        scripter->AddConstant(QLatin1String(name), Variant(int32_t(value)));
    // The arguments events pass: TMouseButton, TShiftState, TCloseAction,
    // TUDBtnType, TGridDrawState, TOwnerDrawState, TDragState,
    // TCustomDrawState; where a tree node moves to (TNodeAttachMode); and
    // how a rich edit's FindText searches (TSearchTypes).
    static const std::pair<const char*, int> kEventValues[] = {
        {"mbLeft", 0},  {"mbRight", 1}, {"mbMiddle", 2}, {"ssShift", 0},  {"ssAlt", 1},      {"ssCtrl", 2},
        {"ssLeft", 3},  {"ssRight", 4}, {"ssMiddle", 5}, {"ssDouble", 6}, {"caNone", 0},     {"caHide", 1},
        {"caFree", 2},  {"caMinimize", 3}, {"btNext", 0}, {"btPrev", 1},  {"gdSelected", 0}, {"gdFocused", 1},
        {"gdFixed", 2},   {"odSelected", 0}, {"odGrayed", 1}, {"odDisabled", 2}, {"odChecked", 3}, {"odFocused", 4},
        {"odDefault", 5}, {"odHotLight", 6}, {"odInactive", 7}, {"odNoAccel", 8}, {"odNoFocusRect", 9},
        {"odComboBoxEdit", 12}, {"dsDragEnter", 0}, {"dsDragLeave", 1}, {"dsDragMove", 2},
        {"cdsSelected", 0}, {"cdsGrayed", 1}, {"cdsDisabled", 2}, {"cdsChecked", 3}, {"cdsFocused", 4},
        {"cdsDefault", 5}, {"cdsHot", 6}, {"cdsMarked", 7}, {"cdsIndeterminate", 8},
        {"naAdd", 0}, {"naAddFirst", 1}, {"naAddChild", 2}, {"naAddChildFirst", 3}, {"naInsert", 4},
        {"stWholeWord", 0}, {"stMatchCase", 1}};
    for (const auto& [name, value] : kEventValues)
        scripter->AddConstant(QLatin1String(name), Variant(int32_t(value)));
}
