// Pins the format settings so every test sees the same texts.
#include "platform/rtl/formatsettings.h"
#include <gtest/gtest.h>

namespace {
struct PinnedSettings : ::testing::Environment {
    void SetUp() override { rtl::pinForTests(); }
};
const auto* const pinned = ::testing::AddGlobalTestEnvironment(new PinnedSettings);
}
