// Watches one program on the X server at $DISPLAY from outside, as a user would see it, and prints
// what it measured as one line of key=value pairs:
//   mapped_ms      from just before exec to its first window being mapped and viewable (the
//                  server's MapNotify, its map state then read back), painted or not;
//   startup_ms     from just before exec to the first complete paint of its window: the window is
//                  mapped, the whole of it has been drawn since (X damage events), and, with
//                  --expect, the sample pixel shows the colour given;
//                  (the window's own background fill on mapping also counts as damage, so the
//                  pixel check is what tells the program's paint apart);
//   rss_idle_kb    resident memory a second after that paint;
//   actualize_ms   (with --actualize N) for each of N clicks on the picker's "actualize" button:
//                  from the click to the window showing the new snapshot, that is, back on the
//                  screen, wholly redrawn, with the sample pixel in the new root colour;
//   drag_ms        (with --drag N) for each of N pointer moves over the picker's preview, the left
//                  button held: from the move (XTEST) to the window showing the magnified view of
//                  the new place, that is, X damage events have covered the magnified view since
//                  the move and its centre pixel shows the screen pixel picked there (the root then
//                  shows a picture in which every pixel differs);
//   floor_ms       (with --drag N) the same wait, N times, for one XShmPutImage of the picture area
//                  (preview and magnified view) from a kept segment onto a window of the probe's
//                  own: what any redraw of that area costs the server and this observation;
//   rss_peak_kb    the largest resident memory over the whole run.
// The program needs no hook: the probe paints the root window itself, finds the window as it is
// created, and reads its pixels back. Run it without a window manager.
//
// Usage: pixelmoth_desktop_probe [--root RRGGBB] [--expect X,Y] [--colour RRGGBB] [--actualize N]
//                                -- PROGRAM ARGS...
//   --root     colour of the root window at start (default 336699)
//   --expect   client point whose pixel must show --colour once painted
//   --colour   the colour expected there at start-up (default: the root colour, which is what
//              the picker's preview shows of a uniform screen)
//   --actualize clicks the button at client point (45, 20) N times, changing the root colour
//              before each click
//   --drag     moves the pointer N times over the preview with the button held, after a floor of
//              N XShmPutImage calls (the start-up then waits for damage alone, without --expect)

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/XTest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "DragProbe.h"
#include "SharedXImage.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kTimeout = std::chrono::seconds(30);
constexpr auto kSettle = std::chrono::milliseconds(1000);
constexpr int kButtonX = 45;
constexpr int kButtonY = 20;
// Colours the root takes in turn before each click, so every refresh brings a visible change.
constexpr unsigned long kRefreshColours[] = {0xC04020, 0x20A060};
using drag_probe::DragPattern;
using drag_probe::Joined;
using drag_probe::kReduction;
using drag_probe::kTopBand;

double Milliseconds(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

long StatusKb(pid_t pid, const char* key) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    const std::size_t length = std::strlen(key);
    while (std::getline(status, line))
        if (line.compare(0, length, key) == 0) return std::strtol(line.c_str() + length + 1, nullptr, 10);
    return -1;
}

struct Watched {
    Damage damage = 0;
    Region drawn = nullptr;
    bool mapped = false;
    int width = 0;
    int height = 0;
};

class Probe {
public:
    explicit Probe(Display* display) : display_(display), root_(DefaultRootWindow(display)) {
        int error = 0;
        if (!XDamageQueryExtension(display_, &damageEvent_, &error)) Fail("the X server has no DAMAGE extension");
        int major = 0, minor = 0, opcode = 0;
        if (!XTestQueryExtension(display_, &opcode, &error, &major, &minor)) Fail("the X server has no XTEST extension");
        XSelectInput(display_, root_, SubstructureNotifyMask);
    }

    static void Fail(const std::string& why) {
        std::fprintf(stderr, "pixelmoth_desktop_probe: %s\n", why.c_str());
        std::exit(1);
    }

    void PaintRoot(unsigned long colour) {
        XSetWindowBackground(display_, root_, colour);
        XClearWindow(display_, root_);
        XSync(display_, False);
    }

