// Feeds arbitrary text to the form description reader. Every input must either load or throw
// EReadError; one that loads must be written back to a text that loads to the same written text.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/streaming/ClassRegistry.h"
#include "platform/streaming/DescribedComponent.h"
#include "platform/streaming/DescriptionRoot.h"
#include "platform/streaming/DescriptionWriter.h"
#include "platform/streaming/FormLoader.h"
#include "platform/streaming/PropertyBuilders.h"

namespace {

enum class TFuzzKind { fkOne, fkTwo, fkThree };

// A nested object rather than a component: it has no name or children, and is reached only through
// the Font property of a control.
class TFuzzFont : public TPersistent {
public:
    TColor color = clWindowText;
    std::int32_t height = 0;
    std::string name;
    // One bit per set element: fsBold together with fsUnderline is 1 + 4 = 5.
    std::uint8_t style = 0;

    const ClassInfo& GetClassInfo() const override {
        static const ClassInfo info{"TFuzzFont",
                                    nullptr,
                                    {
                                        ColorProperty<TFuzzFont>("Color", &TFuzzFont::color, &TFuzzFont::color, DefaultValue(clWindowText)),
                                        IntegerProperty<TFuzzFont>("Height", &TFuzzFont::height, &TFuzzFont::height, NoDefault{}),
                                        StringProperty<TFuzzFont>("Name", &TFuzzFont::name, &TFuzzFont::name, DefaultValue("")),
                                        SetProperty<TFuzzFont>("Style", &TFuzzFont::style, &TFuzzFont::style,
                                                               {{"fsBold", 1}, {"fsItalic", 2}, {"fsUnderline", 4}}, DefaultValue(0)),
                                    },
                                    {}};
        return info;
    }
};

// Owns the components nested inside it, so that they are written back where they were read.
class TFuzzComponent : public DescribedComponent {
public:
    // Not in the property list; the name travels through DescribedName and SetDescribedName
    // instead.
    std::string name;
    // The starting values here and in the classes below equal the defaults stated in their class
    // infos, so a property that a text leaves out still stands at its stated default. Change both
    // together.
    std::int32_t tag = 0;
    std::int32_t left = 0;
    TCursor cursor = crDefault;
    std::string hint;
    // Holding pointers keeps each component at its address when the vector grows, which the
    // references returned by CreateOwnedComponent and the form's Edit1 and Button1 rely on.
    std::vector<std::unique_ptr<TFuzzComponent>> children;

    // Available without an instance, for registration and for linking a derived class to its
    // parent. There is one object per class, so its address identifies the class.
    static const ClassInfo& StaticClassInfo() {
        static const ClassInfo info{"TFuzzComponent",
                                    nullptr,
                                    {
                                        IntegerProperty<TFuzzComponent>("Tag", &TFuzzComponent::tag, &TFuzzComponent::tag, DefaultValue(0)),
                                        IntegerProperty<TFuzzComponent>("Left", &TFuzzComponent::left, &TFuzzComponent::left, NoDefault{}),
                                        CursorProperty<TFuzzComponent>("Cursor", &TFuzzComponent::cursor, &TFuzzComponent::cursor,
                                                                       DefaultValue(crDefault)),
                                        StringProperty<TFuzzComponent>("Hint", &TFuzzComponent::hint, &TFuzzComponent::hint, DefaultValue("")),
                                    },
                                    {}};
        return info;
    }
    // Each class overrides this, so a component held through a base pointer still reports its own
    // class.
    const ClassInfo& GetClassInfo() const override { return StaticClassInfo(); }

