#pragma once

// Builders for the published property tables of ClassInfo. Each takes the class T explicitly and
// an accessor pair: a getter (const member function, or a data member) and a setter (member
// function taking the value, or the same data member, which is then assigned directly), e.g.
//
//   IntegerProperty<TControl>("Left", &TControl::Left, &TControl::SetLeft, NoDefault{})
//   StringProperty<TLnkLabel>("Link", &TLnkLabel::FLink, &TLnkLabel::FLink, NoDefault{})
//   ObjectProperty<T>("Font", [](T& c) { return c.Font(); }, StoredIf<T>{[](const T& c) { return !c.ParentFont(); }})
//   EventProperty<TButton>("OnClick", &TButton::OnClick, &TButton::OnClick)
//
// The storage rule says when a writer writes the property: DefaultValue(v) where the value
// differs from v, NoDefault{} always, StoredIf<T>(predicate) where the predicate holds.

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "platform/streaming/DescriptionRoot.h"
#include "platform/streaming/PropertyConversions.h"
#include "platform/base/TPersistent.h"

template <class V>
struct DefaultValue {
    // A constructor rather than an aggregate, so that DefaultValue(0) deduces on every compiler.
    constexpr explicit DefaultValue(V v) : value(std::move(v)) {}
    V value;
};
template <class V>
DefaultValue(V) -> DefaultValue<V>;

struct NoDefault {};

template <class T>
struct StoredIf {
    std::function<bool(const T&)> predicate;
};

// One identifier of an enumerated property.
template <class E>
struct EnumName {
    std::string_view name;
    E value;
};

// How a set value is seen as a bit mask. Works for integers and for types with a `bits` member
// (TBorderIcons); specialise it for other set types.
template <class V>
struct SetMaskOf {
    static std::uint64_t ToMask(const V& v) { return static_cast<std::uint64_t>(v.bits); }
    static V FromMask(std::uint64_t mask) {
        V v{};
        v.bits = static_cast<decltype(v.bits)>(mask);
        return v;
    }
};
template <class V>
    requires std::is_integral_v<V>
struct SetMaskOf<V> {
    static std::uint64_t ToMask(V v) { return static_cast<std::uint64_t>(v); }
    static V FromMask(std::uint64_t mask) { return static_cast<V>(mask); }
};

// The name an event type has in error messages.
template <class Event>
constexpr std::string_view EventTypeName() {
    if constexpr (std::is_same_v<Event, TNotifyEvent>) return "TNotifyEvent";
    else if constexpr (std::is_same_v<Event, TMouseEvent>) return "TMouseEvent";
    else return "TMouseMoveEvent";
}
inline std::string_view EventTypeName(const TMethod& method) {
    return std::visit([](const auto& handler) { return EventTypeName<std::remove_cvref_t<decltype(handler)>>(); }, method);
}

namespace property_detail {

template <class T, class Getter>
using ValueOf = std::remove_cvref_t<std::invoke_result_t<const Getter&, const T&>>;

template <class T>
const T& Target(const TPersistent& object) {
    if (auto* t = dynamic_cast<const T*>(&object)) return *t;
    throw EPropertyError("the property belongs to another class than " + object.GetClassInfo().name);
}
template <class T>
T& Target(TPersistent& object) {
    return const_cast<T&>(Target<T>(static_cast<const TPersistent&>(object)));
}

template <class T, class Setter, class V>
void Assign(T& target, const Setter& setter, V&& value) {
    if constexpr (std::is_member_object_pointer_v<Setter>)
        target.*setter = std::forward<V>(value);
    else
        std::invoke(setter, target, std::forward<V>(value));
}

template <class T, class Getter, class Rule>
std::function<bool(const TPersistent&)> MakeStored(Getter getter, Rule rule) {
    if constexpr (std::is_same_v<Rule, NoDefault>) {
        return [](const TPersistent&) { return true; };
    } else if constexpr (std::is_same_v<Rule, StoredIf<T>>) {
        return [predicate = std::move(rule.predicate)](const TPersistent& object) { return predicate(Target<T>(object)); };
    } else {
        using V = ValueOf<T, Getter>;
        return [getter, defaultValue = V(rule.value)](const TPersistent& object) {
            return !(std::invoke(getter, Target<T>(object)) == defaultValue);
        };
    }
}

// A value property from its accessors and its two conversions (value -> parsed, parsed -> value).
template <class T, class Getter, class Setter, class Rule, class ToParsed, class FromParsed>
PropertyInfo ValueProperty(std::string name, Getter getter, Setter setter, Rule rule, ToParsed toParsed, FromParsed fromParsed) {
    PropertyInfo info;
    info.name = std::move(name);
    info.read = [getter, toParsed](const TPersistent& object) { return toParsed(std::invoke(getter, Target<T>(object))); };
    info.write = [setter, fromParsed](TPersistent& object, const PropertyValue& value, const LoadContext&) {
        Assign(Target<T>(object), setter, fromParsed(value));
    };
    info.stored = MakeStored<T>(getter, std::move(rule));
    return info;
}

}  // namespace property_detail

