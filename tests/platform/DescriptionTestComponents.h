/*
 * Defines the classes that the description tests load, write to and inspect. Each class describes
 * itself in a static ClassInfo: name, base, published properties and, where it may be created from
 * a description, a function that makes it. TestRegistry maps class names to those tables, and
 * GetClassInfo gives the table of an object's actual class. During a load, TTestForm creates the
 * components, looks up handlers by name, stores components in its fields and records the loading
 * notifications for the tests to compare.
 */
#pragma once

// Small components for the form description tests: a font-like sub-object, a base publishing what
// a control publishes, a link-like class that publishes some of them again, a button with one
// property of every other kind, and a form-like root with methods and fields.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/streaming/ClassRegistry.h"
#include "platform/streaming/DescriptionRoot.h"
#include "platform/streaming/PropertyBuilders.h"
#include "platform/components/TComponent.h"

namespace description_test {

enum class TTestKind { tkPlain, tkDefault, tkCancel };
using enum TTestKind;

// Values are single bits, so a set of styles is their bitwise OR in one byte: bold with underline
// is 1 + 4 = 5.
enum class TTestStyle : std::uint8_t { fsBold = 1, fsItalic = 2, fsUnderline = 4 };
using enum TTestStyle;

// A plain part of its owner and not a component: it has no name in the description and is reached
// through the owner's Font property, as in Font.Color.
class TTestFont : public TPersistent {
public:
    TColor color = clWindowText;
    std::int32_t height = -11;
    std::string name = "MS Sans Serif";
    std::uint8_t style = 0;

    const ClassInfo& GetClassInfo() const override {
        // Built on the first call and kept until the program ends, so its address can stand for
        // the class. The second value is the base's table, null here because there is none, and
        // the empty last value means there is no create function.
        static const ClassInfo info{"TTestFont",
                                    nullptr,
                                    {
                                        ColorProperty<TTestFont>("Color", &TTestFont::color, &TTestFont::color, DefaultValue(clWindowText)),
                                        IntegerProperty<TTestFont>("Height", &TTestFont::height, &TTestFont::height, NoDefault{}),
                                        StringProperty<TTestFont>("Name", &TTestFont::name, &TTestFont::name, NoDefault{}),
                                        SetProperty<TTestFont>("Style", &TTestFont::style, &TTestFont::style,
                                                               {{"fsBold", fsBold}, {"fsItalic", fsItalic}, {"fsUnderline", fsUnderline}},
                                                               DefaultValue(std::uint8_t{0})),
                                    },
                                    {}};
        return info;
    }
};

// Publishes what the platform's controls publish: Tag (from TComponent), Left, Top, Cursor, Hint.
class TTestBase : public TComponent {
public:
    using TComponent::TComponent;

    // Left and Top are published without a default, whereas Cursor and Hint below have one that
    // equals their initial value.
    std::int32_t left = 0;
    std::int32_t top = 0;
    TCursor cursor = crDefault;
    std::string hint;
    // Public but not published here; TTestLink publishes them.
    std::string caption;
    bool enabled = true;

    // Static, so that a derived class can name it as its base and the registry can take it without
    // an object. Building a derived table calls this first, which settles the order of
    // initialisation.
    static const ClassInfo& StaticClassInfo() {
        // With an empty create function the class can be registered and found, but a description
        // that asks for it gets an error.
        static const ClassInfo info{"TTestBase",
                                    &TComponent::StaticClassInfo(),
                                    {
                                        IntegerProperty<TTestBase>("Left", &TTestBase::left, &TTestBase::left, NoDefault{}),
                                        IntegerProperty<TTestBase>("Top", &TTestBase::top, &TTestBase::top, NoDefault{}),
                                        CursorProperty<TTestBase>("Cursor", &TTestBase::cursor, &TTestBase::cursor, DefaultValue(crDefault)),
                                        StringProperty<TTestBase>("Hint", &TTestBase::hint, &TTestBase::hint, DefaultValue("")),
                                    },
                                    {}};
        return info;
    }
    // A derived class must override this. Otherwise its objects would report the base's table, and
    // lookups on them would miss the properties it adds.
    const ClassInfo& GetClassInfo() const override { return StaticClassInfo(); }
};

// Like the link label: its own properties around a Cursor published again after Link.
class TTestLink : public TTestBase {
public:
    using TTestBase::TTestBase;

