#pragma once

#include "platform/graphics/DeviceContext.h"

class TBitmap;

// The device context over a bitmap's pixels: drawing lands anywhere inside the bitmap and every
// pixel inside it can be read. It follows the bitmap's current size.
class BitmapDC : public DeviceContext {
public:
    explicit BitmapDC(TBitmap& bitmap) : bitmap_(bitmap) {}

    core::ImageView Surface() override;
    bool OverwriteSurface(const std::function<bool(core::ImageView)>& write) override;
    core::Rect ClipRect() override;
    bool IsReadable(core::Point p) override;
    void ReceivedScreenCapture() override;
    void PreparingScreenCapture() override;

private:
    TBitmap& bitmap_;
};
