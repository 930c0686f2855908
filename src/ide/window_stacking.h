#pragma once
// The stacking order that the X11 window manager keeps of the screen's
// windows: notice when it changes, the order itself, and the request that
// puts one of the program's windows right above another. On another Qt
// platform there is no order to read: nothing is watched or asked.
#include <QtGui/qwindowdefs.h>
#include <functional>
#include <vector>

class QObject;
class QWidget;

namespace ide::stacking {

// Runs changed from the event loop (once for a burst of changes) whenever
// the window manager restacks the screen's windows, for as long as context
// lives. False when the platform keeps no such order.
bool Watch(QObject* context, std::function<void()> changed);

// The managed windows from the bottom of the stacking order to the top;
// empty when unknown.
std::vector<WId> Order();

// Asks the window manager to put the top-level window directly above
// sibling, as a pager does.
void PutAbove(const QWidget* window, const QWidget* sibling);

// Runs refused from the event loop when the window manager asks the
// top-level window to close while a modal window blocks it (a box a script
// shows): the platform drops such a request without a word. For as long as
// window lives; false when the platform is not X11.
bool WatchBlockedCloseRequests(QWidget* window, std::function<void()> refused);

} // namespace ide::stacking
