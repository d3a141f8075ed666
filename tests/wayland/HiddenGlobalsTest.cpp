// The Wayland global filter between real clients (grim, wl-clipboard) and a private headless
// sway: a global it hides is missing for its clients only, and everything else passes unchanged,
// shared memory buffers and clipboard pipes included.

#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "HiddenGlobals.h"

namespace e2e {
namespace {

constexpr const char* kScreencopy = "zwlr_screencopy_manager_v1";
constexpr auto kPatience = std::chrono::seconds(10);

SwayDesktop::Options SmallDesktop() { return SwayDesktop::Options{{640, 480}, 1, false}; }

// Empty when `shown` is `expected` pixel for pixel.
std::string Difference(const Picture& shown, const Picture& expected) {
    if (shown.width != expected.width || shown.height != expected.height)
        return "a picture of " + std::to_string(shown.width) + " x " + std::to_string(shown.height);
    for (std::int32_t y = 0; y < shown.height; ++y)
        for (std::int32_t x = 0; x < shown.width; ++x)
            if (shown.At(x, y) != expected.At(x, y))
                return HexColor(shown.At(x, y)) + " at (" + std::to_string(x) + ", " + std::to_string(y) +
                       ") instead of " + HexColor(expected.At(x, y));
    return {};
}

// A whole-layout screenshot by grim in `environment`: the picture, or grim's complaint.
struct Shot {
    int exitCode = -1;
    std::string output;  // the picture, or what grim said
};
Shot Grim(const Environment& environment) {
    const CommandResult result = RunCommand({"sh", "-c", "grim -t ppm - 2>&1"}, environment);
    return {result.exitCode, result.output};
}

std::string Paste(const Environment& environment) {
    return RunCommand({"wl-paste", "-n"}, environment, std::chrono::seconds(5)).output;
}

struct HidingCase {
    const char* name;
    std::vector<std::string> hidden;
    const char* complaint;  // what grim says; none where it takes the screenshot
};

void PrintTo(const HidingCase& c, std::ostream* os) { *os << c.name; }

class GrimThroughTheFilter : public ::testing::TestWithParam<HidingCase> {};

TEST_P(GrimThroughTheFilter, SeesTheScreenOrMissesOnlyWhatIsHidden) {
    SwayDesktop desktop(SmallDesktop());
    const Picture picture = PatternPicture(640, 480, 3);
    desktop.SetPicture(picture);
    HiddenGlobals filter(desktop, GetParam().hidden);

    const Shot shot = Grim(filter.ClientEnvironment());
    if (GetParam().complaint == nullptr) {
        ASSERT_EQ(shot.exitCode, 0) << shot.output;
        // The compositor wrote the screen into memory that grim shared through the filter.
        EXPECT_EQ(Difference(Picture::FromPpm(shot.output), picture), "");
    } else {
        EXPECT_NE(shot.exitCode, 0);
        EXPECT_NE(shot.output.find(GetParam().complaint), std::string::npos) << shot.output;
    }
    // The rest of the desktop still has every global.
    EXPECT_EQ(Difference(desktop.Screenshot(), picture), "");
}

INSTANTIATE_TEST_SUITE_P(
    Hidden, GrimThroughTheFilter,
    ::testing::Values(
        HidingCase{"Nothing", {}, nullptr},
        HidingCase{"GlobalsGrimDoesNotUse", {"wl_seat", "zwlr_virtual_pointer_manager_v1"}, nullptr},
        HidingCase{"ScreenCopy", {kScreencopy}, "compositor doesn't support wlr-screencopy-unstable-v1"},
        HidingCase{"SharedMemory", {"wl_shm"}, "compositor doesn't support wl_shm"}),
    [](const ::testing::TestParamInfo<HidingCase>& info) { return std::string(info.param.name); });

TEST(WaylandGlobalFilter, ServesManyClientsAtOnceAndTheClipboardBothWays) {
    SwayDesktop desktop(SmallDesktop());
    const Picture picture = PatternPicture(640, 480, 4);
    desktop.SetPicture(picture);
    auto filter = std::make_unique<HiddenGlobals>(desktop, std::vector<std::string>{kScreencopy});
    const Environment direct = desktop.ClientEnvironment();
    const Environment filtered = filter->ClientEnvironment();

    {
        SCOPED_TRACE("screenshots at once, each on its own connection");
        HiddenGlobals open(desktop, {});
        std::vector<Shot> shots(4);
        std::vector<std::thread> takers;
        for (Shot& shot : shots) takers.emplace_back([&] { shot = Grim(open.ClientEnvironment()); });
        for (std::thread& taker : takers) taker.join();
        for (const Shot& shot : shots) {
            ASSERT_EQ(shot.exitCode, 0) << shot.output;
            EXPECT_EQ(Difference(Picture::FromPpm(shot.output), picture), "");
        }
    }

    // The text travels in a pipe whose descriptor the compositor hands from the pasting client
    // to the copying one: through the filter up, down, or both.
    struct Route {
        const char* what;
        const Environment& copy;
        const Environment& paste;
    };
    const Route routes[] = {
        {"copied through the filter", filtered, direct},
        {"pasted through the filter", direct, filtered},
        {"copied and pasted through the filter", filtered, filtered},
    };
    std::unique_ptr<Process> lastCopy;
    for (const Route& route : routes) {
        SCOPED_TRACE(route.what);
        const std::string text = std::string("text ") + route.what;
        // In the foreground it serves the clipboard until another client takes it.
        lastCopy = std::make_unique<Process>(std::vector<std::string>{"wl-copy", "--foreground", text}, route.copy,
                                             Process::Output::Discard);
        const auto deadline = std::chrono::steady_clock::now() + kPatience;
        std::string pasted;
        while ((pasted = Paste(route.paste)) != text && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_EQ(pasted, text);
    }

    // When the filter goes, so do the connections it carried.
    ASSERT_FALSE(lastCopy->WaitFor(std::chrono::milliseconds(0))) << "wl-copy ended while it served the clipboard";
    const std::string socket = filter->WaylandDisplay();
    filter.reset();
    EXPECT_TRUE(lastCopy->WaitFor(kPatience)) << "wl-copy still runs without its compositor";
    EXPECT_FALSE(std::filesystem::exists(socket));
}

TEST(WaylandGlobalFilter, EndsOnSignalOrTheEndOfItsInputRemovingItsSocket) {
    SwayDesktop desktop(SmallDesktop());
    const std::string upstream = desktop.ClientEnvironment().at("WAYLAND_DISPLAY");
    const std::string socket = desktop.RuntimeDirectory() + "/wayland-filter-test";

    // Standard input at its end from the start: ready, then gone at once.
    const CommandResult atEnd = RunCommand({PIXELMOTH_WAYLAND_FILTER, upstream, socket}, {});
    EXPECT_EQ(atEnd.exitCode, 0);
    EXPECT_EQ(atEnd.output, "ready\n");
    EXPECT_FALSE(std::filesystem::exists(socket));

    for (int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal == SIGTERM ? "SIGTERM" : "SIGINT");
        // With standard input closed there is no end of it to wait for.
        Process filter({"sh", "-c", "exec \"$0\" \"$@\" <&- >/dev/null", PIXELMOTH_WAYLAND_FILTER, "--hide", kScreencopy,
                        upstream, socket},
                       {});
        const auto deadline = std::chrono::steady_clock::now() + kPatience;
        while (!std::filesystem::exists(socket) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        Environment environment = desktop.ClientEnvironment();
        environment["WAYLAND_DISPLAY"] = socket;
        EXPECT_NE(Grim(environment).output.find("wlr-screencopy"), std::string::npos) << "a client is served";
        filter.Signal(signal);
        EXPECT_EQ(filter.WaitFor(kPatience), 0);
        EXPECT_FALSE(std::filesystem::exists(socket));
    }

    // Mistakes are told before anything listens.
    struct Mistake {
        const char* what;
        std::vector<std::string> arguments;
        int exitCode;
    };
    const Mistake mistakes[] = {
        {"no sockets", {}, 2},
        {"a relative socket path", {upstream, "wayland-filter-test"}, 2},
        {"an unknown option", {"--show", "wl_shm", upstream, socket}, 2},
        {"no compositor there", {desktop.RuntimeDirectory() + "/wayland-gone", socket}, 1},
    };
    for (const Mistake& mistake : mistakes) {
        SCOPED_TRACE(mistake.what);
        std::vector<std::string> command{PIXELMOTH_WAYLAND_FILTER};
        command.insert(command.end(), mistake.arguments.begin(), mistake.arguments.end());
        const CommandResult result = RunCommand(command, {});
        EXPECT_EQ(result.exitCode, mistake.exitCode);
        EXPECT_EQ(result.output, "") << "no ready line";
        EXPECT_FALSE(std::filesystem::exists(socket));
    }
}

}  // namespace
}  // namespace e2e
