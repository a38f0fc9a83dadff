#include "support/program_state.h"

// Every test starts from the program's fresh state.
[[maybe_unused]] static const bool fresh = (test_support::start_each_test_fresh(), true);
