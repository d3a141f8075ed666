// Times a drag over Pixelmoth's preview on a wlroots compositor (sway) from outside, as a user
// would see it, against a floor observed the same way, and prints one line of key=value pairs:
//   floor_ms   for each of N frames of a window of the probe's own, the size of the picker's
//              picture area (preview and magnified view): from attaching and committing a buffer
//              of a new colour to the compositor's output showing it. What any redraw of that
//              area costs: the compositor takes the changed buffer and shows it in its next frame.
//   drag_ms    for each of N pointer moves over the preview with the left button held (the
//              virtual pointer): from the move to the output showing, in the middle of the
//              magnified view, the screen pixel picked at the new place.
// The output shows a picture in which every pixel differs (its background, set through swaymsg);
// "shows" is read through the compositor's screen copy of one output pixel, asked again at once
// for the next frame until it shows what is expected, without the pointer drawn in. (A copy
// that waits for damage is not used: where nothing changes after the request it never comes.)
// Needs WAYLAND_DISPLAY and SWAYSOCK, one output at scale 1, and the program started in a
// Wayland session of the toolkit (QT_QPA_PLATFORM=wayland).
//
// Usage: pixelmoth_wayland_drag_probe N -- PROGRAM ARGS...

#include <QByteArray>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <linux/input-event-codes.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <wayland-client.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "DragProbe.h"
#include "wlr-screencopy-unstable-v1-client-protocol.h"
#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kTimeout = std::chrono::seconds(30);
using drag_probe::DragPattern;
using drag_probe::Joined;
using drag_probe::kReduction;
using drag_probe::kTopBand;
constexpr const char* kProgramTitle = "Pixelmoth";
constexpr const char* kFloorTitle = "pixelmoth drag floor";
constexpr std::uint32_t kColours[] = {0xC04020, 0x20A060};

// The program under test, once started; ended whenever the probe ends.
pid_t child = 0;

void EndProgram() {
    if (child <= 0) return;
    kill(child, SIGTERM);
    int status = 0;
    waitpid(child, &status, 0);
    child = 0;
}

[[noreturn]] void Fail(const std::string& why) {
    std::fprintf(stderr, "pixelmoth_wayland_drag_probe: %s\n", why.c_str());
    EndProgram();
    std::exit(1);
}

double Milliseconds(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

std::uint32_t Now32() {
    return static_cast<std::uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count());
}

// A wl_shm buffer of XRGB8888 words in memory of its own.
struct ShmBuffer {
    ShmBuffer(wl_shm* shm, int width, int height, int stride, std::uint32_t format) : width(width), height(height), stride(stride) {
        const std::size_t bytes = static_cast<std::size_t>(stride) * static_cast<std::size_t>(height);
        const int fd = memfd_create("pixelmoth-drag-probe", MFD_CLOEXEC);
        if (fd < 0 || ftruncate(fd, static_cast<off_t>(bytes)) != 0) Fail("cannot make shared memory");
        data = static_cast<std::uint32_t*>(mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0));
        if (data == MAP_FAILED) Fail("cannot map shared memory");
        wl_shm_pool* pool = wl_shm_create_pool(shm, fd, static_cast<std::int32_t>(bytes));
        buffer = wl_shm_pool_create_buffer(pool, 0, width, height, stride, format);
        wl_shm_pool_destroy(pool);
        close(fd);
        static const wl_buffer_listener listener{[](void* self, wl_buffer*) { static_cast<ShmBuffer*>(self)->busy = false; }};
        wl_buffer_add_listener(buffer, &listener, this);
    }
    ~ShmBuffer() {
        wl_buffer_destroy(buffer);
        munmap(data, static_cast<std::size_t>(stride) * static_cast<std::size_t>(height));
    }
    ShmBuffer(const ShmBuffer&) = delete;
    ShmBuffer& operator=(const ShmBuffer&) = delete;

    void Fill(std::uint32_t word) {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) data[static_cast<std::size_t>(y) * static_cast<std::size_t>(stride / 4) + static_cast<std::size_t>(x)] = word;
    }

    int width;
    int height;
    int stride;
    std::uint32_t* data = nullptr;
    wl_buffer* buffer = nullptr;
    bool busy = false;
};

