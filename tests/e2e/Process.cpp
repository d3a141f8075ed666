/*
 * Starts child programs with posix_spawnp, exchanges text with them over pipes and collects their
 * exit codes. Both the Process constructor and RunCommand go through Spawn, which sets up the
 * child's standard streams and its merged environment. A Process runs beside the caller, who can
 * trade lines with it, wait for it or stop it, while RunCommand blocks, gathers the output and
 * returns it with the exit code. In a Process, pid_ and exitCode_ together tell whether there is
 * still a child to signal: once exitCode_ is set, the child has been reaped.
 */
#include "Process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace e2e {

namespace {


// The pointers lead into the strings themselves, so the vector must outlive the result and stay
// unchanged. The closing null marks the end of the list for exec.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (auto& s : strings) pointers.push_back(s.data());
    pointers.push_back(nullptr);
    return pointers;
}

// Follows the shell's convention: a child ended by SIGKILL (9) gives 128 + 9 = 137.
int DecodeStatus(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

pid_t Spawn(const std::vector<std::string>& arguments, const Environment& environment, int stdoutTarget,
            int extraDescriptor, bool quiet, int stdinSource = -1) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Without a source the child reads end of file at once instead of sharing the caller's input.
    if (stdinSource >= 0)
        posix_spawn_file_actions_adddup2(&actions, stdinSource, STDIN_FILENO);
    else
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // The duplicate does not inherit close-on-exec, so it survives exec while the O_CLOEXEC
    // original closes. With a negative target the child keeps the caller's stdout.
    if (stdoutTarget >= 0) posix_spawn_file_actions_adddup2(&actions, stdoutTarget, STDOUT_FILENO);
    if (quiet) posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // Kept open across exec for a child that reports through it (Xvfb's -displayfd).
    if (extraDescriptor >= 0) posix_spawn_file_actions_adddup2(&actions, extraDescriptor, extraDescriptor);
    // Copies, because argv and envp need writable characters. The list must not be empty: its
    // first entry names the program.
    std::vector<std::string> args = arguments;
    std::vector<std::string> env = MergedEnvironment(environment);
    auto argv = Pointers(args);
    auto envp = Pointers(env);
    pid_t pid = -1;
    const int error = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) throw std::runtime_error("cannot start " + arguments[0] + ": " + std::strerror(error));
    return pid;
}

}  // namespace

std::vector<std::string> MergedEnvironment(const Environment& overrides) {
    std::map<std::string, std::string> merged;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        const auto eq = entry.find('=');
        if (eq != std::string::npos) merged[entry.substr(0, eq)] = entry.substr(eq + 1);
    }
    // An empty value removes the variable, so an override cannot pass one that is set but empty.
    for (const auto& [name, value] : overrides) {
        if (value.empty())
            merged.erase(name);
        else
            merged[name] = value;
    }
    std::vector<std::string> result;
    for (const auto& [name, value] : merged) result.push_back(name + "=" + value);
    return result;
}