    TTestFont font;
    // While this is true the Font property counts as not stored. It is not published itself, so a
    // description cannot change it.
    bool parentFont = false;
    std::string link;
    TColor enterColor = clBlack;

    static const ClassInfo& StaticClassInfo() {
        // Caption and Enabled are fields of TTestBase that become properties here. The order
        // matters to the tests: Cursor must be at index 4, after Link, and in the full list it
        // takes the place it has in the base. The create function returns a new object that
        // belongs to the given owner.
        static const ClassInfo info{
            "TTestLink",
            &TTestBase::StaticClassInfo(),
            {
                ObjectProperty<TTestLink>("Font", &TTestLink::font, StoredIf<TTestLink>{[](const TTestLink& l) { return !l.parentFont; }}),
                StringProperty<TTestLink>("Caption", &TTestLink::caption, &TTestLink::caption, DefaultValue("")),
                BooleanProperty<TTestLink>("Enabled", &TTestLink::enabled, &TTestLink::enabled, DefaultValue(true)),
                StringProperty<TTestLink>("Link", &TTestLink::link, &TTestLink::link, NoDefault{}),
                CursorProperty<TTestLink>("Cursor", &TTestLink::cursor, &TTestLink::cursor, DefaultValue(crDefault)),
                ColorProperty<TTestLink>("EnterColor", &TTestLink::enterColor, &TTestLink::enterColor, NoDefault{}),
            },
            [](TComponent* owner) -> TComponent* { return new TTestLink(owner); }};
        return info;
    }
    const ClassInfo& GetClassInfo() const override { return StaticClassInfo(); }
};

// One published property of every remaining kind.
class TTestButton : public TTestBase {
public:
    using TTestBase::TTestBase;

    TTestKind kind = tkPlain;
    // A mask of the two set elements, opFirst as 1 and opSecond as 2, so values from 0 to 3 can
    // come from a description.
    std::uint8_t options = 0;
    std::vector<std::uint8_t> data;
    // Sixteen bits wide, so the property refuses values outside -32768 to 32767 instead of cutting
    // them off; 40000 is the tests' example.
    std::int16_t shortValue = 0;
    // The two events have different types. A method fits one of them by its type as well as its
    // name, so ButtonClick can be bound here but not to onMouseDown.
    TNotifyEvent onClick;
    TMouseEvent onMouseDown;

    static const ClassInfo& StaticClassInfo() {
        // Defaults repeat the initial values of the fields above, so the two have to be changed
        // together. Data and the two events take no default argument.
        static const ClassInfo info{
            "TTestButton",
            &TTestBase::StaticClassInfo(),
            {
                EnumProperty<TTestButton>("Kind", &TTestButton::kind, &TTestButton::kind,
                                          {{"tkPlain", tkPlain}, {"tkDefault", tkDefault}, {"tkCancel", tkCancel}}, DefaultValue(tkPlain)),
                SetProperty<TTestButton>("Options", &TTestButton::options, &TTestButton::options, {{"opFirst", 1}, {"opSecond", 2}},
                                         DefaultValue(std::uint8_t{0})),
                BinaryProperty<TTestButton>("Data", &TTestButton::data, &TTestButton::data),
                IntegerProperty<TTestButton>("Short", &TTestButton::shortValue, &TTestButton::shortValue, DefaultValue(0)),
                EventProperty<TTestButton>("OnClick", &TTestButton::onClick, &TTestButton::onClick),
                EventProperty<TTestButton>("OnMouseDown", &TTestButton::onMouseDown, &TTestButton::onMouseDown),
            },
            [](TComponent* owner) -> TComponent* { return new TTestButton(owner); }};
        return info;
    }
    const ClassInfo& GetClassInfo() const override { return StaticClassInfo(); }
};

// The root: owns what the description creates, publishes handlers and two fields, and records
// the reader's notifications.
class TTestForm : public TTestBase, public DescriptionRoot {
public:
    // The first two handlers capture this, so the form has to stay at its address and outlive a
    // component that may call them. Each entry is wrapped in its event type, which is kept in the
    // TMethod and lets a mismatch be detected on binding.
    TTestForm() : TTestBase(nullptr) {
        methods_.emplace_back("FormCreate", TNotifyEvent([this](TObject*) { ++created; }));
        methods_.emplace_back("ButtonClick", TNotifyEvent([this](TObject* sender) { lastClickSender = sender; }));
        methods_.emplace_back("FormMouseDown", TMouseEvent([](TObject*, TMouseButton, TShiftState, std::int32_t, std::int32_t) {}));
    }

