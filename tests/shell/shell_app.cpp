#include "shell/startup.h"
#include "support/app_environment.h"

// The program's own application object, kept for the whole run, so the tests see the same
// event handling as the program.
[[maybe_unused]] static ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(
        new app_environment<lantera_application_t>("shell_frame_tests"));
