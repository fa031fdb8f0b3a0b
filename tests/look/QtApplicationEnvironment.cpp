#include <QApplication>
#include <gtest/gtest.h>
#include <memory>

// Referenced from the GUI test support's link line, so a static library keeps this file.
extern "C" void dustpan_gui_environment_anchor() {}

// One QApplication for the whole test program, made before the first test on the main
// thread. Offscreen unless the caller picked a platform, so the tests run without a display.
namespace {

class QtApplicationEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        // The more-tools tab's web engine: tests run as root in CI, where Chromium will not
        // start with its sandbox, and there is no GPU offscreen. Tests only, never users.
        if (!qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX")) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
        if (!qEnvironmentVariableIsSet("QTWEBENGINE_CHROMIUM_FLAGS"))
            qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
        app_ = std::make_unique<QApplication>(argc_, argv_);
    }
    void TearDown() override { app_.reset(); }

private:
    int argc_ = 1;
    char name_[16] = "dustpan_tests";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QApplication> app_;
};

const auto* const registered = ::testing::AddGlobalTestEnvironment(new QtApplicationEnvironment);

}  // namespace
