#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Process.h"
#include "SwayDesktop.h"

namespace e2e {

// The desktop as one client sees it when some of the compositor's globals are not there (no
// screen copy protocol, say), while every other client, grim and the portal's backend among
// them, still has them all: the Wayland global filter between that client and the compositor,
// on a socket of its own. The filter goes with this object, and with the test process should
// that die first. For the program without the screen copy protocol:
//   HiddenGlobals noScreenCopy(session.Desktop(), {"zwlr_screencopy_manager_v1"});
//   session.Start({{"WAYLAND_DISPLAY", noScreenCopy.WaylandDisplay()}});
class HiddenGlobals {
public:
    // `interfaces` are the names the registry announces, e.g. "zwlr_screencopy_manager_v1".
    HiddenGlobals(const SwayDesktop& desktop, const std::vector<std::string>& interfaces);
    ~HiddenGlobals();
    HiddenGlobals(const HiddenGlobals&) = delete;
    HiddenGlobals& operator=(const HiddenGlobals&) = delete;

    // The WAYLAND_DISPLAY (an absolute path) through which a client sees the desktop without them.
    const std::string& WaylandDisplay() const { return socket_; }
    // The desktop's client environment with that display.
    Environment ClientEnvironment() const;

private:
    // Ends the filter as the test process's end would, by closing its input; kills it if it
    // does not go.
    void Stop();

    Environment desktopEnvironment_;
    std::string directory_;
    std::string socket_;
    std::unique_ptr<Process> filter_;  // reads nothing from its input, and ends when it closes
};

}  // namespace e2e
