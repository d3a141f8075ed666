#pragma once

#include "core/Geometry.h"
#include "core/ImageView.h"
#include "platform/qt/common/Desktop.h"

class QImage;

namespace qtdesktop {

// Puts the primary output's part of a picture a desktop took (`primaryInPicture`, in the picture's
// device pixels) onto `destination` from its top-left corner, at the size the class library gives
// the primary screen. On Wayland the two sizes agree. Through XWayland on an output scaled by 2,
// the X screen has half as many pixels each way as the output shows; the snapshot is then the X
// screen's pixels, each the device pixel at its top-left corner. Pixels of `destination` beyond
// the screen keep their value. `picture` is Format_RGB32. Returns false, touching nothing, where
// `primaryInPicture` does not lie within the picture.
bool CopyPrimaryOutput(const QImage& picture, core::Rect primaryInPicture, core::ImageView destination, Desktop desktop);

}  // namespace qtdesktop
