#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "DesktopUser.h"
#include "ExpectedWindow.h"
#include "Patience.h"
#include "Picture.h"
#include "PrivateDesktop.h"
#include "Process.h"
#include "StandInOpener.h"

namespace e2e {

// The program under test: `built`, or another copy of it named by PIXELMOTH_E2E_PROGRAM (an
// installed package's, an unpacked archive's).
std::string ProgramPath(const std::string& built = PIXELMOTH_PROGRAM);

// The program run to its end (at most ten seconds), with what it wrote to either output.
CommandResult RunToEnd(const Environment& environment);
// The lines of a program's output.
std::vector<std::string> Lines(const std::string& text);

// The real program running on a private desktop, and the ways a user reaches it. Every
// position it takes is in client coordinates of the picker's window.
class PixelmothSession {
public:
    explicit PixelmothSession(PrivateDesktop::Options options);
    ~PixelmothSession();

    PrivateDesktop& Desktop() { return *desktop_; }
    DesktopUser& User() { return user_; }
    const std::string& Scratch() const { return scratch_.Path(); }
    // Where the stand-in URL opener records its calls, and the environment it was started with
    // (StandInOpener.h).
    std::string OpenerRecord() const { return e2e::OpenerRecord(scratch_.Path()); }
    std::string OpenerEnvironment() const { return e2e::OpenerEnvironmentRecord(scratch_.Path()); }
    // The opener's calls as recorded, once there are `count` of them or after kPatience.
    std::vector<std::string> WaitForOpenerCalls(std::size_t count) const {
        return e2e::WaitForOpenerCalls(OpenerRecord(), count, kPatience);
    }

    // Starts `program` on the desktop and waits, at most `patience`, until its window is on the
    // screen.
    void Start(std::chrono::milliseconds patience = kPatience, const std::string& program = ProgramPath());
    // The same, with `variables` set (or, empty, removed) on top of the desktop's.
    void Start(const Environment& variables, std::chrono::milliseconds patience = kPatience,
               const std::string& program = ProgramPath());
    // Starts `program` with `variables` set (or, empty, removed) on top of the desktop's, without
    // waiting for anything.
    void Launch(const Environment& variables = {}, const std::string& program = ProgramPath());
    // The environment the program was started with, entry by entry ("NAME=value").
    const std::vector<std::string>& ProgramEnvironment() const { return programEnvironment_; }
    // Waits until the window has the size the program asks for and has stayed in one place for a
    // while, and returns where it is.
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
    // Clicks into the edit box, then copies its text as CopyWithKeys does.
    std::string Readout();
    // Selects all of the focused control's text and copies it with the keyboard, as a user would;
    // what the clipboard then holds, or what it kept when nothing was copied in time.
    std::string CopyWithKeys();

    // Takes screenshots until `check` returns an empty string, and returns the last complaint
    // if that does not happen in time.
    std::string WaitForScreen(const std::function<std::string(const Picture&, core::Point clientOrigin)>& check);
    // Waits until the picture area shows `expected` with the magnifier window at `zoomOrigin`.
    std::string WaitForPictureArea(const ExpectedWindow& expected, core::Point zoomOrigin);

private:
    std::unique_ptr<PrivateDesktop> desktop_;
    DesktopUser user_;
    ScratchDirectory scratch_;
    std::unique_ptr<Process> program_;
    std::vector<std::string> programEnvironment_;
    unsigned long window_ = 0;
};

}  // namespace e2e
