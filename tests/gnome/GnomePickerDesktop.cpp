/*
 * Drives the picker inside a private GNOME Shell: a picture goes up as the background, the program
 * is started, and pointer and key input reaches it through a helper tool. Native Wayland runs find
 * the window in a screenshot and remember its origin, so WaitForMainWindow has to succeed before
 * ClientRect means anything. XWayland runs ask the X window instead, and wait there for input to
 * arrive.
 */
#include "GnomePickerDesktop.h"

#include <linux/input-event-codes.h>
#include <signal.h>

#include <chrono>
#include <stdexcept>
#include <thread>

#include "DesktopPicture.h"
#include "ui/WindowLayout.h"

namespace e2e {

namespace {

// The shell is slow to show a new window on a loaded machine.
constexpr auto kPatience = std::chrono::seconds(30);

}  // namespace

// The monitor is in device pixels, so scale 2 gives 2048 x 1536.
GnomePickerDesktop::GnomePickerDesktop(int scale, const std::string& permission, bool xwayland)
    : monitor_{1024 * scale, 768 * scale},
      xwayland_(xwayland),
      shell_(GnomeShellSession::Options{
          .monitor = monitor_, .scale = scale, .permission = permission, .topBar = false, .xwayland = xwayland}) {
    WriteStandInOpener(scratch_.Path());
    pointer_ = std::make_unique<PointerDevice>(
        shell_.ClientEnvironment(),
        std::vector<std::string>{PIXELMOTH_GNOME_SHELL_TOOL, "serve", std::to_string(monitor_.width),
                                 std::to_string(monitor_.height), std::to_string(scale)});
    // Needs pointer_, so it comes after the device is made.
    Settle();
}

GnomePickerDesktop::~GnomePickerDesktop() {
    if (program_) program_->Stop();
}

Picture GnomePickerDesktop::ShowPicture(const Picture& picture) {
    shell_.SetBackground(picture);
    return picture;
}

void GnomePickerDesktop::StartProgram() {
    LaunchProgram();
    WaitForMainWindow();
}

Environment GnomePickerDesktop::ProgramEnvironment() const {
    Environment environment = WithStandInOpener(shell_.ClientEnvironment(), scratch_.Path());
    // An X11 program of the session sees the session's Wayland display too.
    if (xwayland_) environment["QT_QPA_PLATFORM"] = "xcb";
    return environment;
}

void GnomePickerDesktop::LaunchProgram() {
    program_ = std::make_unique<Process>(std::vector<std::string>{PIXELMOTH_PROGRAM}, ProgramEnvironment());
}

// On Wayland origin_ changes only here, so call this again whenever the shell may have placed the
// window anew.
void GnomePickerDesktop::WaitForMainWindow() {
    WaitForStartedWindow(*program_, [&] {
        if (xwayland_) return !ClientRect().IsEmpty();
        const auto found = FindWindow();
        if (found) origin_ = *found;
        return found.has_value();
    }, kPatience);
}

std::optional<core::Point> GnomePickerDesktop::FindWindow() const {
    return FindProgramWindow(shell_.Screenshot(), window_layout::WindowSize(monitor_).width);
}

// Gives -1 both when no program was started and when it has not ended within kPatience.
int GnomePickerDesktop::CloseProgram() {
    if (!program_) return -1;
    program_->Signal(SIGTERM);
    return program_->WaitFor(kPatience).value_or(-1);
}

core::Rect GnomePickerDesktop::ClientRect() {
    if (xwayland_) return xWindow_.ClientRect();
    return core::Rect::FromPointSize(origin_, window_layout::WindowSize(monitor_));
}

// Keeps the place in at_, because a press carries no position of its own and Press hands at_ to
// the X window's check.
void GnomePickerDesktop::MoveTo(core::Point screen) {
    pointer_->MoveTo(screen);
    at_ = screen;
    // Away from the X window the X server is not told where the pointer went.
    if (xwayland_ && ClientRect().Contains(screen)) xWindow_.WaitForPointer(screen);
}

void GnomePickerDesktop::Press(int button) {
    pointer_->Press(button);
    if (xwayland_) xWindow_.TookPress(button, at_);
}

void GnomePickerDesktop::Release(int button) {
    pointer_->Release(button);
    if (xwayland_) xWindow_.TookRelease(button);
}

void GnomePickerDesktop::Settle() { pointer_->MoveTo({monitor_.width - 1, monitor_.height - 1}); }

// Failures come back as bracketed text instead of an exception, so a comparison fails with the
// reason in view and a polling caller can simply try again.
std::string GnomePickerDesktop::CopyFocusedText() {
    if (xwayland_)
        return xWindow_.CopyWithKeys([this] {
            pointer_->Keys({KEY_LEFTCTRL, KEY_A});
            pointer_->Keys({KEY_LEFTCTRL, KEY_C});
        });
    // Emptied first, so that what is read is this copy's.
    if (RunCommand({PIXELMOTH_GNOME_SHELL_TOOL, "clear-clipboard"}, shell_.ClientEnvironment()).exitCode != 0)
        return "(the clipboard could not be emptied)";
    // Select all, then copy: the keys go to whatever has the focus.
    pointer_->Keys({KEY_LEFTCTRL, KEY_A});
    pointer_->Keys({KEY_LEFTCTRL, KEY_C});
    const CommandResult copied = RunCommand({PIXELMOTH_GNOME_SHELL_TOOL, "read-clipboard"}, shell_.ClientEnvironment());
    return copied.exitCode == 0 ? copied.output : "(nothing copied)";
}

std::vector<DesktopCase> GnomeDesktops() {
    auto gnome = [](int scale, bool xwayland) {
        // Captures by value, since the factory outlives this call's arguments; no shell starts
        // until a case calls it.
        return [=] { return std::make_unique<GnomePickerDesktop>(scale, "yes", xwayland); };
    };
    return {{"Scale1", gnome(1, false)},
            {"Scale2", gnome(2, false)},
            {"XWaylandScale1", gnome(1, true)},
            {"XWaylandScale2", gnome(2, true)}};
}

}  // namespace e2e