class Probe {
public:
    Probe() {
        display_ = wl_display_connect(nullptr);
        if (display_ == nullptr) Fail("cannot connect to the compositor at $WAYLAND_DISPLAY");
        static const wl_registry_listener registryListener{Announce, [](void*, wl_registry*, std::uint32_t) {}};
        registry_ = wl_display_get_registry(display_);
        wl_registry_add_listener(registry_, &registryListener, this);
        wl_display_roundtrip(display_);
        if (compositor_ == nullptr || shm_ == nullptr || output_ == nullptr || wmBase_ == nullptr) Fail("missing core globals");
        if (screencopy_ == nullptr) Fail("the compositor offers no screen copy");
        if (pointerManager_ == nullptr) Fail("the compositor offers no virtual pointers");
        static const wl_output_listener outputListener{
            [](void*, wl_output*, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t, const char*, const char*,
               std::int32_t) {},
            [](void* data, wl_output*, std::uint32_t flags, std::int32_t width, std::int32_t height, std::int32_t refresh) {
                auto* self = static_cast<Probe*>(data);
                if (!(flags & WL_OUTPUT_MODE_CURRENT)) return;
                self->screen_ = {width, height};
                // One frame in microseconds (refresh in thousandths of a hertz).
                if (refresh > 0) self->phase_ = std::uniform_int_distribution<int>(0, static_cast<int>(1000000000LL / refresh) - 1);
            },
            [](void*, wl_output*) {}, [](void*, wl_output*, std::int32_t) {}, nullptr, nullptr};
        wl_output_add_listener(output_, &outputListener, this);
        static const xdg_wm_base_listener wmListener{[](void*, xdg_wm_base* base, std::uint32_t serial) { xdg_wm_base_pong(base, serial); }};
        xdg_wm_base_add_listener(wmBase_, &wmListener, this);
        pointer_ = zwlr_virtual_pointer_manager_v1_create_virtual_pointer(pointerManager_, seat_);
        wl_display_roundtrip(display_);
        if (screen_.first <= 0) Fail("the output reported no mode");
    }

    std::pair<int, int> Screen() const { return screen_; }
    wl_display* Display() { return display_; }

    // Handles what the compositor sent, waiting at most `wait` for it.
    void Dispatch(std::chrono::milliseconds wait) {
        while (wl_display_prepare_read(display_) != 0) wl_display_dispatch_pending(display_);
        wl_display_flush(display_);
        pollfd fd{wl_display_get_fd(display_), POLLIN, 0};
        if (poll(&fd, 1, static_cast<int>(wait.count())) > 0) wl_display_read_events(display_);
        else wl_display_cancel_read(display_);
        wl_display_dispatch_pending(display_);
    }

    // Looks at output pixel (x, y) (0x00RRGGBB) in every frame the compositor makes from now on:
    // one screen copy is always asked for, the next one as soon as the last is ready, so frames
    // keep coming (each copy asks for one) at the output's rate.
    void Watch(int x, int y) {
        watchX_ = x;
        watchY_ = y;
        seen_.reset();
        // A copy already asked for is of the place looked at before.
        if (frame_ != nullptr) staleFrame_ = true;
        else AskForFrame();
    }

    // Waits for a frame made after `after` that shows `word` at the watched pixel, and returns
    // when the compositor said that frame was copied.
    Clock::time_point WaitForPixel(std::uint32_t word, Clock::time_point after, const char* what) {
        const auto deadline = Clock::now() + kTimeout;
        while (!seen_ || seen_->second <= after || seen_->first != word) {
            if (Clock::now() > deadline) {
                char last[96] = "no frame";
                if (seen_) std::snprintf(last, sizeof last, "the last frame showed %06X, %.0f ms before", seen_->first,
                                         Milliseconds(Clock::now() - seen_->second));
                Fail(std::string(what) + " did not show within the time allowed (" + last + ")");
            }
            Dispatch(std::chrono::milliseconds(100));
        }
        return seen_->second;
    }

    // A random time of up to one frame, spent looking at frames, so that what follows starts at
    // a random moment of the compositor's frame cycle.
    void WaitForRandomPhase() {
        const auto until = Clock::now() + std::chrono::microseconds(phase_(random_));
        for (auto now = Clock::now(); now < until; now = Clock::now())
            Dispatch(std::chrono::duration_cast<std::chrono::milliseconds>(until - now) + std::chrono::milliseconds(1));
    }

