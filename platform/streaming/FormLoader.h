#pragma once

#include <string_view>

#include "platform/streaming/ClassRegistry.h"
#include "platform/streaming/DescribedComponent.h"
#include "platform/streaming/DescriptionTree.h"

// Builds a component and the components it owns from a form description.
//
// The description's class must be the root's. The reader sets the root's name and properties;
// then, for each nested object in order, it creates the class of that name from the registry
// through the root's DescriptionRoot (owner: the root; parent: the enclosing object), sets its
// name, hands it to the root's published field of that name, sets its properties and reads its
// own nested objects. Events are bound by name to the root's published methods.
//
// Every component read is in the loading state until the whole description has been read; on
// success each then gets Loaded(). Any fault (malformed text, unknown class, property, value or
// method, a value a setter refuses) throws EReadError "line N: ...". Components created before
// the fault stay owned by the root.
class FormLoader {
public:
    explicit FormLoader(const ClassRegistry& registry = ClassRegistry::Global()) : registry_(registry) {}

    void Load(std::string_view text, DescribedComponent& root) const;
    void Load(const DescriptionObject& description, DescribedComponent& root) const;

private:
    const ClassRegistry& registry_;
};