Process::Process(const std::vector<std::string>& arguments, const Environment& environment, Output output,
                 int extraDescriptor) {
    if (output == Output::Pipes) {
        int toChild[2], fromChild[2];
        // O_CLOEXEC keeps these ends out of other children, where a stray copy of a write end
        // would hold back end of file.
        if (pipe2(toChild, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
        if (pipe2(fromChild, O_CLOEXEC) != 0) {
            close(toChild[0]);
            close(toChild[1]);
            throw std::runtime_error("pipe failed");
        }
        input_ = toChild[1];
        output_ = fromChild[0];
        try {
            pid_ = Spawn(arguments, environment, fromChild[1], extraDescriptor, false, toChild[0]);
        } catch (...) {
            // The destructor does not run when a constructor throws, so all four ends are closed
            // here.
            close(toChild[0]);
            close(fromChild[1]);
            ClosePipes();
            throw;
        }
        // The child has its own copies now. If the parent kept fromChild[1], reading output_ would
        // not reach end of file when the child exits.
        close(toChild[0]);
        close(fromChild[1]);
        return;
    }
    int discard = -1;
    if (output == Output::Discard) discard = open("/dev/null", O_WRONLY | O_CLOEXEC);
    pid_ = Spawn(arguments, environment, discard, extraDescriptor, output == Output::Discard);
    if (discard >= 0) close(discard);
}

Process::Process(Process&& other) noexcept
    : pid_(other.pid_), exitCode_(other.exitCode_), input_(other.input_), output_(other.output_) {
    // Without a pid the moved-from object's destructor leaves the child running for its new owner.
    other.pid_ = -1;
    other.input_ = other.output_ = -1;
}

Process::~Process() {
    ClosePipes();
    // May block for about six seconds, the sum of Stop's two waits.
    if (pid_ > 0 && !exitCode_) Stop();
}

void Process::ClosePipes() {
    CloseInput();
    if (output_ >= 0) close(output_);
    output_ = -1;
}

void Process::CloseInput() {
    if (input_ >= 0) close(input_);
    input_ = -1;
}

void Process::WriteLine(const std::string& line) {
    const std::string text = line + "\n";
    // A partial write counts as a failure too.
    if (input_ < 0 || write(input_, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
        throw std::runtime_error("the child does not listen");
}

// Reads one byte at a time so that nothing after the newline is consumed and the next call starts
// on the next line. The timeout covers the whole line, not each byte.
std::optional<std::string> Process::ReadLine(std::chrono::milliseconds timeout) {
    std::string line;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd entry{output_, POLLIN, 0};
        if (output_ < 0 || left.count() <= 0) return std::nullopt;
        const int ready = poll(&entry, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return std::nullopt;
        char c = 0;
        if (read(output_, &c, 1) != 1) return std::nullopt;
        if (c == '\n') return line;
        line.push_back(c);
    }
}

std::optional<int> Process::WaitFor(std::chrono::milliseconds timeout) {
    // A reaped child cannot be waited for again, so later calls return the stored code.
    if (exitCode_ || pid_ <= 0) return exitCode_;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        int status = 0;
        // WNOHANG returns 0 while the child runs. The deadline is checked afterwards, so even a
        // zero timeout looks once.
        const pid_t done = waitpid(pid_, &status, WNOHANG);
        if (done == pid_) {
            exitCode_ = DecodeStatus(status);
            return exitCode_;
        }
        if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

void Process::Signal(int signal) const {
    // After reaping, the system may give the same id to an unrelated process.
    if (pid_ > 0 && !exitCode_) kill(pid_, signal);
}

void Process::Stop() {
    Signal(SIGTERM);
    // The child gets one second to exit by itself before SIGKILL, which it cannot catch.
    if (WaitFor(std::chrono::seconds(1))) return;
    Signal(SIGKILL);
    WaitFor(std::chrono::seconds(5));
}

CommandResult RunCommand(const std::vector<std::string>& arguments, const Environment& environment,
                         std::chrono::milliseconds timeout) {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    pid_t pid = -1;
    try {
        pid = Spawn(arguments, environment, ends[1], -1, false);
    } catch (...) {
        close(ends[0]);
        close(ends[1]);
        throw;
    }
    // Otherwise the read below would never see end of file.
    close(ends[1]);

    CommandResult result;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    bool timedOut = false;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            timedOut = true;
            break;
        }
        pollfd fd{ends[0], POLLIN, 0};
        const int ready = poll(&fd, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        // Nothing arrived in time; the check at the top of the loop then ends it as timed out.
        if (ready <= 0) continue;
        char buffer[65536];
        const ssize_t n = read(ends[0], buffer, sizeof buffer);
        if (n <= 0) break;
        result.output.append(buffer, static_cast<std::size_t>(n));
    }
    close(ends[0]);
    // Must come before the waitpid below, which blocks until the child has ended.
    if (timedOut) kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    result.exitCode = timedOut ? -1 : DecodeStatus(status);
    return result;
}

}  // namespace e2e
