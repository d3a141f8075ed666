/*
 * Converts parsed property values, which carry a kind tag, to plain C++ values and back. The To
 * functions check the kind before they touch the matching field and throw an EPropertyError when
 * it does not fit; the From functions set the kind and the one field that belongs to it. Named
 * integers and sets are resolved through tables the caller passes in, searched from the front, so
 * the first match wins. No function changes shared state, so they may be called in any order.
 */
#include "platform/streaming/PropertyConversions.h"

#include <algorithm>

using namespace std::string_literals;

namespace property_conversion {

namespace {

// Counted in chars of the stored text; Describe marks anything longer with an ellipsis.
constexpr std::size_t kDescribedTextLength = 24;

// Order matters if two names ever share a value: FromNamedInteger writes back the earlier one.
constexpr NamedInteger kColorNames[] = {
    {"clBlack", clBlack},   {"clMaroon", clMaroon},   {"clGreen", clGreen},   {"clNavy", clNavy},
    {"clRed", clRed},       {"clLime", clLime},       {"clBlue", clBlue},     {"clYellow", clYellow},
    {"clFuchsia", clFuchsia}, {"clAqua", clAqua},     {"clGray", clGray},     {"clSilver", clSilver},
    {"clWhite", clWhite},   {"clWindowText", clWindowText}, {"clWindow", clWindow}, {"clBtnFace", clBtnFace},
    {"clBtnText", clBtnText}, {"clNone", clNone},
};

constexpr NamedInteger kCursorNames[] = {
    {"crDefault", crDefault}, {"crArrow", crArrow}, {"crIBeam", crIBeam}, {"crHandPoint", crHandPoint},
};

// Being noreturn lets ToBoolean end with this call and no return statement.
[[noreturn]] void Expected(std::string_view what, const PropertyValue& value) {
    throw EPropertyError("expected "s + std::string(what) + ", not " + Describe(value));
}

// Serves NamedInteger and SetElement alike, since it needs only a name member. The views point
// into the table, which outlives the call.
template <class Named>
std::string ListNamesOf(std::span<const Named> table) {
    std::vector<std::string_view> names;
    for (const Named& entry : table) names.push_back(entry.name);
    return ListNames(names);
}

}  // namespace

std::string Describe(const PropertyValue& value) {
    switch (value.kind) {
        case PropertyValue::Kind::Integer: return std::to_string(value.integer);
        case PropertyValue::Kind::Identifier: return "'" + value.text + "'";
        case PropertyValue::Kind::String: {
            std::string shown = value.text.substr(0, kDescribedTextLength);
            // Control characters would break the one-line message.
            std::replace_if(shown.begin(), shown.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; }, '?');
            // The length test uses the full text, not the shortened copy: 24 chars are shown
            // whole, 25 become the first 24 followed by three dots.
            return "the string '" + shown + (value.text.size() > kDescribedTextLength ? "...'" : "'");
        }
        case PropertyValue::Kind::Set: return "a set";
        case PropertyValue::Kind::Binary: return "binary data";
    }
    // Reached only by a kind outside the cases above; it keeps every path returning a string.
    return "a value";
}

std::int64_t ToInteger(const PropertyValue& value, std::int64_t min, std::int64_t max) {
    if (value.kind != PropertyValue::Kind::Integer) Expected("an integer", value);
    // Both limits are inclusive: with 0 to 255, 255 passes and 256 throws.
    if (value.integer < min || value.integer > max)
        throw EPropertyError("value "s + std::to_string(value.integer) + " is out of range (" + std::to_string(min) + " to " +
                             std::to_string(max) + ")");
    return value.integer;
}

// The match is exact, case included, so the identifier true fails with "expected True or False,
// not 'true'".
bool ToBoolean(const PropertyValue& value) {
    if (value.kind == PropertyValue::Kind::Identifier) {
        if (value.text == "True") return true;
        if (value.text == "False") return false;
    }
    Expected("True or False", value);
}

std::string ToText(const PropertyValue& value) {
    if (value.kind != PropertyValue::Kind::String) Expected("a string", value);
    return value.text;
}

// The wording in what is used only for the error message; the identifier itself is not checked
// against any list.
std::string ToIdentifier(const PropertyValue& value, std::string_view what) {
    if (value.kind != PropertyValue::Kind::Identifier) Expected(what, value);
    return value.text;
}