    // The root shows `pixel(x, y)` at every point.
    template <class Pixel>
    void PaintRootPicture(Pixel pixel) {
        const int screen = DefaultScreen(display_);
        const int width = DisplayWidth(display_, screen);
        const int height = DisplayHeight(display_, screen);
        const auto depth = static_cast<unsigned>(DefaultDepth(display_, screen));
        XImage* image = XCreateImage(display_, DefaultVisual(display_, screen), depth, ZPixmap, 0, nullptr,
                                     static_cast<unsigned>(width), static_cast<unsigned>(height), 32, 0);
        image->data = static_cast<char*>(std::malloc(static_cast<std::size_t>(image->bytes_per_line) * static_cast<std::size_t>(height)));
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) XPutPixel(image, x, y, pixel(x, y));
        const Pixmap picture = XCreatePixmap(display_, root_, static_cast<unsigned>(width), static_cast<unsigned>(height), depth);
        const GC gc = XCreateGC(display_, picture, 0, nullptr);
        XPutImage(display_, picture, gc, image, 0, 0, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height));
        XFreeGC(display_, gc);
        XDestroyImage(image);
        XSetWindowBackgroundPixmap(display_, root_, picture);
        XFreePixmap(display_, picture);
        XClearWindow(display_, root_);
        XSync(display_, False);
    }

    // Handles events until `done` holds or the time is up; false on timeout.
    template <class Done>
    bool RunUntil(Done done, Clock::duration timeout = kTimeout) {
        const auto deadline = Clock::now() + timeout;
        while (!done()) {
            if (XPending(display_) == 0) {
                const auto left = deadline - Clock::now();
                if (left <= Clock::duration::zero()) return false;
                pollfd p{ConnectionNumber(display_), POLLIN, 0};
                poll(&p, 1, static_cast<int>(std::min<long>(std::chrono::duration_cast<std::chrono::milliseconds>(left).count() + 1, 100)));
                if (XPending(display_) == 0) continue;
            }
            XEvent event;
            XNextEvent(display_, &event);
            Handle(event);
        }
        return true;
    }

    // The first mapped, wholly drawn window (with `expected`: whose sample shows that colour).
    std::optional<Window> Painted() const { return painted_; }
    void ForgetPaint() {
        painted_.reset();
        for (auto& [window, w] : windows_) {
            XDestroyRegion(w.drawn);
            w.drawn = XCreateRegion();
        }
    }
    void Expect(std::optional<std::pair<int, int>> point, std::optional<unsigned long> colour) {
        samplePoint_ = point;
        expected_ = colour;
    }
    // The part of a window that damage must cover (x, y, width, height); the whole window without it.
    void Cover(std::optional<XRectangle> part) { cover_ = part; }
    // Watches a window of the probe's own as it watches the program's.
    void Watch(Window window, int width, int height) {
        Watched w;
        w.damage = XDamageCreate(display_, window, XDamageReportRawRectangles);
        w.drawn = XCreateRegion();
        w.width = width;
        w.height = height;
        w.mapped = true;
        windows_[window] = w;
    }
    void Forget(Window window) { windows_.erase(window); }
    Clock::time_point PaintTime() const { return paintTime_; }
    std::optional<Clock::time_point> ViewableTime() const { return viewableTime_; }

    void MovePointer(Window window, int x, int y) {
        int rootX = 0, rootY = 0;
        Window child = 0;
        XTranslateCoordinates(display_, window, root_, x, y, &rootX, &rootY, &child);
        XTestFakeMotionEvent(display_, -1, rootX, rootY, CurrentTime);
        XFlush(display_);
    }

    void Button(bool down) {
        XTestFakeButtonEvent(display_, 1, down ? True : False, CurrentTime);
        XSync(display_, False);
    }

    void Click(Window window, int x, int y) {
        int rootX = 0, rootY = 0;
        Window child = 0;
        XTranslateCoordinates(display_, window, root_, x, y, &rootX, &rootY, &child);
        XTestFakeMotionEvent(display_, -1, rootX, rootY, CurrentTime);
        XSync(display_, False);
        // Lets the button see the pointer arrive before it is pressed.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        XTestFakeButtonEvent(display_, 1, True, CurrentTime);
        XSync(display_, False);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        XTestFakeButtonEvent(display_, 1, False, CurrentTime);
        XSync(display_, False);
    }

