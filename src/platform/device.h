// Devices that a machine may or may not have: the audio output, the
// synthesiser, the CD drive and the joysticks. Each kind is a table of
// functions, its back-end; a run tries the kind's real back-ends in order and
// falls back to the kind's null back-end, which always opens and does nothing,
// so that a machine without the device runs the program on.
#pragma once

#include <cstdio>
#include <span>

namespace platform {

// Headless runs choose every kind's null back-end without trying the others,
// so that what they produce depends on nothing but the program.
void device_set_headless(bool headless);
bool device_headless();

// A real back-end as the chooser finds it: the function that gives its
// table, or null when the module that holds it cannot be opened. It is
// called only when the back-end is tried, so that a run that tries none
// opens no module.
template <class Backend>
using BackendSource = const Backend* (*)();

// Chooses the back-end of one device kind. `Backend` is the kind's table of
// functions; it has at least
//   const char* name;
//   bool (*open)(Args...);  // true when the device is there and ready
// The result is the first back-end of `candidates` there is whose open
// succeeds. When none does, or in a headless run, `fallback` (the null
// back-end, whose open never fails) is opened and returned; outside headless
// runs the miss is told once per device kind and run, as the one line
// `missing` on standard error, unless a back-end's module was missing (the
// loader's line has told it).
template <class Backend, class... Args>
const Backend& device_choose(std::span<const BackendSource<Backend>> candidates,
                             const Backend& fallback, const char* missing, Args... args);

// Back-ends that touch no device of the machine but compute into the
// run-time's own output from files the user named or installed (the
// synthesiser with its SoundFont, a folder of ripped CD tracks) are chosen
// as above in headless runs too, so that those runs write them into
// --audio-out; a miss is told once in every run.
template <class Backend, class... Args>
const Backend& device_choose_renderer(std::span<const BackendSource<Backend>> candidates,
                                      const Backend& fallback, const char* missing, Args... args);

namespace device_detail {

template <class Backend, class... Args>
const Backend& choose(bool try_candidates, std::span<const BackendSource<Backend>> candidates,
                      const Backend& fallback, const char* missing, Args... args) {
  if (try_candidates) {
    // A back-end whose module cannot be opened has been told by the loader.
    bool module_missing = false;
    for (BackendSource<Backend> source : candidates) {
      const Backend* backend = source();
      if (backend && backend->open(args...)) return *backend;
      module_missing = module_missing || !backend;
    }
    static bool told = false;
    if (!told && !module_missing) {
      told = true;
      std::fprintf(stderr, "vorlin: %s\n", missing);
    }
  }
  fallback.open(args...);
  return fallback;
}

}  // namespace device_detail

template <class Backend, class... Args>
const Backend& device_choose(std::span<const BackendSource<Backend>> candidates,
                             const Backend& fallback, const char* missing, Args... args) {
  return device_detail::choose(!device_headless(), candidates, fallback, missing, args...);
}

template <class Backend, class... Args>
const Backend& device_choose_renderer(std::span<const BackendSource<Backend>> candidates,
                                      const Backend& fallback, const char* missing, Args... args) {
  return device_detail::choose(true, candidates, fallback, missing, args...);
}

}  // namespace platform
