#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "Process.h"
#include "SwayDesktop.h"

namespace e2e {

// A private session bus with a desktop portal on it for the programs on a test's sway: either
// the real xdg-desktop-portal with its wlroots backend (which takes screenshots with grim) and
// PipeWire, or a stand-in that answers every screenshot request with one response code. Nothing of the developer's own session is
// reached; the bus and everything started on it end with the object.
class DesktopPortal {
public:
    // The real portal. It takes screenshots for programs outside a sandbox without asking.
    static std::unique_ptr<DesktopPortal> Real(const SwayDesktop& desktop);
    // The stand-in, answering `response` (1: cancelled, 2: refused or failed).
    static std::unique_ptr<DesktopPortal> Answering(const SwayDesktop& desktop, int response);
    // The stand-in taking every screenshot request and never answering it.
    static std::unique_ptr<DesktopPortal> NeverAnswering(const SwayDesktop& desktop);
    ~DesktopPortal();
    DesktopPortal(const DesktopPortal&) = delete;
    DesktopPortal& operator=(const DesktopPortal&) = delete;

    // What a program needs to reach this portal and no other.
    Environment ClientEnvironment() const;
    // The stand-in only: waits until a program withdraws a request it made; false if none is
    // withdrawn within the usual patience.
    bool WaitForWithdrawnRequest() const;

private:
    explicit DesktopPortal(const SwayDesktop& desktop);
    static std::unique_ptr<DesktopPortal> Fake(const SwayDesktop& desktop, const std::string& answer);
    // Runs dbus-send against this bus; throws when it fails or takes longer than `timeout`.
    std::string Send(const std::vector<std::string>& arguments, std::chrono::milliseconds timeout) const;
    void WaitForName(const std::string& name) const;
    // Starts the wlroots backend on the bus and returns once it listens to it.
    void StartWlrootsBackend() const;
    void WaitForSocket(const std::string& path, const std::string& what) const;

    std::string directory_;
    std::string address_;
    Environment environment_;
    std::unique_ptr<Process> bus_;
    std::unique_ptr<Process> pipewire_;
    std::unique_ptr<Process> fake_;
    // The real portal's hold on its fixed screenshot file, -1 for the stand-in.
    int screenshotFileLock_ = -1;
};

}  // namespace e2e
