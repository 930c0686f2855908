#pragma once
// The events of script forms: which class has which event, the arguments
// each passes after the sender, and the family of events whose routine
// binds it to the widget (script_form_events.cpp holds the table).
#include "engine/forms/form_controls.h"
#include "engine/names.h"

#include <QString>
#include <Qt>
#include <span>

class TatCustomScripter;
class TatRoutineInfo;

namespace scriptform {

inline bool is(const QString& name, const char* word) { return names::sameText(name, QString::fromLatin1(word)); }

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

// The families of events, each bound by one routine (the file that holds
// it in brackets).
enum class Family {
    Clicks,       // clicks and changes (script_form_clicks.cpp)
    Keys,         // keys and the focus (script_form_keys.cpp)
    Mouse,        // the mouse and drags (script_form_mouse.cpp)
    Items,        // items of views, list boxes and grids (script_form_items.cpp)
    Trees,        // a tree's nodes (script_form_trees.cpp)
    Drawing,      // controls drawn by the script (script_form_drawing.cpp)
    ViewDrawing,  // a view's items drawn by the script (script_form_drawing.cpp)
    Windows,      // a form's (a sheet's) showing, sizing, activation, making and closing (script_form_windows.cpp)
    Components,   // timers, menus, actions and dialogs (script_form_components.cpp)
};

struct EventDef {
    const char* name;
    Kinds kinds;
    Args args;
    Family family;
};

// Every event of every class.
std::span<const EventDef> Events();

// The events Qt raises as it paints or lays out a control, or asks it for
// texts meanwhile.
bool PaintingEvent(Args args);

// The number of arguments an event passes after the sender (a tree's
// staged item drawing passes PaintImages too).
int eventArgCount(Args args, Kind k);

// The event of that name a control of that kind has (nullptr: none).
const EventDef* findEvent(Kind k, const QString& name);

// The arguments after the sender that an event passes by reference (bit i:
// the i-th after the sender), which its routine hands back changed.
unsigned byReferenceArgs(Args args, Kind k);

// Why the run script's routine cannot handle the event of a component
// (named target) of that kind: it takes more arguments than the event
// passes, or takes one the event passes by reference as a value (declared
// without var, in Basic without ByRef); "" when it can.
QString eventRoutineProblem(const TatRoutineInfo& info, Kind kind, const EventDef& def, const QString& target,
                            bool basic);

// TShiftState as a mask: ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble.
int shiftOf(Qt::KeyboardModifiers mods, Qt::MouseButtons buttons = Qt::NoButton, bool dbl = false);

int mouseButtonOf(Qt::MouseButton b);

// The names of the values events pass (mbLeft, ssShift, caFree ...) as
// constants of the scripter.
void RegisterEventValues(TatCustomScripter* scripter);

} // namespace scriptform
