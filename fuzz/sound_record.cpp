// Fuzzes sounds from the image: a SOUND record (12-byte header, then data)
// behind a 4-byte selector, taken through the conversions, resampling,
// joining, decoding of compressed formats and the mixer. Whatever the record
// says (lying sizes, rates, channel counts, wave format headers), every
// operation must stay inside its buffers and the mix inside +-32,767.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <vector>

#include "audio/mixer.h"
#include "audio/sound.h"
#include "core/memory.h"

using namespace values;
using namespace audio;

namespace {

constexpr size_t kSelector = 4;
constexpr size_t kRecordHeader = 12;

// Volumes, balances, speeds and factors, bad ones among them.
const double kNumbers[16] = {
    0,  1,     -1,     0.5,  2,      1.37,     -0.7,      10,
    -4, 1e300, -1e300, 0.01, 1e-300, INFINITY, -INFINITY, std::numeric_limits<double>::quiet_NaN()};

void check(bool condition) {
  if (!condition) std::abort();
}

void check_sound(Sound s) {
  check(s->size >= 0);
  if (audio::sound_has_frames(s)) check(s->header_length == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < kSelector + kRecordHeader) return 0;
  const uint8_t* select = data;
  const uint8_t* record = data + kSelector;
  const uint32_t stated = record[0] | record[1] << 8 | record[2] << 16 | uint32_t{record[3]} << 24;
  // The image checks that a record lies inside it; the size is cut to what is there.
  const uint32_t bytes =
      std::min<uint32_t>(stated, static_cast<uint32_t>(size - kSelector - kRecordHeader));
  Sound image_sound = sound_from_image(record, bytes);

  Sound s = image_sound;
  ValueTraits<Sound>::retain(s);
  (void)audio::sound_length(s);
  switch (select[0] % 8) {
    case 0:
      audio::sound_to_8_bits(s);
      break;
    case 1:
      audio::sound_to_16_bits(s);
      break;
    case 2:
      audio::sound_to_stereo(s);
      break;
    case 3:
      audio::sound_to_mono(s);
      break;
    case 4:
      audio::sound_resample_by(s, kNumbers[select[1] % 16]);
      break;
    case 5:
      audio::sound_resample_to(s, 100 + select[1] * 800);
      break;
    case 6:
      audio::sound_append(s, s);
      break;
    case 7:
      audio::sound_unshare(s);
      break;
  }
  check_sound(s);
  (void)audio::sound_length(s);
  audio::sound_to_pcm(s);
  check_sound(s);

  if (audio::sound_has_frames(s) && s->size > 0) {
    const audio::ChannelSettings settings = audio::channel_settings(
        s, kNumbers[select[1] % 16], kNumbers[select[2] % 16], kNumbers[select[3] % 16]);
    audio::Channel c = audio::channel_new(s, settings, audio::kEndlessLoops);
    std::vector<int16_t> mix(2 * audio::kMixFrames, 0);
    for (int buffer = 0; buffer < 2 && audio::channel_mix(c, mix.data(), audio::kMixFrames);
         ++buffer) {
    }
    for (int16_t v : mix) check(v >= -audio::kMixLimit && v <= audio::kMixLimit);
  }
  ValueTraits<Sound>::release(s);
  core::mem_free(image_sound);
  return 0;
}
