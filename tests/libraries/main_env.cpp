// Pins the format settings so every test sees the same texts, and
// registers the default libraries before any test creates a scripter.
#include "libraries/default_libraries.h"
#include "platform/rtl/formatsettings.h"
#include <gtest/gtest.h>

namespace {
struct LibrariesEnvironment : ::testing::Environment {
    void SetUp() override
    {
        rtl::pinForTests();
        RegisterDefaultLibraries();
    }
};
const auto* const environment = ::testing::AddGlobalTestEnvironment(new LibrariesEnvironment);
}
