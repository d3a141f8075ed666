#include "platform/backend/Backend.h"

#include <stdexcept>

namespace platform {

namespace {
Backend* current = nullptr;
}

Backend& CurrentBackend() {
    if (current == nullptr) throw std::logic_error("no desktop backend has been set");
    return *current;
}

void SetCurrentBackend(Backend* backend) { current = backend; }

}  // namespace platform

namespace platform {
bool HasCurrentBackend() { return current != nullptr; }
}  // namespace platform
