#include "PrivateDesktop.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>

namespace e2e {

namespace {

constexpr auto kServerStartTimeout = std::chrono::seconds(15);
constexpr auto kWindowManagerStartTimeout = std::chrono::seconds(15);

// Reads the display number Xvfb writes to its -displayfd descriptor once it accepts clients.
std::string ReadDisplayNumber(int fd) {
    std::string number;
    const auto deadline = std::chrono::steady_clock::now() + kServerStartTimeout;
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 100) <= 0) continue;
        char c = 0;
        if (read(fd, &c, 1) != 1) break;
        if (c == '\n') return number;
        number.push_back(c);
    }
    throw std::runtime_error("Xvfb did not report a display");
}

bool DesktopHintsSet(Display* display) {
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, rest = 0;
    unsigned char* data = nullptr;
    XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type, &format, &items, &rest,
                       &data);
    const bool running = data != nullptr && items == 1;
    if (data != nullptr) XFree(data);
    return running;
}

// Some client redirects the root's children: a window manager has taken the screen. Read from
// the union of every client's event masks, so that asking takes nothing away from it.
bool RootRedirected(Display* display) {
    XWindowAttributes root{};
    return XGetWindowAttributes(display, DefaultRootWindow(display), &root) &&
           (root.all_event_masks & SubstructureRedirectMask) != 0;
}

void WriteFile(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

struct ManagerSetup {
    std::vector<std::string> command;
    bool desktopHints;          // sets _NET_SUPPORTING_WM_CHECK once it is ready
    bool needsMessageBus = false;  // reads its settings from a service on the session bus
    bool composites = false;       // runs a compositor of its own, which starts a little later
};

// How each window manager is started, with settings that leave the whole screen to the test:
// no task bar, tool bar, status pop-up or desktop picture of its own.
ManagerSetup SetUpManager(WindowManager manager, const std::filesystem::path& home) {
    switch (manager) {
        case WindowManager::Openbox: return {{"openbox", "--sm-disable"}, true};
        case WindowManager::Twm: return {{"twm"}, false};
        case WindowManager::Icewm:
            WriteFile(home / ".icewm/preferences", "ShowTaskBar=0\nShowWorkspaceStatus=0\nShowMoveSizeStatus=0\nDesktopBackgroundColor=\"\"\n");
            return {{"icewm", "-c", (home / ".icewm/preferences").string()}, true};
        case WindowManager::Fluxbox:
            WriteFile(home / ".fluxbox/overlay", "background: none\n");
            WriteFile(home / ".fluxbox/init", "session.screen0.toolbar.visible: false\nsession.styleOverlay: " +
                                                   (home / ".fluxbox/overlay").string() + "\n");
            return {{"fluxbox", "-rc", (home / ".fluxbox/init").string()}, true};
        case WindowManager::Metacity: return {{"metacity"}, true, false, true};
        case WindowManager::Xfwm4: return {{"xfwm4", "--sm-client-disable"}, true, true, true};
        case WindowManager::Plain: break;
    }
    return {{}, false};
}


int IgnoreErrors(Display*, XErrorEvent*) { return 0; }
int QuietIOError(Display*) { return 0; }

}  // namespace

const char* WindowManagerName(WindowManager manager) {
    switch (manager) {
        case WindowManager::Plain: return "none";
        case WindowManager::Openbox: return "openbox";
        case WindowManager::Twm: return "twm";
        case WindowManager::Icewm: return "icewm";
        case WindowManager::Fluxbox: return "fluxbox";
        case WindowManager::Metacity: return "metacity";
        case WindowManager::Xfwm4: return "xfwm4";
    }
    return "?";
}

PrivateDesktop::PrivateDesktop(Options options) : options_(options) {
    int ends[2];
    if (pipe(ends) != 0) throw std::runtime_error("pipe failed");
    fcntl(ends[0], F_SETFD, FD_CLOEXEC);
    const std::string screen = std::to_string(options.size.width) + "x" + std::to_string(options.size.height) + "x" +
                               std::to_string(options.depth);
    server_ = std::make_unique<Process>(
        std::vector<std::string>{"Xvfb", "-displayfd", std::to_string(ends[1]), "-noreset", "-nolisten", "tcp", "-screen",
                                 "0", screen},
        Environment{}, Process::Output::Discard, ends[1]);
    close(ends[1]);
    try {
        display_ = std::string(":").append(ReadDisplayNumber(ends[0]));
    } catch (...) {
        close(ends[0]);
        throw;
    }
    close(ends[0]);
    connection_ = XOpenDisplay(display_.c_str());
    if (connection_ == nullptr) throw std::runtime_error("cannot connect to " + display_);
    // Windows come and go under the test's feet; a query about a vanished one is no failure.
    XSetErrorHandler(IgnoreErrors);
    // A test may end the server; then closing this connection must not end the test.
    XSetIOErrorHandler(QuietIOError);
    XSetIOErrorExitHandler(connection_, [](Display*, void*) {}, nullptr);
    if (!options.primaryDisplay.IsEmpty()) ArrangeDisplays();
    if (options.windowManager != WindowManager::Plain) StartWindowManager();
    if (options.compositor) StartCompositor();
}

