// The events of script forms: which class has which event, the arguments
// each passes, the family that binds it, and the names of the values those
// arguments take.
#include "engine/forms/script_form_events.h"
#include "engine/compiler/script.h"
#include "engine/host/scriptinfo.h"
#include "engine/names.h"
#include "engine/scripter.h"

#include <utility>

namespace scriptform {

namespace {

// Each row ties an event name to a set of kinds, and a name may stand on several rows when its
// arguments or family differ by kind. The kinds of rows sharing a name must stay disjoint, because
// findEvent takes the first row that matches and would never reach a later one. OnStartDrag and
// OnEndDrag mask the form out while OnDragOver and OnDragDrop keep it, so a form can be dropped on
// but not dragged.
const EventDef kEvents[] = {
    {"OnClick", kClickKinds, Args::Notify, Family::Clicks},
    {"OnClick", bit(Kind::UpDown), Args::UpDownClick, Family::Clicks},
    {"OnDblClick", kDblClickKinds, Args::Notify, Family::Clicks},
    {"OnChange", kChangeKinds, Args::Notify, Family::Clicks},
    {"OnChange", bit(Kind::TreeView), Args::Node, Family::Trees},
    {"OnChanging", bit(Kind::TreeView), Args::NodeAllow, Family::Trees},
    {"OnChanging", kinds(Kind::UpDown, Kind::TabControl, Kind::PageControl), Args::Allow, Family::Clicks},
    {"OnEnter", kFocusKinds | kinds(Kind::Panel, Kind::GroupBox, Kind::RadioGroup, Kind::ScrollBox), Args::Notify, Family::Keys},
    {"OnExit", kFocusKinds | kinds(Kind::Panel, Kind::GroupBox, Kind::RadioGroup, Kind::ScrollBox), Args::Notify, Family::Keys},
    {"OnKeyPress", kFocusKinds | bit(Kind::Form), Args::KeyPress, Family::Keys},
    {"OnKeyDown", kFocusKinds | bit(Kind::Form), Args::Key, Family::Keys},
    {"OnKeyUp", kFocusKinds | bit(Kind::Form), Args::Key, Family::Keys},
    {"OnMouseDown", kVisualKinds, Args::Mouse, Family::Mouse},
    {"OnMouseUp", kVisualKinds, Args::Mouse, Family::Mouse},
    {"OnMouseMove", kVisualKinds, Args::MouseMove, Family::Mouse},
    {"OnMouseEnter", kVisualKinds, Args::Notify, Family::Mouse},
    {"OnMouseLeave", kVisualKinds, Args::Notify, Family::Mouse},
    {"OnResize", kinds(Kind::Form, Kind::Panel, Kind::ScrollBox, Kind::StatusBar, Kind::TabControl), Args::Notify, Family::Windows},
    {"OnShow", kinds(Kind::Form, Kind::TabSheet), Args::Notify, Family::Windows},
    {"OnShow", kDialogKinds, Args::Notify, Family::Components},
    {"OnHide", kinds(Kind::Form, Kind::TabSheet), Args::Notify, Family::Windows},
    {"OnCreate", bit(Kind::Form), Args::Notify, Family::Windows},
    {"OnDestroy", bit(Kind::Form), Args::Notify, Family::Windows},
    {"OnActivate", bit(Kind::Form), Args::Notify, Family::Windows},
    {"OnDeactivate", bit(Kind::Form), Args::Notify, Family::Windows},
    {"OnClose", bit(Kind::Form), Args::Close, Family::Windows},
    {"OnClose", kDialogKinds, Args::Notify, Family::Components},
    {"OnCloseQuery", bit(Kind::Form), Args::CloseQuery, Family::Windows},
    {"OnClickCheck", bit(Kind::CheckListBox), Args::Notify, Family::Clicks},
    {"OnSelect", bit(Kind::ComboBox), Args::Notify, Family::Clicks},
    {"OnTimer", bit(Kind::Timer), Args::Notify, Family::Components},
    {"OnPopup", bit(Kind::PopupMenu), Args::Notify, Family::Components},
    {"OnExecute", kActionKinds, Args::Notify, Family::Components},
    {"OnUpdate", kActionKinds, Args::Notify, Family::Components},
    {"OnSelectCell", kGridKinds, Args::SelectCell, Family::Items},
    {"OnSetEditText", kGridKinds, Args::SetEditText, Family::Items},
    {"OnGetEditText", kGridKinds, Args::GetEditText, Family::Items},
    {"OnDrawCell", kGridKinds, Args::DrawCell, Family::Drawing},
    {"OnPaint", kinds(Kind::PaintBox, Kind::Form), Args::Paint, Family::Drawing},
    {"OnSelectItem", bit(Kind::ListView), Args::SelectItem, Family::Items},
    {"OnColumnClick", bit(Kind::ListView), Args::ColumnClick, Family::Items},
    {"OnEdited", kViewKinds, Args::Edited, Family::Items},
    {"OnExpanding", bit(Kind::TreeView), Args::NodeAllow, Family::Trees},
    {"OnCollapsing", bit(Kind::TreeView), Args::NodeAllow, Family::Trees},
    {"OnExpanded", bit(Kind::TreeView), Args::Node, Family::Trees},
    {"OnCollapsed", bit(Kind::TreeView), Args::Node, Family::Trees},
    {"OnMoved", bit(Kind::Splitter), Args::Notify, Family::Clicks},
    {"OnCanResize", bit(Kind::Splitter), Args::CanResize, Family::Clicks},
    {"OnFind", kinds(Kind::FindDialog, Kind::ReplaceDialog), Args::Notify, Family::Components},
    {"OnReplace", bit(Kind::ReplaceDialog), Args::Notify, Family::Components},
    {"OnDrawItem", kinds(Kind::ListBox, Kind::CheckListBox, Kind::ComboBox), Args::DrawItem, Family::Drawing},
    {"OnMeasureItem", kinds(Kind::ListBox, Kind::CheckListBox, Kind::ComboBox), Args::MeasureItem, Family::Drawing},
    {"OnDrawPanel", bit(Kind::StatusBar), Args::DrawPanel, Family::Drawing},
    {"OnStartDrag", kVisualKinds & ~bit(Kind::Form), Args::StartDrag, Family::Mouse},
    {"OnDragOver", kVisualKinds, Args::DragOver, Family::Mouse},
    {"OnDragDrop", kVisualKinds, Args::DragDrop, Family::Mouse},
    {"OnEndDrag", kVisualKinds & ~bit(Kind::Form), Args::EndDrag, Family::Mouse},
    {"OnMouseWheel", kVisualKinds, Args::MouseWheel, Family::Mouse},
    {"OnMouseWheelUp", kVisualKinds, Args::MouseWheelTurn, Family::Mouse},
    {"OnMouseWheelDown", kVisualKinds, Args::MouseWheelTurn, Family::Mouse},
    {"OnContextPopup", kVisualKinds, Args::ContextPopup, Family::Mouse},
    {"OnCustomDraw", kViewKinds, Args::CustomDraw, Family::ViewDrawing},
    {"OnCustomDrawItem", kViewKinds, Args::CustomDrawItem, Family::ViewDrawing},
    {"OnCustomDrawSubItem", bit(Kind::ListView), Args::CustomDrawSubItem, Family::ViewDrawing},
    {"OnAdvancedCustomDraw", kViewKinds, Args::AdvancedCustomDraw, Family::ViewDrawing},
    {"OnAdvancedCustomDrawItem", kViewKinds, Args::AdvancedCustomDrawItem, Family::ViewDrawing},
    {"OnAdvancedCustomDrawSubItem", bit(Kind::ListView), Args::AdvancedCustomDrawSubItem, Family::ViewDrawing},
    {"OnData", bit(Kind::ListBox), Args::Data, Family::Items},
    {"OnDataFind", bit(Kind::ListBox), Args::DataFind, Family::Items},
    {"OnCompare", kViewKinds, Args::Compare, Family::Items},
    {"OnDeletion", kViewKinds, Args::Deletion, Family::Items},
    {"OnBeforeExecute", kDialogActionKinds, Args::Notify, Family::Components},
    {"OnAccept", kDialogActionKinds, Args::Notify, Family::Components},
    {"OnCancel", kDialogActionKinds, Args::Notify, Family::Components},
};

} // namespace

// The span looks straight into the constant table, which lasts as long as the program, so callers
// may keep it or pointers to its rows.
std::span<const EventDef> Events() { return kEvents; }

// The answer depends on the argument shape alone, not on the event's name or family. A new
// painting event therefore needs an Args value listed here: registered with Args::Notify, it would
// count as an ordinary event.
bool PaintingEvent(Args args)
{
    switch (args) {
    case Args::DrawCell: case Args::Paint: case Args::DrawItem: case Args::MeasureItem: case Args::DrawPanel:
    case Args::CustomDraw: case Args::CustomDrawItem: case Args::CustomDrawSubItem: case Args::AdvancedCustomDraw:
    case Args::AdvancedCustomDrawItem: case Args::AdvancedCustomDrawSubItem: case Args::Data: case Args::DataFind:
    case Args::GetEditText:
        return true;
    // A value added to Args lands here without notice, so it counts as not painting until it is
    // listed above.
    default:
        return false;
    }
}

// The sender is left out of the count, so callers that compare it with a routine's parameters add
// one. The counts must agree with the positions in byReferenceArgs: an argument at bit i exists
// only if the count is at least i + 1.
int eventArgCount(Args args, Kind k)
{
    // Every Args value has a case and there is no default, which lets a compiler that checks
    // switches over enums point out a newly added value that has no count yet.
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
    // The tree's fifth argument is the one byReferenceArgs marks with bit 4, so the two kind tests
    // have to change together.
    case Args::AdvancedCustomDrawItem: return k == Kind::TreeView ? 5 : 4;
    case Args::DragOver: case Args::AdvancedCustomDrawSubItem: return 5;
    }
    // Reached only by a number that is no enumerator of Args.
    return 0;
}

