#pragma once
// Waits for a widget's window to be on screen or active, as the event loop
// brings it (bounded as waitFor is, by processor time).
#include "common/event_wait.h"
#include <QWidget>
#include <QWindow>

inline bool waitForExposed(const QWidget* widget, int cpuMs = 5000)
{
    return waitFor([widget] {
        const QWindow* window = widget->window()->windowHandle();
        return window && window->isExposed();
    }, cpuMs);
}

inline bool waitForActive(const QWidget* widget, int cpuMs = 5000)
{
    return waitFor([widget] {
        const QWindow* window = widget->window()->windowHandle();
        return widget->isActiveWindow() && window && window->isExposed();
    }, cpuMs);
}
