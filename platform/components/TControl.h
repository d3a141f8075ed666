#pragma once

#include <cstdint>
#include <string>

#include "platform/components/TComponent.h"
#include "platform/graphics/TFont.h"

class TWinControl;
class TCanvas;
class TCustomForm;

// A visible element of a form: position, size, font, caption, and the click processing of a
// left press followed by a left release inside the control.
class TControl : public TComponent {
public:
    explicit TControl(TComponent* owner);
    ~TControl() override;

    static const ClassInfo& StaticClassInfo();
    const ClassInfo& GetClassInfo() const override { return StaticClassInfo(); }

    std::int32_t Left() const { return bounds_.left; }
    std::int32_t Top() const { return bounds_.top; }
    std::int32_t Width() const { return bounds_.Width(); }
    std::int32_t Height() const { return bounds_.Height(); }
    void SetLeft(std::int32_t v) { SetBounds(v, Top(), Width(), Height()); }
    void SetTop(std::int32_t v) { SetBounds(Left(), v, Width(), Height()); }
    void SetWidth(std::int32_t v) { SetBounds(Left(), Top(), v, Height()); }
    void SetHeight(std::int32_t v) { SetBounds(Left(), Top(), Width(), v); }
    virtual void SetBounds(std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height);
    // In the parent's client coordinates.
    TRect BoundsRect() const { return bounds_; }

    TWinControl* Parent() const { return parent_; }
    void SetParent(TWinControl* parent);
    // The form this control is drawn on, or null.
    TCustomForm* ParentForm() const;

    bool Visible() const { return visible_; }
    void SetVisible(bool v);
    bool Enabled() const { return enabled_; }
    virtual void SetEnabled(bool v) { enabled_ = v; }
    TCursor Cursor() const { return cursor_; }
    void SetCursor(TCursor c) { cursor_ = c; }
    const std::string& Hint() const { return hint_; }
    void SetHint(const std::string& h) { hint_ = h; }
    bool ShowHint() const { return showHint_; }
    void SetShowHint(bool v) { showHint_ = v; parentShowHint_ = false; }
    bool ParentShowHint() const { return parentShowHint_; }
    void SetParentShowHint(bool v) { parentShowHint_ = v; }
    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& c);
    TColor Color() const { return color_; }
    void SetColor(TColor c);
    bool ParentFont() const { return parentFont_; }
    void SetParentFont(bool v);

    TFont* Font() { return &font_; }
    const TFont* Font() const { return &font_; }

    TNotifyEvent OnClick;

    // Sends a message to the control's handler and returns its result.
    std::intptr_t Perform(std::uint32_t msg, std::intptr_t wparam = 0, std::intptr_t lparam = 0);
    virtual void Dispatch(TMessage& message);
    // What a control does with a message it has no handler for: enter and leave go to the parent.
    virtual void DefaultHandler(TMessage& message);

    // Pointer input routed to this control by its form, in the control's client coordinates.
    virtual void MouseDown(TMouseButton button, TShiftState shift, std::int32_t x, std::int32_t y, bool doubleClick);
    virtual void MouseMove(TShiftState shift, std::int32_t x, std::int32_t y);
    virtual void MouseUp(TMouseButton button, TShiftState shift, std::int32_t x, std::int32_t y);

    // Asks the form to redraw this control's area at the next idle moment.
    void Invalidate();
    // Whether the control has a native window of its own that hides the form's surface.
    virtual bool IsNative() const { return false; }
    // Controls that draw on their parent's surface draw here.
    virtual void PaintOnParent(TCanvas& /*canvas*/) {}

protected:
    virtual void Click();
    virtual void CaptionChanged() {}
    virtual void FontChanged() {}
    virtual void BoundsChanged() {}
    virtual void VisibleChanged() {}
    // The surface under the control would show other pixels now: ask for a redraw.
    void InvalidateArea(TRect area);

private:
    TRect bounds_;
    TWinControl* parent_ = nullptr;
    bool visible_ = true;
    bool enabled_ = true;
    TCursor cursor_ = crDefault;
    std::string hint_;
    bool showHint_ = false;
    bool parentShowHint_ = true;
    std::string caption_;
    TColor color_ = clBtnFace;
    bool parentFont_ = true;
    TFont font_;
    bool clicked_ = false;
};
