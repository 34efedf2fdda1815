// The run-time's CD player: the CD device over the platform's drive or
// folder of tracks. It plays as a drive does, on its own once started, also
// while the device is closed; time on it is counted in the time tick's
// nominal 55 ms, so that positions and the end of the disc follow the run's
// own clock (virtual in headless runs). Its audio goes into the sound mix
// as the mixer asks for it.
#pragma once

#include "audio/cd_device.h"
#include "platform/cd.h"

namespace audio {

extern const CdDevice kCdPlayer;

// One tick of the player's time.
void cd_player_advance();

// Uses this back-end instead of choosing the CD of the run at the first use
// (tests).
void cd_player_set_backend(const platform::CdBackend* backend);

}  // namespace audio
