#pragma once

#include <string>

#include "platform/base/TPersistent.h"

class DescribedComponent;

// The component a description is read into (a form): it owns the components the description
// creates and provides the published methods and fields that the description names.
// TComponent implements it; the reader finds it on the root by a cross-cast.
class DescriptionRoot {
public:
    virtual ~DescriptionRoot() = default;

    // Creates a component of class `info` owned by this root and, where it is a control, placed in
    // `parent` (this root or a component created before). Throws Exception where the class cannot
    // be created; the reader reports it with the line.
    virtual DescribedComponent& CreateOwnedComponent(const ClassInfo& info, DescribedComponent& parent) = 0;

    // The published method of that name, or null.
    virtual const TMethod* FindMethod(const std::string& name) const = 0;

    // Sets the published field of that name to `component`: false when there is no such field
    // (then nothing refers to the component by name); throws Exception when there is one but the
    // component's class does not fit it.
    virtual bool AssignField(const std::string& name, DescribedComponent& component) = 0;
};
