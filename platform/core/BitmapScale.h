// Resampling a bitmap to another size once, so that a picture painted again and again at
// the same zoom is copied pixel for pixel instead of being scaled by every paint.
#pragma once

#include <cstdint>

#include "platform/core/Bitmap.h"

// The bitmap resampled to width x height. Each target pixel is the average of the source
// pixels its area covers (at least the one under its corner), so shrinking keeps thin
// lines and enlarging repeats pixels as a plain stretch does. Sizes of 0 or below give an
// empty bitmap; sizes above the caps of Bitmap.h raise EInvalidGraphic.
TBitmap scaleBitmap(const TBitmap& source, std::int32_t width, std::int32_t height);
