/*
 * Passes backend calls straight to a second backend held by reference and returns its answers
 * unchanged, keeping no other state. The ids a caller gets back are therefore the target's own and
 * mean something only to that target. A derived class steps in by overriding a call and, where it
 * still wants the real effect, calling the base version or Target(). Calls the target makes on
 * itself do not come through here, so an override sees just what enters through this object.
 */
#pragma once

#include <utility>

#include "platform/backend/Backend.h"

namespace platform {

// A backend that hands every call to another one. A test double derives from it and overrides
// only the calls it watches or changes, instead of restating every one of them.
class ForwardingBackend : public Backend {
public:
    explicit ForwardingBackend(Backend& target) : target_(target) {}

    // Const only for the wrapper: the target comes back mutable, so a derived class can drive it
    // even from its own const methods.
    Backend& Target() const { return target_; }

    core::Size PrimaryScreenSize() override { return target_.PrimaryScreenSize(); }
    void CaptureScreen(core::ImageView destination) override { target_.CaptureScreen(destination); }
    // The callback is moved on and left unusable here. An override that wants to see the result
    // has to wrap the callback before forwarding it.
    void RequestCaptureMemory(CaptureMemoryReady ready) override { target_.RequestCaptureMemory(std::move(ready)); }
    // Ownership passes through to the caller. The memory is made by the target, so it must be
    // released before the target is destroyed, not merely before this wrapper.
    std::unique_ptr<CaptureMemory> CaptureMemoryAtOnce(core::Size screen) override {
        return target_.CaptureMemoryAtOnce(screen);
    }

    // The caller's event sink goes to the target as it is, so window events bypass this object
    // unless an override passes a sink of its own.
    WindowId CreateTopLevel(WindowEvents& events, const WindowStyle& style) override {
        return target_.CreateTopLevel(events, style);
    }
    void DestroyTopLevel(WindowId window) override { target_.DestroyTopLevel(window); }
    void SetOuterRect(WindowId window, core::Rect outer) override { target_.SetOuterRect(window, outer); }
    FrameInsets GetFrameInsets(WindowId window) override { return target_.GetFrameInsets(window); }
    void SetVisible(WindowId window, bool visible) override { target_.SetVisible(window, visible); }
    void SetCaption(WindowId window, const std::string& caption) override { target_.SetCaption(window, caption); }
    void Present(WindowId window, core::ImageView surface, core::Rect area) override {
        target_.Present(window, surface, area);
    }
    void SetPointerShape(WindowId window, TCursor cursor) override { target_.SetPointerShape(window, cursor); }

    void SetCapture(WindowId window) override { target_.SetCapture(window); }
    void ReleaseCapture() override { target_.ReleaseCapture(); }

    ControlId CreateEdit(WindowId parent, core::Rect bounds, const FontRequest& font, bool readOnly) override {
        return target_.CreateEdit(parent, bounds, font, readOnly);
    }
    ControlId CreateButton(WindowId parent, core::Rect bounds, const FontRequest& font, const std::string& caption) override {
        return target_.CreateButton(parent, bounds, font, caption);
    }
    void DestroyControl(ControlId control) override { target_.DestroyControl(control); }
    void SetControlBounds(ControlId control, core::Rect bounds) override { target_.SetControlBounds(control, bounds); }
    void SetControlText(ControlId control, const std::string& text) override { target_.SetControlText(control, text); }
    std::string GetControlText(ControlId control) override { return target_.GetControlText(control); }
    void SetControlVisible(ControlId control, bool visible) override { target_.SetControlVisible(control, visible); }
    void SetControlEnabled(ControlId control, bool enabled) override { target_.SetControlEnabled(control, enabled); }
    void SetControlReadOnly(ControlId control, bool readOnly) override { target_.SetControlReadOnly(control, readOnly); }
    void SetFocus(ControlId control) override { target_.SetFocus(control); }

    void RunEventLoop() override { target_.RunEventLoop(); }
    void QuitEventLoop() override { target_.QuitEventLoop(); }
    void ShowMessage(WindowId owner, const std::string& text, const std::string& caption, MessageIcon icon) override {
        target_.ShowMessage(owner, text, caption, icon);
    }
    ShellOpenResult ShellOpen(WindowId parent, const std::string& verb, const std::string& file,
                              const std::string& parameters, const std::string& directory, int showCommand) override {
        return target_.ShellOpen(parent, verb, file, parameters, directory, showCommand);
    }
    void Sleep(std::uint32_t milliseconds) override { target_.Sleep(milliseconds); }

private:
    // Not owned: the target must outlive this object.
    Backend& target_;
};

}  // namespace platform
