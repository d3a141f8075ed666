#pragma once

#include <string>
#include <vector>

#include "platform/base/TPersistent.h"

// What the form reader and writer need of a component beyond its published properties: the name
// that stands in an object's header, the components written nested inside it, and the loading
// notifications. TComponent implements it.
class DescribedComponent : public TPersistent {
public:
    virtual std::string DescribedName() const = 0;
    // May throw Exception (an invalid or duplicate name); the reader reports it with the line.
    virtual void SetDescribedName(const std::string& name) = 0;

    // The components the writer nests inside this one, in the order they are written and read.
    virtual std::vector<const DescribedComponent*> DescribedChildren() const = 0;

    // True from before the reader sets the first property until the whole description has been
    // read, or has failed; setters can tell a description's values from a user's changes.
    virtual void SetLoading(bool /*loading*/) {}
    // Called once on every component of a description that was read completely, the root first,
    // after every one of them has left the loading state.
    virtual void Loaded() {}
};
