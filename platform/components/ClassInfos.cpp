// The published properties of the class library's own classes, in the order each class declares
// them; a description is read and written through these tables.
#include "platform/streaming/PropertyBuilders.h"
#include "platform/components/TApplication.h"
#include "platform/components/TButton.h"
#include "platform/components/TEdit.h"
#include "platform/components/TForm.h"
#include "platform/components/TGraphicControl.h"
#include "platform/graphics/TIcon.h"

namespace {

// Builds the table entry for a component class. The creating lambda is compiled for every T, even
// when creatable is false, so T must be a concrete class derived from TComponent with a
// constructor taking an owner. TFont and TIcon fill in their ClassInfo directly instead.
template <class T>
ClassInfo MakeInfo(std::string name, const ClassInfo* parent, std::vector<PropertyInfo> published, bool creatable) {
    ClassInfo info{std::move(name), parent, std::move(published), {}};
    // Left empty otherwise, which is how the reader knows it must not create the class. The new
    // object is returned as a plain pointer and belongs to the owner it was given.
    if (creatable) info.create = [](TComponent* owner) -> TComponent* { return new T(owner); };
    return info;
}

// Font for controls that can follow their parent's font. It is stored only while ParentFont is
// false, so an inherited font is not written out as if it were the control's own.
template <class T>
PropertyInfo FontProperty() {
    return ObjectProperty<T>("Font", [](T& c) { return c.Font(); }, StoredIf<T>{[](const T& c) { return !c.ParentFont(); }});
}

// Declared without a default, so no particular caption is singled out as one a writer may leave
// out.
template <class T>
PropertyInfo CaptionProperty() {
    return StringProperty<T>("Caption", &T::Caption, &T::SetCaption, NoDefault{});
}

// PropertyInfo carries no default value, only the rule for storing, so the default named here must
// equal what a newly constructed control has. If a control started out disabled, an enabled one
// would be left out of the description and come back disabled.
template <class T>
PropertyInfo EnabledProperty() {
    return BooleanProperty<T>("Enabled", &T::Enabled, &T::SetEnabled, DefaultValue(true));
}

// The same rule as for Enabled: true is left out, false is stored.
template <class T>
PropertyInfo VisibleProperty() {
    return BooleanProperty<T>("Visible", &T::Visible, &T::SetVisible, DefaultValue(true));
}

// The default is -1, so a control at position 0 still has its place stored. The explicit
// std::int32_t keeps the default in the property's own integer type.
template <class T>
PropertyInfo TabOrderProperty() {
    return IntegerProperty<T>("TabOrder", &T::TabOrder, &T::SetTabOrder, DefaultValue(std::int32_t{-1}));
}

}  // namespace

// The root of the component classes: its null parent ends the walks in AllProperties, FindProperty
// and InheritsFrom.
const ClassInfo& TComponent::StaticClassInfo() {
    // Built on the first call and kept until the program ends. The single instance matters,
    // because InheritsFrom compares addresses and AllProperties hands out pointers into this
    // table.
    static const ClassInfo info = MakeInfo<TComponent>(
        "TComponent", nullptr,
        {
            // The name stands in the object's header, never among its properties.
            StringProperty<TComponent>("Name", &TComponent::Name, &TComponent::SetName,
                                       StoredIf<TComponent>{[](const TComponent&) { return false; }}),
            IntegerProperty<TComponent>("Tag", &TComponent::Tag, &TComponent::SetTag, DefaultValue(std::int32_t{0})),
        },
        false);
    return info;
}

const ClassInfo& TControl::StaticClassInfo() {
    // Asking for the parent's table here builds it first, so the tables do not depend on the order
    // in which static objects are initialized.
    static const ClassInfo info = MakeInfo<TControl>(
        "TControl", &TComponent::StaticClassInfo(),
        {
            IntegerProperty<TControl>("Left", &TControl::Left, &TControl::SetLeft, NoDefault{}),
            IntegerProperty<TControl>("Top", &TControl::Top, &TControl::SetTop, NoDefault{}),
            IntegerProperty<TControl>("Width", &TControl::Width, &TControl::SetWidth, NoDefault{}),
            IntegerProperty<TControl>("Height", &TControl::Height, &TControl::SetHeight, NoDefault{}),
            CursorProperty<TControl>("Cursor", &TControl::Cursor, &TControl::SetCursor, DefaultValue(crDefault)),
            StringProperty<TControl>("Hint", &TControl::Hint, &TControl::SetHint, DefaultValue(std::string())),
        },
        false);
    return info;
}

