// Decoding of compressed wave formats (IMA and MS ADPCM, GSM 6.10, A-law,
// µ-law, MPEG layer 3 and whatever else libsndfile reads from a WAV file)
// into 16-bit PCM. The caller gives the wave format header exactly as a
// sound holds it and the compressed bytes behind it.
#pragma once

#include <cstdint>
#include <vector>

namespace platform {

struct DecodedWave {
  int32_t rate = 0;
  int32_t channels = 0;          // 1 or 2
  std::vector<int16_t> samples;  // interleaved frames
};

// Decodes into the format a conversion to PCM proposes for the source: its
// own rate, stereo when the source is stereo and mono otherwise (more
// channels are mixed down), 16 bits. At most max_bytes bytes of samples are
// produced. False when the header is not one that can be decoded.
bool wave_decode(const uint8_t* header, int32_t header_length, const uint8_t* data,
                 int32_t data_length, int64_t max_bytes, DecodedWave& out);

}  // namespace platform
