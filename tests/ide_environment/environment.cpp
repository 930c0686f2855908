// A widget application for the dialogs, pinned format settings and the
// default libraries before any test creates a scripter.
#include "libraries/default_libraries.h"
#include "platform/rtl/formatsettings.h"
#include "engine/forms/script_form.h"

#include <QApplication>
#include <gtest/gtest.h>
#include <memory>

namespace {
struct IdeEnvironment : ::testing::Environment {
    int argc = 1;
    char name[24] = "test_ide_environment";
    char* argv[2] = {name, nullptr};
    std::unique_ptr<QApplication> app;
    void SetUp() override
    {
        app = std::make_unique<QApplication>(argc, argv);
        InitScriptEngine();
        rtl::pinForTests();
        RegisterDefaultLibraries();
    }
    void TearDown() override { app.reset(); }
};
const auto* const environment = ::testing::AddGlobalTestEnvironment(new IdeEnvironment);
} // namespace
