/*
 * Shows a caught exception to the user as a modal message box.
 */
#include "ide/slot_guard.h"
#include "platform/rtl/exceptions.h"
#include <QMessageBox>

void ShowMessageText(QWidget* parent, const QString& text)
{
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("VORN Script IDE"), text, QMessageBox::Ok, parent);
    box.exec();
}

void ShowHandlerError(QWidget* parent, const std::exception_ptr& error)
{
    // The first matching handler wins, so EAbort stays silent and must come before the general
    // ones. The pointer must hold an exception.
    try {
        std::rethrow_exception(error);
    } catch (const EAbort&) {
    } catch (const Exception& e) {
        ShowMessageText(parent, e.message());
    } catch (const std::exception& e) {
        ShowMessageText(parent, QString::fromUtf8(e.what()));
    } catch (...) {
        ShowMessageText(parent, QStringLiteral("Unknown error"));
    }
}
