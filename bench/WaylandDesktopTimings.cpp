// Start-up and "actualize" of the real program on a private headless sway, KWin or GNOME Shell,
// each started as the end-to-end tests start it (tests/wayland/SwayDesktop.h, KWinDesktop.h,
// tests/gnome/GnomeShellSession.h), watched from outside through the program's own Wayland
// protocol log (WAYLAND_DEBUG=1, every message with the time it was sent or handled):
//   start-up    from just before the program is started to its first commit of a whole window;
//   actualize   from the program's receipt of the button's release to its first commit of a
//               whole window after that (the window hidden, the screen captured, the window back
//               with the new snapshot);
//   desktop     the part of either spent waiting for the desktop: between a screenshot request
//               of the program (to the portal, or to KWin's interface) and its answer, from the
//               session bus (dbus-monitor), and between a round trip to the compositor and its
//               answer, from the protocol log; the rest is the program's own. The rest is also
//               split into before the first request, between an answer and the next request,
//               and after the last answer (round trips in them included).
// Usage: pixelmoth_wayland_desktop_timings sway|kwin|gnome WIDTH HEIGHT RUNS CLICKS
//   PIXELMOTH=PATH  another program to measure (default: this build's); KWin grants its screenshot
//                   interface only to this build's, whose desktop entry names its path
//   KEEP_LOGS=DIR   the last run's protocol and bus logs are copied there
// Prints one line per start and per click: "start MS" or "actualize MS", followed by "requests MS
// n N roundtrips MS before MS between MS after MS".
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
    // The program's round trips to the compositor: [sync, done].
    std::vector<std::pair<double, double>> roundTrips;
};

Marks ReadMarks(const std::string& file, core::Size client) {
    Marks marks;
    bool whole = false;
    std::pair<std::string, double> pendingSync;  // the callback of the round trip under way
    for (const Message& m : ProtocolLog(file)) {
        int x = 0, y = 0, w = 0, h = 0;
        if (const auto at = m.text.find(".damage_buffer("); at != std::string::npos && m.text.find("->") != std::string::npos) {
            if (std::sscanf(m.text.c_str() + at, ".damage_buffer(%d, %d, %d, %d)", &x, &y, &w, &h) == 4 &&
                w >= client.width && h >= client.height)
                whole = true;
        } else if (m.text.find(".commit()") != std::string::npos && m.text.find("wl_surface@") != std::string::npos) {
            if (whole) marks.wholeCommits.push_back(m.time);
            whole = false;
        } else if (const auto sync = m.text.find("-> wl_display@1.sync(new id "); sync != std::string::npos) {
            pendingSync = {m.text.substr(m.text.find("wl_callback@", sync)), m.time};
            pendingSync.first.pop_back();  // the closing parenthesis
        } else if (!pendingSync.first.empty() && m.text.find("->") == std::string::npos &&
                   m.text.find(pendingSync.first + ".done(") != std::string::npos) {
            marks.roundTrips.emplace_back(pendingSync.second, m.time);
            pendingSync.first.clear();
        } else if (m.text.find("->") == std::string::npos && m.text.find("wl_pointer@") != std::string::npos &&
                   m.text.find(".button(") != std::string::npos && m.text.find(", 272, 0)") != std::string::npos) {
            marks.releases.push_back(m.time);
        }
    }
    return marks;
}

// The screenshot requests to the desktop as the session bus saw them, [request, answer] on the
// log's clock: to the portal (answered by a signal) and to KWin's interface (by the call's reply).
std::vector<std::pair<double, double>> ScreenshotRequests(const std::string& file) {
    std::vector<std::pair<double, double>> requests;
    double asked = -1;  // the open portal request's time, negative when none is open
    std::string serial;  // the open call to KWin
    for (const std::string& line : ReadLines(file)) {
        std::istringstream words(line);
        std::string type, number, sender, destination, path, interface;
        double seconds = 0;
        if (!(words >> type >> seconds >> number >> sender >> destination)) continue;
        const auto micro = static_cast<std::uint64_t>(seconds * 1e6 + 0.5);
        const double t = static_cast<double>(static_cast<std::uint32_t>(micro)) / 1000.0;
        if (type == "mc" && line.find("org.freedesktop.portal.Screenshot") != std::string::npos) {
            asked = t;
        } else if (type == "sig" && line.find("org.freedesktop.portal.Request") != std::string::npos &&
                   line.find("Response") != std::string::npos && asked >= 0) {
            requests.emplace_back(asked, t);
            asked = -1;
        } else if (type == "mc" && line.find("org.kde.KWin.ScreenShot2") != std::string::npos) {
            serial = number;
            asked = t;
        } else if ((type == "mr" || type == "err") && !serial.empty() && (words >> path) && path == serial) {
            // A refusal (KWin's interface asked on another desktop) is no screenshot.
            if (type == "mr") requests.emplace_back(asked, t);
            serial.clear();
            asked = -1;
        }
    }
    return requests;
}

