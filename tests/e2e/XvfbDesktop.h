#pragma once

// The picker's desktop on a private X server (Xvfb), with or without a window manager of the
// table in PrivateDesktop.h: pointer and keys through XTEST (xdotool), the readout through the
// clipboard (xclip), the screen through screenshots.

#include <vector>

#include "PickerDesktop.h"
#include "PixelmothSession.h"

namespace e2e {

class XvfbDesktop : public PickerDesktop {
public:
    // `program` is what runs as the picker: this build's, or a launcher of another build.
    explicit XvfbDesktop(PrivateDesktop::Options options, std::string program = ProgramPath());

    // The primary display, where there are two.
    core::Size ScreenSize() const override;
    // Where there are two displays, the other one shows another picture.
    Picture ShowPicture(const Picture& picture) override;
    void StartProgram() override;
    int CloseProgram() override { return session_.Close(); }
    core::Rect ClientRect() override { return session_.Window().client; }
    void MoveTo(core::Point screen) override { session_.User().MoveTo(screen); }
    void Press(int button) override { session_.User().Press(button); }
    void Release(int button) override { session_.User().Release(button); }
    // The server has taken the buttons once Press and Release return (DesktopUser); the pointer
    // stays where it is.
    void Settle() override {}
    std::string CopyReadout() override { return session_.Readout(); }
    std::string CopyFocusedText() override { return session_.CopyWithKeys(); }
    std::optional<std::string> PrimarySelection() override { return session_.User().Clipboard("primary"); }
    Picture Screenshot() override { return session_.Desktop().Screenshot(); }
    std::string OpenerRecord() const override { return session_.OpenerRecord(); }

    // For the cases of X11 alone: the desktop's options and the session under them.
    const PrivateDesktop::Options& Options() const { return options_; }
    PixelmothSession& Session() { return session_; }

protected:
    // How long the program's window may take to show.
    std::chrono::milliseconds startPatience_ = kPatience;

private:
    PrivateDesktop::Options options_;
    std::string program_;
    PixelmothSession session_;
};

// The screens and window managers the shared cases run on: no window manager and openbox, each
// at 1024 x 768 and at 1000 x 700 (sizes that are and are not multiples of 3).
std::vector<DesktopCase> XvfbDesktops();
// Every window manager of the table, and none, on a screen of `size`; each named as
// WindowManagerName names it.
std::vector<DesktopCase> XvfbWindowManagerDesktops(core::Size size);

}  // namespace e2e
