#pragma once
// The scripts' user-interface services in the IDE: modal message boxes and
// the input dialog over the main window, and the wait of a paused script,
// which handles the window's events and sleeps until the next one arrives.
#include "engine/vm/machine.h"

#include <QPointer>
#include <functional>

class QWidget;

class TQtUserInterface : public IMachineUserInterface {
public:
    // Windows message-box flags (the low 12 bits: buttons, icon, default
    // button) and the answers MessageBox returns.
    enum : int {
        MB_OK = 0x0, MB_OKCANCEL = 0x1, MB_ABORTRETRYIGNORE = 0x2, MB_YESNOCANCEL = 0x3, MB_YESNO = 0x4,
        MB_RETRYCANCEL = 0x5, MB_CANCELTRYCONTINUE = 0x6,
        MB_ICONERROR = 0x10, MB_ICONQUESTION = 0x20, MB_ICONWARNING = 0x30, MB_ICONINFORMATION = 0x40,
        MB_DEFBUTTON2 = 0x100, MB_DEFBUTTON3 = 0x200, MB_DEFBUTTON4 = 0x300,
    };
    enum : int {
        IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6, IDNO = 7,
        IDTRYAGAIN = 10, IDCONTINUE = 11,
    };

    // Dialogs are modal over parent (the main window); without one, over the
    // active window.
    explicit TQtUserInterface(QWidget* parent = nullptr);
    void SetParent(QWidget* parent);

    // An information box with the application's name as its caption and an
    // OK button.
    void ShowMessage(const QString& text) override;
    // The input dialog: caption, prompt and value as the initial text; true
    // and the edited text in value when confirmed, value unchanged when
    // cancelled.
    bool InputQuery(const QString& caption, const QString& prompt, QString& value) override;
    // The buttons, icon and default button of flags; returns the answer
    // (ID...). Closing the box (Escape) answers as its Cancel button, else
    // its No button, else its Abort button, else its only button.
    int MessageBox(const QString& text, int flags, const QString& caption) override;
    // Handles the queued events, waiting for one when none is queued; no
    // processor time is used while nothing happens.
    void ProcessEventsWhilePaused() override;
    void ProcessPendingEvents() override;
    // The debugger keys of a script's modal form go to the handler (the
    // main window's own actions); without one the scripter acts.
    void SetDebugCommandHandler(std::function<bool(TDebugCommand)> handler) { FDebugCommand = std::move(handler); }
    bool DebugCommand(TDebugCommand command) override { return FDebugCommand && FDebugCommand(command); }
    // The IDE debugs the scripts it runs: its windows take the user's input
    // while a script's modal form is up.
    bool HostWindowsStayUsable() const override { return true; }

private:
    QWidget* dialogParent() const;
    QPointer<QWidget> FParent;
    std::function<bool(TDebugCommand)> FDebugCommand;
};
