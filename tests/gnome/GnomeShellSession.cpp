/*
 * Runs a headless GNOME Shell in a scratch folder under /tmp and lets tests change and watch it
 * from outside. The constructor starts a shell script that brings up two buses and then becomes
 * the shell; the two sides meet only through files in that folder: bus address, process ids,
 * readiness mark and X11 display. Once the address is known, later operations run a command-line
 * tool in the environment that ClientEnvironment builds, and they throw when the tool fails,
 * except for deleting a permission. Construction applies the permission and the scale last,
 * because both need the session bus. Destruction stops the shell, then the buses, and removes the
 * folder.
 */
#include "GnomeShellSession.h"

#include "DesktopPicture.h"

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace e2e {

namespace {

// Shared by the wait for the shell's start and the wait for a new background.
constexpr auto kStartLimit = std::chrono::seconds(60);

// A file that does not exist yet reads as an empty string, not as an error; the polling in the
// constructor relies on that.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The last lines of a log, for a failure to explain itself.
std::string LogTail(const std::string& path) {
    constexpr std::size_t kLines = 30;
    const std::string text = ReadFile(path);
    std::size_t start = text.size();
    for (std::size_t lines = 0; lines <= kLines && start > 0; ++lines) {
        const std::size_t newline = text.rfind('\n', start - 1);
        // Fewer newlines than wanted: the whole log is the tail.
        if (newline == std::string::npos) return text;
        start = newline;
    }
    return text.substr(start + 1);
}

void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream out(path);
    out << text;
    // A file that could not be opened fails this check too.
    if (!out) throw std::runtime_error("cannot write " + path);
}

// Runs in the new mount namespace: a tmpfs over /run/systemd, the extension, the two buses and
// the shell. Arguments: the session's folder, the monitor's size as WxH, "no-top-bar" to hide
// the top bar, and "x11" for the shell's XWayland, whose display and authority the extension
// writes into the file x11 of the session's folder.
constexpr const char* kLauncher = R"launcher(set -e
D=$1
exec >"$D/shell.log" 2>&1
mount -t tmpfs tmpfs /run/systemd
export XDG_RUNTIME_DIR=$D/runtime HOME=$D/home XDG_CURRENT_DESKTOP=GNOME
mkdir -p "$XDG_RUNTIME_DIR" "$HOME"; chmod 700 "$XDG_RUNTIME_DIR"
E=$HOME/.local/share/gnome-shell/extensions/pixelmoth-test@pixelmoth.invalid
mkdir -p "$E"
cat > "$E/metadata.json" <<'J'
{"uuid": "pixelmoth-test@pixelmoth.invalid", "name": "Pixelmoth test", "description": "Animations on, no overview, no banners", "shell-version": ["43"]}
J
cat > "$E/extension.js" <<'J'
const {GLib, St} = imports.gi;
const Main = imports.ui.main;
function init() {
    return {
        enable() {
            St.Settings.get().uninhibit_animations();
            Main.messageTray.bannerBlocked = true;
            // The shell starts in its overview. The desktop is ready once the start is over and the
            // overview has gone, its animation included: a program started earlier would take
            // the overview for the screen.
            const ready = () => GLib.file_set_contents('READY_FILE', '');
            const leaveOverview = () => {
                if (!Main.overview.visible) {
                    ready();
                    return;
                }
                const id = Main.overview.connect('hidden', () => {
                    Main.overview.disconnect(id);
                    ready();
                });
                Main.overview.hide();
            };
            if (Main.layoutManager._startingUp) Main.layoutManager.connect('startup-complete', leaveOverview);
            else leaveOverview();
            TOP_BAR
            GLib.file_set_contents('X11_FILE', `${GLib.getenv('DISPLAY') || ''}\n${GLib.getenv('XAUTHORITY') || ''}\n`);
        },
        disable() {},
    };
}
J
if [ "$3" = no-top-bar ]; then TOP_BAR='Main.panel.hide();'; else TOP_BAR=; fi
sed -i -e "s/TOP_BAR/$TOP_BAR/" -e "s|READY_FILE|$D/desktop-ready|" -e "s|X11_FILE|$D/x11|" "$E/extension.js"
dbus-daemon --session --fork --print-pid=4 --address="unix:path=$D/system-bus" 4>"$D/system-bus.pid"
export DBUS_SYSTEM_BUS_ADDRESS="unix:path=$D/system-bus"
# The session bus the services it starts end with.
dbus-daemon --session --fork --print-pid=4 --print-address=5 --address="unix:path=$D/session-bus-socket" \
  4>"$D/session-bus.pid" 5>"$D/session-bus.tmp"
export DBUS_SESSION_BUS_ADDRESS="$(cat "$D/session-bus.tmp")"
gsettings set org.gnome.shell disable-user-extensions false
gsettings set org.gnome.shell enabled-extensions "['pixelmoth-test@pixelmoth.invalid']"
gsettings set org.gnome.desktop.interface enable-hot-corners false
mv "$D/session-bus.tmp" "$D/session-bus"
if [ "$4" = x11 ]; then X11=; else X11=--no-x11; fi
exec gnome-shell --headless --wayland $X11 --virtual-monitor "$2"
)launcher";

}  // namespace

