/*
 * Registers the shared QApplication environment before the tests run.
 */
#include "fixture.h"

// Googletest owns the environment, so never delete it.
const auto* const viewApplication = ::testing::AddGlobalTestEnvironment(new viewtest::Application);
