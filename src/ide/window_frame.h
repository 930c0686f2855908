#pragma once
// The frame the X11 window manager puts around a top-level window, as the
// window manager itself states it (_NET_FRAME_EXTENTS), and notice when it
// changes. Qt's own idea of the frame can be read from the window tree
// before the frame is in place and then stay so until the next change; the
// stated extents are the window manager's. On another Qt platform nothing
// is stated or watched.
#include <QMargins>
#include <QRect>
#include <functional>
#include <optional>

class QObject;
class QWidget;

namespace ide::frame {

// Whether the program runs on X11, where the window manager states frames.
bool Stated();

// The frame's widths on each side of the window; none while the window
// manager has not framed the window (or off X11).
std::optional<QMargins> Extents(const QWidget* window);

// The rectangle the window takes on the screen with its frame, as the X
// server holds it now (Qt's own idea of the window's place can lag behind
// requests still on their way); none while the frame is not stated.
std::optional<QRect> OnScreen(const QWidget* window);

// Asks the window manager to give the window's frame that rectangle of the
// screen, as the program's own request for the window's place and size
// (which the window manager answers with the window's new place, as Qt
// expects): Qt's idea of where the window is may be a request that never
// took effect, and Qt asks nothing when the window is there by its idea.
void Request(const QWidget* window, const QRect& frame, const QMargins& margins);

// Whether the user holds a mouse button down anywhere on the screen (a
// drag of a window's frame is the window manager's, and no event of the
// program's shows it).
bool ButtonHeld();

// Runs changed from the event loop whenever the window manager states
// another frame for the window, for as long as context lives. False off
// X11.
bool WatchExtents(const QWidget* window, QObject* context, std::function<void()> changed);

} // namespace ide::frame
