#include "PrivateDesktop.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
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

bool WindowManagerRunning(Display* display) {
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

int IgnoreErrors(Display*, XErrorEvent*) { return 0; }

}  // namespace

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
    if (!options.primaryDisplay.IsEmpty()) ArrangeDisplays();
    if (options.windowManager) StartWindowManager();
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
    if (connection_ != nullptr) XCloseDisplay(connection_);
    windowManager_.reset();
    server_.reset();
}

Environment PrivateDesktop::ProgramEnvironment() const {
    // Nothing of the developer's own session may leak in.
    return {{"DISPLAY", display_}, {"WAYLAND_DISPLAY", ""}, {"XAUTHORITY", ""}, {"QT_QPA_PLATFORM", ""}};
}

void PrivateDesktop::StartWindowManager() {
    windowManager_ = std::make_unique<Process>(std::vector<std::string>{"openbox", "--sm-disable"}, ProgramEnvironment(),
                                               Process::Output::Discard);
    const auto deadline = std::chrono::steady_clock::now() + kWindowManagerStartTimeout;
    while (!WindowManagerRunning(connection_)) {
        if (std::chrono::steady_clock::now() > deadline) throw std::runtime_error("openbox did not start");
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

void PrivateDesktop::SetRootPicture(const Picture& picture, const std::string& scratchDirectory, core::Rect covered) {
    const std::string file = scratchDirectory + "/root-" + std::to_string(getpid()) + ".ppm";
    {
        std::ofstream out(file, std::ios::binary);
        out << picture.ToPpm();
    }
    // `display` reports failure even when it has set the picture; the read-back decides.
    RunCommand({"display", "-window", "root", file}, ProgramEnvironment());
    std::remove(file.c_str());
    const Picture shown = Screenshot();
    if (shown.width != picture.width || shown.height != picture.height)
        throw std::runtime_error("the screen is not the picture's size");
    for (std::int32_t y = 0; y < shown.height; ++y)
        for (std::int32_t x = 0; x < shown.width; ++x)
            if (!covered.Contains(core::Point{x, y}) && shown.At(x, y) != picture.At(x, y))
                throw std::runtime_error("the root window does not show the picture at (" + std::to_string(x) + ", " +
                                         std::to_string(y) + ")");
}

Picture PrivateDesktop::Screenshot() const {
    const CommandResult shot = RunCommand({"import", "-window", "root", "-depth", "8", "ppm:-"}, ProgramEnvironment());
    if (shot.exitCode != 0) throw std::runtime_error("import failed");
    return Picture::FromPpm(shot.output);
}

std::optional<PrivateDesktop::WindowGeometry> PrivateDesktop::FindWindow(const std::string& title) const {
    Display* d = connection_;
    const Window root = DefaultRootWindow(d);
    Window rootReturn = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(d, root, &rootReturn, &parent, &children, &count)) return std::nullopt;
    std::optional<WindowGeometry> found;
    // Top-level windows are children of the root, or grandchildren inside a manager's frame.
    for (unsigned int i = 0; i < count && !found; ++i) {
        std::vector<std::pair<Window, Window>> candidates{{children[i], children[i]}};
        Window* inner = nullptr;
        unsigned int innerCount = 0;
        if (XQueryTree(d, children[i], &rootReturn, &parent, &inner, &innerCount)) {
            for (unsigned int j = 0; j < innerCount; ++j) candidates.push_back({inner[j], children[i]});
            if (inner != nullptr) XFree(inner);
        }
        for (auto [window, frame] : candidates) {
            char* name = nullptr;
            if (!XFetchName(d, window, &name) || name == nullptr) continue;
            const bool match = title == name;
            XFree(name);
            if (!match) continue;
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
            break;
        }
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