private:
    void Handle(const XEvent& event) {
        if (event.type == CreateNotify) {
            const XCreateWindowEvent& e = event.xcreatewindow;
            if (e.parent != root_ || e.override_redirect) return;
            Watched w;
            w.damage = XDamageCreate(display_, e.window, XDamageReportRawRectangles);
            w.drawn = XCreateRegion();
            w.width = e.width;
            w.height = e.height;
            windows_[e.window] = w;
        } else if (event.type == ConfigureNotify) {
            auto it = windows_.find(event.xconfigure.window);
            if (it == windows_.end()) return;
            it->second.width = event.xconfigure.width;
            it->second.height = event.xconfigure.height;
        } else if (event.type == MapNotify) {
            auto it = windows_.find(event.xmap.window);
            if (it == windows_.end()) return;
            it->second.mapped = true;
            XDestroyRegion(it->second.drawn);
            it->second.drawn = XCreateRegion();
            XWindowAttributes attributes;
            if (!viewableTime_ && XGetWindowAttributes(display_, event.xmap.window, &attributes) != 0 &&
                attributes.map_state == IsViewable)
                viewableTime_ = Clock::now();
        } else if (event.type == UnmapNotify) {
            auto it = windows_.find(event.xunmap.window);
            if (it != windows_.end()) it->second.mapped = false;
        } else if (event.type == DestroyNotify) {
            windows_.erase(event.xdestroywindow.window);
        } else if (event.type == damageEvent_ + XDamageNotify) {
            const auto& e = reinterpret_cast<const XDamageNotifyEvent&>(event);
            auto it = windows_.find(e.drawable);
            if (it == windows_.end() || !it->second.mapped || painted_) return;
            Watched& w = it->second;
            XRectangle r{e.area.x, e.area.y, e.area.width, e.area.height};
            XUnionRectWithRegion(&r, w.drawn, w.drawn);
            const XRectangle part =
                cover_.value_or(XRectangle{0, 0, static_cast<unsigned short>(w.width), static_cast<unsigned short>(w.height)});
            if (XRectInRegion(w.drawn, part.x, part.y, part.width, part.height) != RectangleIn) return;
            if (expected_ && samplePoint_ && Sample(e.drawable) != *expected_) return;
            painted_ = e.drawable;
            paintTime_ = Clock::now();
        }
    }

    unsigned long Sample(Window window) {
        XImage* image = XGetImage(display_, window, samplePoint_->first, samplePoint_->second, 1, 1, AllPlanes, ZPixmap);
        if (image == nullptr) return ~0ul;
        const unsigned long pixel = XGetPixel(image, 0, 0) & 0xFFFFFF;
        XDestroyImage(image);
        return pixel;
    }

    Display* display_;
    Window root_;
    int damageEvent_ = 0;
    std::map<Window, Watched> windows_;
    std::optional<Window> painted_;
    Clock::time_point paintTime_;
    std::optional<Clock::time_point> viewableTime_;
    std::optional<std::pair<int, int>> samplePoint_;
    std::optional<unsigned long> expected_;
    std::optional<XRectangle> cover_;
};

// The floor of a drag's repaint: one XShmPutImage of a `width` x `height` image from a segment
// made and written before, onto a window of the probe's own, observed as the program's window
// is: until damage has covered it and its pixel shows the new colour. `count` times, in ms.
std::vector<double> PutImageFloor(Display* display, Probe& probe, int width, int height, int count) {
    const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, static_cast<unsigned>(width),
                                              static_cast<unsigned>(height), 0, 0, 0);
    const SharedXImage shared(display, width, height);
    XImage* image = shared.Image();
    const GC gc = XCreateGC(display, window, 0, nullptr);
    XMapWindow(display, window);
    XSync(display, False);
    probe.RunUntil([] { return false; }, std::chrono::milliseconds(200));
    probe.Watch(window, width, height);
    std::vector<double> times;
    for (int n = 0; n < count; ++n) {
        const unsigned long colour = kRefreshColours[n % 2];
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) XPutPixel(image, x, y, colour);
        probe.Expect(std::make_pair(width / 2, height / 2), colour);
        probe.ForgetPaint();
        const auto put = Clock::now();
        XShmPutImage(display, window, gc, image, 0, 0, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height), False);
        XFlush(display);
        if (!probe.RunUntil([&] { return probe.Painted() == window; })) Probe::Fail("the probe's own window was not repainted");
        times.push_back(Milliseconds(probe.PaintTime() - put));
    }
    probe.Forget(window);
    XFreeGC(display, gc);
    XDestroyWindow(display, window);
    XSync(display, False);
    return times;
}

}  // namespace

