/*
 * Maps class names to ClassInfo tables it does not own and hands back the registered pointers.
 */
#include "platform/streaming/ClassRegistry.h"

ClassRegistry& ClassRegistry::Global() {
    static ClassRegistry registry;
    return registry;
}

void ClassRegistry::Register(const ClassInfo& info) {
    auto [entry, inserted] = classes_.emplace(info.name, &info);
    // Sameness is judged by address, so even an identical copy counts as another class.
    if (!inserted && entry->second != &info) throw Exception("another class named " + info.name + " is registered already");
}

const ClassInfo* ClassRegistry::Find(const std::string& name) const {
    auto found = classes_.find(name);
    return found == classes_.end() ? nullptr : found->second;
}
