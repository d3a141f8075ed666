/*
 * Keeps backend controls in step with the control tree. native_ is 0 until CreateHandle runs under
 * a form that has a window, and DestroyNativeControl returns it to 0. While it is 0, focus, bounds
 * and visibility changes reach no backend control.
 */
#include "platform/components/TWinControl.h"

#include <algorithm>

#include "platform/components/TForm.h"

TWinControl::~TWinControl() {
    DestroyNativeControl();
    // Children owned by someone else outlive this parent only detached.
    for (TControl* c : std::vector<TControl*>(controls_)) c->SetParent(nullptr);
}

// Drops only the pointer, never the control itself; a control that is not in the list changes
// nothing.
void TWinControl::RemoveControl(TControl* control) {
    controls_.erase(std::remove(controls_.begin(), controls_.end(), control), controls_.end());
}

void TWinControl::CreateHandle() {
    if (IsNative() && native_ == 0) {
        if (TCustomForm* form = ParentForm(); form != nullptr && form->WindowHandle() != 0) {
            native_ = CreateNativeControl(form->WindowHandle());
            // Hiding or disabling done while native_ was 0 went nowhere, so both states are handed
            // over now.
            if (native_ != 0 && !Visible()) platform::CurrentBackend().SetControlVisible(native_, false);
            if (native_ != 0 && !Enabled()) platform::CurrentBackend().SetControlEnabled(native_, false);
        }
    }
    // Descends even when this control is not native or already has its handle, so a repeated call
    // creates just the missing ones.
    for (TControl* c : controls_)
        if (auto* w = dynamic_cast<TWinControl*>(c)) w->CreateHandle();
}

void TWinControl::DestroyHandles() {
    // Descendants release their backend controls before this one does.
    for (TControl* c : controls_)
        if (auto* w = dynamic_cast<TWinControl*>(c)) w->DestroyHandles();
    DestroyNativeControl();
}

void TWinControl::DestroyNativeControl() {
    if (native_ == 0) return;
    platform::CurrentBackend().DestroyControl(native_);
    native_ = 0;
}

void TWinControl::SetFocus() {
    if (native_ != 0) platform::CurrentBackend().SetFocus(native_);
}

void TWinControl::BoundsChanged() {
    if (native_ != 0) platform::CurrentBackend().SetControlBounds(native_, BoundsRect());
}

void TWinControl::VisibleChanged() {
    if (native_ != 0) platform::CurrentBackend().SetControlVisible(native_, Visible());
}
