#include <QApplication>

#include "support/app_environment.h"

// Widgets need an application object; one is kept for the whole run.
[[maybe_unused]] static ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new app_environment<QApplication>("platform_gui_tests"));
