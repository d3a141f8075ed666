#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ExpectedWindow.h"
#include "Patience.h"
#include "Picture.h"
#include "PointerDevice.h"
#include "Process.h"
#include "StandInOpener.h"
#include "SwayDesktop.h"

namespace e2e {

// The real program on a private headless sway, and the ways a user reaches it: a pointer and a
// keyboard (one virtual device each, made before the program starts and kept for the session),
// the clipboard (wl-clipboard) and the screen (grim). Positions are device pixels,
// in client coordinates of the picker's window unless said otherwise.
class WaylandSession {
public:
    explicit WaylandSession(SwayDesktop::Options options);
    ~WaylandSession();

    SwayDesktop& Desktop() { return *desktop_; }
    const SwayDesktop& Desktop() const { return *desktop_; }
    const std::string& Scratch() const { return scratch_.Path(); }
    // Where the stand-in URL opener records its calls (StandInOpener.h).
    std::string OpenerRecord() const { return e2e::OpenerRecord(scratch_.Path()); }

    // The pointer's resting place, at the layout's bottom-right corner: the compositor draws the
    // pointer into every screen picture, and the preview reads little of that corner.
    core::Point RestingPlace() const;
    void ParkPointer();
    // Where the parked pointer may show on the screen: up to 16 logical pixels up and left of the
    // resting place.
    core::Rect RestingArea() const;
    // The compositor draws the pointer into every picture of the screen, the program's capture
    // included: `picture` with the parked pointer on it, as a screenshot shows it now.
    Picture AsShown(Picture picture) const;

    // Starts the program with `environment` on top of the desktop's and waits until its window
    // is on the screen.
    void Start(const Environment& extra = {});
    // Asks the window to close as its close box does; the exit code, or -1 if it is still running.
    int Close();
    Process& Program() { return *program_; }

    // The program's first window as the compositor lists them: its main window where it has no
    // other.
    SwayDesktop::WindowPlace Window() const;
    // The program's windows other than the main window, known by its size: its message boxes.
    std::vector<SwayDesktop::WindowPlace> MessageBoxes(core::Size mainWindow) const;
    // Waits until there is at least one message box; the boxes then.
    std::vector<SwayDesktop::WindowPlace> WaitForMessageBoxes(core::Size mainWindow) const;
    // Closes every message box as its close box does and waits until they are gone and the main
    // window is there; false if a box stays or the main window does not come.
    bool CloseMessageBoxes(core::Size mainWindow);
    core::Point ToScreen(core::Point client) const;

    void MoveTo(core::Point client);
    void MoveToScreen(core::Point screen);
    void Press(int button = 1);
    void Release(int button = 1);
    void Pick(core::Point client);
    void Drag(core::Point from, const std::vector<core::Point>& via, core::Point to);
    void Click(core::Point client);
    void DoubleClick(core::Point client);
    // Keys by their Linux input event codes, pressed in turn and released the other way round:
    // {KEY_LEFTCTRL, KEY_A} for Ctrl+A.
    void Keys(const std::vector<int>& codes);

    // "clipboard" or "primary".
    void FillClipboard(const std::string& text, const std::string& selection = "clipboard");
    std::string Clipboard(const std::string& selection = "clipboard") const;
    // Selects all of the focused control's text and copies it with the keyboard.
    std::string CopyWithKeys();
    // The edit box's text as the pointer selects it, read from the primary selection.
    std::string Readout();

    // Takes screenshots until `check` returns an empty string; the last complaint otherwise.
    std::string WaitForScreen(const std::function<std::string(const Picture&, core::Point clientOrigin)>& check,
                              std::chrono::milliseconds patience = kPatience);
    // Waits until the picture area shows `expected` with the magnifier window at `zoomOrigin`.
    std::string WaitForPictureArea(const ExpectedWindow& expected, core::Point zoomOrigin,
                                   std::chrono::milliseconds patience = kPatience);

private:
    std::unique_ptr<SwayDesktop> desktop_;
    std::unique_ptr<PointerDevice> pointer_;
    ScratchDirectory scratch_;
    std::unique_ptr<Process> program_;
};

}  // namespace e2e
