/*
 * Follows the requests and events of one connection to learn which object ids are registries, then
 * drops the announcements of hidden interfaces on them. A request has to be seen before the events
 * it causes, or a new registry's globals would pass unfiltered.
 */
#include "GlobalFilter.h"

namespace waylandfilter {

namespace {

constexpr std::uint32_t kDisplay = 1;
constexpr std::uint16_t kGetRegistry = 1;  // wl_display request: new_id
constexpr std::uint16_t kDeleteId = 1;     // wl_display event: uint id
constexpr std::uint16_t kGlobal = 0;       // wl_registry event: uint name, string interface, uint version
constexpr std::uint16_t kGlobalRemove = 1;  // wl_registry event: uint name

}  // namespace

void GlobalFilter::SeeRequest(const WireMessage& request) {
    if (request.object != kDisplay || request.opcode != kGetRegistry) return;
    if (const auto id = request.Word(0)) registries_.insert(*id);
}

bool GlobalFilter::PassesEvent(const WireMessage& event) {
    if (event.object == kDisplay) {
        if (event.opcode == kDeleteId)
            if (const auto id = event.Word(0)) registries_.erase(*id);
        return true;
    }
    if (registries_.count(event.object) == 0) return true;
    const auto name = event.Word(0);
    if (!name) return true;
    if (event.opcode == kGlobal) {
        const auto interface = event.String(1);
        if (!interface || hidden_.count(interface->first) == 0) return true;
        droppedNames_.insert(*name);
        return false;
    }
    // A removal carries just the number: if a hidden wl_shm was announced as 7, the removal of 7
    // is dropped too, while that of an undropped 8 passes.
    if (event.opcode == kGlobalRemove) return droppedNames_.count(*name) == 0;
    return true;
}

}  // namespace waylandfilter
