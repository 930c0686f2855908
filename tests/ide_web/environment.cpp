// The application of the web view tests: HOME points at a temporary folder
// (a fresh data folder), the web engine is prepared before the application
// object, and the platform is offscreen unless the environment names one.
#include "ide/web/audit_script_info.h"
#include "common/temporary_home.h"
#include "engine/forms/script_form.h"

#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {
struct WebEnvironment : ::testing::Environment {
    void SetUp() override
    {
        home = UseTemporaryHome();
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        PrepareAuditScriptWebEngine();
        static int argc = 1;
        static char name[] = "test_ide_web";
        static char* argv[] = {name, nullptr};
        app = std::make_unique<QApplication>(argc, argv);
        InitScriptEngine();
    }
    void TearDown() override { app.reset(); }
    std::unique_ptr<QTemporaryDir> home;
    std::unique_ptr<QApplication> app;
};
const auto* const environment = ::testing::AddGlobalTestEnvironment(new WebEnvironment);
}