    std::string DescribedName() const override { return name; }
    void SetDescribedName(const std::string& newName) override { name = newName; }
    // Lists the children in the order they were created, without passing on ownership. A changing
    // order would make the two written texts differ.
    std::vector<const DescribedComponent*> DescribedChildren() const override {
        std::vector<const DescribedComponent*> list;
        for (const auto& child : children) list.push_back(child.get());
        return list;
    }
};

// Adds the property kinds the base lacks (object, boolean, enumeration, set, binary data and
// events), so that one class takes a text through all of them.
class TFuzzControl : public TFuzzComponent {
public:
    TFuzzFont font;
    // The storing condition given with Font reads this flag: it holds only while the flag is
    // false.
    bool parentFont = false;
    std::string caption;
    bool enabled = true;
    TFuzzKind kind = TFuzzKind::fkOne;
    std::uint8_t options = 0;
    std::vector<std::uint8_t> data;
    // Narrower than the other integers: 40000 fits tag but not this member, so a text can offer a
    // number that is out of range here.
    std::int16_t small = 0;
    // The three events have different handler signatures, and FindMethod offers one method for
    // each.
    TNotifyEvent onClick;
    TMouseEvent onMouseDown;
    TMouseMoveEvent onMouseMove;

    // Cursor is listed here and in the parent, both times for the same member, so reading and
    // writing meet a property declared twice along one chain of classes.
    static const ClassInfo& StaticClassInfo() {
        static const ClassInfo info{
            "TFuzzControl",
            &TFuzzComponent::StaticClassInfo(),
            {
                ObjectProperty<TFuzzControl>("Font", &TFuzzControl::font,
                                             StoredIf<TFuzzControl>{[](const TFuzzControl& c) { return !c.parentFont; }}),
                BooleanProperty<TFuzzControl>("ParentFont", &TFuzzControl::parentFont, &TFuzzControl::parentFont, DefaultValue(false)),
                StringProperty<TFuzzControl>("Caption", &TFuzzControl::caption, &TFuzzControl::caption, NoDefault{}),
                BooleanProperty<TFuzzControl>("Enabled", &TFuzzControl::enabled, &TFuzzControl::enabled, DefaultValue(true)),
                CursorProperty<TFuzzControl>("Cursor", &TFuzzControl::cursor, &TFuzzControl::cursor, DefaultValue(crDefault)),
                EnumProperty<TFuzzControl>("Kind", &TFuzzControl::kind, &TFuzzControl::kind,
                                           {{"fkOne", TFuzzKind::fkOne}, {"fkTwo", TFuzzKind::fkTwo}, {"fkThree", TFuzzKind::fkThree}},
                                           DefaultValue(TFuzzKind::fkOne)),
                SetProperty<TFuzzControl>("Options", &TFuzzControl::options, &TFuzzControl::options, {{"opA", 1}, {"opB", 2}, {"opC", 4}},
                                          DefaultValue(0)),
                BinaryProperty<TFuzzControl>("Data", &TFuzzControl::data, &TFuzzControl::data),
                IntegerProperty<TFuzzControl>("Small", &TFuzzControl::small, &TFuzzControl::small, DefaultValue(0)),
                EventProperty<TFuzzControl>("OnClick", &TFuzzControl::onClick, &TFuzzControl::onClick),
                EventProperty<TFuzzControl>("OnMouseDown", &TFuzzControl::onMouseDown, &TFuzzControl::onMouseDown),
                EventProperty<TFuzzControl>("OnMouseMove", &TFuzzControl::onMouseMove, &TFuzzControl::onMouseMove),
            },
            {}};
        return info;
    }
    const ClassInfo& GetClassInfo() const override { return StaticClassInfo(); }
};

// Plays two parts during loading: it is the outermost component, with its own properties and
// children, and the root that creates nested components, looks up event methods and takes named
// components into its fields.
class TFuzzForm : public TFuzzControl, public DescriptionRoot {
public:
    // These point at components owned by some children list in the tree, and stay null when no
    // component was assigned to them.
    TFuzzControl* Edit1 = nullptr;
    TFuzzControl* Button1 = nullptr;

    // Adds no properties of its own; everything a form can carry comes through the parent chain.
    static const ClassInfo& StaticClassInfo() {
        static const ClassInfo info{"TFuzzForm", &TFuzzControl::StaticClassInfo(), {}, {}};
        return info;
    }
    const ClassInfo& GetClassInfo() const override { return StaticClassInfo(); }

