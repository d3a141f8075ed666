#pragma once

#include <map>
#include <string>

#include "platform/base/TPersistent.h"

// The classes a form reader may create, by name. The program registers its classes in the
// process-wide registry at start-up; tests and the fuzzer use registries of their own.
class ClassRegistry {
public:
    static ClassRegistry& Global();

    // Registering the same class again does nothing; another class of the same name throws Exception.
    // The ClassInfo must outlive the registry (class tables are static).
    void Register(const ClassInfo& info);
    const ClassInfo* Find(const std::string& name) const;

private:
    std::map<std::string, const ClassInfo*, std::less<>> classes_;
};
