// Picture: an 8-bit image of any size in the standard palette (backgrounds,
// sprite phases, picture boxes, the values of the picture functions). A
// Picture value is a handle to a reference-counted block. Blocks are shared
// by copying the handle and changed only while unique: every operation that
// changes pixels first makes its block unique or puts a new block in the
// value's place, so no other holder sees the change.
//
// Blocks loaded from the program image keep their pixels compressed in the
// image (state 4) until first use; the reference bias of 2^30 keeps such a
// block alive while it points there and is removed when it is decoded.
//
// Coordinates: x grows to the right from the left column, y upwards from the
// bottom row, which is the first row stored.
#pragma once

#include <cstddef>
#include <cstdint>

#include "board/icon.h"
#include "board/map.h"

namespace board {

// The largest width and height the operations make.
constexpr int32_t kPictureMaxSize = 32768;

// A new block (count 1, state 3) of width x height, each raised to at least
// 1; the pixels are not initialised.
values::Picture picture_create(int32_t width, int32_t height);

// A block over a BACKGRND record's compressed bytes (count 2^30, state 4).
// Sizes below 1 are taken as 1; what the record does not fill stays 0.
values::Picture picture_from_image(int32_t width, int32_t height, const uint8_t* bytes,
                                   uint32_t size);

// Decodes the pixels of a compressed block (line width = width) and removes
// the reference bias; any other block is left as it is. Every operation that
// reads pixels calls it first.
void picture_ensure_plain(values::Picture picture);

// Gives the value a block of its own that may be written: a shared block (or
// the empty picture, which is never written) is copied, with its size and
// state, into a new block of count 1. Decodes compressed pixels first.
void picture_make_unique(values::Picture& picture);

// Puts fresh (whose reference the value takes over) in the value's place.
void picture_replace(values::Picture& picture, values::Picture fresh);

void picture_set_empty(values::Picture& picture);
void picture_assign(values::Picture& target, values::Picture source);
inline bool picture_is_empty(values::Picture picture) {
  return picture == values::PictureBlock::empty_block();
}

// Reverses every row (left becomes right).
void picture_mirror_horizontal(values::Picture& picture);
// Exchanges rows y and height - 1 - y (bottom becomes top).
void picture_mirror_vertical(values::Picture& picture);

// The icon's 32 x 32 pixels as a new picture.
values::Picture picture_from_icon(values::Icon icon);

// A new picture of the map's cells side by side: the icon of cell (c, r)
// covers x = 32c to 32c + 31, y = 32r to 32r + 31, so map row 0 lies at the
// bottom.
values::Picture picture_from_map(values::Map map);

// Clears (to 0) every pixel where the mask, placed at the same bottom-left
// origin, is transparent or has no pixel because it is narrower or lower.
void picture_apply_mask(values::Picture& picture, values::Picture mask);

// Resizes to width x height (each raised to at least 1): by nearest pixel,
// or smoothly with a cubic filter over the expanded form, then contracted
// with or without dithering.
void picture_resize(values::Picture& picture, int32_t width, int32_t height, bool smooth,
                    bool dither);

// Scales every colour by |factor| (at most 1000; 1 changes nothing).
// Without dithering every pixel is replaced through an index map in place;
// with dithering the picture is expanded, scaled and contracted dithered.
void picture_brightness(values::Picture& picture, double factor, bool dither);

// Rotates by angle radians counter-clockwise (y upwards). Quarter and half
// turns move pixels exactly; other angles make a new picture large enough to
// hold the turned one, transparent where it has no source pixel. With
// smooth, the picture is doubled first and smoothly halved after.
void picture_rotate(values::Picture& picture, double angle, bool smooth, bool dither);

}  // namespace board