GnomeShellSession::GnomeShellSession(Options options) : options_(std::move(options)) {
    // An array and not a pointer to a literal, because mkdtemp writes the chosen name over the
    // X's.
    char folder[] = "/tmp/pixelmoth-gnome-XXXXXX";
    if (mkdtemp(folder) == nullptr) throw std::runtime_error("no scratch folder");
    directory_ = folder;
    WriteFile(directory_ + "/launch.sh", kLauncher);
    const std::string size = std::to_string(options_.monitor.width) + "x" + std::to_string(options_.monitor.height);
    // The words after the script's path are its $1 to $4, so their order must match the script.
    // unshare, sh and the script's last line each replace themselves with the next program, so
    // this process ends up being gnome-shell itself. Its output can be discarded here because the
    // script sends it to shell.log.
    shell_ = std::make_unique<Process>(
        std::vector<std::string>{"unshare", "-m", "sh", directory_ + "/launch.sh", directory_, size,
                                 options_.topBar ? "top-bar" : "no-top-bar", options_.xwayland ? "x11" : "no-x11"},
        Environment{{"WAYLAND_DISPLAY", ""}, {"DISPLAY", ""}, {"DBUS_SESSION_BUS_ADDRESS", ""}}, Process::Output::Discard);

    // Ready when the test's extension says the start and the overview are over (and, with
    // XWayland, where that is), and the shell takes a screenshot: its interfaces are up, and its
    // first frame drawn.
    const auto deadline = std::chrono::steady_clock::now() + kStartLimit;
    for (;;) {
        // The script writes the address under a temporary name and renames it after its gsettings
        // calls, so a text found here is complete and the extension is already enabled. The
        // trailing newline has to go, as the address becomes the value of an environment variable.
        if (sessionBus_.empty()) {
            sessionBus_ = ReadFile(directory_ + "/session-bus");
            while (!sessionBus_.empty() && sessionBus_.back() == '\n') sessionBus_.pop_back();
        }
        // Cheap file checks come first, so the tool runs only once there is a bus to call. The x11
        // file is waited for separately, since the extension can write desktop-ready before it.
        if (!sessionBus_.empty() && std::filesystem::exists(directory_ + "/desktop-ready") &&
            (!options_.xwayland || !ReadFile(directory_ + "/x11").empty()) &&
            RunCommand({PIXELMOTH_GNOME_SHELL_TOOL, "screenshot", directory_ + "/ready.png"}, ClientEnvironment()).exitCode == 0)
            break;
        // The script runs under set -e, so a failed step before the shell's start, such as the
        // mount, also shows up here at once instead of using up the time limit.
        if (shell_->WaitFor(std::chrono::milliseconds(0)))
            throw std::runtime_error("gnome-shell ended at start; its output:\n" + LogTail(directory_ + "/shell.log"));
        if (std::chrono::steady_clock::now() > deadline)
            throw std::runtime_error("gnome-shell did not start in time; its output:\n" + LogTail(directory_ + "/shell.log"));
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    // The script sent each daemon's process id to its own file. An empty file leaves the id at -1,
    // and the destructor reads it again.
    for (auto [file, pid] : {std::pair{"/system-bus.pid", &systemBus_}, std::pair{"/session-bus.pid", &sessionBusDaemon_}}) {
        const std::string text = ReadFile(directory_ + file);
        if (!text.empty()) *pid = static_cast<pid_t>(std::stol(text));
    }
    if (options_.xwayland) {
        // Written by the extension as the shell enabled it.
        std::istringstream x11(ReadFile(directory_ + "/x11"));
        std::getline(x11, xDisplay_);
        std::getline(x11, xAuthority_);
        // The extension writes two newlines even when the shell has no DISPLAY, so a file with
        // content does not yet prove that there is a display.
        if (xDisplay_.empty()) throw std::runtime_error("gnome-shell started without XWayland");
    }
    SetPermission(options_.permission);
    if (options_.scale != 1) SetScale(options_.scale);
}

GnomeShellSession::~GnomeShellSession() {
    // The shell goes first, while the buses it is connected to are still up.
    if (shell_) shell_->Stop();
    // The services the session bus started (the portal, the permission store, dconf ...) end
    // with it.
    if (sessionBusDaemon_ <= 0) {
        const std::string text = ReadFile(directory_ + "/session-bus.pid");
        if (!text.empty()) sessionBusDaemon_ = static_cast<pid_t>(std::stol(text));
    }
    // The test for a positive id matters: kill with -1 would signal every process the user may
    // signal, and with 0 the caller's own process group.
    if (sessionBusDaemon_ > 0) kill(sessionBusDaemon_, SIGTERM);
    if (systemBus_ <= 0) {
        const std::string text = ReadFile(directory_ + "/system-bus.pid");
        if (!text.empty()) systemBus_ = static_cast<pid_t>(std::stol(text));
    }
    if (systemBus_ > 0) kill(systemBus_, SIGTERM);
    // Last, because the process ids are read from this folder.
    RunCommand({"rm", "-rf", directory_}, {});
}

// Runtime folder and home must equal those the launch script exports, or gsettings run from here
// would change other settings than the shell reads. The X11 values stay empty until the
// constructor has read the x11 file, and for good without XWayland.
Environment GnomeShellSession::ClientEnvironment() const {
    return {{"XDG_RUNTIME_DIR", directory_ + "/runtime"},
            // A full path, which holds where the runtime folder is set otherwise.
            {"WAYLAND_DISPLAY", directory_ + "/runtime/wayland-0"},
            {"DISPLAY", xDisplay_},
            {"XAUTHORITY", xAuthority_},
            {"DBUS_SESSION_BUS_ADDRESS", sessionBus_},
            {"XDG_CURRENT_DESKTOP", "GNOME"},
            {"HOME", directory_ + "/home"},
            {"QT_QPA_PLATFORM", ""}};
}

// The shell writes a PNG, convert turns it into PPM on its standard output, and Picture parses
// that. Every call reuses one file name, so calls must not overlap.
Picture GnomeShellSession::Screenshot() const {
    const std::string png = directory_ + "/screenshot.png";
    if (RunCommand({PIXELMOTH_GNOME_SHELL_TOOL, "screenshot", png}, ClientEnvironment()).exitCode != 0)
        throw std::runtime_error("the shell took no screenshot");
    const CommandResult ppm = RunCommand({"convert", png, "ppm:-"}, {});
    if (ppm.exitCode != 0) throw std::runtime_error("the screenshot could not be read");
    return Picture::FromPpm(ppm.output);
}

// Each word is an element of its own, as in {"move", "10", "20", "press"}. Every call opens a new
// remote-desktop session, which places the pointer afresh from the top-left corner and lets go of
// held buttons at its end, so a drag has to fit in one call.
void GnomeShellSession::Input(const std::vector<std::string>& actions) const {
    std::vector<std::string> command{PIXELMOTH_GNOME_SHELL_TOOL, "input"};
    command.insert(command.end(), actions.begin(), actions.end());
    if (RunCommand(command, ClientEnvironment()).exitCode != 0) throw std::runtime_error("the shell took no input");
}

// An empty value deletes the stored answer; another is stored as a list of one, "no" becoming
// ['no']. The value is pasted between quotes unescaped, so it must not contain a quote itself.
void GnomeShellSession::SetPermission(const std::string& value) const {
    std::vector<std::string> command{"gdbus", "call", "--session", "--dest", "org.freedesktop.impl.portal.PermissionStore",
                                     "--object-path", "/org/freedesktop/impl/portal/PermissionStore", "--method"};
    if (value.empty()) {
        for (const char* word : {"org.freedesktop.impl.portal.PermissionStore.DeletePermission", "screenshot", "screenshot", ""})
            command.push_back(word);
        RunCommand(command, ClientEnvironment());  // fails harmlessly when nothing is stored
        return;
    }
    for (const char* word : {"org.freedesktop.impl.portal.PermissionStore.SetPermission", "screenshot", "true", "screenshot", ""})
        command.push_back(word);
    command.push_back("['" + value + "']");
    if (RunCommand(command, ClientEnvironment()).exitCode != 0) throw std::runtime_error("the permission was not stored");
}

// Anything drawn over the background, such as the top bar, must lie within `covered`, or the wait
// runs out and throws the last difference found.
void GnomeShellSession::SetBackground(const Picture& picture, core::Rect covered) const {
    // A new name for every picture: the shell loads a background file once.
    const std::string file = directory_ + "/background-" + std::to_string(++backgrounds_) + ".png";
    WritePictureFile(picture, file);
    // Both URIs are set so that the picture shows in the light and the dark style alike.
    for (const auto& [key, value] : {std::pair<std::string, std::string>{"picture-options", "stretched"},
                                     {"picture-uri", "file://" + file},
                                     {"picture-uri-dark", "file://" + file}})
        if (RunCommand({"gsettings", "set", "org.gnome.desktop.background", key, value}, ClientEnvironment()).exitCode != 0)
            throw std::runtime_error("the background was not set");
    const auto deadline = std::chrono::steady_clock::now() + kStartLimit;
    // gsettings returns once the value is stored, not once the shell has drawn it, so only the
    // screen itself can tell when the picture is there.
    for (;;) {
        const std::string complaint = ScreenDifference(Screenshot(), picture, covered);
        if (complaint.empty()) return;
        if (std::chrono::steady_clock::now() > deadline) throw std::runtime_error(complaint);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

// Reads the current state for its serial number and the mode in use, then applies the same mode
// again with the new scale. Mutter refuses a configuration whose serial is out of date.
void GnomeShellSession::SetScale(int scale) const {
    const std::vector<std::string> display{"gdbus", "call", "--session", "--dest", "org.gnome.Mutter.DisplayConfig",
                                           "--object-path", "/org/gnome/Mutter/DisplayConfig", "--method"};
    std::vector<std::string> get = display;
    get.push_back("org.gnome.Mutter.DisplayConfig.GetCurrentState");
    // Has to stay a named variable: the matches below point into its output.
    const CommandResult state = RunCommand(get, ClientEnvironment());
    std::smatch serial, mode;
    const std::regex serialPattern(R"(^\(uint32 (\d+),)");
    // Captures the name of the mode marked as current. Excluding "}" keeps the search inside one
    // mode's properties, so the mark of a later mode cannot be credited to an earlier one.
    const std::regex modePattern(R"(\('([^']+)', \d+, \d+, [0-9.]+, [0-9.]+, \[[^\]]*\], \{[^}]*'is-current': <true>)");
    if (state.exitCode != 0 || !std::regex_search(state.output, serial, serialPattern) ||
        !std::regex_search(state.output, mode, modePattern))
        throw std::runtime_error("the display configuration could not be read: " + state.output);
    std::vector<std::string> apply = display;
    apply.push_back("org.gnome.Mutter.DisplayConfig.ApplyMonitorsConfig");
    apply.push_back(serial[1]);
    apply.push_back("1");
    apply.push_back("[(0, 0, " + std::to_string(scale) + ".0, uint32 0, true, [('Meta-0', '" + mode[1].str() +
                    "', @a{sv} {})])]");
    apply.push_back("@a{sv} {}");
    if (RunCommand(apply, ClientEnvironment()).exitCode != 0) throw std::runtime_error("the scale was not applied");
}

}  // namespace e2e