// The result points into the static table, so the caller does not own it. Its args field is what
// eventArgCount, byReferenceArgs and eventRoutineProblem work from.
const EventDef* findEvent(Kind k, const QString& name)
{
    // The kind picks among rows of the same name: for a TreeView's OnChange the kChangeKinds row
    // fails the bit test, and the next one gives Args::Node and Family::Trees. Kind::None is the
    // bound just above the kinds in kAllKinds, not a control, so it is turned away before its bit
    // is tried.
    for (const EventDef& e : kEvents)
        if (k != Kind::None && (e.kinds & bit(k)) && is(name, e.name))
            return &e;
    return nullptr;
}

// Positions start at 0 after the sender. Edited passes the item and then var S, so S is argument 1
// and the mask is 1u << 1, which is 2.
unsigned byReferenceArgs(Args args, Kind k)
{
    switch (args) {
    case Args::KeyPress: case Args::Key: case Args::Close: case Args::CloseQuery: case Args::Allow:
    case Args::StartDrag:
        return 1u << 0;
    // Both arguments come back changed, the new size and the acceptance, giving 1 | 2 = 3.
    case Args::CanResize: return 1u << 0 | 1u << 1;
    case Args::NodeAllow: case Args::Edited: case Args::MeasureItem: case Args::ContextPopup: case Args::CustomDraw:
    case Args::Data:
        return 1u << 1;
    case Args::SelectCell: case Args::GetEditText: case Args::MouseWheelTurn: case Args::CustomDrawItem:
    case Args::AdvancedCustomDraw:
        return 1u << 2;
    case Args::MouseWheel: case Args::CustomDrawSubItem: case Args::Compare: return 1u << 3;
    // For a tree both DefaultDraw and PaintImages come back, giving 8 | 16 = 24; a list view has
    // only DefaultDraw, giving 8.
    case Args::AdvancedCustomDrawItem: return k == Kind::TreeView ? 1u << 3 | 1u << 4 : 1u << 3;
    case Args::DragOver: case Args::AdvancedCustomDrawSubItem: return 1u << 4;
    default: return 0;
    }
}

