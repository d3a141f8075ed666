#include "PointerDevice.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace e2e {

namespace {

constexpr int kAnswerTimeoutMs = 10000;

// One line of the tool's answers.
std::string ReadLine(int fd) {
    std::string line;
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, kAnswerTimeoutMs) <= 0) throw std::runtime_error("the virtual pointer does not answer");
        char c = 0;
        if (read(fd, &c, 1) != 1) throw std::runtime_error("the virtual pointer ended");
        if (c == '\n') return line;
        line.push_back(c);
    }
}

}  // namespace

PointerDevice::PointerDevice(const Environment& environment, core::Size screen) {
    // Half-pixel units, so that the pointer rests on a pixel's centre as a real one lands
    // somewhere inside a pixel; on an edge the compositor may find no window under it.
    Start(environment, {PIXELMOTH_VIRTUAL_POINTER, std::to_string(2 * screen.width), std::to_string(2 * screen.height)});
}

PointerDevice::PointerDevice(const Environment& environment, std::vector<std::string> toolCommand) : halfPixels_(false) {
    Start(environment, std::move(toolCommand));
}

void PointerDevice::Start(const Environment& environment, std::vector<std::string> args) {
    int toTool[2], fromTool[2];
    if (pipe2(toTool, O_CLOEXEC) != 0 || pipe2(fromTool, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, toTool[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, fromTool[1], STDOUT_FILENO);
    std::vector<std::string> env = MergedEnvironment(environment);
    std::vector<char*> argv, envp;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    const int error = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(toTool[0]);
    close(fromTool[1]);
    input_ = toTool[1];
    output_ = fromTool[0];
    if (error != 0) throw std::runtime_error(std::string("cannot start the virtual pointer: ") + std::strerror(error));
    if (ReadLine(output_) != "ready") throw std::runtime_error("the virtual pointer did not start");
}

PointerDevice::~PointerDevice() {
    if (input_ >= 0) close(input_);
    if (output_ >= 0) close(output_);
    if (pid_ > 0) {
        int status = 0;
        for (int i = 0; i < 100 && waitpid(pid_, &status, WNOHANG) == 0; ++i) usleep(10000);
        if (waitpid(pid_, &status, WNOHANG) == 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, &status, 0);
        }
    }
}

void PointerDevice::Send(const std::string& line) {
    const std::string text = line + "\n";
    if (write(input_, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
        throw std::runtime_error("the virtual pointer does not listen");
    const std::string answer = ReadLine(output_);
    if (answer != "ok") throw std::runtime_error("the virtual pointer answered " + answer + " to " + line);
}

// The pointer stays on the output, as a real one does.
void PointerDevice::MoveTo(core::Point screen) {
    const std::int32_t x = std::max(screen.x, 0), y = std::max(screen.y, 0);
    if (halfPixels_) Send("move " + std::to_string(2 * x + 1) + " " + std::to_string(2 * y + 1));
    else Send("move " + std::to_string(x) + " " + std::to_string(y));
}
void PointerDevice::Keys(const std::vector<int>& codes) {
    std::string line = "key";
    for (const int code : codes) line += " " + std::to_string(code);
    Send(line);
}
void PointerDevice::Press(int button) { Send("press " + std::to_string(button)); }
void PointerDevice::Release(int button) { Send("release " + std::to_string(button)); }

}  // namespace e2e