template <class T, class Getter, class Setter, class Rule>
PropertyInfo IntegerProperty(std::string name, Getter getter, Setter setter, Rule rule) {
    using V = property_detail::ValueOf<T, Getter>;
    static_assert(std::is_integral_v<V> && !std::is_same_v<V, bool>, "an integer property needs an integer type");
    return property_detail::ValueProperty<T>(
        std::move(name), getter, setter, std::move(rule),
        [](V v) { return property_conversion::FromInteger(static_cast<std::int64_t>(v)); },
        [](const PropertyValue& value) {
            return static_cast<V>(property_conversion::ToInteger(value, std::numeric_limits<V>::min(), std::numeric_limits<V>::max()));
        });
}

template <class T, class Getter, class Setter, class Rule>
PropertyInfo BooleanProperty(std::string name, Getter getter, Setter setter, Rule rule) {
    return property_detail::ValueProperty<T>(std::move(name), getter, setter, std::move(rule), property_conversion::FromBoolean,
                                             property_conversion::ToBoolean);
}

template <class T, class Getter, class Setter, class Rule>
PropertyInfo StringProperty(std::string name, Getter getter, Setter setter, Rule rule) {
    return property_detail::ValueProperty<T>(
        std::move(name), getter, setter, std::move(rule), [](const std::string& s) { return property_conversion::FromText(s); },
        property_conversion::ToText);
}

// An integer that may be spelled by one of `names` and is written by its name where it has one.
template <class T, class Getter, class Setter, class Rule>
PropertyInfo NamedIntegerProperty(std::string name, Getter getter, Setter setter, std::vector<NamedInteger> names, Rule rule) {
    using V = property_detail::ValueOf<T, Getter>;
    static_assert(std::is_integral_v<V>, "a named integer property needs an integer type");
    return property_detail::ValueProperty<T>(
        std::move(name), getter, setter, std::move(rule),
        [names](V v) { return property_conversion::FromNamedInteger(static_cast<std::int64_t>(v), names); },
        [names](const PropertyValue& value) {
            return static_cast<V>(
                property_conversion::ToNamedInteger(value, names, std::numeric_limits<V>::min(), std::numeric_limits<V>::max()));
        });
}

// A TColor: a colour identifier (clBlue) or any 32-bit integer; written by name where it has one,
// otherwise as a signed 32-bit integer (system colours come out negative).
template <class T, class Getter, class Setter, class Rule>
PropertyInfo ColorProperty(std::string name, Getter getter, Setter setter, Rule rule) {
    static_assert(std::is_same_v<property_detail::ValueOf<T, Getter>, TColor>, "a colour property needs a TColor");
    return property_detail::ValueProperty<T>(
        std::move(name), getter, setter, std::move(rule),
        [](TColor c) {
            PropertyValue named = property_conversion::FromNamedInteger(c, property_conversion::ColorNames());
            if (named.kind == PropertyValue::Kind::Integer) named.integer = static_cast<std::int32_t>(c);
            return named;
        },
        [](const PropertyValue& value) {
            return static_cast<TColor>(property_conversion::ToNamedInteger(value, property_conversion::ColorNames(),
                                                                           property_conversion::kMinColorInteger,
                                                                           property_conversion::kMaxColorInteger));
        });
}

template <class T, class Getter, class Setter, class Rule>
PropertyInfo CursorProperty(std::string name, Getter getter, Setter setter, Rule rule) {
    static_assert(std::is_same_v<property_detail::ValueOf<T, Getter>, TCursor>, "a cursor property needs a TCursor");
    std::span<const NamedInteger> names = property_conversion::CursorNames();
    return NamedIntegerProperty<T>(std::move(name), getter, setter, std::vector<NamedInteger>(names.begin(), names.end()),
                                   std::move(rule));
}