// Publishes nothing itself but must stay in the chain, so that InheritsFrom can tell windowed
// controls from graphic ones. A lookup of "Left" passes through to TControl.
const ClassInfo& TWinControl::StaticClassInfo() {
    static const ClassInfo info = MakeInfo<TWinControl>("TWinControl", &TControl::StaticClassInfo(), {}, false);
    return info;
}

const ClassInfo& TGraphicControl::StaticClassInfo() {
    static const ClassInfo info = MakeInfo<TGraphicControl>("TGraphicControl", &TControl::StaticClassInfo(), {}, false);
    return info;
}

// One of the two classes here that the reader may create; TButton is the other. The order of the
// entries is the order AllProperties returns, so moving one changes the order of the properties.
const ClassInfo& TEdit::StaticClassInfo() {
    static const ClassInfo info = MakeInfo<TEdit>(
        "TEdit", &TWinControl::StaticClassInfo(),
        {
            ColorProperty<TEdit>("Color", &TEdit::Color, &TEdit::SetColor, DefaultValue(clWindow)),
            EnabledProperty<TEdit>(),
            FontProperty<TEdit>(),
            BooleanProperty<TEdit>("ReadOnly", &TEdit::ReadOnly, &TEdit::SetReadOnly, DefaultValue(false)),
            TabOrderProperty<TEdit>(),
            StringProperty<TEdit>("Text", &TEdit::Text, &TEdit::SetText, DefaultValue(std::string())),
            VisibleProperty<TEdit>(),
            EventProperty<TEdit>("OnClick", &TEdit::OnClick, &TEdit::OnClick),
        },
        true);
    return info;
}

// AllProperties gives 14 entries for a button: Name and Tag, then the six from TControl, then
// these six, which makes Caption the ninth.
const ClassInfo& TButton::StaticClassInfo() {
    static const ClassInfo info = MakeInfo<TButton>("TButton", &TWinControl::StaticClassInfo(),
                                                    {
                                                        CaptionProperty<TButton>(),
                                                        EnabledProperty<TButton>(),
                                                        FontProperty<TButton>(),
                                                        TabOrderProperty<TButton>(),
                                                        VisibleProperty<TButton>(),
                                                        EventProperty<TButton>("OnClick", &TButton::OnClick, &TButton::OnClick),
                                                    },
                                                    true);
    return info;
}

// A chain of its own with no parent, so a font lists just these five properties, reached through
// the owning object as "Font.Color" and the like. Its Name is unrelated to TComponent's and is not
// held back from storing.
const ClassInfo& TFont::StaticClassInfo() {
    // The Style numbers are single bits that add up: bold with underline is 1 + 4 = 5. The empty
    // last member leaves create unset, since a font comes from its owner's Font property.
    static const ClassInfo info{
        "TFont",
        nullptr,
        {
            NamedIntegerProperty<TFont>("Charset", &TFont::Charset, &TFont::SetCharset,
                                        {{"ANSI_CHARSET", ANSI_CHARSET}, {"DEFAULT_CHARSET", DEFAULT_CHARSET}}, NoDefault{}),
            ColorProperty<TFont>("Color", &TFont::Color, &TFont::SetColor, NoDefault{}),
            IntegerProperty<TFont>("Height", &TFont::Height, &TFont::SetHeight, NoDefault{}),
            StringProperty<TFont>("Name", &TFont::Name, &TFont::SetName, NoDefault{}),
            SetProperty<TFont>("Style", &TFont::Style, &TFont::SetStyle,
                               {{"fsBold", 1}, {"fsItalic", 2}, {"fsUnderline", 4}, {"fsStrikeOut", 8}}, NoDefault{}),
        },
        {}};
    return info;
}

// Also a chain of its own, reached through a form's Icon property; the whole icon travels as one
// block of bytes.
const ClassInfo& TIcon::StaticClassInfo() {
    static const ClassInfo info{"TIcon", nullptr, {BinaryProperty<TIcon>("Data", &TIcon::Data, &TIcon::SetData)}, {}};
    return info;
}