    DescribedComponent& CreateOwnedComponent(const ClassInfo& info, DescribedComponent& parent) override {
        // The parent may be the form itself or any component nested in it, since both derive from
        // TFuzzComponent; only that class has a list to own the new child.
        auto* container = dynamic_cast<TFuzzComponent*>(&parent);
        if (container == nullptr) throw Exception("no container");
        std::unique_ptr<TFuzzComponent> created;
        // Classes are told apart by the address of their info, not by name. TFuzzForm matches
        // neither test and ends in the exception.
        if (&info == &TFuzzControl::StaticClassInfo())
            created = std::make_unique<TFuzzControl>();
        else if (&info == &TFuzzComponent::StaticClassInfo())
            created = std::make_unique<TFuzzComponent>();
        else
            throw Exception(info.name + " cannot be created");
        // The move leaves the local pointer empty, so the result has to be taken from the list.
        container->children.push_back(std::move(created));
        return *container->children.back();
    }

    // Returns null for an unknown name. The methods are static because the caller receives
    // pointers to them, and their bodies are empty because no event is fired here. The common
    // TMethod type lets a text name a method whose signature does not suit the event.
    const TMethod* FindMethod(const std::string& methodName) const override {
        static const TMethod click = TNotifyEvent([](TObject*) {});
        static const TMethod down = TMouseEvent([](TObject*, TMouseButton, TShiftState, std::int32_t, std::int32_t) {});
        static const TMethod move = TMouseMoveEvent([](TObject*, TShiftState, std::int32_t, std::int32_t) {});
        if (methodName == "Click") return &click;
        if (methodName == "MouseDown") return &down;
        if (methodName == "MouseMove") return &move;
        return nullptr;
    }

    bool AssignField(const std::string& fieldName, DescribedComponent& component) override {
        // Chooses the address of the member, so that one assignment serves both fields.
        TFuzzControl** field = fieldName == "Edit1" ? &Edit1 : fieldName == "Button1" ? &Button1 : nullptr;
        // Leaves before the cast, so a component with another name may be of any class; one named
        // Edit1 or Button1 has to be a TFuzzControl.
        if (field == nullptr) return false;
        *field = &CheckedCast<TFuzzControl>(&component);
        return true;
    }
};

// Built on the first input and shared by all later ones, which keeps each run short.
const ClassRegistry& Registry() {
    static const ClassRegistry registry = [] {
        ClassRegistry r;
        r.Register(TFuzzComponent::StaticClassInfo());
        r.Register(TFuzzControl::StaticClassInfo());
        r.Register(TFuzzForm::StaticClassInfo());  // known, but never created as a child
        return r;
    }();
    return registry;
}

}  // namespace

// Called by libFuzzer once per input. Loads the text into a fresh form, writes it out, loads that
// into a second form and writes again; the two written texts must match.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The input has no terminating zero, so the view carries its length.
    std::string_view text(reinterpret_cast<const char*>(data), size);
    // One loader serves both loads, so anything the first leaves behind in it can show up in the
    // second.
    FormLoader loader(Registry());
    TFuzzForm form;
    try {
        loader.Load(text, form);
    } catch (const EReadError&) {
        // A refusal is a normal outcome. An exception of an unrelated type is not caught and ends
        // the run as a crash.
        return 0;
    }

    // What loaded must survive writing and reading again unchanged.
    std::string written = DescriptionWriter::Write(form);
    // A new form, so that a value lost in writing cannot be hidden by what the first load set.
    TFuzzForm reread;
    try {
        loader.Load(written, reread);
    } catch (const EReadError&) {
        // The writer's own output was refused, which must count as a failure, unlike a refusal of
        // the raw input.
        __builtin_trap();
    }
    // Compares the two written texts and not the input, which may spell the same values
    // differently.
    if (DescriptionWriter::Write(reread) != written) __builtin_trap();
    return 0;
}
