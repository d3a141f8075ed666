#pragma once

#include <string>
#include <vector>

#include "platform/base/TPersistent.h"

// One assignment of a description: `Font.Color = clBlue` has the name "Font.Color".
struct DescriptionProperty {
    std::string name;
    PropertyValue value;
    int line = 0;
};

// One `object Name: Class ... end` block of a description, as parsed.
struct DescriptionObject {
    std::string instanceName;
    std::string className;
    int line = 0;
    std::vector<DescriptionProperty> properties;
    std::vector<DescriptionObject> children;
};

// Whether two trees say the same, wherever their lines are.
bool SameContent(const DescriptionObject& a, const DescriptionObject& b);
