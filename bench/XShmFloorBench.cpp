// The floor of every screen capture through shared memory on the X server at $DISPLAY, for the
// comparison with BM_CaptureSnapshot. Only Xlib here: its macros clash with the class library's
// names.

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <benchmark/benchmark.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <string>

namespace {

// The floor for any capture through shared memory: the server writing the whole root window into
// one screen-sized segment that is kept and already touched, with no copy out of it.
void BM_CaptureXShmGetImageAlone(benchmark::State& state) {
    static Display* x = XOpenDisplay(nullptr);
    if (x == nullptr || !XShmQueryExtension(x)) {
        state.SkipWithError("no X display with shared memory at $DISPLAY");
        return;
    }
    const int screen = DefaultScreen(x);
    const int width = DisplayWidth(x, screen);
    const int height = DisplayHeight(x, screen);
    XShmSegmentInfo info{};
    XImage* image = XShmCreateImage(x, DefaultVisual(x, screen), static_cast<unsigned>(DefaultDepth(x, screen)), ZPixmap,
                                    nullptr, &info, static_cast<unsigned>(width), static_cast<unsigned>(height));
    info.shmid = shmget(IPC_PRIVATE, static_cast<std::size_t>(image->bytes_per_line) * static_cast<std::size_t>(height),
                        IPC_CREAT | 0600);
    info.shmaddr = image->data = static_cast<char*>(shmat(info.shmid, nullptr, 0));
    info.readOnly = False;
    XShmAttach(x, &info);
    XSync(x, False);
    shmctl(info.shmid, IPC_RMID, nullptr);
    // Twice before timing: the first capture faults the segment in on both sides.
    for (int i = 0; i < 2; ++i) XShmGetImage(x, DefaultRootWindow(x), image, 0, 0, AllPlanes);
    for (auto _ : state) {
        XShmGetImage(x, DefaultRootWindow(x), image, 0, 0, AllPlanes);
        benchmark::ClobberMemory();
    }
    XShmDetach(x, &info);
    XSync(x, False);
    shmdt(info.shmaddr);
    image->data = nullptr;
    XDestroyImage(image);
    state.SetLabel(std::to_string(width) + "x" + std::to_string(height));
}

BENCHMARK(BM_CaptureXShmGetImageAlone)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
