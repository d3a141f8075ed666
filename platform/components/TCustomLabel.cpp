#include "platform/components/TCustomLabel.h"

#include "platform/graphics/BitmapFont.h"
#include "platform/graphics/Drawing.h"
#include "platform/graphics/TCanvas.h"

TCustomLabel::TCustomLabel(TComponent* owner) : TGraphicControl(owner) { AdjustBounds(); }

const ClassInfo& TCustomLabel::StaticClassInfo() {
    static const ClassInfo info{"TCustomLabel", &TGraphicControl::StaticClassInfo(), {}, {}};
    return info;
}

void TCustomLabel::SetAutoSize(bool autoSize) {
    if (autoSize == autoSize_) return;
    autoSize_ = autoSize;
    AdjustBounds();
}

void TCustomLabel::SetTransparent(bool transparent) {
    if (transparent == transparent_) return;
    transparent_ = transparent;
    Invalidate();
}

void TCustomLabel::Loaded() {
    // The base call ends the loading state first; AdjustBounds would return early while csLoading
    // is set.
    TGraphicControl::Loaded();
    AdjustBounds();
}

void TCustomLabel::CaptionChanged() {
    AdjustBounds();
    TGraphicControl::CaptionChanged();
}

void TCustomLabel::FontChanged() {
    AdjustBounds();
    TGraphicControl::FontChanged();
}

void TCustomLabel::AdjustBounds() {
    if (!autoSize_ || ComponentState().Contains(csLoading)) return;
    const core::Size text = platform::MeasureText(Caption());
    SetBounds(Left(), Top(), text.width, text.height);
}

void TCustomLabel::PaintOnParent(TCanvas& canvas) {
    DeviceContext* dc = canvas.Handle();
    if (dc == nullptr) return;
    const TRect bounds = BoundsRect();
    // Like every control drawn on its parent, the label stays inside its own bounds.
    const TRect clip = dc->ClipRect().Intersected(bounds);
    TRect changed;
    const platform::FourthByte fourth = dc->SurfaceFourthByte();
    if (!transparent_)
        changed = platform::FillRect(dc->Surface(), bounds, platform::WithFourthByte(ColorToPixel(Color()), fourth), clip);
    changed = changed.United(platform::DrawText(dc->Surface(), bounds.TopLeft(), Caption(),
                                                platform::WithFourthByte(ColorToPixel(Font()->Color()), fourth),
                                                Font()->Style().Contains(fsUnderline), clip));
    if (!changed.IsEmpty()) dc->Changed(changed);
}
