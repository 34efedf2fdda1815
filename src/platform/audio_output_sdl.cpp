// The sound card through SDL's audio subsystem (started at the first sound,
// SDL_AUDIODRIVER honoured): buffers are queued with SDL_QueueAudio, and
// what has been played is what has left SDL's queue.
#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include "platform/audio_output.h"

namespace platform {

namespace {

// Frames SDL hands the device at a time: about 46 ms at 22,050 Hz.
constexpr Uint16 kDeviceFrames = 1024;

SDL_AudioDeviceID g_device = 0;
int64_t g_queued = 0;
// A machine without a usable output is not asked again in the same run:
// every try costs time and the audio libraries' complaints.
bool g_unavailable = false;

// The audio libraries below SDL write their complaints to standard error
// (ALSA a dozen lines per try on a machine without a sound card); while
// SDL looks for a device, they go nowhere.
class QuietStandardError {
 public:
  QuietStandardError() : saved_(dup(STDERR_FILENO)) {
    int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_ >= 0 && null >= 0) dup2(null, STDERR_FILENO);
    if (null >= 0) close(null);
  }
  ~QuietStandardError() {
    if (saved_ < 0) return;
    dup2(saved_, STDERR_FILENO);
    close(saved_);
  }
  QuietStandardError(const QuietStandardError&) = delete;
  QuietStandardError& operator=(const QuietStandardError&) = delete;

 private:
  int saved_;
};

bool sdl_open(const WaveFormat& format) {
  if (g_unavailable || format.format_tag != kMixFormat.format_tag) return false;
  if (format.bits != 8 && format.bits != 16) return false;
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

const AudioOutputBackend& audio_output_sdl() { return kSdl; }

}  // namespace platform
