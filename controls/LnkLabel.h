#pragma once

#include <string>

#include "platform/components/TCustomLabel.h"

// A label that acts as a hyperlink: its font takes EnterFontColor while the pointer is over it and
// LeaveFontColor when the pointer leaves; a click hands Link to the shell's "OPEN" verb and makes
// VisitedColor the leave colour from then on. Writing Link or a colour only stores it.
class TLnkLabel : public TCustomLabel {
public:
    explicit TLnkLabel(TComponent* AOwner);

    static const ClassInfo& StaticClassInfo();
    const ClassInfo& GetClassInfo() const override { return StaticClassInfo(); }

    const std::string& Link() const { return FLink; }
    void SetLink(const std::string& link) { FLink = link; }
    TColor EnterFontColor() const { return FEnterFontColor; }
    void SetEnterFontColor(TColor color) { FEnterFontColor = color; }
    TColor LeaveFontColor() const { return FLeaveFontColor; }
    void SetLeaveFontColor(TColor color) { FLeaveFontColor = color; }
    TColor VisitedColor() const { return FVisitedColor; }
    void SetVisitedColor(TColor color) { FVisitedColor = color; }

    // Handles the enter and leave notifications itself; everything else goes to the base.
    void Dispatch(TMessage& Message) override;

protected:
    void Click() override;

private:
    void CMMouseEnter(TMessage& Message);
    void CMMouseLeave(TMessage& Message);

    std::string FLink;
    TColor FEnterFontColor = clBlack;
    TColor FLeaveFontColor = clBlack;
    TColor FVisitedColor = clBlack;
};
