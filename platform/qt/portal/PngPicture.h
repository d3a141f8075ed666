#pragma once

#include <QString>

#include <optional>

#include "core/Geometry.h"
#include "core/ImageView.h"

namespace qtdesktop::wayland {

// The size a PNG file declares, read from its header; nothing when it is no PNG file or one cut
// short (its chunks do not reach its end chunk within the file).
std::optional<core::Size> PngSize(const QString& file);

// Decodes the PNG file `file` straight into `destination`, row by row into its own memory, with
// no picture-sized buffer in between and no conversion afterwards: the pixel words the toolkit's
// reader gives after a conversion to 32-bit RGB. Only for a picture of exactly `destination`'s
// size, 8 bits per channel, RGB or RGBA with every pixel opaque, not interlaced: the form desktops
// write their screenshots in. False for any other picture and for a file it cannot read; the
// caller then reads it the general way, which overwrites whatever was written here.
bool ReadPngInto(const QString& file, core::ImageView destination);

}  // namespace qtdesktop::wayland
