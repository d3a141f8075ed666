/*
 * Creates the native push button from the control's bounds, font and caption, and passes later
 * caption changes on to it.
 */
#include "platform/components/TButton.h"

TButton::TButton(TComponent* owner) : TWinControl(owner) { SetBounds(0, 0, 75, 25); }

platform::ControlId TButton::CreateNativeControl(platform::WindowId window) {
    return platform::CurrentBackend().CreateButton(window, BoundsRect(), Font()->ToFontRequest(), Caption());
}

void TButton::CaptionChanged() {
    // Before the native button exists nothing is sent, as creation passes the current caption.
    if (HandleAllocated()) platform::CurrentBackend().SetControlText(NativeControl(), Caption());
}
