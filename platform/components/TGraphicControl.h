#pragma once

#include "platform/components/TControl.h"

// A control without a window of its own: it draws on its parent's surface.
class TGraphicControl : public TControl {
public:
    explicit TGraphicControl(TComponent* owner) : TControl(owner) {}

    static const ClassInfo& StaticClassInfo();
    const ClassInfo& GetClassInfo() const override { return StaticClassInfo(); }

protected:
    void FontChanged() override { Invalidate(); }
    void CaptionChanged() override { Invalidate(); }
};