void PrivateDesktop::ArrangeDisplays() {
    // Monitors of the RandR extension, as a desktop with two displays reports them; sizes in
    // millimetres at four pixels a millimetre.
    auto geometry = [](core::Rect r) {
        return std::to_string(r.Width()) + "/" + std::to_string(r.Width() / 4) + "x" + std::to_string(r.Height()) + "/" +
               std::to_string(r.Height() / 4) + "+" + std::to_string(r.left) + "+" + std::to_string(r.top);
    };
    const core::Rect primary = options_.primaryDisplay;
    const core::Rect side = core::Rect::FromLTRB(0, 0, primary.left, options_.size.height);
    if (!side.IsEmpty() &&
        RunCommand({"xrandr", "--setmonitor", "side", geometry(side), "none"}, ProgramEnvironment()).exitCode != 0)
        throw std::runtime_error("xrandr could not add the second display");
    if (RunCommand({"xrandr", "--setmonitor", "*primary", geometry(primary), "none"}, ProgramEnvironment()).exitCode != 0)
        throw std::runtime_error("xrandr could not add the primary display");
}

PrivateDesktop::~PrivateDesktop() {
    if (connection_ != nullptr) {
        // Closing writes to the server; one the test ended has closed its side, and that write
        // must not end the test with SIGPIPE.
        const auto previous = signal(SIGPIPE, SIG_IGN);
        XCloseDisplay(connection_);
        signal(SIGPIPE, previous);
    }
    compositor_.reset();
    windowManager_.reset();
    messageBus_.reset();
    server_.reset();
    if (!home_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(home_, ignored);
    }
}

Environment PrivateDesktop::ProgramEnvironment() const {
    // Nothing of the developer's own session may leak in.
    return {{"DISPLAY", display_}, {"WAYLAND_DISPLAY", ""}, {"XAUTHORITY", ""}, {"QT_QPA_PLATFORM", ""}};
}

