// Start-up and "actualize" of the real program on a private headless sway, KWin or GNOME Shell,
// each started as the end-to-end tests start it (tests/wayland/SwayDesktop.h, KWinDesktop.h,
// tests/gnome/GnomeShellSession.h), watched from outside through the program's own Wayland
// protocol log (WAYLAND_DEBUG=1, every message with the time it was sent or handled):
//   start-up    from just before the program is started to its first commit of a whole window;
//   actualize   from the program's receipt of the button's release to its first commit of a
//               whole window after that (the window hidden, the screen captured, the window back
//               with the new snapshot);
//   desktop     on GNOME, the part of either spent between a screenshot request of the program
//               to the desktop portal and the portal's answer, from the session bus (dbus-monitor),
//               so that the rest is the program's own: before the first request, between an
//               answer and the next request, after the last answer.
// Usage: pixelmoth_wayland_desktop_timings sway|kwin|gnome WIDTH HEIGHT RUNS CLICKS
//   PIXELMOTH=PATH  another program to measure (default: this build's); KWin grants its screenshot
//                   interface only to this build's, whose desktop entry names its path
// Prints one line per start and per click: "start MS", "actualize MS", on GNOME followed by
// "desktop MS requests N before MS between MS after MS".
// bench/wayland-desktop-timings.sh runs it for each desktop and size and sums it up.

#include <sys/stat.h>
#include <sys/time.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "DesktopPicture.h"
#include "GnomeShellSession.h"
#include "KWinDesktop.h"
#include "PickerControls.h"
#include "PointerDevice.h"
#include "Process.h"
#include "StandInOpener.h"
#include "SwayDesktop.h"
#include "ui/WindowLayout.h"

