#pragma once
// A user interface for machines without windows: messages go to a list,
// input queries and message boxes answer from values set beforehand, and a
// paused machine waits in the Qt event loop (a QCoreApplication must exist)
// for the next event, using no processor time while it waits.
#include "engine/vm/machine.h"

#include <QString>
#include <QStringList>

class THeadlessUserInterface : public IMachineUserInterface {
public:
    void ShowMessage(const QString& text) override { Messages.append(text); }
    bool InputQuery(const QString& caption, const QString& prompt, QString& value) override;
    int MessageBox(const QString& text, int flags, const QString& caption) override;
    void ProcessEventsWhilePaused() override;
    void ProcessPendingEvents() override;

    QStringList Messages;
    // Answers of InputQuery (false: cancelled) and of MessageBox.
    bool InputAccepted = true;
    QString InputValue;
    int MessageBoxResult = 1;
    // What the last message box was given.
    int LastFlags = 0;
    QString LastCaption;
};
