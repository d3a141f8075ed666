#pragma once

#include <string>

#include "platform/components/TWinControl.h"

// A native single-line edit box. A read-only box can still be selected and copied from.
class TEdit : public TWinControl {
public:
    explicit TEdit(TComponent* owner);

    static const ClassInfo& StaticClassInfo();
    const ClassInfo& GetClassInfo() const override { return StaticClassInfo(); }

    bool IsNative() const override { return true; }
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool v);
    // The shown text is replaced only when the new text differs.
    std::string Text() const;
    void SetText(const std::string& text);

protected:
    platform::ControlId CreateNativeControl(platform::WindowId window) override;
    void FontChanged() override {}

private:
    bool readOnly_ = false;
    std::string text_;
};