// An enumeration, spelled only by the identifiers in `names`.
template <class T, class Getter, class Setter, class Rule, class E = property_detail::ValueOf<T, Getter>>
PropertyInfo EnumProperty(std::string name, Getter getter, Setter setter, std::vector<EnumName<E>> names, Rule rule) {
    auto toParsed = [names](E v) {
        for (const EnumName<E>& entry : names)
            if (entry.value == v) return property_conversion::FromIdentifier(std::string(entry.name));
        // A value outside the table cannot be spelled; its ordinal at least reads back as an error.
        return property_conversion::FromInteger(static_cast<std::int64_t>(v));
    };
    auto fromParsed = [names](const PropertyValue& value) {
        std::vector<std::string_view> spelled;
        for (const EnumName<E>& entry : names) spelled.push_back(entry.name);
        std::string identifier = property_conversion::ToIdentifier(value, property_conversion::ListNames(spelled));
        for (const EnumName<E>& entry : names)
            if (entry.name == identifier) return entry.value;
        throw EPropertyError("unknown value '" + identifier + "' (expected " + property_conversion::ListNames(spelled) + ")");
    };
    return property_detail::ValueProperty<T>(std::move(name), getter, setter, std::move(rule), toParsed, fromParsed);
}

// A set, spelled [a, b] with the identifiers in `elements`.
template <class T, class Getter, class Setter, class Rule>
PropertyInfo SetProperty(std::string name, Getter getter, Setter setter, std::vector<SetElement> elements, Rule rule) {
    using V = property_detail::ValueOf<T, Getter>;
    return property_detail::ValueProperty<T>(
        std::move(name), getter, setter, std::move(rule),
        [elements](const V& v) { return property_conversion::FromSetMask(SetMaskOf<V>::ToMask(v), elements); },
        [elements](const PropertyValue& value) { return SetMaskOf<V>::FromMask(property_conversion::ToSetMask(value, elements)); });
}

// Bytes spelled in hexadecimal between braces; by default stored when not empty.
template <class T, class Getter, class Setter, class Rule = StoredIf<T>>
PropertyInfo BinaryProperty(std::string name, Getter getter, Setter setter, Rule rule = {}) {
    if constexpr (std::is_same_v<Rule, StoredIf<T>>)
        if (!rule.predicate) rule.predicate = [getter](const T& t) { return !std::invoke(getter, t).empty(); };
    return property_detail::ValueProperty<T>(
        std::move(name), getter, setter, std::move(rule),
        [](const std::vector<std::uint8_t>& bytes) { return property_conversion::FromBytes(bytes); },
        property_conversion::ToBytes);
}

// An object-valued property (Font): the description sets the object's own properties by dotted
// names (Font.Color). `getter` gives the object as a pointer or reference from a non-const T.
// Written whenever the rule asks, each of the object's properties under its own rule.
template <class T, class Getter>
PropertyInfo ObjectProperty(std::string name, Getter getter, StoredIf<T> rule = {}) {
    PropertyInfo info;
    info.name = std::move(name);
    info.subobject = [getter](TPersistent& object) -> TPersistent* {
        auto&& sub = std::invoke(getter, property_detail::Target<T>(object));
        if constexpr (std::is_pointer_v<std::remove_cvref_t<decltype(sub)>>)
            return sub;
        else
            return &sub;
    };
    if (rule.predicate) info.stored = property_detail::MakeStored<T>(getter, std::move(rule));
    return info;
}

// An event, bound by the name of a published method of the description's root. The method must
// have the event's type. Written (as the method's name) where a handler bound by name is set.
template <class T, class Getter, class Setter>
PropertyInfo EventProperty(std::string name, Getter getter, Setter setter) {
    using Event = property_detail::ValueOf<T, Getter>;
    PropertyInfo info;
    info.name = name;
    info.read = [name](const TPersistent& object) { return property_conversion::FromIdentifier(object.BoundMethodName(name)); };
    info.write = [name, setter](TPersistent& object, const PropertyValue& value, const LoadContext& context) {
        std::string methodName = property_conversion::ToIdentifier(value, "a method name");
        if (context.root == nullptr) throw EPropertyError("there is no form whose method '" + methodName + "' it could name");
        const TMethod* method = context.root->FindMethod(methodName);
        if (method == nullptr) throw EPropertyError("unknown method '" + methodName + "'");
        const Event* handler = std::get_if<Event>(method);
        if (handler == nullptr)
            throw EPropertyError("method '" + methodName + "' is a " + std::string(EventTypeName(*method)) + ", not a " +
                                 std::string(EventTypeName<Event>()));
        T& target = property_detail::Target<T>(object);
        property_detail::Assign(target, setter, *handler);
        target.SetBoundMethodName(name, methodName);
    };
    info.stored = [name, getter](const TPersistent& object) {
        return static_cast<bool>(std::invoke(getter, property_detail::Target<T>(object))) && !object.BoundMethodName(name).empty();
    };
    return info;
}
