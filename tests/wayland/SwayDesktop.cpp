/*
 * Runs sway as a child process in a fresh temporary directory and drives it through command-line
 * tools. The constructor writes the configuration, starts the process and polls until sway
 * answers; the other methods rely on the socket paths it stores then. Changes and queries go
 * through Command and pixels come back through Screenshot; SetPicture joins the two, comparing
 * screenshots until the screen matches. Whatever the compositor does in its own time is awaited by
 * polling against a deadline, and a missed deadline becomes a std::runtime_error.
 */
#include "SwayDesktop.h"

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <chrono>
#include <functional>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>

#include "DesktopPicture.h"

namespace e2e {

namespace {

constexpr const char* kCompositorUser = "pixelmoth-compositor";
// Each wait gets this limit afresh: start-up, XWayland's display, and the appearance of a picture.
constexpr auto kStartTimeout = std::chrono::seconds(15);

// The unprivileged user the compositor runs as; made on first use.
passwd* CompositorUser() {
    // The entry lies in storage of the C library that a later getpw* call may overwrite, so
    // callers must use it before the next lookup.
    if (passwd* user = getpwnam(kCompositorUser)) return user;
    // Another test process may be making it at the same moment; whoever wins, it exists after.
    RunCommand({"useradd", "--system", "--no-create-home", "--home-dir", "/nonexistent", "--shell", "/usr/sbin/nologin",
                kCompositorUser},
               {});
    // This second lookup decides, not useradd's exit code, which is also a failure when the user
    // already exists.
    if (passwd* user = getpwnam(kCompositorUser)) return user;
    throw std::runtime_error(std::string("cannot make the system user ") + kCompositorUser + " for the compositor");
}

std::string MakeRuntimeDirectory() {
    // mkdtemp replaces the six X's in place, so the path must be a writable string. The directory
    // starts out open to its owner alone; the constructor widens that.
    std::string path = (std::filesystem::temp_directory_path() / "pixelmoth-sway-XXXXXX").string();
    if (mkdtemp(path.data()) == nullptr) throw std::runtime_error("cannot make a runtime directory");
    return path;
}

// Gives the first socket whose name has both ends; an empty suffix fits every name. The socket
// test matters for "wayland-", since a plain lock file such as wayland-1.lock lies beside the
// socket wayland-1. A directory that cannot be opened counts as empty, so the caller just polls
// again.
std::optional<std::string> FindEntry(const std::string& directory, const std::string& prefix, const std::string& suffix) {
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(directory, ignored)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(prefix, 0) == 0 && name.size() >= suffix.size() &&
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0 && entry.is_socket(ignored))
            return entry.path().string();
    }
    return std::nullopt;
}

void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
    if (!out) throw std::runtime_error("cannot write " + path);
}

}  // namespace