int main(int argc, char** argv) {
    unsigned long rootColour = 0x336699;
    std::optional<unsigned long> startColour;
    std::optional<std::pair<int, int>> expectAt;
    int actualizeCount = 0;
    int dragCount = 0;
    int i = 1;
    for (; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
        const std::string option = argv[i];
        if (i + 1 >= argc) Probe::Fail("missing value for " + option);
        const char* value = argv[++i];
        if (option == "--root") {
            rootColour = std::strtoul(value, nullptr, 16);
        } else if (option == "--colour") {
            startColour = std::strtoul(value, nullptr, 16);
        } else if (option == "--expect") {
            int x = 0, y = 0;
            if (std::sscanf(value, "%d,%d", &x, &y) != 2) Probe::Fail("--expect wants X,Y");
            expectAt = std::make_pair(x, y);
        } else if (option == "--actualize") {
            actualizeCount = std::atoi(value);
        } else if (option == "--drag") {
            dragCount = std::atoi(value);
        } else {
            Probe::Fail("unknown option " + option);
        }
    }
    if (i + 1 >= argc) Probe::Fail("usage: pixelmoth_desktop_probe [options] -- PROGRAM ARGS...");
    char** program = argv + i + 1;

    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) Probe::Fail("cannot open the display at $DISPLAY");
    Probe probe(display);
    probe.PaintRoot(rootColour);
    // Under the drag's picture no one colour shows at start: the start-up waits for damage alone.
    if (dragCount > 0) probe.PaintRootPicture(DragPattern);
    probe.Expect(dragCount > 0 ? std::nullopt : expectAt, startColour.value_or(rootColour));

    const auto started = Clock::now();
    const pid_t child = fork();
    if (child == 0) {
        close(ConnectionNumber(display));
        execvp(program[0], program);
        _exit(127);
    }
    auto finish = [&](int code) {
        kill(child, SIGTERM);
        int status = 0;
        waitpid(child, &status, 0);
        XCloseDisplay(display);
        return code;
    };

    if (!probe.RunUntil([&] { return probe.Painted().has_value(); })) {
        std::fprintf(stderr, "pixelmoth_desktop_probe: no complete paint of a window within the time allowed\n");
        return finish(1);
    }
    const double startupMs = Milliseconds(probe.PaintTime() - started);
    const double mappedMs = Milliseconds(probe.ViewableTime().value_or(probe.PaintTime()) - started);
    const Window window = *probe.Painted();
    probe.RunUntil([] { return false; }, kSettle);
    const long idleKb = StatusKb(child, "VmRSS:");

    std::string actualize;
    for (int n = 0; n < actualizeCount; ++n) {
        const unsigned long colour = kRefreshColours[n % 2];
        probe.PaintRoot(colour);
        probe.Expect(expectAt, colour);
        probe.ForgetPaint();
        probe.Click(window, kButtonX, kButtonY);
        const auto clicked = Clock::now();
        if (!probe.RunUntil([&] { return probe.Painted().has_value(); })) {
            std::fprintf(stderr, "pixelmoth_desktop_probe: the window did not show the new snapshot\n");
            return finish(1);
        }
        if (n > 0) actualize += ',';
        actualize += std::to_string(Milliseconds(probe.PaintTime() - clicked));
        probe.RunUntil([] { return false; }, std::chrono::milliseconds(500));
    }
    std::string drag;
    std::string floor;
    if (dragCount > 0) {
        const int screen = DefaultScreen(display);
        const int previewWidth = DisplayWidth(display, screen) / kReduction;
        const int previewHeight = DisplayHeight(display, screen) / kReduction;
        // The magnified view's rectangle, and the client point that shows the middle of its
        // snapshot pixel in the middle.
        const XRectangle view{static_cast<short>(previewWidth + 1), static_cast<short>(kTopBand),
                              static_cast<unsigned short>(previewHeight - 1), static_cast<unsigned short>(previewHeight)};
        const int middleX = drag_probe::MagnifiedMiddleX(previewWidth, previewHeight);
        const int middleY = drag_probe::MagnifiedMiddleY(previewHeight);
        floor = Joined(PutImageFloor(display, probe, previewWidth + previewHeight + 1, previewHeight + 1, dragCount));
        // Held down in the middle of the preview; each move goes to another preview point.
        const int startX = previewWidth / 2;
        const int startY = kTopBand + previewHeight / 2;
        probe.MovePointer(window, startX, startY);
        probe.RunUntil([] { return false; }, std::chrono::milliseconds(50));
        probe.Button(true);
        probe.RunUntil([] { return false; }, std::chrono::milliseconds(200));
        probe.Cover(view);
        std::vector<double> times;
        for (int n = 0; n < dragCount; ++n) {
            const int x = startX + 1 + n % 97;
            const int y = startY + 1 + n % 2;
            probe.Expect(std::make_pair(middleX, middleY), DragPattern(kReduction * x, kReduction * (y - kTopBand)));
            probe.ForgetPaint();
            const auto moved = Clock::now();
            probe.MovePointer(window, x, y);
            if (!probe.RunUntil([&] { return probe.Painted().has_value(); })) {
                std::fprintf(stderr, "pixelmoth_desktop_probe: the magnified view did not show the new place\n");
                return finish(1);
            }
            times.push_back(Milliseconds(probe.PaintTime() - moved));
        }
        probe.Cover(std::nullopt);
        probe.Button(false);
        drag = Joined(times);
    }
    const long peakKb = StatusKb(child, "VmHWM:");

    std::printf("mapped_ms=%.1f startup_ms=%.1f rss_idle_kb=%ld rss_peak_kb=%ld", mappedMs, startupMs, idleKb, peakKb);
    if (actualizeCount > 0) std::printf(" actualize_ms=%s", actualize.c_str());
    if (dragCount > 0) std::printf(" drag_ms=%s floor_ms=%s", drag.c_str(), floor.c_str());
    std::printf("\n");
    return finish(0);
}
