/*
 * Checks how ShellExecuteA turns the backend's answer into the number its callers expect. The
 * fixture puts a backend with a preset answer in front of the simulated desktop. The call passes
 * through to the desktop, which records it, and the preset answer goes back, so one test can check
 * both the arguments and the result.
 */
#include "platform/os/ShellApi.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/backend/ForwardingBackend.h"
#include "platform/sim/SimDesktop.h"

namespace {

// The simulated desktop with an opener whose answer the test chooses.
class ChosenAnswer : public platform::ForwardingBackend {
public:
    using ForwardingBackend::ForwardingBackend;
    platform::ShellOpenResult ShellOpen(platform::WindowId parent, const std::string& verb, const std::string& file,
                                        const std::string& parameters, const std::string& directory,
                                        int showCommand) override {
        // The desktop's own answer is dropped; the call is forwarded so that it appears in
        // ShellCalls().
        ForwardingBackend::ShellOpen(parent, verb, file, parameters, directory, showCommand);
        return answer;
    }
    platform::ShellOpenResult answer = platform::ShellOpenResult::Started;
};

struct ShellAnswer {
    const char* name;
    platform::ShellOpenResult answer;
    std::intptr_t reported;
};

class ShellExecuteTest : public ::testing::TestWithParam<ShellAnswer> {
protected:
    ShellExecuteTest() { platform::SetCurrentBackend(&backend); }
    // Runs before the members are destroyed, so the current backend is never left pointing at a
    // dead object.
    ~ShellExecuteTest() override { platform::SetCurrentBackend(nullptr); }

    // Must stay above the backend, which is built on it and destroyed before it.
    sim::SimDesktop desktop;
    ChosenAnswer backend{desktop};
};

// Only the shell call speaks in the old numbers: above 32 for success, the error's number below.
TEST_P(ShellExecuteTest, ReportsTheOpenersAnswerInTheShellCallsNumbers) {
    backend.answer = GetParam().answer;
    const std::intptr_t result = ShellExecuteA(0, "OPEN", "https://example.invalid/", nullptr, "", SW_SHOW);
    EXPECT_EQ(result, GetParam().reported);
    // Callers test for success with the limit of 32, so each failure must stay at or below it; 31
    // is the closest one here.
    EXPECT_EQ(result > 32, GetParam().answer == platform::ShellOpenResult::Started);
    ASSERT_EQ(desktop.ShellCalls().size(), 1u);
    EXPECT_EQ(desktop.ShellCalls()[0].file, "https://example.invalid/");
    EXPECT_EQ(desktop.ShellCalls()[0].parameters, "") << "a null pointer is an empty string";
}

INSTANTIATE_TEST_SUITE_P(Answers, ShellExecuteTest,
                         ::testing::Values(ShellAnswer{"Started", platform::ShellOpenResult::Started, kShellExecuteStarted},
                                           ShellAnswer{"FileNotFound", platform::ShellOpenResult::FileNotFound, 2},
                                           ShellAnswer{"NoAssociation", platform::ShellOpenResult::NoAssociation, 31},
                                           ShellAnswer{"Failed", platform::ShellOpenResult::Failed, 0}),
                         [](const ::testing::TestParamInfo<ShellAnswer>& info) { return std::string(info.param.name); });

}  // namespace
