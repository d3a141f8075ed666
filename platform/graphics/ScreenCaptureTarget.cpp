#include "platform/graphics/ScreenCaptureTarget.h"

#include <cstdint>
#include <memory>
#include <utility>

#include "platform/backend/Backend.h"
#include "platform/graphics/TBitmap.h"

namespace platform {

namespace {

struct TargetState {
    TBitmap* target = nullptr;
    // The backend (its CurrentBackendSetting) asked last and not answered, or that refused; 0
    // when none is.
    std::uint64_t asked = 0;
    // Tells an answer to the current request from one to a request given up on.
    std::uint64_t request = 0;
};

TargetState& State() {
    static TargetState state;
    return state;
}

void Deliver(std::uint64_t request, std::unique_ptr<CaptureMemory> memory) {
    TargetState& state = State();
    // An answer to an earlier request, or from a backend no longer current, is let go.
    if (request != state.request || state.asked != CurrentBackendSetting()) return;
    // A refusal keeps `asked` set, so the same backend is not asked again.
    if (!memory) return;
    state.asked = 0;
    TBitmap* target = state.target;
    if (target == nullptr || !HasCurrentBackend()) return;
    const core::Size screen = CurrentBackend().PrimaryScreenSize();
    if (target->Width() != screen.width || target->Height() != screen.height) return;
    target->AdoptCaptureMemory(std::move(memory));
}

}  // namespace

void NoteWholeScreenCapture(TBitmap& bitmap) {
    TargetState& state = State();
    state.target = &bitmap;
    if (bitmap.HoldsCaptureMemory()) return;
    if (state.asked == CurrentBackendSetting()) return;
    state.asked = CurrentBackendSetting();
    const std::uint64_t request = ++state.request;
    CurrentBackend().RequestCaptureMemory(
        [request](std::unique_ptr<CaptureMemory> memory) { Deliver(request, std::move(memory)); });
}

void PrepareWholeScreenCapture(TBitmap& bitmap) {
    if (bitmap.HoldsCaptureMemory() || !HasCurrentBackend()) return;
    Backend& backend = CurrentBackend();
    const core::Size screen = backend.PrimaryScreenSize();
    if (bitmap.Width() != screen.width || bitmap.Height() != screen.height) return;
    bitmap.AdoptCaptureMemory(backend.CaptureMemoryAtOnce(screen));
}

void ForgetScreenCaptureTarget(const TBitmap& bitmap) {
    TargetState& state = State();
    if (state.target == &bitmap) state.target = nullptr;
}

}  // namespace platform
