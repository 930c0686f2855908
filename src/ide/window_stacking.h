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

} // namespace ide::stacking
