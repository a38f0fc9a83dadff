#include "shell/startup.h"
#include "support/app_environment.h"
#include "support/program_state.h"

// The program's own application object, kept for the whole run, so the tests see the same
// event handling as the program; and every test starts from the program's fresh state.
[[maybe_unused]] static ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new app_environment<lantera_application_t>("gui_tests"));
[[maybe_unused]] static const bool fresh = (test_support::start_each_test_fresh(), true);
