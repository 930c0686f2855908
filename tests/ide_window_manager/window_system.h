#pragma once
// What the X server holds about the program's windows once the window
// manager has dealt with them, read over a connection of the test's own
// (as xwininfo and xprop read it), not from Qt's idea of its windows.
#include <QRect>
#include <QString>
#include <QWidget>
#include <vector>

namespace wm {

// The size of the screen (the root window).
QSize screenSize();

// The rectangle a top-level window (of this or any program) takes on the
// screen, the window manager's frame included: that of the window's ancestor
// that is a child of the root window. Null while the window manager has
// not framed the window yet (the window is no child of a frame).
QRect frameOnScreen(const QWidget* window);
QRect frameOnScreen(quint32 window);

// A widget's rectangle on the screen, from the position of its top-level
// window on the X server.
QRect widgetOnScreen(const QWidget* widget);

// Whether the X server shows the widget's window (mapped, as its ancestors
// are): a window the program has just shown is not until the server has
// its request, and a click meanwhile falls on what lies below.
bool viewable(const QWidget* widget);
bool viewable(quint32 window);

// Whether the window manager holds the window minimised (WM_STATE Iconic).
bool minimised(const QWidget* window);

// The top-level windows the window manager manages, from the bottom of its
// stacking order to the top (_NET_CLIENT_LIST_STACKING).
std::vector<quint32> stacking();

// The window manager's active window (_NET_ACTIVE_WINDOW).
quint32 activeWindow();

// The window that has the X server's input focus (where typed keys go).
quint32 inputFocus();

// A window's title (_NET_WM_NAME, else WM_NAME) and the window it is
// transient for (WM_TRANSIENT_FOR; 0 when none): of any program's window.
QString windowTitle(quint32 window);
quint32 transientFor(quint32 window);

// Asks the window manager to activate a top-level window as a user's click
// or a pager does (_NET_ACTIVE_WINDOW from a pager, which it always obeys).
void activateAsUser(const QWidget* window);

// A click of the left mouse button at a point of the screen, as the user's
// mouse makes it (XTest): the window manager sees it before the program.
// Returns once the window manager has passed the click on (false when it
// did not answer within a minute), so what the test types next reaches the
// program after the click.
bool clickAsUser(QPoint at);

// A turn of the mouse wheel towards the user (down) at a point of the
// screen, as the user's mouse makes it (XTest); returns as clickAsUser does.
bool wheelDownAsUser(QPoint at);

// Keys pressed and released one after the other as the user's keyboard
// makes them (XTest), to the window that has the input focus: X key
// symbols (0xffc6 F9, 0x20 space ...); Ctrl is held around a key with
// ctrl set, Alt around one with alt set, Shift around one with shift set
// and around a symbol the keyboard makes only shifted ("(", ":", "A").
struct Key {
    quint32 keysym;
    bool ctrl = false;
    bool shift = false;
    bool alt = false;
};
void typeAsUser(const std::vector<Key>& keys);

// Asks the window manager to close a top-level window as its close button
// or a task bar does (_NET_CLOSE_WINDOW from a pager): the window manager
// sends the program the window's close request.
void closeAsUser(const QWidget* window);

// The same for a window of any program (a managed client window).
void closeAsUser(quint32 window);

// The rectangle of a window of any program on the screen (its client
// area, without the window manager's frame).
QRect windowOnScreen(quint32 window);

// Asks the window manager to minimise a top-level window as a task bar or
// the window's minimise button does (WM_CHANGE_STATE).
void minimiseAsUser(const QWidget* window);

// Asks the window manager to maximise a top-level window as its maximise
// button does (_NET_WM_STATE from a pager), and whether it holds the
// window maximised (both ways).
void maximiseAsUser(const QWidget* window);
bool maximised(const QWidget* window);

// True once the window manager has dealt with everything that reached it
// before this call (a click, a request): it answers a request of the
// test's own, which it handles in turn. False when no answer came.
bool syncWithWindowManager();

// Resizes a top-level window as a user's drag does, through the window
// manager (a configure request to the X server, which it redirects).
void resizeAsUser(const QWidget* window, int width, int height);

// Moves a top-level window (the window itself, without its frame) to a
// point of the screen as a pager does (_NET_MOVERESIZE_WINDOW).
void moveAsUser(const QWidget* window, QPoint to);

// Asks openbox to take the window's decorations away or give them back, as
// its window menu does: the window manager frames the window anew.
void decorateAsUser(const QWidget* window, bool decorated);

} // namespace wm