// A name yields its table value as it stands; min and max apply only to a plain integer.
std::int64_t ToNamedInteger(const PropertyValue& value, std::span<const NamedInteger> names, std::int64_t min, std::int64_t max) {
    if (value.kind == PropertyValue::Kind::Identifier) {
        auto found = std::find_if(names.begin(), names.end(), [&](const NamedInteger& n) { return n.name == value.text; });
        if (found == names.end())
            throw EPropertyError("unknown value '" + value.text + "' (expected an integer or " + ListNamesOf(names) + ")");
        return found->value;
    }
    // Tested here, although ToInteger tests the kind too, so that the message also lists the
    // accepted names.
    if (value.kind != PropertyValue::Kind::Integer) Expected("an integer or "s + ListNamesOf(names), value);
    return ToInteger(value, min, max);
}

// Elements are combined with OR, so order and repeats do not matter: masks 1 and 4 give 5, and an
// empty set gives 0. One unknown name rejects the whole set.
std::uint64_t ToSetMask(const PropertyValue& value, std::span<const SetElement> elements) {
    if (value.kind != PropertyValue::Kind::Set) Expected("a set in []", value);
    std::uint64_t mask = 0;
    for (const std::string& item : value.items) {
        auto found = std::find_if(elements.begin(), elements.end(), [&](const SetElement& e) { return e.name == item; });
        if (found == elements.end())
            throw EPropertyError("unknown set element '" + item + "' (expected " + ListNamesOf(elements) + ")");
        mask |= found->mask;
    }
    return mask;
}

std::vector<std::uint8_t> ToBytes(const PropertyValue& value) {
    if (value.kind != PropertyValue::Kind::Binary) Expected("binary data in {}", value);
    return value.bytes;
}

PropertyValue FromInteger(std::int64_t value) {
    PropertyValue v;
    v.kind = PropertyValue::Kind::Integer;
    v.integer = value;
    return v;
}

PropertyValue FromBoolean(bool value) { return FromIdentifier(value ? "True" : "False"); }

PropertyValue FromText(std::string text) {
    PropertyValue v;
    v.kind = PropertyValue::Kind::String;
    v.text = std::move(text);
    return v;
}

PropertyValue FromIdentifier(std::string identifier) {
    PropertyValue v;
    v.kind = PropertyValue::Kind::Identifier;
    v.text = std::move(identifier);
    return v;
}

// A value without a name falls back to the integer form, which ToNamedInteger accepts again if it
// lies within the caller's limits.
PropertyValue FromNamedInteger(std::int64_t value, std::span<const NamedInteger> names) {
    auto found = std::find_if(names.begin(), names.end(), [&](const NamedInteger& n) { return n.value == value; });
    return found == names.end() ? FromInteger(value) : FromIdentifier(std::string(found->name));
}

PropertyValue FromSetMask(std::uint64_t mask, std::span<const SetElement> elements) {
    PropertyValue v;
    v.kind = PropertyValue::Kind::Set;
    // An element counts only when all its bits are present: mask 5 contains elements 1 and 4, but
    // not one with mask 3, as 5 & 3 is 1. A zero mask would pass that test for every value, so it
    // is skipped. Bits no element covers leave no trace in the result.
    for (const SetElement& element : elements)
        if (element.mask != 0 && (mask & element.mask) == element.mask) v.items.emplace_back(element.name);
    return v;
}

PropertyValue FromBytes(std::vector<std::uint8_t> bytes) {
    PropertyValue v;
    v.kind = PropertyValue::Kind::Binary;
    v.bytes = std::move(bytes);
    return v;
}

// The prefix appears only for two or more names; a single name stands alone and an empty list
// gives an empty string.
std::string ListNames(std::span<const std::string_view> names) {
    std::string list = names.size() > 1 ? "one of " : "";
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0) list += ", ";
        list += names[i];
    }
    return list;
}

// Both spans view constant arrays that live as long as the program, so callers may keep them.
std::span<const NamedInteger> ColorNames() { return kColorNames; }
std::span<const NamedInteger> CursorNames() { return kCursorNames; }

}  // namespace property_conversion
