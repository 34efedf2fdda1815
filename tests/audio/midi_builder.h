// Standard MIDI files made by tests, byte by byte, so that each test shows
// the events it relies on.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace fixture {

using Bytes = std::vector<uint8_t>;

// A variable-length number.
inline Bytes vlq(uint32_t value) {
  Bytes groups;
  do {
    groups.insert(groups.begin(), static_cast<uint8_t>(value & 0x7F));
    value >>= 7;
  } while (value > 0);
  for (size_t i = 0; i + 1 < groups.size(); ++i) groups[i] |= 0x80;
  return groups;
}

// The events of one track: a delta time before each event.
struct TrackEvents {
  Bytes bytes;

  TrackEvents& at(uint32_t delta, std::initializer_list<uint8_t> event) {
    Bytes d = vlq(delta);
    bytes.insert(bytes.end(), d.begin(), d.end());
    bytes.insert(bytes.end(), event);
    return *this;
  }
  TrackEvents& raw(std::initializer_list<uint8_t> bytes_as_they_stand) {
    bytes.insert(bytes.end(), bytes_as_they_stand);
    return *this;
  }
  TrackEvents& note_on(uint32_t delta, uint8_t key) { return at(delta, {0x90, key, 100}); }
  TrackEvents& note_off(uint32_t delta, uint8_t key) { return at(delta, {0x80, key, 0}); }
  TrackEvents& tempo(uint32_t delta, uint32_t us_per_quarter) {
    return at(delta,
              {0xFF, 0x51, 3, static_cast<uint8_t>(us_per_quarter >> 16),
               static_cast<uint8_t>(us_per_quarter >> 8), static_cast<uint8_t>(us_per_quarter)});
  }
  TrackEvents& end(uint32_t delta) { return at(delta, {0xFF, 0x2F, 0}); }
};

inline void append_be(Bytes& out, uint32_t value, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

inline Bytes chunk(const char* id, const Bytes& body) {
  Bytes out(id, id + 4);
  append_be(out, static_cast<uint32_t>(body.size()), 4);
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

inline Bytes midi_header(uint16_t format, uint16_t tracks, uint16_t division) {
  Bytes body;
  append_be(body, format, 2);
  append_be(body, tracks, 2);
  append_be(body, division, 2);
  return chunk("MThd", body);
}

// A whole file: the header, then one MTrk chunk per track.
inline Bytes midi_file(uint16_t division, std::initializer_list<TrackEvents> tracks,
                       uint16_t format = 1) {
  Bytes out = midi_header(format, static_cast<uint16_t>(tracks.size()), division);
  for (const TrackEvents& t : tracks) {
    Bytes c = chunk("MTrk", t.bytes);
    out.insert(out.end(), c.begin(), c.end());
  }
  return out;
}

}  // namespace fixture
