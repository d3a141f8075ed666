#pragma once

// The picker's desktop on a private headless KWin (KWinDesktop.h): the program granted KWin's
// screenshot interface by its desktop entry, the pointer and keys through KWin's fake input, the
// readout through the clipboard (wl-paste, or xclip for the program through XWayland), the screen
// through KWin's own screenshots, without the pointer. Positions are the program's pixels: device
// pixels on Wayland, the X screen's pixels through XWayland.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "KWinDesktop.h"
#include "PickerDesktop.h"
#include "Process.h"
#include "StandInOpener.h"
#include "XWaylandWindow.h"

namespace e2e {

class KWinPickerDesktop : public PickerDesktop {
public:
    explicit KWinPickerDesktop(KWinDesktop::Options options);
    ~KWinPickerDesktop() override;

    core::Size ScreenSize() const override;
    // KWin leaves the pointer out of every picture, the program's included: the picture comes
    // back as it is.
    Picture ShowPicture(const Picture& picture) override;
    void StartProgram() override;
    // Alt+F4, KWin's way of closing the active window as its close box does.
    int CloseProgram() override;
    core::Rect ClientRect() override;
    // On Wayland KWin puts the pointer on whole logical pixels; through XWayland a logical pixel
    // is one of the program's.
    int PointerStep() const override { return options_.xwayland ? 1 : options_.scale; }
    void MoveTo(core::Point screen) override;
    void Press(int button) override;
    void Release(int button) override;
    // The pointer to the screen's bottom-right corner, out of the window.
    void Settle() override;
    std::string CopyFocusedText() override;
    // The screen in the program's pixels. Through XWayland on a scaled output KWin shows X11
    // windows enlarged and smoothed: there the X window's own pixels stand where it lies.
    Picture Screenshot() override;
    std::string OpenerRecord() const override { return e2e::OpenerRecord(scratch_.Path()); }

private:
    int Factor() const { return options_.xwayland ? options_.scale : 1; }
    Environment ProgramEnvironment() const;
    // Where KWin put the Wayland window: the top-left of the one run of the window's colour as
    // wide as the window, its top band, on a screen whose picture has no such run.
    std::optional<core::Point> FindWaylandWindow() const;

    KWinDesktop::Options options_;
    KWinDesktop desktop_;
    ScratchDirectory scratch_{"pixelmoth-kwin-program-"};
    std::unique_ptr<Process> program_;
    // The program's window through XWayland.
    XWaylandWindow xWindow_{desktop_.ClientEnvironment()};
    // Where the window's client area lies, once found.
    core::Point origin_;
    core::Point pointer_;  // where the last move put the pointer
};

// Wayland and XWayland, each at scale 1 and 2.
std::vector<DesktopCase> KWinDesktops();

}  // namespace e2e
