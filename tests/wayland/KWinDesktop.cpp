#include "KWinDesktop.h"

#include <linux/input-event-codes.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>

#include "DesktopPicture.h"
#include "Patience.h"
#include "SelectionWait.h"

namespace e2e {

namespace {

constexpr auto kStartTimeout = std::chrono::seconds(20);
constexpr const char* kSocket = "wayland-kwin";

void WriteFile(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary);
    out << text;
    if (!out) throw std::runtime_error("cannot write " + path);
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

template <typename Ready>
void WaitFor(const Ready& ready, Process* process, const std::string& what) {
    const auto deadline = std::chrono::steady_clock::now() + kStartTimeout;
    while (!ready()) {
        if (process != nullptr && process->WaitFor(std::chrono::milliseconds(0)))
            throw std::runtime_error(what + " ended at start-up");
        if (std::chrono::steady_clock::now() > deadline) throw std::runtime_error(what + " did not start");
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

}  // namespace

KWinDesktop::KWinDesktop(Options options) : options_(options) {
    chmod(runtime_.c_str(), 0700);
    home_ = runtime_ + "/home";
    std::filesystem::create_directories(home_);
    if (options_.picturesFolder) std::filesystem::create_directories(home_ + "/Pictures");

    // Where KWin looks for the desktop entries that grant its screenshot interface: the test's
    // own reader always, the program as installed unless a test leaves it out.
    const std::string data = runtime_ + "/data";
    WriteFile(data + "/applications/pixelmoth-kwin-screenshot.desktop",
              "[Desktop Entry]\nType=Application\nName=Screenshot reader of the tests\nExec=" PIXELMOTH_KWIN_SCREENSHOT
              "\nNoDisplay=true\nX-KDE-DBUS-Restricted-Interfaces=org.kde.KWin.ScreenShot2\n");
    if (options_.programEntry)
        std::filesystem::copy_file(PIXELMOTH_DESKTOP_ENTRY,
                                   data + "/applications/" + std::filesystem::path(PIXELMOTH_DESKTOP_ENTRY).filename().string());
    // No window decorations, so that a window's client area is where KWin places it; no glow in
    // the top-left corner, which KWin lights over the windows when a mouse nears it along the
    // screen's left edge.
    WriteFile(home_ + "/.config/kwinrc", std::string("[Windows]\nPlacement=") +
                                             (options_.centred ? "Centered" : "ZeroCornered") +
                                             "\n\n[org.kde.kdecoration2]\nNoPlugin=true\n"
                                             "\n[Plugins]\nscreenedgeEnabled=false\n");
    // KWin locks the screen after five idle minutes; locked, it answers no screenshot requests
    // and shows no new window.
    WriteFile(home_ + "/.config/kscreenlockerrc", "[Daemon]\nAutolock=false\nLockOnResume=false\nTimeout=0\n");

    busAddress_ = "unix:path=" + runtime_ + "/bus";
    environment_ = {{"XDG_RUNTIME_DIR", runtime_},
                    {"HOME", home_},
                    {"XDG_CONFIG_HOME", home_ + "/.config"},
                    {"XDG_CACHE_HOME", home_ + "/.cache"},
                    {"XDG_DATA_HOME", home_ + "/.local/share"},
                    {"XDG_DATA_DIRS", data + ":/usr/local/share:/usr/share"},
                    {"XDG_CONFIG_DIRS", "/etc/xdg"},
                    {"DBUS_SESSION_BUS_ADDRESS", busAddress_},
                    // By its full path: a program may keep its runtime files elsewhere.
                    {"WAYLAND_DISPLAY", runtime_ + "/" + kSocket},
                    {"XDG_CURRENT_DESKTOP", "KDE"},
                    {"XDG_SESSION_TYPE", "wayland"},
                    {"KDE_FULL_SESSION", "true"},
                    {"DISPLAY", ""},
                    {"XAUTHORITY", ""},
                    {"QT_QPA_PLATFORM", ""},
                    // KWin draws no frames here (no decoration plugin), so Qt would draw its own
                    // around Wayland windows; without either a window's client area is where
                    // KWin places it, as with X11 windows.
                    {"QT_WAYLAND_DISABLE_WINDOWDECORATION", "1"},
                    {"NO_AT_BRIDGE", "1"}};
    StartBus();
    StartCompositor();
    // Each move ends with a step of one logical pixel (PointerDevice::MoveTo).
    input_ = std::make_unique<PointerDevice>(
        ClientEnvironment(), std::vector<std::string>{PIXELMOTH_KWIN_INPUT, std::to_string(options_.scale)}, options_.scale);
    WaitUntilScreenshotsWork();
}

KWinDesktop::~KWinDesktop() {
    input_.reset();
    pictureWindow_.reset();
    compositor_.reset();
    bus_.reset();
}

void KWinDesktop::StartBus() {
    // The bus starts the portal and its KDE backend on demand, with its own environment: the
    // session's display and home, so that the portal saves where this session's user keeps pictures.
    bus_ = std::make_unique<Process>(
        std::vector<std::string>{"dbus-daemon", "--session", "--nofork", "--address=" + busAddress_}, environment_,
        Process::Output::Discard);
    WaitFor([this] { return std::filesystem::exists(runtime_ + "/bus"); }, bus_.get(), "the session bus");
}

void KWinDesktop::StartCompositor() {
    // kwin_wayland carries a file capability this container refuses; a plain copy runs.
    const std::string binary = runtime_ + "/kwin_wayland";
    std::filesystem::copy_file("/usr/bin/kwin_wayland", binary);
    std::vector<std::string> command{binary,    "--virtual", "--width", std::to_string(options_.mode.width / options_.scale),
                                     "--height", std::to_string(options_.mode.height / options_.scale),
                                     "--scale", std::to_string(options_.scale), "--socket", kSocket};
    const std::string displayFile = runtime_ + "/x-display";
    if (options_.xwayland) {
        // KWin starts the programs it is given once XWayland runs, with its DISPLAY; it splits
        // their command lines itself, so the one given is a script without arguments.
        const std::string script = runtime_ + "/report-display";
        WriteFile(script, "#!/bin/sh\necho \"$DISPLAY\" > '" + displayFile + "'\n");
        chmod(script.c_str(), 0755);
        command.insert(command.end(), {"--xwayland", script});
    }
    Environment environment = environment_;
    environment["WAYLAND_DISPLAY"].clear();
    // Lets the tests' fake input in; screenshots keep their own check by desktop entry.
    environment.emplace("KWIN_WAYLAND_NO_PERMISSION_CHECKS", "1");
    compositor_ = std::make_unique<Process>(command, environment, Process::Output::Discard);
    WaitFor([this] { return std::filesystem::exists(runtime_ + "/" + kSocket); }, compositor_.get(), "KWin");
    if (options_.xwayland) {
        WaitFor([&] { return !ReadFile(displayFile).empty(); }, compositor_.get(), "KWin's XWayland");
        xwaylandDisplay_ = ReadFile(displayFile);
        while (!xwaylandDisplay_.empty() && xwaylandDisplay_.back() == '\n') xwaylandDisplay_.pop_back();
    }
}

void KWinDesktop::WaitUntilScreenshotsWork() {
    // The screenshot interface comes with KWin's effects, a moment after its socket.
    std::string last;
    WaitFor([&] {
        const CommandResult shot = RunCommand({PIXELMOTH_KWIN_SCREENSHOT}, ClientEnvironment(), std::chrono::seconds(5));
        return shot.exitCode == 0;
    }, compositor_.get(), "KWin's screenshot interface");
}

Environment KWinDesktop::ClientEnvironment() const {
    Environment environment = environment_;
    environment["DISPLAY"] = xwaylandDisplay_;
    return environment;
}

void KWinDesktop::SetPicture(const Picture& picture, core::Rect covered) {
    const std::string file = runtime_ + "/picture-" + std::to_string(++pictureCount_) + ".png";
    WritePictureFile(picture, file);
    // One window for every picture, so that it stays under the program's: it shows what the file
    // "current" names, replaced whole.
    const std::string current = runtime_ + "/current";
    WriteFile(current + ".new", file);
    std::filesystem::rename(current + ".new", current);
    if (!pictureWindow_) {
        Environment environment = ClientEnvironment();
        environment["DISPLAY"] = "";
        environment["QT_QPA_PLATFORM"] = "wayland";
        pictureWindow_ = std::make_unique<Process>(std::vector<std::string>{PIXELMOTH_PICTURE_WINDOW, current},
                                                   environment, Process::Output::Discard);
    }

    const auto deadline = std::chrono::steady_clock::now() + kStartTimeout;
    for (;;) {
        const std::string complaint = ScreenDifference(Screenshot(), picture, covered);
        if (complaint.empty()) return;
        if (pictureWindow_->WaitFor(std::chrono::milliseconds(0))) throw std::runtime_error("the picture window ended");
        if (std::chrono::steady_clock::now() > deadline) throw std::runtime_error(complaint);
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
}

Picture KWinDesktop::Screenshot() const {
    const CommandResult shot = RunCommand({PIXELMOTH_KWIN_SCREENSHOT}, ClientEnvironment(), std::chrono::seconds(10));
    if (shot.exitCode != 0) throw std::runtime_error("KWin's screenshot failed");
    return Picture::FromPpm(shot.output);
}

std::string KWinDesktop::CopyFocusedText(bool x11Program) {
    const Environment environment = ClientEnvironment();
    const auto keys = [this] {
        input_->Keys({KEY_LEFTCTRL, KEY_A});
        input_->Keys({KEY_LEFTCTRL, KEY_C});
    };
    if (x11Program)
        return CopyIntoSelection({"sh", "-c", "printf %s \"$0\" | xclip -selection clipboard"}, environment, [&] {
            return RunCommand({"xclip", "-o", "-selection", "clipboard"}, environment, std::chrono::seconds(5)).output;
        }, keys, "clipboard");
    return CopyIntoSelection({"wl-copy"}, environment, [&] {
        return RunCommand({"wl-paste", "-n"}, environment, std::chrono::seconds(5)).output;
    }, keys, "clipboard");
}

}  // namespace e2e
