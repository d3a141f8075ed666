#pragma once

#include "platform/components/TGraphicControl.h"

// A line of text drawn on the parent's surface in the label's font: the caption's glyphs in the
// font colour, underlined when the font says so, over the label's Color unless Transparent, in
// which case whatever the parent drew shows between the glyphs. With AutoSize (on by default) the
// label takes the size of its caption's text whenever the caption or font changes and once a
// description has been read, keeping its top-left corner.
class TCustomLabel : public TGraphicControl {
public:
    explicit TCustomLabel(TComponent* owner);

    // Publishes nothing itself: a derived label declares which of these it shows.
    static const ClassInfo& StaticClassInfo();
    const ClassInfo& GetClassInfo() const override { return StaticClassInfo(); }

    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool autoSize);
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool transparent);

    void PaintOnParent(TCanvas& canvas) override;
    void Loaded() override;

protected:
    void CaptionChanged() override;
    void FontChanged() override;

private:
    // Sizes the label to its caption's text; not while a description is being read, whose Width and
    // Height would otherwise be set against a caption that has not been read yet.
    void AdjustBounds();

    bool autoSize_ = true;
    bool transparent_ = false;
};
