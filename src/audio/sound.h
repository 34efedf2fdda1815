// Sound: a reference-counted block of wave data with its format
// (values/records.h). Sounds loaded from the program image point into the
// image (count 0x40000000).
#pragma once

#include <cstdint>

#include "core/image_format.h"
#include "values/records.h"

// A block over a SOUND record in the image: the record's 12-byte header, then
// size bytes. The caller has checked that the record lies in the image; a
// compressed format's header length is read from the data when it fits.
Sound sound_from_image(const uint8_t* record, uint32_t size);
