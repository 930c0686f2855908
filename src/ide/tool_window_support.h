#pragma once
// Small pieces the tool windows share: script-text quoting, value texts,
// sorted name-value grids, the clipboard and the guard around slots.
#include <QString>
#include <QStringList>
#include <functional>
#include <utility>
#include <vector>

class QAbstractItemView;
class QAction;
class QDialog;
class QHeaderView;
class QMenu;
class QTableWidget;
class QWidget;
class ScriptEditor;
class TResult;

namespace ide {

// A Pascal string literal: text in single quotes, quotes inside doubled.
QString ScriptQuoted(const QString& text);

// True for a Pascal number literal, optionally signed and with blanks
// around ("12", "-3.5", "1e-3"), whose value the compiler can read; "12,5",
// "$FF", "1e999" and a whole number beyond 64 bits are not.
bool IsPascalNumberLiteral(const QString& text);

// The display text of a project value: the number as FloatToStr under the
// user's format settings, "True"/"False", the text, or the error text.
QString ResultText(const TResult& value);

// Sorts texts as a string list does: locale-aware, case-insensitive.
void SortCaseInsensitive(QStringList& texts);

using NameValueRows = std::vector<std::pair<QString, QString>>;
// Sorts rows by their "name=value" lines (locale-aware, case-insensitive)
// and shows them in a two-column grid. The keys cannot be edited (what is
// copied from a row is its key); the values can.
void FillNameValueGrid(QTableWidget* grid, NameValueRows rows);
// A two-column grid with the titles "Key" and "Value"; the value column
// takes the width the key column leaves.
QTableWidget* NewNameValueGrid(QWidget* parent, int keyWidth);

void SetClipboardText(const QString& text);

// The last column of a list or grid takes the width the others leave, in a
// narrow view too, so it never runs past the view's edge.
void StretchLastColumn(QHeaderView* header);
// A cell whose text is wider than the cell shows its whole text in a tool
// tip; any other place keeps the view's own tool tip.
void ShowCutTextsInToolTips(QAbstractItemView* view);

// Gives each entry of a menu or menu bar that has no access key ("&"
// before a letter) a letter of its own, as menus with automatic hot keys
// do: the first free letter that starts a word of its caption, else the
// first free letter or digit in it; an entry whose letters are all taken
// gets one that an earlier entry can trade for another. Letters set in the
// captions stay, and the captions are unchanged apart from the "&". A
// shortcut shown after a tab in a caption gives no letter.
void GiveMenuLetters(const QList<QAction*>& entries);

// Sets the Tab order of a window's controls to the order of its layout,
// from top to bottom (a nested layout and the layout of a panel in it in
// their place), so it does not depend on the order the controls were
// created in.
void TabOrderFollowsLayout(QWidget* window);

// Brings a tool window before the user: a minimised one is restored, then
// it is kept above the main window, shown inside its screen (FitToScreen),
// raised and activated.
void ShowToolWindow(QWidget* window);

// Gives a tool window that has no place yet (none saved, never shown) its
// first place: below the main window's menus and tool bar, so they stay in
// sight (the tool window stays above the main window), and no lower than
// the screen. That is the first place there that no other window of the
// program covers: the top left of the main window's client area, else
// beside or below another window; where none is free, the windows are
// cascaded a title bar apart.
void PlaceFirstTime(QWidget* window);

// Gives a script's form, as it is shown, a place that leaves the main
// window's menus and tool bar in sight (the form stays above the main
// window, and the tool bar's Script reset and Pause must stay reachable): a
// form the script gave no place gets a tool window's first place; one the
// script placed (Left and Top, or a centring Position) keeps its place
// unless its frame would cover the menus or the tool bar, and then goes
// just below them, its left edge kept.
void PlaceScriptForm(QWidget* window);

// Keeps the main window's menus and tool bar in sight of a top-level window
// of the program's (any but the main window, its menus and tips), as it is
// shown: one whose frame would cover them goes just below them, its left
// edge kept, and is made no taller than the room there; then it is kept
// inside its screen (FitToScreen), below them still, as its frame comes.
// Nothing while the main window is not in sight.
void KeepMainBarsInSight(QWidget* window);

// Does so for every window the program shows from now on, for as long as
// the main window lives: tool windows, dialogs, message boxes, script forms
// and the windows they open, first shown or shown at a saved place.
void KeepMainBarsInSightOfEveryWindow(QWidget* main);

// Shows a dialog modally over the main window, centred on it (the dialog
// becomes a window of the main window's); returns the modal result. The
// dialog's keys reach it from its editable combo boxes too.
int ExecOverMainWindow(QDialog* dialog);

// Return, Enter and Escape typed into any of the dialog's editable combo
// boxes press the dialog's default button or cancel it, as from a line edit.
void PassDialogKeysFromComboEdits(QDialog* dialog);

// An arrow key (Up, Down) that cannot move from the list's current entry
// (the only one, the first for Up, the last for Down) selects that entry
// when it is not selected yet, as an arrow that moves selects the entry it
// moves to: a list that chooses what is selected is chosen from by arrows.
void ArrowsSelectTheCurrentEntry(QAbstractItemView* list);

// A list reached by the keyboard with no entry selected selects its current
// entry (the first when none is), as the platform's lists and trees do on
// taking the focus: what acts on the selection (Return, Delete, a details
// pane) acts at once. A click chooses its own entry.
void FocusSelectsTheCurrentEntry(QAbstractItemView* list);

// Makes a tool window behave as a window the main window owns: it stays
// above the main window whenever that comes up (activated, or raised by a
// click into it or on its frame while active), and it is minimised with the
// main window and comes back with it. It is not made transient for the main
// window, since a window manager minimises a window's transient parents
// with it: minimising the tool window minimises only it. A child of the
// main window is above it already.
void KeepAboveMainWindow(QWidget* window);

// Escape closes a tool window as Alt+F4 does (through its close event),
// when the key reaches the window: a control that uses Escape itself (an
// open cell editor, a combo box's open list) keeps it. Escape typed into
// one of the given editors, which take every key, closes the window too
// unless the editor has its completion list or parameter hint up.
void CloseOnEscape(QWidget* window, const QList<ScriptEditor*>& editors = {});

// Keeps a window inside its screen's available area, frame included: one
// larger than the area is made smaller, one reaching past an edge is moved
// in; a window other than the main window is kept clear of the main
// window's menus and tool bar as KeepMainBarsInSight says. A shown window is fitted whenever its frame lies outside until the
// frame has been inside (the frame the window manager puts around it comes
// later, and the window manager may place it once more): each new frame the
// window manager gives it is fitted again, until the window is closed or
// the user drags it.
void FitToScreen(QWidget* window);

// A context menu of one command for a list or grid; the command runs
// guarded. The command's action is the menu's only one.
QMenu* OneCommandMenu(QAbstractItemView* view, const QString& caption, const std::function<void()>& command);

// Shift+F10 in the control opens its context menu as the menu key does: at
// the caret or the current item.
void ShiftF10OpensContextMenu(QWidget* control);

// Shows an error in a box over parent. The focus goes back to the control
// that had it; when that control was hidden or freed while the box was up
// (a cell's editor closed as its refused edit ended), to the nearest
// control around it that takes the focus.
void ShowErrorBox(QWidget* parent, const QString& title, const QString& text);

// Runs a slot body; an error is shown in a message box over parent with
// its text, a silent abort ends it quietly. While a run stands paused, the
// error goes to the paused script instead: its run ends with that error.
// Nothing escapes into the event loop.
void Guarded(QWidget* parent, const std::function<void()>& body);
// A slot running body guarded.
inline auto GuardedSlot(QWidget* parent, std::function<void()> body)
{
    return [parent, body = std::move(body)] { Guarded(parent, body); };
}

} // namespace ide
