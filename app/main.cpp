// The program: the main window and the ten other windows, created once in a
// fixed order and living until the main window closes. The audit script
// info window is made from its module when it first shows a page.
#include "domain/logging_setup.h"
#include "engine/forms/script_form.h"
#include "ide/audit_script_info_module.h"
#include "ide/bulk_message_row_dialog.h"
#include "ide/bulk_validation_row_dialog.h"
#include "ide/class_mapping_window.h"
#include "ide/expressions_viewer.h"
#include "ide/import_window.h"
#include "ide/main_window.h"
#include "ide/options_dialog.h"
#include "ide/project_view_window.h"
#include "ide/select_item_window.h"
#include "ide/startup_files.h"
#include "ide/system_end_requests.h"
#include "ide/value_list_window.h"
#include "platform/rtl/formatsettings.h"
#include "project/project.h"
#include "sync/application.h"

#include <QApplication>
#include <QMessageBox>
#include <QWidget>
#include <memory>
#include <vector>

int main(int argc, char** argv)
{
    // The web view's switches and sandbox setting come before the application.
    PrepareAuditScriptWebEngineEnvironment();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("VORN IDE"));
    rtl::loadFromSystemLocale();
    logsetup::ConfigureLogging();
    // Before the main window makes its scripter: scripters copy the machine
    // and script form classes when they are created.
    InitScriptEngine();

    // The main window's creation touches none of the others; its first
    // showing comes after all of them exist. A start that cannot go on
    // (the data folder or the database cannot be opened) says why.
    std::unique_ptr<TFormMain> mainWindow;
    try {
        mainWindow = std::make_unique<TFormMain>();
    } catch (const std::exception& e) {
        QMessageBox::critical(nullptr, QApplication::applicationName(),
                              QStringLiteral("The IDE cannot start: %1").arg(ide::ErrorText(e)));
        return 1;
    }
    // The project's messages (a value added twice under one name while an
    // audit file is imported or an item set up) are modal boxes.
    projectui::SetMessageHandler([](const QString& text) {
        QMessageBox::information(QApplication::activeWindow(), QApplication::applicationName(), text);
    });
    std::vector<std::unique_ptr<QWidget>> windows;
    auto keep = [&windows](auto* w) {
        windows.emplace_back(w);
        return w;
    };
    FormOptions = keep(new TFormOptions());
    formClassMapping = keep(new TformClassMapping());
    formValueList = keep(new TformValueList());
    FormImportFromDatabase = keep(new TFormImportFromDatabase());
    FormProjectView = keep(new TFormProjectView());
    FormSelectItem = keep(new TFormSelectItem());
    FormViewExpressions = keep(new TFormViewExpressions());
    DlgNewBulkValidationRow = keep(new TDlgNewBulkValidationRow());
    DlgNewBulkVornMessageRow = keep(new TDlgNewBulkVornMessageRow());
    auto auditScriptInfo = std::make_unique<ide::DeferredAuditScriptInfo>();
    FrmAuditScriptInfo = auditScriptInfo.get();
    mainWindow->ActionControl();
    // The system's requests to end (SIGTERM, SIGINT, SIGHUP) end the event
    // loop, so the end below runs for them too.
    ide::TakeSystemEndRequests([&mainWindow] { mainWindow->EndOnSystemRequest(); });

    mainWindow->show();
    const int rc = QApplication::exec();
    // The tool windows go first: they may refer to the main window's project.
    FormOptions = nullptr;
    FormImportFromDatabase = nullptr;
    formClassMapping = nullptr;
    formValueList = nullptr;
    FormProjectView = nullptr;
    FormSelectItem = nullptr;
    FormViewExpressions = nullptr;
    DlgNewBulkValidationRow = nullptr;
    DlgNewBulkVornMessageRow = nullptr;
    FrmAuditScriptInfo = nullptr;
    windows.clear();
    auditScriptInfo.reset();
    // The main window closes its own database connection, then the
    // process-wide one goes: the database file is complete on its own.
    mainWindow.reset();
    projectui::SetMessageHandler(nullptr);
    FreeGlobalApplication();
    ide::EndBySystemEndSignal();
    return rc;
}
