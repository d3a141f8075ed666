#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/base/TPersistent.h"

// An identifier that stands for an integer value of a property (clBlue, crHandPoint, DEFAULT_CHARSET).
struct NamedInteger {
    std::string_view name;
    std::int64_t value = 0;
};

// One element of a set property and its bit in the set's mask. Enumerations whose values are
// masks (TBorderIcon) can be given directly.
struct SetElement {
    std::string_view name;
    std::uint64_t mask = 0;

    constexpr SetElement(std::string_view elementName, std::uint64_t elementMask) : name(elementName), mask(elementMask) {}
    template <class E>
        requires std::is_enum_v<E>
    constexpr SetElement(std::string_view elementName, E element) : name(elementName), mask(static_cast<std::uint64_t>(element)) {}
};

// Checked conversions between parsed values and property values. Every failure is an
// EPropertyError whose message says what was expected; the reader adds the line and property.
namespace property_conversion {

// A short rendering of a value for error messages.
std::string Describe(const PropertyValue& value);

std::int64_t ToInteger(const PropertyValue& value, std::int64_t min, std::int64_t max);
bool ToBoolean(const PropertyValue& value);
std::string ToText(const PropertyValue& value);
std::string ToIdentifier(const PropertyValue& value, std::string_view what);
// An identifier from `names` or an integer in [min, max].
std::int64_t ToNamedInteger(const PropertyValue& value, std::span<const NamedInteger> names, std::int64_t min, std::int64_t max);
std::uint64_t ToSetMask(const PropertyValue& value, std::span<const SetElement> elements);
std::vector<std::uint8_t> ToBytes(const PropertyValue& value);

PropertyValue FromInteger(std::int64_t value);
PropertyValue FromBoolean(bool value);
PropertyValue FromText(std::string text);
PropertyValue FromIdentifier(std::string identifier);
// The value's name where it has one, the integer otherwise.
PropertyValue FromNamedInteger(std::int64_t value, std::span<const NamedInteger> names);
// The elements present in `mask`, in the order of `elements`.
PropertyValue FromSetMask(std::uint64_t mask, std::span<const SetElement> elements);
PropertyValue FromBytes(std::vector<std::uint8_t> bytes);

// "one of a, b, c" for messages.
std::string ListNames(std::span<const std::string_view> names);

// The colour and cursor identifiers the platform knows.
std::span<const NamedInteger> ColorNames();
std::span<const NamedInteger> CursorNames();

// What a colour property accepts as an integer: any 32-bit pattern, signed or unsigned.
inline constexpr std::int64_t kMinColorInteger = INT32_MIN;
inline constexpr std::int64_t kMaxColorInteger = UINT32_MAX;

}  // namespace property_conversion