void PrivateDesktop::StartWindowManager() {
    std::string pattern = (std::filesystem::temp_directory_path() / "pixelmoth-wm-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a home for the window manager");
    home_ = pattern;
    const ManagerSetup setup = SetUpManager(options_.windowManager, home_);
    Environment environment = ProgramEnvironment();
    environment["HOME"] = home_;
    environment["XDG_CONFIG_HOME"] = home_ + "/.config";
    environment["XDG_CACHE_HOME"] = home_ + "/.cache";
    environment["XDG_DATA_HOME"] = home_ + "/.local/share";
    environment["XDG_RUNTIME_DIR"] = home_;
    // Settings stay in memory, and nobody starts a message bus of their own for them.
    environment["GSETTINGS_BACKEND"] = "memory";
    environment["DBUS_SESSION_BUS_ADDRESS"] = "disabled:";
    environment["NO_AT_BRIDGE"] = "1";
    if (setup.needsMessageBus) {
        // A bus of its own, ended with the desktop; the settings service it starts ends with it.
        const std::string socket = home_ + "/bus";
        messageBus_ = std::make_unique<Process>(
            std::vector<std::string>{"dbus-daemon", "--session", "--nofork", "--nopidfile", "--address=unix:path=" + socket},
            environment, Process::Output::Discard);
        const auto busDeadline = std::chrono::steady_clock::now() + kWindowManagerStartTimeout;
        while (!std::filesystem::exists(socket)) {
            if (std::chrono::steady_clock::now() > busDeadline) throw std::runtime_error("dbus-daemon did not start");
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        environment["DBUS_SESSION_BUS_ADDRESS"] = "unix:path=" + socket;
    }
    windowManager_ = std::make_unique<Process>(setup.command, environment, Process::Output::Discard);
    const auto deadline = std::chrono::steady_clock::now() + kWindowManagerStartTimeout;
    while (!RootRedirected(connection_) || (setup.desktopHints && !DesktopHintsSet(connection_))) {
        if (std::chrono::steady_clock::now() > deadline)
            throw std::runtime_error(std::string(WindowManagerName(options_.windowManager)) + " did not start");
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Its compositor draws a background of its own over the desktop picture set before it ran.
    if (setup.composites) {
        constexpr auto kCompositorStart = std::chrono::seconds(3);
        const Atom selection =
            XInternAtom(connection_, ("_NET_WM_CM_S" + std::to_string(DefaultScreen(connection_))).c_str(), False);
        const auto compositorDeadline = std::chrono::steady_clock::now() + kCompositorStart;
        while (XGetSelectionOwner(connection_, selection) == None && std::chrono::steady_clock::now() < compositorDeadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

void PrivateDesktop::StartCompositor() {
    compositor_ = std::make_unique<Process>(std::vector<std::string>{"xcompmgr", "-c", "-f"}, ProgramEnvironment(),
                                            Process::Output::Discard);
    const Atom selection = XInternAtom(connection_, ("_NET_WM_CM_S" + std::to_string(DefaultScreen(connection_))).c_str(), False);
    const auto deadline = std::chrono::steady_clock::now() + kWindowManagerStartTimeout;
    while (XGetSelectionOwner(connection_, selection) == None) {
        if (std::chrono::steady_clock::now() > deadline) throw std::runtime_error("xcompmgr did not start");
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// Compositors draw the desktop picture they find in _XROOTPMAP_ID, not the root's background.
void PrivateDesktop::SetRootPixmap(const Picture& picture) {
    Display* d = connection_;
    const Window root = DefaultRootWindow(d);
    const int screen = DefaultScreen(d);
    if (DefaultDepth(d, screen) != 24) throw std::runtime_error("a desktop picture pixmap needs a 24-bit screen");
    // The same pixmap is drawn again: a compositor keeps drawing from the one it has read.
    const Pixmap pixmap = rootPixmap_ != 0 ? rootPixmap_
                                           : XCreatePixmap(d, root, static_cast<unsigned>(picture.width),
                                                           static_cast<unsigned>(picture.height), 24);
    std::vector<std::uint32_t> words(picture.pixels.begin(), picture.pixels.end());
    XImage* image = XCreateImage(d, DefaultVisual(d, screen), 24, ZPixmap, 0, reinterpret_cast<char*>(words.data()),
                                 static_cast<unsigned>(picture.width), static_cast<unsigned>(picture.height), 32, 0);
    GC gc = XCreateGC(d, pixmap, 0, nullptr);
    XPutImage(d, pixmap, gc, image, 0, 0, 0, 0, static_cast<unsigned>(picture.width), static_cast<unsigned>(picture.height));
    XFreeGC(d, gc);
    image->data = nullptr;  // the words belong to the vector
    XDestroyImage(image);
    XSetWindowBackgroundPixmap(d, root, pixmap);
    for (const char* name : {"_XROOTPMAP_ID", "ESETROOT_PMAP_ID"})
        XChangeProperty(d, root, XInternAtom(d, name, False), XA_PIXMAP, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&pixmap), 1);
    // The exposure makes the compositor draw the root anew.
    XClearArea(d, root, 0, 0, 0, 0, True);
    rootPixmap_ = pixmap;
    XSync(d, False);
}

bool PrivateDesktop::ButtonDown(int button) const {
    if (button < 1 || button > 5) throw std::invalid_argument("the pointer has buttons 1 to 5");
    Window root = None;
    Window child = None;
    int rootX = 0, rootY = 0, x = 0, y = 0;
    unsigned int state = 0;
    XQueryPointer(connection_, DefaultRootWindow(connection_), &root, &child, &rootX, &rootY, &x, &y, &state);
    return (state & (Button1Mask << (button - 1))) != 0;
}

void PrivateDesktop::CountFrameExtentsRequests() {
    XSelectInput(connection_, DefaultRootWindow(connection_), SubstructureNotifyMask);
    XSync(connection_, False);
    frameExtentsRequests_ = 0;
}

int PrivateDesktop::FrameExtentsRequests() {
    XSync(connection_, False);
    const Atom request = XInternAtom(connection_, "_NET_REQUEST_FRAME_EXTENTS", False);
    while (XPending(connection_) > 0) {
        XEvent event;
        XNextEvent(connection_, &event);
        if (event.type == ClientMessage && event.xclient.message_type == request) ++frameExtentsRequests_;
    }
    return frameExtentsRequests_;
}

void PrivateDesktop::CountWindowUnmaps(unsigned long window) {
    XSelectInput(connection_, window, StructureNotifyMask);
    XSync(connection_, False);
    XEvent event;
    while (XCheckTypedWindowEvent(connection_, window, UnmapNotify, &event)) {
    }
    unmapsCounted_ = window;
    windowUnmaps_ = 0;
}

int PrivateDesktop::WindowUnmaps() {
    XSync(connection_, False);
    XEvent event;
    while (XCheckTypedWindowEvent(connection_, unmapsCounted_, UnmapNotify, &event)) ++windowUnmaps_;
    return windowUnmaps_;
}

void PrivateDesktop::SetRootPicture(const Picture& picture, const std::string& scratchDirectory, core::Rect covered) {
    const Atom compositorSelection =
        XInternAtom(connection_, ("_NET_WM_CM_S" + std::to_string(DefaultScreen(connection_))).c_str(), False);
    const bool composited = XGetSelectionOwner(connection_, compositorSelection) != None;
    if (composited) {
        SetRootPixmap(picture);
    } else {
        const std::string file = scratchDirectory + "/root-" + std::to_string(getpid()) + ".ppm";
        {
            std::ofstream out(file, std::ios::binary);
            out << picture.ToPpm();
        }
        // `display` reports failure even when it has set the picture; the read-back decides.
        RunCommand({"display", "-window", "root", file}, ProgramEnvironment());
        std::remove(file.c_str());
    }
    // A compositor draws the new picture in its own time.
    const auto deadline = std::chrono::steady_clock::now() + kWindowManagerStartTimeout;
    int attempts = 0;
    for (;;) {
        const Picture shown = Screenshot();
        if (shown.width != picture.width || shown.height != picture.height)
            throw std::runtime_error("the screen is not the picture's size");
        std::string complaint;
        for (std::int32_t y = 0; y < shown.height && complaint.empty(); ++y)
            for (std::int32_t x = 0; x < shown.width && complaint.empty(); ++x)
                if (!covered.Contains(core::Point{x, y}) && shown.At(x, y) != picture.At(x, y))
                    complaint = "the root window does not show the picture at (" + std::to_string(x) + ", " +
                                std::to_string(y) + ")";
        if (complaint.empty()) return;
        if (!composited || std::chrono::steady_clock::now() > deadline) throw std::runtime_error(complaint);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        // A busy compositor may have drawn the root before the picture was there; it is told again.
        if (++attempts % 10 == 0) SetRootPixmap(picture);
    }
}

namespace {

// One colour channel of a true-colour pixel, widened to 8 bits (all or nothing stays so).
std::uint32_t Channel(unsigned long pixel, unsigned long mask) {
    if (mask == 0) return 0;
    int shift = 0;
    while (((mask >> shift) & 1) == 0) ++shift;
    const unsigned long most = mask >> shift;
    return static_cast<std::uint32_t>((((pixel & mask) >> shift) * 255 + most / 2) / most);
}

}  // namespace

// Read with one request on our own connection. Not with a screenshot tool that grabs the server
// while it reads and converts the picture (ImageMagick's import does): under load that holds a
// compositor still in the middle of a fade for longer than the quiet the program waits for, and
// the program's capture then finds the fade's last frames missing.
Picture PrivateDesktop::Screenshot() const {
    const int screen = DefaultScreen(connection_);
    const auto width = static_cast<unsigned>(DisplayWidth(connection_, screen));
    const auto height = static_cast<unsigned>(DisplayHeight(connection_, screen));
    XImage* image = XGetImage(connection_, RootWindow(connection_, screen), 0, 0, width, height, AllPlanes, ZPixmap);
    if (image == nullptr) throw std::runtime_error("the screen could not be read");
    Picture picture(static_cast<std::int32_t>(width), static_cast<std::int32_t>(height));
    for (std::int32_t y = 0; y < picture.height; ++y)
        for (std::int32_t x = 0; x < picture.width; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            picture.Set(x, y, Channel(pixel, image->red_mask) << 16 | Channel(pixel, image->green_mask) << 8 |
                                  Channel(pixel, image->blue_mask));
        }
    XDestroyImage(image);
    return picture;
}

namespace {

// The window named `title` in the tree under `window`, at most `depth` levels down.
Window FindNamed(Display* d, Window window, const std::string& title, int depth) {
    char* name = nullptr;
    if (XFetchName(d, window, &name) && name != nullptr) {
        const bool match = title == name;
        XFree(name);
        if (match) return window;
    }
    if (depth == 0) return 0;
    Window rootReturn = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(d, window, &rootReturn, &parent, &children, &count)) return 0;
    Window found = 0;
    for (unsigned int i = 0; i < count && found == 0; ++i) found = FindNamed(d, children[i], title, depth - 1);
    if (children != nullptr) XFree(children);
    return found;
}

}  // namespace

std::optional<PrivateDesktop::WindowGeometry> PrivateDesktop::FindWindow(const std::string& title) const {
    // Window managers nest a client one to three windows deep inside their frame.
    constexpr int kFrameDepth = 3;
    Display* d = connection_;
    const Window root = DefaultRootWindow(d);
    Window rootReturn = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(d, root, &rootReturn, &parent, &children, &count)) return std::nullopt;
    std::optional<WindowGeometry> found;
    for (unsigned int i = 0; i < count && !found; ++i) {
        const Window frame = children[i];
        const Window window = FindNamed(d, frame, title, kFrameDepth);
        if (window == 0) continue;
        WindowGeometry g;
        g.id = window;
        XWindowAttributes client{}, outer{};
        XGetWindowAttributes(d, window, &client);
        XGetWindowAttributes(d, frame, &outer);
        int x = 0, y = 0;
        Window child = 0;
        XTranslateCoordinates(d, window, root, 0, 0, &x, &y, &child);
        g.client = core::Rect::FromPointSize({x, y}, {client.width, client.height});
        g.outer = core::Rect::FromPointSize({outer.x, outer.y},
                                            {outer.width + 2 * outer.border_width, outer.height + 2 * outer.border_width});
        g.viewable = client.map_state == IsViewable;
        XSizeHints hints{};
        long supplied = 0;
        if (XGetWMNormalHints(d, window, &hints, &supplied)) {
            if (hints.flags & PMinSize) g.minimumSize = {hints.min_width, hints.min_height};
            if (hints.flags & PMaxSize) g.maximumSize = {hints.max_width, hints.max_height};
        }
        found = g;
    }
    if (children != nullptr) XFree(children);
    return found;
}

std::vector<Picture> PrivateDesktop::WindowIcons(unsigned long window) const {
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, rest = 0;
    unsigned char* data = nullptr;
    XGetWindowProperty(connection_, window, XInternAtom(connection_, "_NET_WM_ICON", False), 0, 1 << 20, False,
                       XA_CARDINAL, &type, &format, &items, &rest, &data);
    std::vector<Picture> icons;
    // Xlib hands 32-bit items over as longs.
    const auto* values = reinterpret_cast<const unsigned long*>(data);
    for (unsigned long at = 0; data != nullptr && format == 32 && at + 2 <= items;) {
        const auto width = static_cast<std::int32_t>(values[at]), height = static_cast<std::int32_t>(values[at + 1]);
        at += 2;
        if (width <= 0 || height <= 0 || at + static_cast<unsigned long>(width) * static_cast<unsigned long>(height) > items) break;
        Picture icon(width, height);
        for (std::size_t i = 0; i < icon.pixels.size(); ++i) icon.pixels[i] = static_cast<std::uint32_t>(values[at + i]);
        at += static_cast<unsigned long>(width) * static_cast<unsigned long>(height);
        icons.push_back(std::move(icon));
    }
    if (data != nullptr) XFree(data);
    return icons;
}

std::vector<std::string> PrivateDesktop::AllowedActions(unsigned long window) const {
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, rest = 0;
    unsigned char* data = nullptr;
    XGetWindowProperty(connection_, window, XInternAtom(connection_, "_NET_WM_ALLOWED_ACTIONS", False), 0, 64, False,
                       XA_ATOM, &type, &format, &items, &rest, &data);
    std::vector<std::string> actions;
    const auto* atoms = reinterpret_cast<const Atom*>(data);
    for (unsigned long i = 0; data != nullptr && format == 32 && i < items; ++i) {
        char* name = XGetAtomName(connection_, atoms[i]);
        if (name != nullptr) {
            actions.emplace_back(name);
            XFree(name);
        }
    }
    if (data != nullptr) XFree(data);
    return actions;
}

void PrivateDesktop::RequestClose(unsigned long window) const {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(connection_, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(connection_, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(connection_, window, False, NoEventMask, &event);
    XFlush(connection_);
}

}  // namespace e2e
