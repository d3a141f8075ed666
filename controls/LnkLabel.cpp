#include "controls/LnkLabel.h"

#include "platform/streaming/PropertyBuilders.h"
#include "platform/os/ShellApi.h"
#include "platform/components/TForm.h"

namespace {

// The address a label placed by a form designer starts out with.
constexpr const char* kDesignLink = "mailto:tamsenholt@example.org";

}  // namespace

TLnkLabel::TLnkLabel(TComponent* AOwner) : TCustomLabel(AOwner) {
    // A running program takes every setting from its description; only a designer gets a ready link.
    if (!ComponentState().Contains(csDesigning)) return;
    Font()->SetColor(clBlue);
    Font()->SetStyle({fsUnderline});
    SetCursor(crHandPoint);
    FLink = kDesignLink;
    SetTransparent(true);
    FEnterFontColor = clRed;
    FLeaveFontColor = clBlue;
    FVisitedColor = clNavy;
}

void TLnkLabel::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
        case CM_MOUSEENTER: CMMouseEnter(Message); return;
        case CM_MOUSELEAVE: CMMouseLeave(Message); return;
        default: TCustomLabel::Dispatch(Message);
    }
}

// Neither notification goes on to the base, which would forward it to the parent.
void TLnkLabel::CMMouseEnter(TMessage&) { Font()->SetColor(FEnterFontColor); }

void TLnkLabel::CMMouseLeave(TMessage&) { Font()->SetColor(FLeaveFontColor); }

void TLnkLabel::Click() {
    // A label without an owner has no window to open the link from, and does nothing.
    if (Owner() == nullptr) return;
    // Owned by anything but a form, the conversion fails before the shell is asked.
    TForm& form = CheckedCast<TForm>(Owner());
    ShellExecuteA(form.WindowHandle(), "OPEN", FLink.c_str(), "", "", SW_SHOW);
    FLeaveFontColor = FVisitedColor;
}

const ClassInfo& TLnkLabel::StaticClassInfo() {
    static const ClassInfo info = [] {
        const ClassInfo& control = TControl::StaticClassInfo();
        return ClassInfo{
            "TLnkLabel",
            &TCustomLabel::StaticClassInfo(),
            {
                ObjectProperty<TLnkLabel>("Font", [](TLnkLabel& label) { return label.Font(); },
                                          StoredIf<TLnkLabel>{[](const TLnkLabel& label) { return !label.ParentFont(); }}),
                StringProperty<TLnkLabel>("Caption", &TLnkLabel::Caption, &TLnkLabel::SetCaption, NoDefault{}),
                BooleanProperty<TLnkLabel>("Enabled", &TLnkLabel::Enabled, &TLnkLabel::SetEnabled, DefaultValue(true)),
                BooleanProperty<TLnkLabel>("ParentShowHint", &TLnkLabel::ParentShowHint, &TLnkLabel::SetParentShowHint,
                                           DefaultValue(true)),
                // Setting ShowHint detaches it from the parent's, so it is stored exactly then.
                BooleanProperty<TLnkLabel>("ShowHint", &TLnkLabel::ShowHint, &TLnkLabel::SetShowHint,
                                           StoredIf<TLnkLabel>{[](const TLnkLabel& label) { return !label.ParentShowHint(); }}),
                *control.FindProperty("Hint"),
                BooleanProperty<TLnkLabel>("Transparent", &TLnkLabel::Transparent, &TLnkLabel::SetTransparent,
                                           DefaultValue(false)),
                BooleanProperty<TLnkLabel>("Visible", &TLnkLabel::Visible, &TLnkLabel::SetVisible, DefaultValue(true)),
                StringProperty<TLnkLabel>("Link", &TLnkLabel::FLink, &TLnkLabel::FLink, NoDefault{}),
                *control.FindProperty("Cursor"),
                ColorProperty<TLnkLabel>("EnterFontColor", &TLnkLabel::FEnterFontColor, &TLnkLabel::FEnterFontColor,
                                         NoDefault{}),
                ColorProperty<TLnkLabel>("LeaveFontColor", &TLnkLabel::FLeaveFontColor, &TLnkLabel::FLeaveFontColor,
                                         NoDefault{}),
                ColorProperty<TLnkLabel>("VisitedColor", &TLnkLabel::FVisitedColor, &TLnkLabel::FVisitedColor, NoDefault{}),
            },
            [](TComponent* owner) -> TComponent* { return new TLnkLabel(owner); },
        };
    }();
    return info;
}
