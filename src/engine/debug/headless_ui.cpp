#include "engine/debug/headless_ui.h"
#include "engine/debug/machine_debug.h"

#include <QCoreApplication>
#include <QEventLoop>

bool THeadlessUserInterface::InputQuery(const QString&, const QString&, QString& value)
{
    if (!InputAccepted)
        return false;
    value = InputValue;
    return true;
}

int THeadlessUserInterface::MessageBox(const QString& text, int, const QString&)
{
    Messages.append(text);
    return MessageBoxResult;
}

void THeadlessUserInterface::ProcessEventsWhilePaused()
{
    if (!QCoreApplication::instance())
        return;
    // Handlers that run here must not throw through the event loop; what
    // escapes a handler is taken by the pause wait instead.
    try {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    } catch (...) {
        if (!CaptureExceptionInPause(std::current_exception()))
            throw;
    }
}

void THeadlessUserInterface::ProcessPendingEvents()
{
    if (QCoreApplication::instance())
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}
