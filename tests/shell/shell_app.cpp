#include <gtest/gtest.h>

#include <memory>

#include "shell/startup.h"

// The program's own application object, kept for the whole run, so the tests see the same
// event handling as the program.
namespace {

class shell_app_environment : public ::testing::Environment {
  public:
    void SetUp() override {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<lantera_application_t>(argc, argv);
    }
    void TearDown() override { app.reset(); }

  private:
    int argc = 1;
    char name[20] = "shell_frame_tests";
    char* argv[2] = {name, nullptr};
    std::unique_ptr<lantera_application_t> app;
};

[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new shell_app_environment);

}  // namespace
