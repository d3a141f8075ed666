/*
 * Forwards each device context call to the referenced bitmap and keeps no pixels or size of its
 * own, so the clip rectangle is worked out afresh from the bitmap on every call.
 */
#include "platform/graphics/BitmapDC.h"

#include "platform/graphics/ScreenCaptureTarget.h"
#include "platform/graphics/TBitmap.h"

core::ImageView BitmapDC::Surface() { return bitmap_.View(); }

bool BitmapDC::OverwriteSurface(const std::function<bool(core::ImageView)>& write) {
    return bitmap_.Overwrite(write);
}

core::Rect BitmapDC::ClipRect() { return core::Rect::FromSize({bitmap_.Width(), bitmap_.Height()}); }

// The readable area and the drawable area are the same rectangle.
bool BitmapDC::IsReadable(core::Point p) { return ClipRect().Contains(p); }

void BitmapDC::ReceivedScreenCapture() { platform::NoteWholeScreenCapture(bitmap_); }
void BitmapDC::PreparingScreenCapture() { platform::PrepareWholeScreenCapture(bitmap_); }
