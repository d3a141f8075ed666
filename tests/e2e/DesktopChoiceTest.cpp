// Which display the real program reaches at start, whatever the variables say. A WAYLAND_DISPLAY
// whose compositor is gone (terminals in tmux or over ssh keep it) must not end in the toolkit's
// abort: where no display answers, one line names every one tried and the status is 1; where one
// answers, the program runs there. Wayland displays that answer are tested with sway
// (tests/wayland/DesktopChoiceTest.cpp).

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <thread>

#include "PixelmothSession.h"
#include "PrivateDesktop.h"
#include "Process.h"

namespace e2e {
namespace {

// A runtime folder of the user's with two Wayland display names in it: one with no socket, one
// whose socket refuses connections, as a compositor that died leaves it.
class StaleWaylandDisplays {
public:
    StaleWaylandDisplays() {
        char pattern[] = "/tmp/pixelmoth-runtime-XXXXXX";
        if (mkdtemp(pattern) == nullptr) throw std::runtime_error("no runtime folder");
        folder_ = pattern;
        refusing_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::string path = folder_ + "/" + kRefusing;
        std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
        // Bound and never listening: a connection is refused.
        if (refusing_ < 0 || ::bind(refusing_, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0)
            throw std::runtime_error("no refusing socket");
    }
    ~StaleWaylandDisplays() {
        ::close(refusing_);
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

    static constexpr const char* kMissing = "wayland-gone";
    static constexpr const char* kRefusing = "wayland-refusing";
    const std::string& Folder() const { return folder_; }

private:
    std::string folder_;
    int refusing_ = -1;
};

std::string WaylandTried(const char* display) {
    const int error = std::string(display) == StaleWaylandDisplays::kMissing ? ENOENT : ECONNREFUSED;
    return "no Wayland display could be opened at \"" + std::string(display) + "\" (" + std::strerror(error) + ")";
}

TEST(NoDisplayAnswers, SaysInOneLineWhichWereTriedAndExitsWithStatusOne) {
    const StaleWaylandDisplays stale;
    struct Case {
        const char* platform;  // QT_QPA_PLATFORM
        const char* wayland;   // WAYLAND_DISPLAY
        const char* x11;       // DISPLAY
        std::vector<std::string> tried;
    };
    const std::string unset = "no display could be opened: DISPLAY is not set";
    const std::string unreachable = "no display could be opened at \":65533\"";
    const std::string garbage = "no display could be opened at \"not a display\"";
    const char* missing = StaleWaylandDisplays::kMissing;
    const char* refusing = StaleWaylandDisplays::kRefusing;
    const Case cases[] = {
        {"", missing, "", {WaylandTried(missing), unset}},
        {"", missing, ":65533", {WaylandTried(missing), unreachable}},
        {"", missing, "not a display", {WaylandTried(missing), garbage}},
        {"", refusing, "", {WaylandTried(refusing), unset}},
        {"", refusing, ":65533", {WaylandTried(refusing), unreachable}},
        {"", refusing, "not a display", {WaylandTried(refusing), garbage}},
        // Platforms the user names are tried in the order named, and only those.
        {"wayland", refusing, ":65533", {WaylandTried(refusing)}},
        {"wayland;xcb", missing, ":65533", {WaylandTried(missing), unreachable}},
        {"xcb;wayland", refusing, "", {unset, WaylandTried(refusing)}},
        {"xcb", refusing, ":65533", {unreachable}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("QT_QPA_PLATFORM=\"") + c.platform + "\" WAYLAND_DISPLAY=\"" + c.wayland +
                     "\" DISPLAY=\"" + c.x11 + "\"");
        const CommandResult result = RunToEnd({{"QT_QPA_PLATFORM", c.platform},
                                               {"WAYLAND_DISPLAY", c.wayland},
                                               {"DISPLAY", c.x11},
                                               {"XDG_RUNTIME_DIR", stale.Folder()},
                                               {"XAUTHORITY", ""}});
        EXPECT_EQ(result.exitCode, 1);
        std::string line = "pixelmoth: ";
        for (std::size_t i = 0; i < c.tried.size(); ++i) line += (i == 0 ? "" : "; ") + c.tried[i];
        EXPECT_EQ(Lines(result.output), std::vector<std::string>{line});
    }
}

// A stale Wayland display in an X11 session: the program runs on the X display as if the
// variable were not there, and ends normally.
TEST(StaleWaylandDisplay, LeavesTheProgramOnTheXDisplayThatAnswers) {
    const StaleWaylandDisplays stale;
    PrivateDesktop desktop(PrivateDesktop::Options{{800, 600}});
    for (const char* wayland : {StaleWaylandDisplays::kMissing, StaleWaylandDisplays::kRefusing}) {
        SCOPED_TRACE(wayland);
        Environment environment = desktop.ProgramEnvironment();
        environment["WAYLAND_DISPLAY"] = wayland;
        environment["XDG_RUNTIME_DIR"] = stale.Folder();
        Process program({ProgramPath()}, environment);
        std::optional<PrivateDesktop::WindowGeometry> window;
        const auto deadline = std::chrono::steady_clock::now() + PixelmothSession::kPatience;
        while (!(window = desktop.FindWindow(PixelmothSession::kTitle)) || !window->viewable) {
            ASSERT_FALSE(program.WaitFor(std::chrono::milliseconds(0))) << "the program ended at start-up";
            ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the window did not appear";
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        desktop.RequestClose(window->id);
        EXPECT_EQ(program.WaitFor(PixelmothSession::kPatience), std::optional<int>(0));
    }
}

}  // namespace
}  // namespace e2e
