#pragma once

#include <functional>
#include <memory>

class QSocketNotifier;

namespace qtdesktop {

// Turns SIGTERM, SIGINT and SIGHUP into a call from the event loop, so that a session ending,
// `kill` or Ctrl+C in a terminal closes the program the way its close box does: the window is
// destroyed in order and the process exits with 0. A second signal of the same kind ends the
// process at once. One instance per process.
class TerminationSignals {
public:
    explicit TerminationSignals(std::function<void()> onSignal);
    ~TerminationSignals();
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

private:
    std::function<void()> onSignal_;
    std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace qtdesktop
