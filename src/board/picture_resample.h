// Smooth resampling of expanded images (five channels per pixel) along one
// axis with a cubic filter (B = C = 1/3). Shrinking widens the filter by the
// scale so that every source pixel contributes; destination 0 sits on source
// 0. Where a destination pixel is partly transparent or shadowed, its colour
// is brightened to make up for the share of those pixels, which bring no
// colour of their own.
#pragma once

#include <cstdint>

#include "board/palette.h"

namespace board {

// Every row of a width x height image resampled from width to new_width
// pixels into out (new_width x height).
void resample_rows(const ExpandedPixel* image, int32_t width, int32_t height, int32_t new_width,
                   ExpandedPixel* out);

// Every column of a width x height image resampled from height to new_height
// pixels into out (width x new_height).
void resample_columns(const ExpandedPixel* image, int32_t width, int32_t height, int32_t new_height,
                      ExpandedPixel* out);

}  // namespace board
