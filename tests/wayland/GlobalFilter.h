#pragma once

#include <cstdint>
#include <set>
#include <string>

#include "WireMessages.h"

namespace waylandfilter {

// What one client's connection is allowed to see of the compositor's globals: the
// wl_registry.global events of hidden interfaces are taken out, and with them the
// global_remove events of those globals. Registries are learnt from the client's
// wl_display.get_registry requests and forgotten when the compositor frees their ids.
class GlobalFilter {
public:
    explicit GlobalFilter(std::set<std::string> hidden) : hidden_(std::move(hidden)) {}

    // Every request passes; this only watches them.
    void SeeRequest(const WireMessage& request);
    // Whether an event from the compositor reaches the client.
    bool PassesEvent(const WireMessage& event);

private:
    std::set<std::string> hidden_;
    std::set<std::uint32_t> registries_;
    std::set<std::uint32_t> droppedNames_;  // global names are unique for the display's life
};

}  // namespace waylandfilter