    // The pointer to output pixel (x, y), at the middle of the pixel.
    void MovePointer(int x, int y) {
        const auto [width, height] = screen_;
        zwlr_virtual_pointer_v1_motion_absolute(pointer_, Now32(), static_cast<std::uint32_t>(2 * x + 1),
                                                static_cast<std::uint32_t>(2 * y + 1), static_cast<std::uint32_t>(2 * width),
                                                static_cast<std::uint32_t>(2 * height));
        zwlr_virtual_pointer_v1_frame(pointer_);
        wl_display_flush(display_);
    }

    void LeftButton(bool down) {
        zwlr_virtual_pointer_v1_button(pointer_, Now32(), BTN_LEFT,
                                       down ? WL_POINTER_BUTTON_STATE_PRESSED : WL_POINTER_BUTTON_STATE_RELEASED);
        zwlr_virtual_pointer_v1_frame(pointer_);
        wl_display_roundtrip(display_);
    }

    wl_compositor* Compositor() { return compositor_; }
    wl_shm* Shm() { return shm_; }
    xdg_wm_base* WmBase() { return wmBase_; }

private:
    static void Announce(void* data, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t version) {
        auto* self = static_cast<Probe*>(data);
        auto bind = [&](const wl_interface* type, std::uint32_t wanted) {
            return wl_registry_bind(registry, name, type, std::min(version, wanted));
        };
        const std::string kind = interface;
        if (kind == wl_compositor_interface.name) self->compositor_ = static_cast<wl_compositor*>(bind(&wl_compositor_interface, 4));
        else if (kind == wl_shm_interface.name) self->shm_ = static_cast<wl_shm*>(bind(&wl_shm_interface, 1));
        else if (kind == wl_seat_interface.name && self->seat_ == nullptr) self->seat_ = static_cast<wl_seat*>(bind(&wl_seat_interface, 1));
        else if (kind == wl_output_interface.name && self->output_ == nullptr) self->output_ = static_cast<wl_output*>(bind(&wl_output_interface, 2));
        else if (kind == xdg_wm_base_interface.name) self->wmBase_ = static_cast<xdg_wm_base*>(bind(&xdg_wm_base_interface, 1));
        else if (kind == zwlr_screencopy_manager_v1_interface.name)
            self->screencopy_ = static_cast<zwlr_screencopy_manager_v1*>(bind(&zwlr_screencopy_manager_v1_interface, 1));
        else if (kind == zwlr_virtual_pointer_manager_v1_interface.name)
            self->pointerManager_ = static_cast<zwlr_virtual_pointer_manager_v1*>(bind(&zwlr_virtual_pointer_manager_v1_interface, 1));
    }

    void AskForFrame() {
        frame_ = zwlr_screencopy_manager_v1_capture_output_region(screencopy_, 0, output_, watchX_, watchY_, 1, 1);
        static const zwlr_screencopy_frame_v1_listener listener{
            [](void* data, zwlr_screencopy_frame_v1* frame, std::uint32_t format, std::uint32_t width, std::uint32_t height,
               std::uint32_t stride) {
                auto* self = static_cast<Probe*>(data);
                if (format != WL_SHM_FORMAT_XRGB8888 && format != WL_SHM_FORMAT_ARGB8888) Fail("screen copy in another format");
                self->UseCaptureBuffer(static_cast<int>(width), static_cast<int>(height), static_cast<int>(stride), format);
                zwlr_screencopy_frame_v1_copy(frame, self->captureBuffer_->buffer);
            },
            [](void*, zwlr_screencopy_frame_v1*, std::uint32_t) {},
            [](void* data, zwlr_screencopy_frame_v1* frame, std::uint32_t, std::uint32_t, std::uint32_t) {
                auto* self = static_cast<Probe*>(data);
                if (!self->staleFrame_) self->seen_.emplace(self->captureBuffer_->data[0] & 0xFFFFFFu, Clock::now());
                self->staleFrame_ = false;
                zwlr_screencopy_frame_v1_destroy(frame);
                self->AskForFrame();
            },
            [](void*, zwlr_screencopy_frame_v1*) { Fail("a screen copy failed"); },
            nullptr, nullptr, nullptr};
        zwlr_screencopy_frame_v1_add_listener(frame_, &listener, this);
        wl_display_flush(display_);
    }

