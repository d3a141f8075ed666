#pragma once

#include <sys/types.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace e2e {

// Variables to set (or, with an empty value, remove) on top of this process's environment.
using Environment = std::map<std::string, std::string>;

// A child process started with posix_spawn: no shell, arguments passed as they are.
class Process {
public:
    // Discard sends both standard output and standard error to /dev/null. Pipes connects the
    // child's standard input and output to this process (WriteLine, ReadLine, CloseInput); both
    // ends stay out of every other child, so the child sees its input end exactly when this
    // object or the test process goes.
    enum class Output { Inherit, Discard, Pipes };

    Process(const std::vector<std::string>& arguments, const Environment& environment, Output output = Output::Inherit,
            int extraDescriptor = -1);
    ~Process();
    Process(Process&& other) noexcept;
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    pid_t Id() const { return pid_; }
    // The exit code, or nothing while it still runs after `timeout`. A death by signal reads as
    // 128 + the signal number.
    std::optional<int> WaitFor(std::chrono::milliseconds timeout);
    void Signal(int signal) const;
    // Ends it with SIGTERM, then SIGKILL if it does not go within a second.
    void Stop();

    // With Output::Pipes: writes `line` and a newline to its input; throws when it does not listen.
    void WriteLine(const std::string& line);
    // One line of its output, without the newline; nothing when it ends or writes no whole line
    // within `timeout`.
    std::optional<std::string> ReadLine(std::chrono::milliseconds timeout);
    // Closes its input, which a child that reads it takes as the end.
    void CloseInput();

private:
    void ClosePipes();

    pid_t pid_ = -1;
    std::optional<int> exitCode_;
    int input_ = -1;
    int output_ = -1;
};

struct CommandResult {
    int exitCode = -1;  // -1 when it did not finish in time and was killed
    std::string output;
};

// Runs a command to its end and collects what it writes to standard output.
// The test's own environment with `overrides` applied (an empty value removes the variable), as
// "NAME=value" entries for a child process.
std::vector<std::string> MergedEnvironment(const Environment& overrides);

CommandResult RunCommand(const std::vector<std::string>& arguments, const Environment& environment,
                         std::chrono::milliseconds timeout = std::chrono::seconds(20));

}  // namespace e2e
