#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "platform/base/Types.h"

class TObject {
public:
    virtual ~TObject() = default;
};

class TPersistent;
class TComponent;
class DescriptionRoot;

// The platform's errors. Every error raised inside an event handler reaches the application's
// handler, which shows Message() and carries on.
class Exception : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
    std::string Message() const { return what(); }
};
class EInvalidCast : public Exception {
public:
    EInvalidCast() : Exception("Invalid class typecast") {}
};
class EOutOfResources : public Exception {
public:
    using Exception::Exception;
};
// A form description that cannot be read; the message names the line.
class EReadError : public Exception {
public:
    using Exception::Exception;
};
// A value that does not fit a property; the reader adds the line and the property's name.
class EPropertyError : public Exception {
public:
    using Exception::Exception;
};

// A checked conversion: the platform's invalid-cast error when `object` is not a T.
template <class T>
T& CheckedCast(TObject* object) {
    if (auto* t = dynamic_cast<T*>(object)) return *t;
    throw EInvalidCast();
}

using TNotifyEvent = std::function<void(TObject* sender)>;
using TMouseEvent = std::function<void(TObject* sender, TMouseButton button, TShiftState shift, std::int32_t x, std::int32_t y)>;
using TMouseMoveEvent = std::function<void(TObject* sender, TShiftState shift, std::int32_t x, std::int32_t y)>;
using TMethod = std::variant<TNotifyEvent, TMouseEvent, TMouseMoveEvent>;

// A property value as a form description spells it.
struct PropertyValue {
    enum class Kind { Integer, String, Identifier, Set, Binary };
    Kind kind = Kind::Integer;
    std::int64_t integer = 0;
    std::string text;                  // String and Identifier
    std::vector<std::string> items;    // Set
    std::vector<std::uint8_t> bytes;   // Binary
    friend bool operator==(const PropertyValue&, const PropertyValue&) = default;
};

// What a property write may need beyond the value: the root of the description, where
// handlers are looked up by name. Empty when the object being read has no such root.
struct LoadContext {
    DescriptionRoot* root = nullptr;
};

// One published property. `read` gives the value as the writer spells it; `write` sets it from a
// parsed value or throws EPropertyError; `stored` is the storage rule (false where the value is the
// default or the rule says not to store it). A class-typed property (Font) has `subobject` instead
// of read and write, and its own properties are addressed as "Font.Color".
struct PropertyInfo {
    std::string name;
    std::function<PropertyValue(const TPersistent&)> read;
    std::function<void(TPersistent&, const PropertyValue&, const LoadContext&)> write;
    std::function<bool(const TPersistent&)> stored;
    std::function<TPersistent*(TPersistent&)> subobject;
};

// Run-time class information: the published properties a class declares itself, in order.
struct ClassInfo {
    std::string name;
    const ClassInfo* parent = nullptr;
    std::vector<PropertyInfo> published;
    // Creates an instance owned by `owner`; empty for classes the reader must not create.
    std::function<TComponent*(TComponent* owner)> create;

    // All published properties in the platform's order: the base classes' first, then the
    // class's own; a property published again keeps the place where it was first published.
    std::vector<const PropertyInfo*> AllProperties() const;
    const PropertyInfo* FindProperty(const std::string& name) const;
    bool InheritsFrom(const ClassInfo& other) const;
};

class TPersistent : public TObject {
public:
    virtual const ClassInfo& GetClassInfo() const = 0;

    // The root method an event property was bound to by name, so that a writer can name it again;
    // empty when the handler was not bound from a description. A handler assigned from code later
    // does not clear it: only the handler being empty tells the writer to leave the event out.
    std::string BoundMethodName(const std::string& eventProperty) const;
    void SetBoundMethodName(const std::string& eventProperty, std::string methodName);

private:
    std::map<std::string, std::string, std::less<>> boundMethodNames_;
};