namespace {

using e2e::Environment;
using e2e::Process;

// The protocol log's clock: wall-clock microseconds modulo 2^32, printed as milliseconds.
constexpr double kLogWrap = 4294967.296;

double LogClockNow() {
    timeval now{};
    gettimeofday(&now, nullptr);
    const auto micro = static_cast<std::uint64_t>(now.tv_sec) * 1000000u + static_cast<std::uint64_t>(now.tv_usec);
    return static_cast<double>(static_cast<std::uint32_t>(micro)) / 1000.0;
}

// b - a on the wrapping log clock, for a b that follows a by less than the wrap.
double Elapsed(double a, double b) {
    double d = b - a;
    if (d < 0) d += kLogWrap;
    return d;
}

std::vector<std::string> ReadLines(const std::string& file) {
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// One message of the protocol log.
struct Message {
    double time = 0;
    std::string text;  // without the time
};

std::vector<Message> ProtocolLog(const std::string& file) {
    std::vector<Message> messages;
    for (const std::string& line : ReadLines(file)) {
        if (line.size() < 3 || line[0] != '[') continue;
        const auto close = line.find(']');
        if (close == std::string::npos) continue;
        messages.push_back({std::atof(line.substr(1, close - 1).c_str()), line.substr(close + 1)});
    }
    return messages;
}

// The times of the program's commits of a whole window (its damage at least `client`), and of
// its receipts of a left button's release, in the log's order.
struct Marks {
    std::vector<double> wholeCommits;
    std::vector<double> releases;
};

Marks ReadMarks(const std::string& file, core::Size client) {
    Marks marks;
    bool whole = false;
    for (const Message& m : ProtocolLog(file)) {
        int x = 0, y = 0, w = 0, h = 0;
        if (const auto at = m.text.find(".damage_buffer("); at != std::string::npos && m.text.find("->") != std::string::npos) {
            if (std::sscanf(m.text.c_str() + at, ".damage_buffer(%d, %d, %d, %d)", &x, &y, &w, &h) == 4 &&
                w >= client.width && h >= client.height)
                whole = true;
        } else if (m.text.find(".commit()") != std::string::npos && m.text.find("wl_surface@") != std::string::npos) {
            if (whole) marks.wholeCommits.push_back(m.time);
            whole = false;
        } else if (m.text.find("->") == std::string::npos && m.text.find("wl_pointer@") != std::string::npos &&
                   m.text.find(".button(") != std::string::npos && m.text.find(", 272, 0)") != std::string::npos) {
            marks.releases.push_back(m.time);
        }
    }
    return marks;
}

// The desktop portal's screenshot requests as the session bus saw them: [request, answer] on the
// log's clock.
std::vector<std::pair<double, double>> PortalRequests(const std::string& file) {
    std::vector<std::pair<double, double>> requests;
    double asked = -1;  // the open request's time, negative when none is open
    for (const std::string& line : ReadLines(file)) {
        std::istringstream words(line);
        std::string type;
        double seconds = 0;
        if (!(words >> type >> seconds)) continue;
        const auto micro = static_cast<std::uint64_t>(seconds * 1e6 + 0.5);
        const double t = static_cast<double>(static_cast<std::uint32_t>(micro)) / 1000.0;
        if (type == "mc" && line.find("org.freedesktop.portal.Screenshot") != std::string::npos) {
            asked = t;
        } else if (type == "sig" && line.find("org.freedesktop.portal.Request") != std::string::npos &&
                   line.find("Response") != std::string::npos && asked >= 0) {
            requests.emplace_back(asked, t);
            asked = -1;
        }
    }
    return requests;
}

// The portal's share of [from, to]: the time between its requests and their answers, and how
// many requests there were.
struct Share {
    double ms = 0;
    int requests = 0;
    // The rest, the program's own: before the first request, between an answer and the next
    // request (the picture read), after the last answer (the window shown again).
    double before = 0, between = 0, after = 0;
};

Share DesktopShare(const std::vector<std::pair<double, double>>& requests, double from, double to) {
    Share share;
    double last = from;
    for (const auto& [asked, answered] : requests)
        if (Elapsed(from, asked) <= Elapsed(from, to) && Elapsed(asked, answered) <= Elapsed(from, to)) {
            share.ms += Elapsed(asked, answered);
            (share.requests == 0 ? share.before : share.between) += Elapsed(last, asked);
            last = answered;
            ++share.requests;
        }
    share.after = Elapsed(last, to);
    return share;
}

// What the timings need of a desktop.
struct Desktop {
    Environment environment;
    std::function<e2e::Picture()> screenshot;
    std::unique_ptr<e2e::PointerDevice> pointer;
    bool portal = false;
    std::shared_ptr<void> keep;  // the desktop itself
};

constexpr std::uint32_t kBackground = 0x2A5D8C;  // no run of the window's colour anywhere

Desktop Start(const std::string& kind, core::Size screen) {
    const e2e::Picture picture(screen.width, screen.height, kBackground);
    Desktop d;
    if (kind == "sway") {
        auto sway = std::make_shared<e2e::SwayDesktop>(e2e::SwayDesktop::Options{.mode = screen});
        sway->SetPicture(picture);
        d.environment = sway->ClientEnvironment();
        d.screenshot = [sway] { return sway->Screenshot(); };
        d.pointer = std::make_unique<e2e::PointerDevice>(d.environment, screen);
        d.keep = sway;
    } else if (kind == "kwin") {
        auto kwin = std::make_shared<e2e::KWinDesktop>(e2e::KWinDesktop::Options{.mode = screen, .centred = true});
        kwin->SetPicture(picture);
        d.environment = kwin->ClientEnvironment();
        d.screenshot = [kwin] { return kwin->Screenshot(); };
        d.keep = kwin;
    } else if (kind == "gnome") {
        auto shell = std::make_shared<e2e::GnomeShellSession>(
            e2e::GnomeShellSession::Options{.monitor = screen, .scale = 1, .permission = "yes", .topBar = false});
        shell->SetBackground(picture);
        d.environment = shell->ClientEnvironment();
        d.screenshot = [shell] { return shell->Screenshot(); };
        d.pointer = std::make_unique<e2e::PointerDevice>(
            d.environment, std::vector<std::string>{PIXELMOTH_GNOME_SHELL_TOOL, "serve", std::to_string(screen.width),
                                                    std::to_string(screen.height), "1"});
        d.portal = true;
        d.keep = shell;
    } else {
        throw std::runtime_error("no desktop " + kind);
    }
    return d;
}

e2e::PointerDevice& PointerOf(Desktop& d) {
    if (d.pointer) return *d.pointer;
    return std::static_pointer_cast<e2e::KWinDesktop>(d.keep)->Input();
}

// The first whole-window commit of `marks` at or after `t`.
std::optional<double> WholeCommitAfter(const Marks& marks, double t) {
    for (double commit : marks.wholeCommits)
        if (Elapsed(t, commit) < kLogWrap / 2) return commit;
    return std::nullopt;
}

// Waits until `done` holds for the log's marks; throws after a minute.
Marks WaitForMarks(const std::string& log, core::Size client, const std::function<bool(const Marks&)>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (;;) {
        Marks marks = ReadMarks(log, client);
        if (done(marks)) return marks;
        if (std::chrono::steady_clock::now() > deadline) throw std::runtime_error("the window never came");
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

std::string Figure(double ms, std::optional<Share> desktop) {
    char text[160];
    if (desktop)
        std::snprintf(text, sizeof text, "%.1f desktop %.1f requests %d before %.1f between %.1f after %.1f", ms, desktop->ms,
                      desktop->requests, desktop->before, desktop->between, desktop->after);
    else std::snprintf(text, sizeof text, "%.1f", ms);
    return text;
}

void Measure(Desktop& d, core::Size screen, int clicks, const std::string& scratch) {
    const core::Size client = window_layout::WindowSize(screen);
    const std::string log = scratch + "/protocol.log";
    const std::string bus = scratch + "/bus.log";
    std::remove(log.c_str());
    std::unique_ptr<Process> monitor;
    if (d.portal) {
        monitor = std::make_unique<Process>(
            std::vector<std::string>{"/bin/sh", "-c", "exec dbus-monitor --session --profile \"$1\" \"$2\" > \"$0\"", bus,
                                     "type='method_call',interface='org.freedesktop.portal.Screenshot'",
                                     "type='signal',interface='org.freedesktop.portal.Request',member='Response'"},
            d.environment, Process::Output::Discard);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    Environment environment = e2e::WithStandInOpener(d.environment, scratch);
    environment.emplace("WAYLAND_DEBUG", "1");
    const double started = LogClockNow();
    const char* other = std::getenv("PIXELMOTH");
    Process program({"/bin/sh", "-c", "exec \"$0\" 2> \"$1\"", other != nullptr ? other : PIXELMOTH_PROGRAM, log}, environment,
                    Process::Output::Discard);
    Marks marks = WaitForMarks(log, client, [](const Marks& m) { return !m.wholeCommits.empty(); });
    auto desktopShare = [&](double from, double to) -> std::optional<Share> {
        if (!d.portal) return std::nullopt;
        return DesktopShare(PortalRequests(bus), from, to);
    };
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    std::cout << "start " << Figure(Elapsed(started, marks.wholeCommits.front()), desktopShare(started, marks.wholeCommits.front()))
              << std::endl;

    std::optional<core::Point> origin;
    for (int tries = 0; tries < 50 && !origin; ++tries) {
        origin = e2e::FindProgramWindow(d.screenshot(), client.width);
        if (!origin) std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    if (!origin) throw std::runtime_error("the window is not on the screen");
    const core::Point button{origin->x + e2e::kButtonCentre.x, origin->y + e2e::kButtonCentre.y};
    e2e::PointerDevice& pointer = PointerOf(d);
    // A click while the desktop still animates the new window in may not reach it.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    marks = ReadMarks(log, client);
    for (int click = 0; click < clicks; ++click) {
        const std::size_t releases = marks.releases.size();
        // A click the program never hears of (GNOME, now and then, while the window is new) is
        // clicked again: it is the program's answer to a click that is timed.
        for (int tries = 0;; ++tries) {
            pointer.MoveTo(button);
            pointer.Press(1);
            pointer.Release(1);
            const auto heard = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            while (ReadMarks(log, client).releases.size() <= releases && std::chrono::steady_clock::now() < heard)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            if (ReadMarks(log, client).releases.size() > releases) break;
            if (tries == 3) throw std::runtime_error("the program heard none of four clicks");
            std::cerr << "the program did not hear the click; clicked again" << std::endl;
        }
        marks = WaitForMarks(log, client, [&](const Marks& m) { return WholeCommitAfter(m, m.releases.back()).has_value(); });
        const double released = marks.releases.back();
        const double back = *WholeCommitAfter(marks, released);
        std::cout << "actualize " << Figure(Elapsed(released, back), desktopShare(released, back)) << std::endl;
        // Quiet again before the next click: the desktop's animation of the window coming back.
        pointer.MoveTo({origin->x + client.width / 2, origin->y + client.height + 20});
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        marks = ReadMarks(log, client);
    }
    program.Stop();
    if (monitor) monitor->Stop();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 6) {
        std::fprintf(stderr, "usage: %s sway|kwin|gnome WIDTH HEIGHT RUNS CLICKS\n", argv[0]);
        return 2;
    }
    try {
        const core::Size screen{std::atoi(argv[2]), std::atoi(argv[3])};
        Desktop desktop = Start(argv[1], screen);
        e2e::ScratchDirectory scratch("pixelmoth-timings-");
        chmod(scratch.Path().c_str(), 0755);
        e2e::WriteStandInOpener(scratch.Path());
        for (int run = 0; run < std::atoi(argv[4]); ++run) Measure(desktop, screen, std::atoi(argv[5]), scratch.Path());
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
