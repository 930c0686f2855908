#include "engine/debug/headless_ui.h"

#include <QCoreApplication>
#include <QEventLoop>

bool THeadlessUserInterface::InputQuery(const QString&, const QString&, QString& value)
{
    if (!InputAccepted)
        return false;
    value = InputValue;
    return true;
}

int THeadlessUserInterface::MessageBox(const QString& text, int flags, const QString& caption)
{
    Messages.append(text);
    LastFlags = flags;
    LastCaption = caption;
    return MessageBoxResult;
}

void THeadlessUserInterface::ProcessEventsWhilePaused()
{
    if (!QCoreApplication::instance())
        return;
    // Handlers that run here catch their errors at their boundary and hand
    // them to CaptureExceptionInPause: the wait raises them in the script.
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

void THeadlessUserInterface::ProcessPendingEvents()
{
    if (QCoreApplication::instance())
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}
