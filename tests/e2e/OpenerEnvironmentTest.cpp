// The link's opener starts with the environment the user started the picker with, not with the
// toolkit settings the picker makes for itself (device pixels, its own choice of platform).

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "PixelmothSession.h"

namespace e2e {
namespace {

// Where the link label lies in the window, from its form description.
constexpr core::Point kOverLink{224 + 12, 16 + 6};

struct StartCase {
    const char* name;
    // Set on top of the desktop's environment; an empty value leaves the variable unset.
    Environment variables;
};

// Entries of an environment block as /proc/<pid>/environ holds it, sorted.
std::vector<std::string> EnvironmentEntries(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::string block{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::vector<std::string> entries;
    std::string::size_type start = 0;
    for (std::string::size_type end; (end = block.find('\0', start)) != std::string::npos; start = end + 1)
        entries.push_back(block.substr(start, end - start));
    std::sort(entries.begin(), entries.end());
    return entries;
}

void PrintTo(const StartCase& start, std::ostream* out) { *out << start.name; }

// The entries of `a` that `b` lacks; both sorted.
std::vector<std::string> Missing(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    std::vector<std::string> missing;
    std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(missing));
    return missing;
}

class OpenerEnvironment : public ::testing::TestWithParam<StartCase> {};

TEST_P(OpenerEnvironment, IsTheOneTheUserStartedThePickerWith) {
    PixelmothSession session(PrivateDesktop::Options{});
    session.Start(GetParam().variables);
    session.User().Click(session.ToScreen(kOverLink));
    ASSERT_EQ(session.WaitForOpenerCalls(1).size(), 1u) << "a click on the link starts the opener once";

    std::vector<std::string> started = session.ProgramEnvironment();
    std::sort(started.begin(), started.end());
    const std::vector<std::string> opener = EnvironmentEntries(session.OpenerEnvironment());
    ASSERT_FALSE(opener.empty()) << "the opener wrote its environment";
    EXPECT_EQ(Missing(opener, started), std::vector<std::string>{}) << "set or changed for the opener alone";
    EXPECT_EQ(Missing(started, opener), std::vector<std::string>{}) << "the user's, missing or changed in the opener's";
    EXPECT_EQ(session.Close(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Starts, OpenerEnvironment,
    ::testing::Values(
        // A HiDPI desktop's scaling, no platform named: the picker turns scaling off and names
        // xcb for itself.
        StartCase{"ScaledWithoutPlatform",
                  {{"QT_SCALE_FACTOR", "2"},
                   {"QT_SCREEN_SCALE_FACTORS", "2;1.5"},
                   {"QT_AUTO_SCREEN_SCALE_FACTOR", "1"},
                   {"QT_ENABLE_HIGHDPI_SCALING", ""},
                   {"QT_QPA_PLATFORM", ""}}},
        // The user's own choices of the variables the picker sets.
        StartCase{"ScalingOnAndPlatformNamed",
                  {{"QT_ENABLE_HIGHDPI_SCALING", "1"}, {"QT_QPA_PLATFORM", "xcb"}, {"QT_SCALE_FACTOR", ""}}}),
    [](const ::testing::TestParamInfo<StartCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace e2e
