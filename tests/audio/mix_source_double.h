// The sound mixer's side of the producer interface, as these tests see it:
// which producers are installed and how often a source said it started.
#pragma once

#include "audio/mix_source.h"

namespace fixture {

audio::MixProducer installed_producer(audio::MixSource source);
int started_count();
void reset_mix_sources();

}  // namespace fixture
