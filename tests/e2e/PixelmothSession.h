#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "DesktopUser.h"
#include "ExpectedWindow.h"
#include "Picture.h"
#include "PrivateDesktop.h"
#include "Process.h"

namespace e2e {

// The program under test: the one this build made, or another copy of it named by
// PIXELMOTH_E2E_PROGRAM (an installed package's, an unpacked archive's).
std::string ProgramPath();

// The program run to its end (at most ten seconds), with what it wrote to either output.
CommandResult RunToEnd(const Environment& environment);
// The lines of a program's output.
std::vector<std::string> Lines(const std::string& text);

// The real program running on a private desktop, and the ways a user reaches it. Every
// position it takes is in client coordinates of the picker's window.
class PixelmothSession {
public:
    static constexpr const char* kTitle = "Pixelmoth";
    static constexpr auto kPatience = std::chrono::seconds(8);

    explicit PixelmothSession(PrivateDesktop::Options options);
    ~PixelmothSession();

    PrivateDesktop& Desktop() { return *desktop_; }
    DesktopUser& User() { return user_; }
    const std::string& Scratch() const { return scratch_; }
    // File where the stand-in URL opener records the arguments of each call, one call a line:
    // the number of arguments, a colon and the first argument.
    std::string OpenerRecord() const { return scratch_ + "/opened"; }

    // Starts the program on the desktop and waits, at most `patience`, until its window is on
    // the screen.
    void Start(std::chrono::milliseconds patience = kPatience);
    // Waits until the window has stayed in one place for a while and returns where it is.
    PrivateDesktop::WindowGeometry SettledWindow() const;
    // Asks the window to close like its close box and returns the exit code, or -1 if the
    // program is still running after a while.
    int Close();
    Process& Program() { return *program_; }

    PrivateDesktop::WindowGeometry Window() const;
    core::Point ToScreen(core::Point client) const;

    // A left press and release at one point.
    void Pick(core::Point client);
    // A left press at `from`, moves through `via` and the release at `to`.
    void Drag(core::Point from, const std::vector<core::Point>& via, core::Point to);
    // Selects the edit box's text with the keyboard, copies it and reads the clipboard.
    std::string Readout();

    // Takes screenshots until `check` returns an empty string, and returns the last complaint
    // if that does not happen in time.
    std::string WaitForScreen(const std::function<std::string(const Picture&, core::Point clientOrigin)>& check);
    // Waits until the picture area shows `expected` with the magnifier window at `zoomOrigin`.
    std::string WaitForPictureArea(const ExpectedWindow& expected, core::Point zoomOrigin);

private:
    std::unique_ptr<PrivateDesktop> desktop_;
    DesktopUser user_;
    std::string scratch_;
    std::unique_ptr<Process> program_;
    unsigned long window_ = 0;
};

}  // namespace e2e
