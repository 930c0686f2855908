// A widget application on the offscreen platform (unless the environment
// names another), the pinned format settings and the default libraries,
// set up before any test runs.
#include "libraries/default_libraries.h"
#include "platform/rtl/formatsettings.h"

#include <QApplication>
#include <gtest/gtest.h>
#include <memory>

namespace {
struct BrowserEnvironment : ::testing::Environment {
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "test_library_browser";
        static char* argv[] = {name, nullptr};
        app = std::make_unique<QApplication>(argc, argv);
        rtl::pinForTests();
        RegisterDefaultLibraries();
    }
    void TearDown() override { app.reset(); }
    std::unique_ptr<QApplication> app;
};
const auto* const environment = ::testing::AddGlobalTestEnvironment(new BrowserEnvironment);
}
