/*
 * Keeps the one current backend, without owning it, and a counter that rises on every set, even of
 * the same pointer.
 */
#include "platform/backend/Backend.h"

#include <stdexcept>

namespace platform {

namespace {
Backend* current = nullptr;
std::uint64_t setting = 0;
}

Backend& CurrentBackend() {
    if (current == nullptr) throw std::logic_error("no desktop backend has been set");
    return *current;
}

// Null is accepted and makes CurrentBackend throw again.
void SetCurrentBackend(Backend* backend) {
    current = backend;
    ++setting;
}

std::uint64_t CurrentBackendSetting() { return setting; }

}  // namespace platform

namespace platform {
bool HasCurrentBackend() { return current != nullptr; }
}  // namespace platform