    void UseCaptureBuffer(int width, int height, int stride, std::uint32_t format) {
        if (captureBuffer_ && captureBuffer_->width == width && captureBuffer_->height == height && captureBuffer_->stride == stride)
            return;
        captureBuffer_.emplace(shm_, width, height, stride, format);
    }

    wl_display* display_ = nullptr;
    wl_registry* registry_ = nullptr;
    wl_compositor* compositor_ = nullptr;
    wl_shm* shm_ = nullptr;
    wl_seat* seat_ = nullptr;
    wl_output* output_ = nullptr;
    xdg_wm_base* wmBase_ = nullptr;
    zwlr_screencopy_manager_v1* screencopy_ = nullptr;
    zwlr_virtual_pointer_manager_v1* pointerManager_ = nullptr;
    zwlr_virtual_pointer_v1* pointer_ = nullptr;
    std::pair<int, int> screen_{0, 0};
    std::optional<ShmBuffer> captureBuffer_;
    zwlr_screencopy_frame_v1* frame_ = nullptr;
    bool staleFrame_ = false;
    int watchX_ = 0;
    int watchY_ = 0;
    std::optional<std::pair<std::uint32_t, Clock::time_point>> seen_;
    std::mt19937 random_{22};
    std::uniform_int_distribution<int> phase_{0, 16666};
};

std::string Run(const std::string& command) {
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) Fail("cannot run " + command);
    char chunk[4096];
    for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) output.append(chunk, n);
    if (pclose(pipe) != 0) Fail(command + " failed");
    return output;
}

// The client area's top-left corner on the output of the mapped window named `title`, as the
// compositor lists it.
std::optional<std::pair<int, int>> FindWindow(const std::string& title) {
    const QJsonDocument tree = QJsonDocument::fromJson(QByteArray::fromStdString(Run("swaymsg -r -t get_tree")));
    std::optional<std::pair<int, int>> found;
    std::function<void(const QJsonObject&)> visit = [&](const QJsonObject& node) {
        if (node.value("name").toString().toStdString() == title && node.value("visible").toBool()) {
            const QJsonObject rect = node.value("rect").toObject();
            const QJsonObject inner = node.value("window_rect").toObject();
            found = std::make_pair(rect.value("x").toInt() + inner.value("x").toInt(), rect.value("y").toInt() + inner.value("y").toInt());
        }
        for (const char* children : {"nodes", "floating_nodes"})
            for (const QJsonValue child : node.value(children).toArray()) visit(child.toObject());
    };
    visit(tree.object());
    return found;
}

// Where the window named `title` settles: a window may first show at another size, and the
// compositor centres it again when it takes its own.
std::pair<int, int> WaitForWindow(Probe& probe, const std::string& title) {
    const auto deadline = Clock::now() + kTimeout;
    std::pair<int, int> before{-1, -1};
    for (;;) {
        const auto place = FindWindow(title);
        if (place && *place == before) return before;
        before = place.value_or(std::make_pair(-1, -1));
        if (Clock::now() > deadline) Fail("no window named \"" + title + "\" settled within the time allowed");
        probe.Dispatch(std::chrono::milliseconds(200));
    }
}

// Shows the picture on the output, as its background, and waits until it is there.
void ShowPicture(Probe& probe) {
    const auto [width, height] = probe.Screen();
    QImage picture(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(picture.scanLine(y));
        for (int x = 0; x < width; ++x) row[x] = 0xFF000000u | DragPattern(x, y);
    }
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const std::string file = std::string(runtime != nullptr ? runtime : "/tmp") + "/pixelmoth-drag-picture.png";
    if (!picture.save(QString::fromStdString(file), "PNG", 0)) Fail("cannot write " + file);
    chmod(file.c_str(), 0644);
    Run("swaymsg -q output '*' bg '" + file + "' stretch");
    const int x = width - 7, y = height - 5;
    probe.Watch(x, y);
    probe.WaitForPixel(DragPattern(x, y), Clock::now(), "the picture");
}

