/*
 * Starts a filter process between a client and the desktop's compositor, listening in a new
 * temporary directory, and hands out an environment that leads clients to its socket. The
 * constructor returns only once the filter has reported that it is ready.
 */
#include "HiddenGlobals.h"

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <stdexcept>

namespace e2e {

namespace {

constexpr auto kStartTimeout = std::chrono::seconds(10);

}  // namespace

HiddenGlobals::HiddenGlobals(const SwayDesktop& desktop, const std::vector<std::string>& interfaces)
    : desktopEnvironment_(desktop.ClientEnvironment()) {
    directory_ = (std::filesystem::temp_directory_path() / "pixelmoth-filter-XXXXXX").string();
    // mkdtemp writes the final name over the X's in directory_, so the socket path must be built
    // after it.
    if (mkdtemp(directory_.data()) == nullptr) throw std::runtime_error("cannot make a directory for the filter's socket");
    // Clients of any user may enter it, as they may the compositor's own directory.
    chmod(directory_.c_str(), 0755);
    socket_ = directory_ + "/wayland-filtered";

    std::vector<std::string> args{PIXELMOTH_WAYLAND_FILTER};
    for (const std::string& interface : interfaces) args.insert(args.end(), {"--hide", interface});
    args.insert(args.end(), {desktopEnvironment_.at("WAYLAND_DISPLAY"), socket_});

    filter_ = std::make_unique<Process>(args, Environment{}, Process::Output::Pipes);
    if (filter_->ReadLine(kStartTimeout) != "ready") {
        // The destructor does not run for a constructor that throws.
        Stop();
        throw std::runtime_error("the Wayland global filter did not start (its message is in the test's error output)");
    }
}

HiddenGlobals::~HiddenGlobals() { Stop(); }

// The process is ended before its directory is removed, with up to 5 seconds to leave by itself.
// The error code keeps a failed removal from throwing out of the destructor.
void HiddenGlobals::Stop() {
    if (filter_) {
        filter_->CloseInput();
        if (!filter_->WaitFor(std::chrono::seconds(5))) filter_->Stop();
        filter_.reset();
    }
    std::error_code ignored;
    if (!directory_.empty()) std::filesystem::remove_all(directory_, ignored);
    directory_.clear();
}

Environment HiddenGlobals::ClientEnvironment() const {
    Environment environment = desktopEnvironment_;
    environment["WAYLAND_DISPLAY"] = socket_;
    return environment;
}

}  // namespace e2e
