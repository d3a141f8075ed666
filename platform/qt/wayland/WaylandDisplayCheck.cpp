#include "platform/qt/wayland/WaylandDisplayCheck.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace qtdesktop::wayland {

namespace {

constexpr const char* kDefaultDisplay = "wayland-0";

}  // namespace

std::optional<std::string> WaylandDisplayProblem() {
    // A socket handed down by the parent is already connected; only the toolkit may take it.
    if (const char* socket = std::getenv("WAYLAND_SOCKET"); socket != nullptr && *socket != '\0') return std::nullopt;
    const char* set = std::getenv("WAYLAND_DISPLAY");
    const std::string name = set != nullptr && *set != '\0' ? set : kDefaultDisplay;
    const std::string opening = "no Wayland display could be opened at \"" + name + "\"";
    // Where the client library looks: the name itself when it is a path, otherwise a socket in
    // the user's runtime folder. Looked up here by hand, so that nothing is logged.
    std::string path = name;
    if (name.front() != '/') {
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        if (runtime == nullptr || *runtime != '/') return opening + " (XDG_RUNTIME_DIR is not set)";
        path = std::string(runtime) + "/" + name;
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof(address.sun_path)) return opening + " (the path is too long)";
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return opening + " (" + std::strerror(errno) + ")";
    const bool connected = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    const int error = errno;
    ::close(fd);
    if (connected) return std::nullopt;
    return opening + " (" + std::strerror(error) + ")";
}

}  // namespace qtdesktop::wayland
