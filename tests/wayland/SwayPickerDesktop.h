#pragma once

// The picker's desktop on a private headless sway: the pointer and keys through a virtual pointer
// and keyboard, the readout through the clipboard, the screen through grim, all in device pixels
// of an output of scale 1 or 2.

#include <vector>

#include "PickerDesktop.h"
#include "WaylandSession.h"

namespace e2e {

class SwayPickerDesktop : public PickerDesktop {
public:
    explicit SwayPickerDesktop(SwayDesktop::Options options) : session_(std::move(options)) {}

    // The output at the layout's origin: the second one, where there are two.
    core::Size ScreenSize() const override;
    // The pointer rests in the screen's bottom-right corner, and the compositor draws it into the
    // program's capture too: the picture comes back with it.
    Picture ShowPicture(const Picture& picture) override;
    void StartProgram() override { session_.Start(); }
    int CloseProgram() override { return session_.Close(); }
    core::Rect ClientRect() override { return session_.Window().client; }
    void MoveTo(core::Point screen) override { session_.MoveToScreen(screen); }
    void Press(int button) override { session_.Press(button); }
    void Release(int button) override { session_.Release(button); }
    // Parks the pointer in its resting place, out of the window and of the preview.
    void Settle() override { session_.ParkPointer(); }
    std::string CopyReadout() override { return session_.Readout(); }
    std::string CopyFocusedText() override { return session_.CopyWithKeys(); }
    Picture Screenshot() override { return session_.Desktop().Screenshot(); }
    std::string OpenerRecord() const override { return session_.OpenerRecord(); }

    // For the cases of sway alone.
    WaylandSession& Session() { return session_; }

private:
    WaylandSession session_;
};

// Scale 1 and 2, at sizes whose last column the preview never reads (width mod 3 = 1 or 2), so
// the parked pointer stays out of it.
std::vector<DesktopCase> SwayDesktops();

}  // namespace e2e