SwayDesktop::SwayDesktop(Options options) : options_(options), runtime_(MakeRuntimeDirectory()) {
    const bool asRoot = geteuid() == 0;
    passwd* user = asRoot ? CompositorUser() : nullptr;
    // The compositor's own directory: its sockets, its configuration, the pictures it shows.
    // Others may enter it to reach the sockets.
    chmod(runtime_.c_str(), 0755);
    // Sway creates its sockets here, and mode 0755 lets only the owner write, so the directory
    // must change hands before sway starts.
    if (user != nullptr && chown(runtime_.c_str(), user->pw_uid, user->pw_gid) != 0)
        throw std::runtime_error("cannot hand the runtime directory to the compositor's user");

    const std::string mode = std::to_string(options.mode.width) + "x" + std::to_string(options.mode.height);
    // The mode counts device pixels, while sway's layout counts them divided by the scale:
    // 2048x1536 at scale 2 takes up 1024 x 768 in the layout.
    std::string config = "output HEADLESS-1 mode " + mode + " position 0 0 scale " + std::to_string(options.scale);
    if (!options.transform.empty()) config += " transform " + options.transform;
    config += "\n";
    config += "default_border none\ndefault_floating_border none\n";
    config += options.xwayland ? "xwayland enable\n" : "xwayland disable\n";
    const std::string configPath = runtime_ + "/config";
    WriteFile(configPath, config);
    // As root, the file belongs to root but is read by the compositor's user, so it must be
    // readable whatever the umask.
    chmod(configPath.c_str(), 0644);

    std::vector<std::string> command{"sway", "--config", configPath};
    if (user != nullptr) {
        // setpriv changes the user and then becomes sway itself, so no extra parent process stays
        // in between. The "--" ends its own options; without it, it would take --config for one of
        // them.
        command.insert(command.begin(), {"setpriv", "--reuid=" + std::to_string(user->pw_uid),
                                         "--regid=" + std::to_string(user->pw_gid), "--clear-groups", "--"});
    }
    // The headless backend needs no screen or parent compositor, and pixman draws in software, so
    // no graphics card is needed either.
    Environment environment{{"XDG_RUNTIME_DIR", runtime_},
                            {"HOME", runtime_},
                            {"WLR_BACKENDS", "headless"},
                            {"WLR_LIBINPUT_NO_DEVICES", "1"},
                            {"WLR_RENDERER", "pixman"},
                            {"WAYLAND_DISPLAY", ""},
                            {"DISPLAY", ""},
                            {"SWAYSOCK", ""},
                            {"XDG_CONFIG_HOME", runtime_}};
    compositor_ = std::make_unique<Process>(command, environment, Process::Output::Discard);

    const auto deadline = std::chrono::steady_clock::now() + kStartTimeout;
    for (;;) {
        const auto wayland = FindEntry(runtime_, "wayland-", "");
        const auto ipc = FindEntry(runtime_, "sway-ipc.", ".sock");
        if (wayland && ipc) {
            waylandSocket_ = *wayland;
            ipcSocket_ = *ipc;
            // A socket can exist before sway answers on it, so only a successful request counts as
            // started.
            if (RunCommand({"swaymsg", "-s", ipcSocket_, "-t", "get_version"}, {}).exitCode == 0) break;
        }
        // Looked at on every turn, so that a sway that quits, say over its configuration, is
        // reported at once and not after 15 seconds.
        if (compositor_->WaitFor(std::chrono::milliseconds(0))) throw std::runtime_error("sway ended at start-up");
        if (std::chrono::steady_clock::now() > deadline) throw std::runtime_error("sway did not start");
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Has to wait until here, because Command needs ipcSocket_ and a sway that answers.
    if (options.secondOutput.width > 0) AddSecondOutput();
}

void SwayDesktop::AddSecondOutput() {
    Command({"create_output"});
    // Its name is the compositor's choice: whichever output is not the first.
    const QJsonDocument outputs = QJsonDocument::fromJson(QByteArray::fromStdString(Command({"-t", "get_outputs"})));
    for (const QJsonValue output : outputs.array()) {
        const std::string name = output.toObject().value("name").toString().toStdString();
        if (name != "HEADLESS-1") pictureOutput_ = name;
    }
    // Still the initial value when the list named no other output.
    if (pictureOutput_ == "HEADLESS-1") throw std::runtime_error("sway made no second output");
    const core::Size second = options_.secondOutput;
    Command({"output", pictureOutput_, "mode", std::to_string(second.width) + "x" + std::to_string(second.height),
             "position", "0", "0"});
    // The second output is given no scale, so its width in pixels serves as its width in the
    // layout: with 800 x 600, HEADLESS-1 moves to x = 800.
    Command({"output", "HEADLESS-1", "position", std::to_string(second.width), "0"});
}

core::Size SwayDesktop::ScreenSize() const {
    const std::string& t = options_.transform;
    // The last two characters tell the quarter turns apart: "90", "270", "flipped-90" and
    // "flipped-270" end in 90 or 70, while "180" ends in 80 and "flipped" in "ed". So 1024 x 768
    // with "270" gives 768 x 1024. The length test keeps size() - 2 from wrapping round when there
    // is no transform.
    const bool quarterTurn = t.size() >= 2 && (t.substr(t.size() - 2) == "90" || t.substr(t.size() - 2) == "70");
    return quarterTurn ? core::Size{options_.mode.height, options_.mode.width} : options_.mode;
}

core::Size SwayDesktop::LayoutSize() const {
    const core::Size second = options_.secondOutput;
    const core::Size first{ScreenSize().width / options_.scale, ScreenSize().height / options_.scale};
    if (second.width <= 0) return ScreenSize();
    // Widths add up and the taller output sets the height: 800 x 600 beside 1024 x 768 at scale 1
    // gives 1824 x 768.
    return {second.width + first.width, std::max(second.height, first.height)};
}

SwayDesktop::~SwayDesktop() {
    // The process goes before the directory that holds its sockets. Errors in the removal are
    // dropped, since a destructor must not throw.
    compositor_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(runtime_, ignored);
}

// libwayland uses an absolute WAYLAND_DISPLAY as it stands and does not look in XDG_RUNTIME_DIR,
// so that variable need not be set here.
Environment SwayDesktop::ClientEnvironment() const {
    // A session bus that is not there: a program that finds no screen copy must not ask the
    // developer's own desktop portal for a screenshot. Tests that want a portal give their own.
    return {{"WAYLAND_DISPLAY", waylandSocket_}, {"DISPLAY", ""},           {"XAUTHORITY", ""},
            {"QT_QPA_PLATFORM", ""},             {"SWAYSOCK", ipcSocket_},  {"XDG_CURRENT_DESKTOP", ""},
            {"XDG_SESSION_TYPE", ""},            {"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + runtime_ + "/no-session-bus"}};
}

// `arguments` must not be empty: the error message reads its first element.
std::string SwayDesktop::Command(const std::vector<std::string>& arguments) const {
    std::vector<std::string> command{"swaymsg", "-s", ipcSocket_};
    command.insert(command.end(), arguments.begin(), arguments.end());
    const CommandResult result = RunCommand(command, {});
    if (result.exitCode != 0) throw std::runtime_error("swaymsg " + arguments.front() + " failed: " + result.output);
    return result.output;
}

std::string SwayDesktop::XWaylandDisplay() {
    const std::string file = runtime_ + "/xwayland-display";
    // An answer left by an earlier call would otherwise be read as the new one.
    std::remove(file.c_str());
    // XWayland starts with the compositor; its display is what it gives the programs it starts.
    // It lets in only its own user; the programs under test are let in too.
    Command({"exec", "xhost +si:localuser:" + std::string(getpwuid(geteuid())->pw_name) +
                         " >/dev/null 2>&1 || true && echo $DISPLAY > " + file});
    const auto deadline = std::chrono::steady_clock::now() + kStartTimeout;
    for (;;) {
        std::ifstream in(file);
        std::string display;
        // The shell creates the file before echo fills it, so a missing file and an empty line
        // both mean "not yet".
        if (std::getline(in, display) && !display.empty()) return display;
        if (std::chrono::steady_clock::now() > deadline) throw std::runtime_error("sway reported no XWayland display");
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

void SwayDesktop::SetPicture(const Picture& picture, core::Rect covered) {
    // A new name each time: the compositor may keep a picture it has shown under the same name.
    const std::string file = runtime_ + "/picture-" + std::to_string(++pictureCount_) + ".png";
    WritePictureFile(picture, file);
    chmod(file.c_str(), 0644);
    Command({"output", pictureOutput_, "bg", file, "stretch"});

    // The picture appears once the compositor's background client has drawn it.
    const auto deadline = std::chrono::steady_clock::now() + kStartTimeout;
    for (;;) {
        // A picture of another size than the output's screenshot can never match; that call throws
        // too, but only after the whole timeout. The last complaint becomes the error text.
        const std::string complaint = ScreenDifference(Screenshot(pictureOutput_), picture, covered);
        if (complaint.empty()) return;
        if (std::chrono::steady_clock::now() > deadline) throw std::runtime_error(complaint);
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
}

Picture SwayDesktop::Screenshot(const std::string& output) const {
    std::vector<std::string> command{"grim", "-t", "ppm"};
    if (!output.empty()) command.insert(command.end(), {"-o", output});
    // Sends the image to standard output, from where it is parsed without a file in between.
    command.push_back("-");
    const CommandResult shot = RunCommand(command, ClientEnvironment());
    if (shot.exitCode != 0) throw std::runtime_error("grim failed");
    return Picture::FromPpm(shot.output);
}

std::vector<SwayDesktop::WindowPlace> SwayDesktop::FindWindows(const std::string& title) const {
    const std::string tree = Command({"-t", "get_tree"});
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(tree));
    std::vector<WindowPlace> found;
    const int scale = options_.scale;
    // Visits the whole tree depth first, tiled and floating children alike; a std::function,
    // because the lambda has to call itself. Several windows may share a title and all are
    // collected; no match gives an empty list.
    std::function<void(const QJsonObject&)> walk = [&](const QJsonObject& node) {
        // Outputs and workspaces have names too; the process id marks a node as a window.
        const bool isWindow = node.contains("pid") && node.value("pid").toInt() > 0;
        if (isWindow && node.value("name").toString().toStdString() == title) {
            const QJsonObject rect = node.value("rect").toObject();
            const QJsonObject inner = node.value("window_rect").toObject();
            WindowPlace place;
            place.id = node.value("id").toInteger();
            place.appId = node.value("app_id").toString().toStdString();
            place.focused = node.value("focused").toBool();
            // window_rect is relative to rect, and both are in layout units. With rect at (100,
            // 50), window_rect at (2, 3) sized 640 x 480 and scale 2, the client area starts at
            // (204, 106) and measures 1280 x 960.
            place.client = core::Rect::FromPointSize(
                {(rect.value("x").toInt() + inner.value("x").toInt()) * scale,
                 (rect.value("y").toInt() + inner.value("y").toInt()) * scale},
                {inner.value("width").toInt() * scale, inner.value("height").toInt() * scale});
            found.push_back(place);
        }
        for (const char* children : {"nodes", "floating_nodes"})
            for (const QJsonValue child : node.value(children).toArray()) walk(child.toObject());
    };
    walk(document.object());
    return found;
}

}  // namespace e2e
