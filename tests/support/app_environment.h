#pragma once

#include <gtest/gtest.h>

#include <QtGlobal>
#include <memory>
#include <string>

// Widgets need an application object; one of type `App` is kept for the whole run of a test
// executable. A test file registers it once:
//   [[maybe_unused]] ::testing::Environment* const environment =
//       ::testing::AddGlobalTestEnvironment(new app_environment<QApplication>("name"));
template <typename App>
class app_environment : public ::testing::Environment {
  public:
    explicit app_environment(const char* name) : name_(name) {}

    void SetUp() override {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        app_ = std::make_unique<App>(argc_, argv_);
    }
    void TearDown() override { app_.reset(); }

  private:
    // The application keeps references to these, so they live as long as it does.
    int argc_ = 1;
    std::string name_;
    char* argv_[2] = {name_.data(), nullptr};
    std::unique_ptr<App> app_;
};