// Only the number of parameters and the way they are passed are compared here. The count is
// checked first, so the loop after it looks at no position beyond what the event passes, and the
// first parameter that does not fit ends the check.
QString eventRoutineProblem(const TatRoutineInfo& info, Kind kind, const EventDef& def, const QString& target, bool basic)
{
    const QString handles = QStringLiteral("Routine %1 cannot handle %2.%3: ").arg(info.Name(), target, QLatin1String(def.name));
    // The sender is the extra one: OnKeyPress passes 1 + 1 = 2 values, OnMouseDown 1 + 4 = 5.
    const int passed = 1 + eventArgCount(def.args, kind);
    // Only too many parameters are a problem. A routine may declare fewer and leave out the
    // event's last arguments.
    if (info.ArgCount() > passed)
        return handles + QStringLiteral("it takes %1 parameters, the event passes %2").arg(info.ArgCount()).arg(passed);
    // The routine's parameter i + 1 (after the sender) takes the event's
    // argument i: one the event passes by reference must be too, or what the
    // routine writes into it never reaches the event.
    const unsigned byReference = byReferenceArgs(def.args, kind);
    // Only declared parameters are checked, so a routine with none, or with just the sender, never
    // enters the loop. For OnSelectCell the mask is 4: a routine that stops at ARow is accepted,
    // while one that declares CanSelect is tested at i = 2.
    for (int i = 0; i + 1 < info.ArgCount(); ++i) {
        // The masks are offset by one, as the routine's own counts the sender as bit 0: event bit
        // 2 is compared with routine bit 3. The test goes one way only, so a by-reference
        // parameter is accepted where the event passes a value.
        if (!(byReference & (1u << i)) || (info.ByRefArgMask() & (1 << (i + 1))))
            continue;
        // The name serves the message only. It is looked up by argument index among the routine's
        // variables, and stays empty if none has that index.
        QString parameter;
        const TatVariablesInfo* variables = info.Variables();
        for (int v = 0; v < variables->Count() && parameter.isEmpty(); ++v)
            if (variables->Items(v)->ArgIndex() == i + 1)
                parameter = variables->Items(v)->VarName();
        // The script's language changes only the keyword the message suggests, not the outcome of
        // the check.
        return handles + QStringLiteral("its parameter %1 must be declared %2, as the event passes it by reference")
                             .arg(parameter, QLatin1String(basic ? "ByRef" : "var"));
    }
    return QString();
}

