#pragma once

#include "platform/components/TWinControl.h"

// A native push button; its OnClick runs when the backend reports a click.
class TButton : public TWinControl {
public:
    explicit TButton(TComponent* owner);

    static const ClassInfo& StaticClassInfo();
    const ClassInfo& GetClassInfo() const override { return StaticClassInfo(); }

    bool IsNative() const override { return true; }
    // The click as the backend reports it (mouse release over the button, or the keyboard).
    void NativeClick() { Click(); }

protected:
    platform::ControlId CreateNativeControl(platform::WindowId window) override;
    void CaptionChanged() override;
};
