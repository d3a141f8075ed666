/*
 * Walks the parent chain of the run-time class tables to list and find published properties and to
 * test descent, and keeps the map of method names behind bound events. Listing runs from the root
 * class down and lookup from the derived class up, yet both settle on the most derived class's
 * entry for a name.
 */
#include "platform/base/TPersistent.h"

#include <algorithm>

std::vector<const PropertyInfo*> ClassInfo::AllProperties() const {
    std::vector<const ClassInfo*> lineage;
    for (const ClassInfo* c = this; c != nullptr; c = c->parent) lineage.push_back(c);

    // These point into the published vectors, so they hold only while those vectors stay
    // unchanged.
    std::vector<const PropertyInfo*> all;
    // Root first: a base with A, B and a derived class with B, C give A, the derived B, C.
    for (auto c = lineage.rbegin(); c != lineage.rend(); ++c) {
        for (const PropertyInfo& property : (*c)->published) {
            auto earlier = std::find_if(all.begin(), all.end(), [&](const PropertyInfo* p) { return p->name == property.name; });
            // Published again: the derived class's access and storage rule, the base's place.
            if (earlier != all.end())
                *earlier = &property;
            else
                all.push_back(&property);
        }
    }
    return all;
}

const PropertyInfo* ClassInfo::FindProperty(const std::string& name) const {
    for (const ClassInfo* c = this; c != nullptr; c = c->parent) {
        for (const PropertyInfo& property : c->published)
            if (property.name == name) return &property;
    }
    return nullptr;
}

bool ClassInfo::InheritsFrom(const ClassInfo& other) const {
    for (const ClassInfo* c = this; c != nullptr; c = c->parent)
        if (c == &other) return true;
    return false;
}

std::string TPersistent::BoundMethodName(const std::string& eventProperty) const {
    auto found = boundMethodNames_.find(eventProperty);
    return found == boundMethodNames_.end() ? std::string() : found->second;
}

void TPersistent::SetBoundMethodName(const std::string& eventProperty, std::string methodName) {
    if (methodName.empty())
        boundMethodNames_.erase(eventProperty);
    else
        boundMethodNames_[eventProperty] = std::move(methodName);
}
