/*
 * Holds what controls share: bounds, parent, font inheritance, messages and click detection. A
 * change is stored first, then reported to a virtual hook or passed as an area to the form, which
 * repaints later. Messages go from Perform through Dispatch to DefaultHandler, which hands pointer
 * enter and leave on to the parent.
 */
#include "platform/components/TControl.h"

#include "platform/components/TApplication.h"
#include "platform/components/TForm.h"
#include "platform/components/TWinControl.h"

TControl::TControl(TComponent* owner) : TComponent(owner) {
    font_.OnChange = [this] {
        // A font set on the control itself no longer follows the parent's.
        parentFont_ = false;
        FontChanged();
    };
}

TControl::~TControl() {
    font_.OnChange = nullptr;
    if (Application != nullptr) Application->ControlDestroyed(this);
    // ParentForm walks parent_, so the form is told before the control is detached, and can end a
    // capture held here.
    if (TCustomForm* form = ParentForm(); form != nullptr && form != this) form->ControlDestroyed(this);
    if (parent_ != nullptr) parent_->RemoveControl(this);
}

void TControl::SetBounds(std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height) {
    TRect next = TRect::FromLTRB(left, top, left + width, top + height);
    if (next == bounds_) return;
    TRect before = bounds_;
    bounds_ = next;
    BoundsChanged();
    // Both places need a redraw: moving a 75 wide control from left 10 to 20 uncovers 10 to 20 and
    // covers 85 to 95.
    if (!IsNative()) {
        InvalidateArea(before);
        InvalidateArea(bounds_);
    }
}

void TControl::SetParent(TWinControl* parent) {
    if (parent == parent_) return;
    if (parent_ != nullptr) {
        InvalidateArea(bounds_);
        parent_->RemoveControl(this);
    }
    parent_ = parent;
    if (parent_ == nullptr) return;
    parent_->InsertControl(this);
    if (parentFont_) {
        TFont inherited;
        inherited.Assign(*parent_->Font());
        // The handler is off during the copy, since it would clear parentFont_ and mark the
        // inherited font as the control's own.
        font_.OnChange = nullptr;
        font_.Assign(inherited);
        font_.OnChange = [this] {
            parentFont_ = false;
            FontChanged();
        };
    }
    if (auto* w = dynamic_cast<TWinControl*>(this)) w->CreateHandle();
    Invalidate();
}

void TControl::SetParentFont(bool v) {
    parentFont_ = v;
    if (v && parent_ != nullptr) {
        font_.Assign(*parent_->Font());
        // The copy can fire the change handler, which clears the flag, so it is set again.
        parentFont_ = true;
    }
}

TCustomForm* TControl::ParentForm() const {
    TControl* c = const_cast<TControl*>(this);
    while (c != nullptr) {
        if (auto* f = dynamic_cast<TCustomForm*>(c)) return f;
        c = c->parent_;
    }
    return nullptr;
}

void TControl::SetVisible(bool v) {
    if (v == visible_) return;
    visible_ = v;
    VisibleChanged();
    InvalidateArea(bounds_);
}

void TControl::SetCaption(const std::string& c) {
    if (c == caption_) return;
    caption_ = c;
    CaptionChanged();
}

void TControl::SetColor(TColor c) {
    if (c == color_) return;
    color_ = c;
    Invalidate();
}

std::intptr_t TControl::Perform(std::uint32_t msg, std::intptr_t wparam, std::intptr_t lparam) {
    TMessage m{msg, wparam, lparam, 0};
    Dispatch(m);
    return m.Result;
}

void TControl::Dispatch(TMessage& message) { DefaultHandler(message); }

void TControl::DefaultHandler(TMessage& message) {
    if ((message.Msg == CM_MOUSEENTER || message.Msg == CM_MOUSELEAVE) && parent_ != nullptr) {
        // LParam carries the control where the message began: the first one puts its own address
        // there and parents further up pass it on unchanged.
        std::intptr_t source = message.LParam != 0 ? message.LParam : reinterpret_cast<std::intptr_t>(this);
        message.Result = parent_->Perform(message.Msg, message.WParam, source);
    }
}

void TControl::MouseDown(TMouseButton button, TShiftState, std::int32_t, std::int32_t, bool doubleClick) {
    // The second press of a double click does not start a click.
    if (button == mbLeft && !doubleClick) clicked_ = true;
}

void TControl::MouseMove(TShiftState, std::int32_t, std::int32_t) {}

void TControl::MouseUp(TMouseButton button, TShiftState, std::int32_t x, std::int32_t y) {
    if (button != mbLeft || !clicked_) return;
    // Cleared even when the release lies outside, so the next click needs a new press. With a
    // width of 75, x = 74 clicks and 75 does not.
    clicked_ = false;
    if (x >= 0 && y >= 0 && x < Width() && y < Height()) Click();
}

void TControl::Click() {
    if (OnClick) OnClick(this);
}

void TControl::Invalidate() { InvalidateArea(bounds_); }

void TControl::InvalidateArea(TRect area) {
    // Without a parent there is nothing to redraw, which covers SetBounds calls made in
    // constructors.
    if (IsNative() || parent_ == nullptr) return;
    if (TCustomForm* form = ParentForm()) form->InvalidateRect(area);
}
