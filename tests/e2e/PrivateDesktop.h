#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Picture.h"
#include "Process.h"
#include "core/Geometry.h"

struct _XDisplay;

namespace e2e {

// The window managers a private desktop can run, as their users meet them; Plain is none.
enum class WindowManager { Plain, Openbox, Twm, Icewm, Fluxbox, Metacity, Xfwm4 };
const char* WindowManagerName(WindowManager manager);

// A private X server (Xvfb) of a given size and depth, optionally with a window manager and a
// compositing manager, and what a test needs to look at it: its root picture, screenshots,
// window geometry.
class PrivateDesktop {
public:
    struct Options {
        core::Size size{1024, 768};
        int depth = 24;
        WindowManager windowManager = WindowManager::Plain;
        // Where the primary display lies on the screen; empty for the whole screen. Anything
        // left of it becomes a second display.
        core::Rect primaryDisplay{};
        // xcompmgr with shadows and fading, over the window manager.
        bool compositor = false;
    };

    explicit PrivateDesktop(Options options);
    ~PrivateDesktop();

    const Options& GetOptions() const { return options_; }
    // DISPLAY for the programs that work on it.
    const std::string& DisplayName() const { return display_; }
    // The X server's process, for a test that looks at its memory or ends it as a crash would
    // (after which only the destructor may be called).
    pid_t ServerId() const { return server_->Id(); }
    // The window manager's process, for a test that stops it for a while as a busy machine may;
    // none without a window manager.
    const Process* WindowManagerProcess() const { return windowManager_.get(); }
    Environment ProgramEnvironment() const;

    // Sets the root window's picture and reads it back; throws unless the screen shows it
    // pixel for pixel outside `covered` (root coordinates), where a window may lie.
    void SetRootPicture(const Picture& picture, const std::string& scratchDirectory, core::Rect covered = {});
    // What the screen shows now, as an independent tool reads it.
    Picture Screenshot() const;
    // Whether the X server has `button` (1 to 5) of the pointer down, as it tells every program. A
    // button event that a client's grab holds back is not in it yet.
    bool ButtonDown(int button) const;

    struct WindowGeometry {
        unsigned long id = 0;
        core::Rect client;  // root coordinates
        core::Rect outer;   // the window manager's frame, or the client area without one
        core::Size minimumSize, maximumSize;
        bool viewable = false;
    };
    // The top-level window named `title`, if one exists (mapped or not).
    std::optional<WindowGeometry> FindWindow(const std::string& title) const;
    // The pictures of the window's icon as it offers them to the desktop (_NET_WM_ICON), as
    // pixel words with the alpha in the fourth byte.
    std::vector<Picture> WindowIcons(unsigned long window) const;
    // What the window manager lets the user do with the window (_NET_WM_ALLOWED_ACTIONS).
    std::vector<std::string> AllowedActions(unsigned long window) const;
    // Asks the window to close, as its close box does.
    void RequestClose(unsigned long window) const;
    // From now on counts the times `window` leaves the screen (or its frame, as a window manager
    // takes it out of one); WindowUnmaps() says how many times so far.
    void CountWindowUnmaps(unsigned long window);
    int WindowUnmaps();
    // From now on counts the requests for frame extents that programs send to the window
    // manager; FrameExtentsRequests() says how many came so far.
    void CountFrameExtentsRequests();
    int FrameExtentsRequests();

private:
    void StartWindowManager();
    void StartCompositor();
    void SetRootPixmap(const Picture& picture);
    void ArrangeDisplays();

    Options options_;
    std::string display_;
    std::unique_ptr<Process> server_;
    std::unique_ptr<Process> messageBus_;  // for a window manager that keeps its settings there
    std::unique_ptr<Process> windowManager_;
    std::unique_ptr<Process> compositor_;
    _XDisplay* connection_ = nullptr;
    std::string home_;  // the window manager's home, with its settings
    unsigned long rootPixmap_ = 0;
    int frameExtentsRequests_ = 0;
    unsigned long unmapsCounted_ = 0;  // the window whose unmaps are counted
    int windowUnmaps_ = 0;
};

}  // namespace e2e