// The floor: a window of the picture area's size (fixed, so the compositor floats it as it does
// the picker's), `count` frames of a new colour each, observed as the drag is.
std::vector<double> CommitFloor(Probe& probe, int width, int height, int count) {
    wl_surface* surface = wl_compositor_create_surface(probe.Compositor());
    xdg_surface* shell = xdg_wm_base_get_xdg_surface(probe.WmBase(), surface);
    xdg_toplevel* toplevel = xdg_surface_get_toplevel(shell);
    bool configured = false;
    static const xdg_surface_listener shellListener{[](void* done, xdg_surface* s, std::uint32_t serial) {
        xdg_surface_ack_configure(s, serial);
        *static_cast<bool*>(done) = true;
    }};
    xdg_surface_add_listener(shell, &shellListener, &configured);
    xdg_toplevel_set_title(toplevel, kFloorTitle);
    xdg_toplevel_set_min_size(toplevel, width, height);
    xdg_toplevel_set_max_size(toplevel, width, height);
    wl_surface_commit(surface);
    while (!configured) probe.Dispatch(std::chrono::milliseconds(100));

    ShmBuffer buffers[2] = {{probe.Shm(), width, height, 4 * width, WL_SHM_FORMAT_XRGB8888},
                            {probe.Shm(), width, height, 4 * width, WL_SHM_FORMAT_XRGB8888}};
    auto show = [&](ShmBuffer& buffer) {
        buffer.busy = true;
        wl_surface_attach(surface, buffer.buffer, 0, 0);
        wl_surface_damage_buffer(surface, 0, 0, width, height);
        wl_surface_commit(surface);
        wl_display_flush(probe.Display());
    };
    buffers[1].Fill(0);
    show(buffers[1]);
    const auto [left, top] = WaitForWindow(probe, kFloorTitle);
    probe.Watch(left + width / 2, top + height / 2);
    probe.WaitForPixel(0, Clock::now(), "the floor's window");

    std::vector<double> times;
    for (int n = 0; n < count; ++n) {
        ShmBuffer& buffer = buffers[n % 2];
        while (buffer.busy) probe.Dispatch(std::chrono::milliseconds(100));
        buffer.Fill(kColours[n % 2]);
        probe.WaitForRandomPhase();
        const auto committed = Clock::now();
        show(buffer);
        times.push_back(Milliseconds(probe.WaitForPixel(kColours[n % 2], committed, "the floor's frame") - committed));
    }
    xdg_toplevel_destroy(toplevel);
    xdg_surface_destroy(shell);
    wl_surface_destroy(surface);
    wl_display_roundtrip(probe.Display());
    return times;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4 || std::strcmp(argv[2], "--") != 0) Fail("usage: pixelmoth_wayland_drag_probe N -- PROGRAM ARGS...");
    const int count = std::atoi(argv[1]);
    char** program = argv + 3;

    Probe probe;
    const auto [width, height] = probe.Screen();
    const int previewWidth = width / kReduction;
    const int previewHeight = height / kReduction;
    ShowPicture(probe);
    const std::vector<double> floor = CommitFloor(probe, previewWidth + previewHeight + 1, previewHeight + 1, count);

    // The pointer parked in the output's last pixel, out of the picture the program captures.
    probe.MovePointer(width - 1, height - 1);
    wl_display_roundtrip(probe.Display());
    child = fork();
    if (child == 0) {
        execvp(program[0], program);
        _exit(127);
    }
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const auto [left, top] = WaitForWindow(probe, kProgramTitle);
    const int middleX = left + drag_probe::MagnifiedMiddleX(previewWidth, previewHeight);
    const int middleY = top + drag_probe::MagnifiedMiddleY(previewHeight);
    // Held down in the middle of the preview; each move goes to another preview point.
    const int startX = previewWidth / 2;
    const int startY = kTopBand + previewHeight / 2;
    probe.MovePointer(left + startX, top + startY);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    probe.Watch(middleX, middleY);
    probe.LeftButton(true);
    probe.WaitForPixel(DragPattern(kReduction * startX, kReduction * (startY - kTopBand)), Clock::now(),
                       "the magnified view at the press");
    std::vector<double> drag;
    for (int n = 0; n < count; ++n) {
        const int x = startX + 1 + n % 97;
        const int y = startY + 1 + n % 2;
        probe.WaitForRandomPhase();
        const auto moved = Clock::now();
        probe.MovePointer(left + x, top + y);
        const auto shown = probe.WaitForPixel(DragPattern(kReduction * x, kReduction * (y - kTopBand)), moved,
                                              "the magnified view of the new place");
        drag.push_back(Milliseconds(shown - moved));
    }
    probe.LeftButton(false);
    EndProgram();
    std::printf("drag_ms=%s floor_ms=%s\n", Joined(drag).c_str(), Joined(floor).c_str());
    return 0;
}
