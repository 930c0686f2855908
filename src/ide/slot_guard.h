#pragma once
// The boundary of a window's event handlers: no exception goes on into the
// event loop. An error is shown in a message box with its text; a silent
// abort stays silent.
#include <QString>
#include <exception>

class QWidget;

// A modal message box with an Ok button over parent.
void ShowMessageText(QWidget* parent, const QString& text);
// Shows the exception that reached a handler (nothing for a silent abort).
void ShowHandlerError(QWidget* parent, const std::exception_ptr& error);

template<class F>
void RunGuarded(QWidget* parent, F&& f)
{
    try {
        f();
    } catch (...) {
        ShowHandlerError(parent, std::current_exception());
    }
}
