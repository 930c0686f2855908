/*
 * Gives the window pointers their single definition; constant initialisation makes them null
 * before any static object's constructor can read them.
 */
#include "ide/tool_windows.h"

IMainWindow* FormMain = nullptr;
IOptionsWindow* FormOptions = nullptr;
IClassMappingWindow* formClassMapping = nullptr;
IValueListWindow* formValueList = nullptr;
IImportWindow* FormImportFromDatabase = nullptr;
IProjectViewWindow* FormProjectView = nullptr;
ISelectItemWindow* FormSelectItem = nullptr;
IExpressionsViewer* FormViewExpressions = nullptr;
// Both bulk row dialogs have the same interface type, so mixing up these two pointers still
// compiles.
IBulkRowDialog* DlgNewBulkValidationRow = nullptr;
IBulkRowDialog* DlgNewBulkVornMessageRow = nullptr;
IAuditScriptInfoWindow* FrmAuditScriptInfo = nullptr;