    TTestFont font;
    TColor color = clBtnFace;
    TNotifyEvent onCreate;
    // These do not own anything: the component belongs to the form's component list, and the
    // pointer stays null until a description creates an object of that name.
    TTestLink* Link1 = nullptr;
    TTestButton* Button1 = nullptr;

    int created = 0;
    TObject* lastClickSender = nullptr;
    std::vector<std::string> notifications;

    static const ClassInfo& StaticClassInfo() {
        // There is no create function because the caller builds the form and hands it to the
        // loader. For the same reason TestRegistry does not list it.
        static const ClassInfo info{"TTestForm",
                                    &TTestBase::StaticClassInfo(),
                                    {
                                        StringProperty<TTestForm>("Caption", &TTestForm::caption, &TTestForm::caption, NoDefault{}),
                                        ColorProperty<TTestForm>("Color", &TTestForm::color, &TTestForm::color, DefaultValue(clBtnFace)),
                                        ObjectProperty<TTestForm>("Font", &TTestForm::font),
                                        EventProperty<TTestForm>("OnCreate", &TTestForm::onCreate, &TTestForm::onCreate),
                                    },
                                    {}};
        return info;
    }
    const ClassInfo& GetClassInfo() const override { return StaticClassInfo(); }

    // The second argument is ignored, so a component nested in another one is owned by the form as
    // well. The check comes first because the create function is empty for a class such as
    // TTestBase.
    DescribedComponent& CreateOwnedComponent(const ClassInfo& info, DescribedComponent&) override {
        if (!info.create) throw Exception(info.name + " cannot be created");
        return *info.create(this);
    }
    // Names must match exactly; null means there is no such method. The result points into
    // methods_, which is filled in the constructor and not changed afterwards, so it stays valid
    // as long as the form does.
    const TMethod* FindMethod(const std::string& name) const override {
        for (const auto& [methodName, method] : methods_)
            if (methodName == name) return &method;
        return nullptr;
    }
    // False means that the form has no field of this name, which is not an error: Spare is loaded
    // that way. A field whose type does not match is reported by an exception instead.
    bool AssignField(const std::string& name, DescribedComponent& component) override {
        if (name == "Link1") return Assign(Link1, component);
        if (name == "Button1") return Assign(Button1, component);
        return false;
    }

    void SetLoading(bool loading) override {
        TTestBase::SetLoading(loading);
        // The name is taken at the moment of the call. At the start of a load it is still empty,
        // so the entry reads " loading"; by the end it reads "Form1 loaded state off".
        notifications.push_back(Name() + (loading ? " loading" : " loaded state off"));
    }
    void Loaded() override {
        TTestBase::Loaded();
        notifications.push_back(Name() + " Loaded");
        // Adds entries only if a component is still loading when the form is told Loaded, which
        // makes a wrong order show up in the list the tests compare.
        for (int i = 0; i < ComponentCount(); ++i)
            if (Components(i)->ComponentState().Contains(csLoading)) notifications.push_back(Components(i)->Name() + " still loading");
    }

private:
    template <class T>
    static bool Assign(T*& field, DescribedComponent& component) {
        // The cast runs before the assignment, so if it throws the field keeps its old value. A
        // TTestButton named Link1 ends here, as that field needs a TTestLink.
        field = &CheckedCast<T>(&component);
        return true;
    }

    // Filled once by the constructor. Adding entries later could move the elements and leave
    // pointers returned by FindMethod dangling.
    std::vector<std::pair<std::string, TMethod>> methods_;
};

// An inline function with a local static gives one registry to all the test files that include
// this header. The class tables are built while it is being filled, so they are destroyed after it
// and its entries stay valid throughout.
inline ClassRegistry& TestRegistry() {
    static ClassRegistry registry = [] {
        ClassRegistry r;
        r.Register(TTestLink::StaticClassInfo());
        r.Register(TTestButton::StaticClassInfo());
        r.Register(TTestBase::StaticClassInfo());  // registered but not creatable
        return r;
    }();
    return registry;
}

}  // namespace description_test
