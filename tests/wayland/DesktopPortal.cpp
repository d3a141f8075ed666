#include "DesktopPortal.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <thread>

#include "Patience.h"

namespace e2e {

namespace {

constexpr auto kStartTimeout = std::chrono::seconds(15);
// The portal starts in well under a second.
constexpr auto kPortalStartTimeout = std::chrono::seconds(8);
constexpr const char* kPortal = "org.freedesktop.portal.Desktop";
constexpr const char* kWlrootsBackend = "org.freedesktop.impl.portal.desktop.wlr";
// Where the portal finds its backends' descriptions.
constexpr const char* kBackendDescriptions = "/usr/share/xdg-desktop-portal/portals";
// The backends of this desktop: wlroots' for the screenshots, GTK's for the access dialog and the
// settings.
constexpr const char* kSwayBackends[] = {"wlr.portal", "gtk.portal"};

std::string MakeDirectory() {
    std::string path = (std::filesystem::temp_directory_path() / "pixelmoth-portal-XXXXXX").string();
    if (mkdtemp(path.data()) == nullptr) throw std::runtime_error("cannot make the portal's directory");
    return path;
}

// The wlroots backend writes every screenshot to one fixed file of the system's temporary folder,
// whoever asks. ctest keeps its own tests apart (RESOURCE_LOCK); this lock also keeps apart the
// tests of two build folders run at once on one machine. Held until the descriptor is closed.
int LockScreenshotFile() {
    const std::string path = (std::filesystem::temp_directory_path() / "pixelmoth-portal-screenshot-file.lock").string();
    const int descriptor = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (descriptor < 0) throw std::runtime_error("cannot open " + path);
    if (flock(descriptor, LOCK_EX) != 0) {
        close(descriptor);
        throw std::runtime_error("cannot lock " + path);
    }
    return descriptor;
}

// The first quoted string of dbus-send's printed reply.
std::string QuotedString(const std::string& reply) {
    const auto open = reply.find('"');
    const auto close = open == std::string::npos ? open : reply.find('"', open + 1);
    if (close == std::string::npos) throw std::runtime_error("no string in the reply " + reply);
    return reply.substr(open + 1, close - open - 1);
}

// The count of match rules in the bus's statistics of one connection, as dbus-send prints them.
int MatchRules(const std::string& stats) {
    const auto entry = stats.find("\"MatchRules\"");
    const auto value = entry == std::string::npos ? entry : stats.find("uint32 ", entry);
    if (value == std::string::npos) throw std::runtime_error("the bus keeps no statistics of match rules");
    return std::stoi(stats.substr(value + 7));
}

}  // namespace

DesktopPortal::DesktopPortal(const SwayDesktop& desktop) : directory_(MakeDirectory()) {
    address_ = "unix:path=" + directory_ + "/bus";
    // The bus starts the portal and its helpers on demand, with its own environment: all of it
    // private, and the test's sway as the desktop.
    const Environment sway = desktop.ClientEnvironment();
    environment_ = {{"DBUS_SESSION_BUS_ADDRESS", address_},
                    {"XDG_RUNTIME_DIR", directory_},
                    {"HOME", directory_},
                    {"XDG_DATA_HOME", directory_ + "/data"},
                    {"XDG_CONFIG_HOME", directory_ + "/config"},
                    {"XDG_CACHE_HOME", directory_ + "/cache"},
                    {"WAYLAND_DISPLAY", sway.at("WAYLAND_DISPLAY")},
                    {"SWAYSOCK", sway.at("SWAYSOCK")},
                    {"XDG_CURRENT_DESKTOP", "sway"},
                    {"XDG_SESSION_TYPE", "wayland"},
                    {"DISPLAY", ""},
                    {"XAUTHORITY", ""},
                    // No accessibility bus and no settings service for the helpers that bring
                    // up a toolkit.
                    {"NO_AT_BRIDGE", "1"},
                    {"GSETTINGS_BACKEND", "memory"},
                    // Only sway's backends. The portal (1.16) starts every backend it knows of
                    // that offers settings, whatever the desktop, and waits for each; GNOME's and
                    // KDE's, installed here for their own tests, now and then stall outside their
                    // desktops until the bus gives up on them, and the portal with them.
                    {"XDG_DESKTOP_PORTAL_DIR", directory_ + "/portals"}};
    std::filesystem::create_directory(directory_ + "/portals");
    for (const char* backend : kSwayBackends)
        std::filesystem::create_symlink(std::string(kBackendDescriptions) + "/" + backend,
                                        directory_ + "/portals/" + backend);
    bus_ = std::make_unique<Process>(
        std::vector<std::string>{"dbus-daemon", "--session", "--nofork", "--address=" + address_}, environment_,
        Process::Output::Discard);
    WaitForSocket(directory_ + "/bus", "the portal's bus");
}

std::unique_ptr<DesktopPortal> DesktopPortal::Real(const SwayDesktop& desktop) {
    std::unique_ptr<DesktopPortal> portal(new DesktopPortal(desktop));
    portal->screenshotFileLock_ = LockScreenshotFile();
    // The wlroots backend does not start without PipeWire.
    portal->pipewire_ = std::make_unique<Process>(std::vector<std::string>{"pipewire"}, portal->environment_,
                                                  Process::Output::Discard);
    portal->WaitForSocket(portal->directory_ + "/pipewire-0", "PipeWire");
    portal->StartWlrootsBackend();
    // Started now rather than by the program's first request, and checked: without an access
    // dialog backend (xdg-desktop-portal-gtk here) the portal offers no screenshots at all.
    portal->Send({std::string("--dest=") + kPortal, "/org/freedesktop/portal/desktop", "org.freedesktop.DBus.Properties.Get",
                  "string:org.freedesktop.portal.Screenshot", "string:version"},
                 kPortalStartTimeout);
    return portal;
}

void DesktopPortal::StartWlrootsBackend() const {
    // xdg-desktop-portal-wlr 0.7.0 waits for the socket of its bus without first handling what its
    // bus library has already read. A call that reaches it while it waits for the answer to its
    // last call of start-up (AddMatch, just after it took its name) is read with that answer and
    // then stays unhandled until some other message comes. The portal asks it for its properties
    // the moment it takes its name, so now and then that question was never answered and the
    // portal's start-up stalled until the bus gave up (seen on the bus as the portal's GetAll
    // between the backend's RequestName and its AddMatch, the backend's loop never woken). Here
    // the backend starts first and is asked nothing until the bus has its match rule: every call
    // then comes after the answer it waited for, on a socket it listens to.
    Send({"--dest=org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus.StartServiceByName",
          std::string("string:") + kWlrootsBackend, "uint32:0"},
         kStartTimeout);
    const std::string owner = QuotedString(Send({"--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                 "org.freedesktop.DBus.GetNameOwner",
                                                 std::string("string:") + kWlrootsBackend},
                                                kStartTimeout));
    const auto deadline = std::chrono::steady_clock::now() + kStartTimeout;
    for (;;) {
        const std::string stats = Send({"--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
                                        "org.freedesktop.DBus.Debug.Stats.GetConnectionStats", "string:" + owner},
                                       kStartTimeout);
        if (MatchRules(stats) > 0) return;
        if (std::chrono::steady_clock::now() > deadline)
            throw std::runtime_error(std::string(kWlrootsBackend) + " did not finish its start-up");
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

std::unique_ptr<DesktopPortal> DesktopPortal::Answering(const SwayDesktop& desktop, int response) {
    return Fake(desktop, std::to_string(response));
}

std::unique_ptr<DesktopPortal> DesktopPortal::NeverAnswering(const SwayDesktop& desktop) { return Fake(desktop, "never"); }

std::unique_ptr<DesktopPortal> DesktopPortal::Fake(const SwayDesktop& desktop, const std::string& answer) {
    std::unique_ptr<DesktopPortal> portal(new DesktopPortal(desktop));
    portal->fake_ = std::make_unique<Process>(std::vector<std::string>{PIXELMOTH_FAKE_PORTAL, answer}, portal->environment_,
                                              Process::Output::Pipes);
    portal->WaitForName(kPortal);
    return portal;
}

DesktopPortal::~DesktopPortal() {
    fake_.reset();
    pipewire_.reset();
    // The services the bus started end with it.
    bus_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(directory_, ignored);
    if (screenshotFileLock_ >= 0) close(screenshotFileLock_);
}

Environment DesktopPortal::ClientEnvironment() const { return {{"DBUS_SESSION_BUS_ADDRESS", address_}}; }

bool DesktopPortal::WaitForWithdrawnRequest() const {
    if (!fake_) throw std::logic_error("only the stand-in portal tells withdrawn requests");
    const auto line = fake_->ReadLine(kPatience);
    return line && line->rfind("withdrawn ", 0) == 0;
}

std::string DesktopPortal::Send(const std::vector<std::string>& arguments, std::chrono::milliseconds timeout) const {
    std::vector<std::string> command{"dbus-send", "--bus=" + address_, "--print-reply"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    const CommandResult result = RunCommand(command, environment_, timeout);
    if (result.exitCode != 0) throw std::runtime_error("dbus-send " + arguments.at(1) + " failed: " + result.output);
    return result.output;
}

void DesktopPortal::WaitForSocket(const std::string& path, const std::string& what) const {
    const auto deadline = std::chrono::steady_clock::now() + kStartTimeout;
    std::error_code ignored;
    while (!std::filesystem::is_socket(path, ignored)) {
        if (std::chrono::steady_clock::now() > deadline) throw std::runtime_error(what + " did not start");
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

void DesktopPortal::WaitForName(const std::string& name) const {
    const auto deadline = std::chrono::steady_clock::now() + kStartTimeout;
    for (;;) {
        const CommandResult owned =
            RunCommand({"dbus-send", "--bus=" + address_, "--print-reply", "--dest=org.freedesktop.DBus",
                        "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner", "string:" + name},
                       environment_);
        if (owned.exitCode == 0 && owned.output.find("boolean true") != std::string::npos) return;
        if (std::chrono::steady_clock::now() > deadline) throw std::runtime_error(name + " did not appear on the portal's bus");
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

}  // namespace e2e
