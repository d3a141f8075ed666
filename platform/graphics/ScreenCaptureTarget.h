#pragma once

class TBitmap;

namespace platform {

// Which bitmap the desktop's capture memory (platform/backend/CaptureMemory.h) goes to, so that
// capturing the whole screen onto it copies nothing.
//
// The rule: the bitmap that received the last capture of the whole primary display, pixel for
// pixel onto all of it (TCanvas::CopyRect), is the target. After such a capture into a bitmap
// that does not hold capture memory, the current backend is asked for some, unless it was asked
// already and has not answered, or has refused. When the memory arrives, the target adopts it if
// the target, the memory and the primary display still have one size; otherwise the memory is
// let go and the next such capture asks again. A bitmap that goes stops being the target. So in
// a program that keeps one snapshot of the screen, the snapshot comes to live in the capture
// memory shortly after its first capture, and each refresh after that is one capture into it.
void NoteWholeScreenCapture(TBitmap& bitmap);
// Before such a capture onto a bitmap that holds no capture memory: memory the backend can give
// at once (Backend::CaptureMemoryAtOnce) is adopted first, so that even this capture copies
// nothing and no second screen-sized buffer is ever made.
void PrepareWholeScreenCapture(TBitmap& bitmap);
void ForgetScreenCaptureTarget(const TBitmap& bitmap);

}  // namespace platform
