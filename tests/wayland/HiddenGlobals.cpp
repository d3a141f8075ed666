#include "HiddenGlobals.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <thread>

namespace e2e {

namespace {

constexpr auto kStartTimeout = std::chrono::seconds(10);

// The filter's first line, or what it wrote before it ended or fell silent.
std::string ReadFirstLine(int fd) {
    std::string line;
    const auto deadline = std::chrono::steady_clock::now() + kStartTimeout;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd entry{fd, POLLIN, 0};
        if (left.count() <= 0 || poll(&entry, 1, static_cast<int>(left.count())) <= 0) return line;
        char c = 0;
        if (read(fd, &c, 1) != 1 || c == '\n') return line;
        line.push_back(c);
    }
}

}  // namespace

HiddenGlobals::HiddenGlobals(const SwayDesktop& desktop, const std::vector<std::string>& interfaces)
    : desktopEnvironment_(desktop.ClientEnvironment()) {
    directory_ = (std::filesystem::temp_directory_path() / "pixelmoth-filter-XXXXXX").string();
    if (mkdtemp(directory_.data()) == nullptr) throw std::runtime_error("cannot make a directory for the filter's socket");
    // Clients of any user may enter it, as they may the compositor's own directory.
    chmod(directory_.c_str(), 0755);
    socket_ = directory_ + "/wayland-filtered";

    std::vector<std::string> args{PIXELMOTH_WAYLAND_FILTER};
    for (const std::string& interface : interfaces) args.insert(args.end(), {"--hide", interface});
    args.insert(args.end(), {desktopEnvironment_.at("WAYLAND_DISPLAY"), socket_});

    // Both ends stay out of every other child, so that the filter sees its input end exactly
    // when this object or the test process goes.
    int toFilter[2], fromFilter[2];
    if (pipe2(toFilter, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    if (pipe2(fromFilter, O_CLOEXEC) != 0) {
        close(toFilter[0]);
        close(toFilter[1]);
        throw std::runtime_error("pipe failed");
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, toFilter[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, fromFilter[1], STDOUT_FILENO);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env = MergedEnvironment({});
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    const int error = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(toFilter[0]);
    close(fromFilter[1]);
    input_ = toFilter[1];
    if (error != 0) {
        pid_ = -1;
        close(fromFilter[0]);
        Stop();
        throw std::runtime_error(std::string("cannot start the Wayland global filter: ") + std::strerror(error));
    }
    const std::string first = ReadFirstLine(fromFilter[0]);
    close(fromFilter[0]);
    if (first != "ready") {
        // The destructor does not run for a constructor that throws.
        Stop();
        throw std::runtime_error("the Wayland global filter did not start (its message is in the test's error output)");
    }
}

HiddenGlobals::~HiddenGlobals() { Stop(); }

void HiddenGlobals::Stop() {
    if (input_ >= 0) close(input_);
    input_ = -1;
    if (pid_ > 0) {
        int status = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (waitpid(pid_, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                kill(pid_, SIGKILL);
                waitpid(pid_, &status, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        pid_ = -1;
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
