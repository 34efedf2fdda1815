// Stands in for the mixer in the audio tests.
#include "mix_source_double.h"

namespace {

audio::MixProducer g_producers[static_cast<int>(audio::MixSource::count)] = {};
int g_started = 0;

}  // namespace

namespace audio {

void mix_source_set(MixSource source, MixProducer producer) {
  g_producers[static_cast<int>(source)] = producer;
}

void mix_source_started() { ++g_started; }

}  // namespace audio

namespace fixture {

audio::MixProducer installed_producer(audio::MixSource source) {
  return g_producers[static_cast<int>(source)];
}
int started_count() { return g_started; }
void reset_mix_sources() {
  for (audio::MixProducer& p : g_producers) p = nullptr;
  g_started = 0;
}

}  // namespace fixture
