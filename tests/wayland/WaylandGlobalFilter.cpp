// A Wayland socket on which some of the compositor's globals do not exist, for tests of how a
// client copes without them while the rest of the desktop still has them. Every client that
// connects gets its own connection to the compositor; the registry announcements of the hidden
// interfaces (and their removals) are left out, everything else passes unchanged, file
// descriptors included.
//
// Usage: pixelmoth_wayland_filter [--hide INTERFACE]... UPSTREAM_SOCKET LISTEN_SOCKET
// Both sockets are absolute paths. Clients reach it with WAYLAND_DISPLAY=LISTEN_SOCKET. It prints
// "ready" once it takes connections, and ends on SIGTERM or SIGINT or when its standard input
// reaches its end (keep a pipe open to it: it then goes when whoever started it goes), removing
// its socket.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "FilteredConnection.h"

namespace {

using waylandfilter::FilteredConnection;

constexpr const char* kName = "pixelmoth_wayland_filter";

struct Arguments {
    std::set<std::string> hidden;
    std::string upstream;
    std::string listen;
};

std::optional<Arguments> ParseArguments(int argc, char** argv) {
    Arguments arguments;
    std::vector<std::string> paths;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--hide" && i + 1 < argc)
            arguments.hidden.insert(argv[++i]);
        else if (!argument.empty() && argument[0] != '-')
            paths.push_back(argument);
        else
            return std::nullopt;
    }
    if (paths.size() != 2 || paths[0][0] != '/' || paths[1][0] != '/') return std::nullopt;
    arguments.upstream = paths[0];
    arguments.listen = paths[1];
    return arguments;
}

std::optional<sockaddr_un> SocketAddress(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) return std::nullopt;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return address;
}

void Complain(const std::string& what) { std::cerr << kName << ": " << what << std::endl; }

// A new non-blocking connection to the compositor, or -1.
int ConnectUpstream(const sockaddr_un& address) {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// Whether a socket file at `path` is left over from a run that was killed: nobody answers on it.
bool IsStaleSocket(const std::string& path, const sockaddr_un& address) {
    struct stat status {};
    if (lstat(path.c_str(), &status) != 0 || !S_ISSOCK(status.st_mode)) return false;
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    const bool refused = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 &&
                         errno == ECONNREFUSED;
    close(fd);
    return refused;
}

int Listen(const std::string& path, const sockaddr_un& address) {
    if (IsStaleSocket(path, address)) unlink(path.c_str());
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return -1;
    if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    if (listen(fd, 128) != 0) {
        close(fd);
        unlink(path.c_str());
        return -1;
    }
    return fd;
}

// Standard input is watched for its end only where it is open.
bool StandardInputOpen() { return fcntl(STDIN_FILENO, F_GETFD) != -1; }

}  // namespace

int main(int argc, char** argv) {
    // Looked at before any descriptor of its own could take its place.
    const bool watchInput = StandardInputOpen();
    const auto arguments = ParseArguments(argc, argv);
    if (!arguments) {
        std::cerr << "usage: " << kName << " [--hide INTERFACE]... UPSTREAM_SOCKET LISTEN_SOCKET\n"
                  << "  Both sockets are absolute paths. Ends on SIGTERM, SIGINT or the end of standard input.\n";
        return 2;
    }
    const auto upstreamAddress = SocketAddress(arguments->upstream);
    const auto listenAddress = SocketAddress(arguments->listen);
    if (!upstreamAddress || !listenAddress) {
        Complain("a socket path is too long");
        return 1;
    }

    // Writes to a closed peer fail with EPIPE instead of ending the filter; the signals that
    // end it are read in the loop, so that it always gets to remove its socket.
    signal(SIGPIPE, SIG_IGN);
    sigset_t ending;
    sigemptyset(&ending);
    sigaddset(&ending, SIGTERM);
    sigaddset(&ending, SIGINT);
    sigprocmask(SIG_BLOCK, &ending, nullptr);
    const int signals = signalfd(-1, &ending, SFD_CLOEXEC | SFD_NONBLOCK);
    if (signals < 0) {
        Complain(std::string("cannot watch for signals: ") + std::strerror(errno));
        return 1;
    }

    // A compositor that cannot be reached is a mistake worth hearing about before any client.
    const int probe = ConnectUpstream(*upstreamAddress);
    if (probe < 0) {
        Complain("cannot connect to " + arguments->upstream + ": " + std::strerror(errno));
        return 1;
    }
    close(probe);
    const int listener = Listen(arguments->listen, *listenAddress);
    if (listener < 0) {
        Complain("cannot listen on " + arguments->listen + ": " + std::strerror(errno));
        return 1;
    }
    std::cout << "ready" << std::endl;

    std::vector<std::unique_ptr<FilteredConnection>> connections;
    bool running = true;
    while (running) {
        std::vector<pollfd> entries{{signals, POLLIN, 0}, {listener, POLLIN, 0}, {watchInput ? STDIN_FILENO : -1, POLLIN, 0}};
        constexpr std::size_t kFirstConnection = 3;
        for (const auto& connection : connections) {
            entries.push_back(connection->ClientPoll());
            entries.push_back(connection->UpstreamPoll());
        }
        if (poll(entries.data(), entries.size(), -1) < 0) {
            if (errno == EINTR) continue;
            Complain(std::string("poll failed: ") + std::strerror(errno));
            break;
        }
        if (entries[0].revents != 0) running = false;
        if (entries[2].revents != 0) {
            char discarded[256];
            const ssize_t got = read(STDIN_FILENO, discarded, sizeof discarded);
            if (got == 0 || (got < 0 && errno != EINTR && errno != EAGAIN)) running = false;
        }
        for (std::size_t i = 0; i < connections.size(); ++i) {
            const pollfd& client = entries[kFirstConnection + 2 * i];
            const pollfd& upstream = entries[kFirstConnection + 2 * i + 1];
            connections[i]->Handle(client.revents, upstream.revents);
            if (connections[i]->Finished() && !connections[i]->Failure().empty())
                Complain("a client's connection ended: " + connections[i]->Failure());
        }
        connections.erase(std::remove_if(connections.begin(), connections.end(),
                                         [](const auto& connection) { return connection->Finished(); }),
                          connections.end());
        if (running && (entries[1].revents & POLLIN)) {
            const int client = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
            if (client < 0 && errno != EAGAIN && errno != EINTR && errno != ECONNABORTED)
                Complain(std::string("cannot take a client: ") + std::strerror(errno));
            if (client >= 0) {
                const int upstream = ConnectUpstream(*upstreamAddress);
                if (upstream < 0) {
                    Complain("cannot connect a client to " + arguments->upstream + ": " + std::strerror(errno));
                    close(client);
                } else {
                    connections.push_back(std::make_unique<FilteredConnection>(client, upstream, arguments->hidden));
                }
            }
        }
    }
    connections.clear();
    close(listener);
    unlink(arguments->listen.c_str());
    return 0;
}
