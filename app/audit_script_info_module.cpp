// The module the program loads when the audit script info window first
// shows a page (ide/audit_script_info_module.h): the window with its web
// view. It calls the program's own functions (the log, the data folder,
// fitting a window to its screen), which the program exports for it
// (app/module_exports.list).
#include "ide/web/audit_script_info.h"

extern "C" Q_DECL_EXPORT IAuditScriptInfoWindow* vorn_make_audit_script_info()
{
    // The page's scheme is known to the web engine before its first object.
    RegisterAuditScriptScheme();
    return new TFrmAuditScriptInfo();
}