const ClassInfo& TCustomForm::StaticClassInfo() {
    // The BorderIcons default 7 is 1 + 2 + 4: system menu, minimize and maximize without help.
    // Adding help gives 15, which differs from the default and is stored. The numbers must match
    // the bits of TBorderIcon. Font is declared directly rather than through FontProperty, so it
    // has no ParentFont condition.
    static const ClassInfo info = MakeInfo<TCustomForm>(
        "TCustomForm", &TWinControl::StaticClassInfo(),
        {
            SetProperty<TCustomForm>("BorderIcons", &TCustomForm::BorderIcons, &TCustomForm::SetBorderIcons,
                                     {{"biSystemMenu", 1}, {"biMinimize", 2}, {"biMaximize", 4}, {"biHelp", 8}},
                                     DefaultValue(TBorderIcons{7})),
            EnumProperty<TCustomForm>("BorderStyle", &TCustomForm::BorderStyle, &TCustomForm::SetBorderStyle,
                                      std::vector<EnumName<TBorderStyle>>{{"bsNone", bsNone},
                                                                          {"bsSingle", bsSingle},
                                                                          {"bsSizeable", bsSizeable},
                                                                          {"bsDialog", bsDialog},
                                                                          {"bsToolWindow", bsToolWindow},
                                                                          {"bsSizeToolWin", bsSizeToolWin}},
                                      DefaultValue(bsSizeable)),
            CaptionProperty<TCustomForm>(),
            IntegerProperty<TCustomForm>("ClientHeight", &TCustomForm::ClientHeight, &TCustomForm::SetClientHeight, NoDefault{}),
            IntegerProperty<TCustomForm>("ClientWidth", &TCustomForm::ClientWidth, &TCustomForm::SetClientWidth, NoDefault{}),
            ColorProperty<TCustomForm>("Color", &TCustomForm::Color, &TCustomForm::SetColor, DefaultValue(clBtnFace)),
            ObjectProperty<TCustomForm>("Font", [](TCustomForm& f) { return f.Font(); }),
            ObjectProperty<TCustomForm>("Icon", [](TCustomForm& f) { return f.Icon(); }),
            BooleanProperty<TCustomForm>("OldCreateOrder", &TCustomForm::OldCreateOrder, &TCustomForm::SetOldCreateOrder, NoDefault{}),
            EventProperty<TCustomForm>("OnCreate", &TCustomForm::OnCreate, &TCustomForm::OnCreate),
            EventProperty<TCustomForm>("OnDestroy", &TCustomForm::OnDestroy, &TCustomForm::OnDestroy),
            EventProperty<TCustomForm>("OnMouseDown", &TCustomForm::OnMouseDown, &TCustomForm::OnMouseDown),
            EventProperty<TCustomForm>("OnMouseMove", &TCustomForm::OnMouseMove, &TCustomForm::OnMouseMove),
            EventProperty<TCustomForm>("OnMouseUp", &TCustomForm::OnMouseUp, &TCustomForm::OnMouseUp),
            EventProperty<TCustomForm>("OnPaint", &TCustomForm::OnPaint, &TCustomForm::OnPaint),
            IntegerProperty<TCustomForm>("PixelsPerInch", &TCustomForm::PixelsPerInch, &TCustomForm::SetPixelsPerInch, NoDefault{}),
            IntegerProperty<TCustomForm>("TextHeight", &TCustomForm::TextHeight, &TCustomForm::SetTextHeight, NoDefault{}),
        },
        false);
    return info;
}

// Adds no properties, so a lookup of "Caption" ends at TCustomForm. The reader cannot create a
// form through this entry, as create stays empty.
const ClassInfo& TForm::StaticClassInfo() {
    static const ClassInfo info = MakeInfo<TForm>("TForm", &TCustomForm::StaticClassInfo(), {}, false);
    return info;
}

// Has only the Name and Tag of TComponent, and its parent is TComponent rather than TControl, so
// it has no position or size properties.
const ClassInfo& TApplication::StaticClassInfo() {
    static const ClassInfo info = MakeInfo<TApplication>("TApplication", &TComponent::StaticClassInfo(), {}, false);
    return info;
}

const ClassInfo& TScreen::StaticClassInfo() {
    static const ClassInfo info = MakeInfo<TScreen>("TScreen", &TComponent::StaticClassInfo(), {}, false);
    return info;
}
