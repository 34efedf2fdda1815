// Music: a reference-counted block holding the bytes of a standard MIDI file
// (values/records.h). Music loaded from the program image points into the
// image (count 0x40000000).
#pragma once

#include <cstdint>

#include "core/image_format.h"
#include "values/records.h"

namespace audio {

// A block over size bytes of a MUSIC record in the image.
values::Music music_from_image(const uint8_t* bytes, uint32_t size);

}  // namespace audio
