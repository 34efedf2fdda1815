// The sound card through SDL's audio subsystem (started at the first sound,
// SDL_AUDIODRIVER honoured): buffers are queued with SDL_QueueAudio, and
// what has been played is what has left SDL's queue.
#include <SDL.h>

#include "platform/audio_output.h"
#include "platform/quiet_stderr.h"

namespace platform {

namespace {

// Frames SDL hands the device at a time: about 46 ms at 22,050 Hz.
constexpr Uint16 kDeviceFrames = 1024;

SDL_AudioDeviceID g_device = 0;
int64_t g_queued = 0;
// A machine without a usable output is not asked again in the same run:
// every try costs time and the audio libraries' complaints.
bool g_unavailable = false;

bool sdl_open(const WaveFormat& format) {
  if (g_unavailable || format.format_tag != kMixFormat.format_tag) return false;
  if (format.bits != 8 && format.bits != 16) return false;
  // ALSA writes a dozen lines to standard error at every try on a machine
  // without a sound card.
  QuietStandardError quiet;
  if (SDL_WasInit(SDL_INIT_AUDIO) == 0 && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    g_unavailable = true;
    return false;
  }
  SDL_AudioSpec wanted = {};
  wanted.freq = format.rate;
  wanted.format = format.bits == 16 ? AUDIO_S16LSB : AUDIO_U8;
  wanted.channels = static_cast<Uint8>(format.channels);
  wanted.samples = kDeviceFrames;
  SDL_AudioSpec obtained;
  // No changes allowed: SDL converts to whatever the device plays.
  g_device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
  if (g_device == 0) {
    g_unavailable = true;
    return false;
  }
  g_queued = 0;
  SDL_PauseAudioDevice(g_device, 0);
  return true;
}

bool sdl_write(const uint8_t* data, int32_t bytes) {
  if (SDL_QueueAudio(g_device, data, static_cast<Uint32>(bytes)) != 0) return false;
  g_queued += bytes;
  return true;
}

int64_t sdl_played() { return g_queued - SDL_GetQueuedAudioSize(g_device); }
void sdl_tick() {}
void sdl_pause() { SDL_PauseAudioDevice(g_device, 1); }
void sdl_resume() { SDL_PauseAudioDevice(g_device, 0); }
void sdl_reset() { SDL_ClearQueuedAudio(g_device); }

void sdl_close() {
  SDL_CloseAudioDevice(g_device);
  g_device = 0;
}

const AudioOutputBackend kSdl = {"sdl",     sdl_open,   sdl_write, sdl_played, sdl_tick,
                                 sdl_pause, sdl_resume, sdl_reset, sdl_close};

}  // namespace

const AudioOutputBackend* audio_output_sdl() { return &kSdl; }

}  // namespace platform