// The desktop's share of [from, to]: the time between the program's screenshot requests and
// their answers, and between its round trips to the compositor and their answers, besides them.
struct Share {
    double requestsMs = 0;
    int requests = 0;
    double roundTripsMs = 0;
    // The rest, the program's own: before the first request, between an answer and the next
    // request (the picture read), after the last answer (the window shown again); round trips
    // in them included.
    double before = 0, between = 0, after = 0;
};

bool Inside(double from, double to, const std::pair<double, double>& interval) {
    return Elapsed(from, interval.first) <= Elapsed(from, to) && Elapsed(interval.first, interval.second) <= Elapsed(from, to);
}

Share DesktopShare(const std::vector<std::pair<double, double>>& requests, const std::vector<std::pair<double, double>>& roundTrips,
                   double from, double to) {
    Share share;
    double last = from;
    for (const auto& request : requests)
        if (Inside(from, to, request)) {
            share.requestsMs += Elapsed(request.first, request.second);
            (share.requests == 0 ? share.before : share.between) += Elapsed(last, request.first);
            last = request.second;
            ++share.requests;
        }
    share.after = Elapsed(last, to);
    for (const auto& trip : roundTrips) {
        if (!Inside(from, to, trip)) continue;
        bool duringRequest = false;
        for (const auto& request : requests) duringRequest = duringRequest || Inside(request.first, request.second, trip);
        if (!duringRequest) share.roundTripsMs += Elapsed(trip.first, trip.second);
    }
    return share;
}

// What the timings need of a desktop.
struct Desktop {
    Environment environment;
    std::function<e2e::Picture()> screenshot;
    std::unique_ptr<e2e::PointerDevice> pointer;
    bool screenshotsOnTheBus = false;  // through the portal or KWin's interface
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
        d.screenshotsOnTheBus = true;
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
        d.screenshotsOnTheBus = true;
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

std::string Figure(double ms, const Share& desktop) {
    char text[200];
    std::snprintf(text, sizeof text, "%.1f requests %.1f n %d roundtrips %.1f before %.1f between %.1f after %.1f", ms,
                  desktop.requestsMs, desktop.requests, desktop.roundTripsMs, desktop.before, desktop.between, desktop.after);
    return text;
}

void Measure(Desktop& d, core::Size screen, int clicks, const std::string& scratch) {
    const core::Size client = window_layout::WindowSize(screen);
    const std::string log = scratch + "/protocol.log";
    const std::string bus = scratch + "/bus.log";
    std::remove(log.c_str());
    std::unique_ptr<Process> monitor;
    if (d.screenshotsOnTheBus) {
        monitor = std::make_unique<Process>(
            std::vector<std::string>{"/bin/sh", "-c", "exec dbus-monitor --session --profile \"$@\" > \"$0\"", bus,
                                     "type='method_call',interface='org.freedesktop.portal.Screenshot'",
                                     "type='signal',interface='org.freedesktop.portal.Request',member='Response'",
                                     "type='method_call',interface='org.kde.KWin.ScreenShot2'", "type='method_return'",
                                     "type='error'"},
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
    auto desktopShare = [&](double from, double to) {
        return DesktopShare(monitor ? ScreenshotRequests(bus) : std::vector<std::pair<double, double>>{},
                            ReadMarks(log, client).roundTrips, from, to);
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
    if (const char* keep = std::getenv("KEEP_LOGS"))
        for (const std::string& file : {log, bus}) e2e::RunCommand({"cp", file, keep}, {});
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