int shiftOf(Qt::KeyboardModifiers mods, Qt::MouseButtons buttons, bool dbl)
{
    // Each flag is 1 shifted by the value RegisterEventValues gives the matching name: ssCtrl is
    // 2, so its flag is 4, and ssDouble is 6, so its flag is 64. A double click of the left button
    // with Ctrl held gives 4 + 8 + 64 = 76. Changing a number in one place without the other would
    // make scripts read the wrong key or button.
    return (mods & Qt::ShiftModifier ? 1 : 0) | (mods & Qt::AltModifier ? 2 : 0) | (mods & Qt::ControlModifier ? 4 : 0)
           | (buttons & Qt::LeftButton ? 8 : 0) | (buttons & Qt::RightButton ? 16 : 0)
           | (buttons & Qt::MiddleButton ? 32 : 0) | (dbl ? 64 : 0);
}

// The results match mbLeft, mbRight and mbMiddle. Any other button, Qt::NoButton included, comes
// out as 0, the same as the left one.
int mouseButtonOf(Qt::MouseButton b) { return b == Qt::RightButton ? 1 : b == Qt::MiddleButton ? 2 : 0; }

void RegisterEventValues(TatCustomScripter* scripter)
{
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
    // The values are positions within their own type, so names of different types share numbers,
    // and those used in sets are bit numbers rather than masks. Each is written out instead of
    // counted, which keeps gaps such as the one from odNoFocusRect at 9 to odComboBoxEdit at 12.
    for (const auto& [name, value] : kEventValues)
        scripter->AddConstant(QLatin1String(name), Variant(int32_t(value)));
}

} // namespace scriptform
