#include "audio/midi_file.h"

#include <cstring>

#include "core/memory.h"

namespace audio {

namespace {

constexpr uint32_t kDefaultTempo = 500000;  // microseconds a quarter: 120 beats a minute
constexpr int32_t kHeaderSize = 14;
constexpr int32_t kChunkHeaderSize = 8;
constexpr int64_t kLargestDelta = 0x0FFFFFFF;  // what four bytes of a variable-length number hold
constexpr uint8_t kMeta = 0xFF;
constexpr uint8_t kSysEx = 0xF0;
constexpr uint8_t kMetaEndOfTrack = 0x2F;
constexpr uint8_t kMetaTempo = 0x51;

uint32_t read_be32(const uint8_t* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}
uint32_t read_be16(const uint8_t* p) { return uint32_t(p[0]) << 8 | p[1]; }

// A variable-length number of at most four bytes; false when the bytes run
// out or a fifth would follow.
bool read_number(const uint8_t*& p, const uint8_t* end, int64_t& value) {
  value = 0;
  for (int i = 0; i < 4; ++i) {
    if (p >= end) return false;
    uint8_t byte = *p++;
    value = value << 7 | (byte & 0x7F);
    if (!(byte & 0x80)) return true;
  }
  return false;
}

// Data bytes that follow the status of a channel message.
int32_t channel_data_length(uint8_t status) {
  uint8_t kind = status & 0xF0;
  return kind == 0xC0 || kind == 0xD0 ? 1 : 2;
}

struct Header {
  int32_t track_count;
  uint32_t division;  // as stored
  bool time_code;     // the division counts frames of a time code, not quarters
  double time_code_ms_per_tick;
  const uint8_t* chunks;  // the first chunk after the header
};

bool read_header(const uint8_t* data, int64_t size, Header& header) {
  if (data == nullptr || size < kHeaderSize || std::memcmp(data, "MThd", 4) != 0) return false;
  uint32_t length = read_be32(data + 4);
  if (length < 6) return false;
  header.track_count = static_cast<int32_t>(read_be16(data + 10));
  header.division = read_be16(data + 12);
  header.time_code = header.division & 0x8000;
  if (header.time_code) {
    // Frames a second as a negative byte (29 standing for 29.97), then
    // ticks a frame.
    int32_t fps = 256 - static_cast<int32_t>(header.division >> 8);
    int32_t ticks_per_frame = static_cast<int32_t>(header.division & 0xFF);
    if (ticks_per_frame == 0) return false;
    double frames_per_second = fps == 29 ? 29.97 : fps;
    header.time_code_ms_per_tick = 1000.0 / (frames_per_second * ticks_per_frame);
  } else if (header.division == 0) {
    return false;
  }
  int64_t first = kChunkHeaderSize + static_cast<int64_t>(length);
  header.chunks = data + (first < size ? first : size);
  return true;
}

enum class EventKind : uint8_t { kChannel, kSysEx, kMeta };

struct Event {
  int64_t tick;
  EventKind kind;
  uint8_t status;     // channel messages and system-exclusive messages
  uint8_t meta_type;  // meta events
  const uint8_t* body;
  int64_t length;  // bytes of body
};

// One track being read: the event it stands at, if any.
struct Track {
  const uint8_t* p;
  const uint8_t* end;
  int32_t index;
  uint8_t running_status;
  bool has_event;
  Event event;
};

// Reads the track's next event; a malformed or cut-short event, and the end
// of the track, leave it without one. Running status survives meta and
// system-exclusive events, as lenient readers have it.
void advance(Track& track) {
  track.has_event = false;
  const uint8_t* p = track.p;
  const uint8_t* end = track.end;
  int64_t delta;
  if (!read_number(p, end, delta) || p >= end) return;
  Event& e = track.event;
  e.tick += delta;
  uint8_t status = *p;
  if (status & 0x80) {
    ++p;
  } else {
    if (track.running_status == 0) return;
    status = track.running_status;
  }
  e.status = status;
  if (status == kMeta) {
    if (p >= end) return;
    e.kind = EventKind::kMeta;
    e.meta_type = *p++;
    if (!read_number(p, end, e.length)) return;
  } else if (status == kSysEx || status == 0xF7) {
    e.kind = EventKind::kSysEx;
    if (!read_number(p, end, e.length)) return;
  } else if (status < 0xF0) {
    e.kind = EventKind::kChannel;
    e.length = channel_data_length(status);
    track.running_status = status;
  } else {
    return;  // system common and real-time messages have no place in a file
  }
  if (e.length > end - p) return;
  e.body = p;
  p += e.length;
  // Nothing after the end of a track counts.
  track.p = e.kind == EventKind::kMeta && e.meta_type == kMetaEndOfTrack ? end : p;
  track.has_event = true;
}

// Every track's events in time order, ties in the order of the tracks.
class EventStream {
 public:
  explicit EventStream(const Header& header, const uint8_t* data, int64_t size) {
    tracks_ = core::mem_allocate_array<Track>(header.track_count);
    heap_ = core::mem_allocate_array<Track*>(header.track_count);
    const uint8_t* end = data + size;
    const uint8_t* p = header.chunks;
    int32_t found = 0;
    while (found < header.track_count && end - p >= kChunkHeaderSize) {
      int64_t length = read_be32(p + 4);
      const uint8_t* body = p + kChunkHeaderSize;
      const uint8_t* body_end = length < end - body ? body + length : end;
      if (std::memcmp(p, "MTrk", 4) == 0) {
        Track& track = tracks_[found];
        track = {body, body_end, found, 0, false, {}};
        ++found;
        advance(track);
        if (track.has_event) push(&track);
      }
      p = body_end;
    }
  }
  ~EventStream() {
    core::mem_free(tracks_);
    core::mem_free(heap_);
  }
  EventStream(const EventStream&) = delete;
  EventStream& operator=(const EventStream&) = delete;

  bool next(Event& event) {
    if (count_ == 0) return false;
    Track* track = heap_[0];
    event = track->event;
    advance(*track);
    if (track->has_event)
      sift_down(0);
    else
      remove_top();
    return true;
  }

 private:
  static bool before(const Track* a, const Track* b) {
    return a->event.tick != b->event.tick ? a->event.tick < b->event.tick : a->index < b->index;
  }
  void push(Track* track) {
    int32_t i = count_++;
    heap_[i] = track;
    while (i > 0 && before(heap_[i], heap_[(i - 1) / 2])) {
      Track* parent = heap_[(i - 1) / 2];
      heap_[(i - 1) / 2] = heap_[i];
      heap_[i] = parent;
      i = (i - 1) / 2;
    }
  }
  void remove_top() {
    heap_[0] = heap_[--count_];
    sift_down(0);
  }
  void sift_down(int32_t i) {
    for (;;) {
      int32_t least = i;
      for (int32_t child = 2 * i + 1; child <= 2 * i + 2 && child < count_; ++child)
        if (before(heap_[child], heap_[least])) least = child;
      if (least == i) return;
      Track* t = heap_[i];
      heap_[i] = heap_[least];
      heap_[least] = t;
      i = least;
    }
  }

  Track* tracks_;
  Track** heap_;
  int32_t count_ = 0;
};

// The tempo of a tempo event: 0 counts as the shortest.
bool tempo_of(const Event& e, uint32_t& tempo) {
  if (e.kind != EventKind::kMeta || e.meta_type != kMetaTempo || e.length != 3) return false;
  tempo = uint32_t(e.body[0]) << 16 | uint32_t(e.body[1]) << 8 | e.body[2];
  if (tempo == 0) tempo = 1;
  return true;
}

void add_tempo(MidiTiming& timing, int64_t tick, double ms_per_tick) {
  if (timing.tempo_count > 0) {
    MidiTempo& last = timing.tempos[timing.tempo_count - 1];
    if (last.ms_per_tick == ms_per_tick) return;  // a repeat changes nothing
    if (last.tick == tick) {
      last.ms_per_tick = ms_per_tick;
      return;
    }
  }
  // The room doubles at every power of two from 16 on, so a file of nothing
  // but tempo changes is read in linear time.
  int32_t n = timing.tempo_count;
  if (n >= 16 ? (n & (n - 1)) == 0 : n == 0) {
    int64_t room = n == 0 ? 16 : 2 * static_cast<int64_t>(n);
    timing.tempos = static_cast<MidiTempo*>(
        core::mem_reallocate(timing.tempos, room * static_cast<int64_t>(sizeof(MidiTempo))));
  }
  double ms = n == 0 ? 0.0 : midi_ms_at_tick(timing, tick);
  timing.tempos[n] = {tick, ms, ms_per_tick};
  timing.tempo_count = n + 1;
}

double quarter_tempo_ms_per_tick(uint32_t tempo, uint32_t division) {
  return tempo / 1000.0 / division;
}

// A growable byte buffer of the run-time's allocator.
struct Output {
  uint8_t* data = nullptr;
  int64_t size = 0;
  int64_t room = 0;

  uint8_t* extend(int64_t n) {
    if (size + n > room) {
      room = (size + n) * 3 / 2 + 64;
      data = static_cast<uint8_t*>(core::mem_reallocate(data, room));
    }
    uint8_t* at = data + size;
    size += n;
    return at;
  }
  void byte(uint8_t b) { *extend(1) = b; }
  void bytes(const uint8_t* p, int64_t n) {
    if (n > 0) std::memcpy(extend(n), p, static_cast<size_t>(n));
  }
  void be32_at(int64_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) data[at + i] = static_cast<uint8_t>(v >> (24 - 8 * i));
  }
  void number(int64_t v) {
    uint8_t groups[4];
    int n = 0;
    do {
      groups[n++] = v & 0x7F;
      v >>= 7;
    } while (v > 0 && n < 4);
    while (n-- > 0) byte(static_cast<uint8_t>(groups[n] | (n > 0 ? 0x80 : 0)));
  }
};

// Writes the events of the copy with their deltas, cutting deltas that do
// not fit a variable-length number with repeats of the current tempo.
struct TrackWriter {
  Output& out;
  int64_t last_tick = 0;
  uint32_t tempo = kDefaultTempo;

  void tempo_event(uint32_t t) {
    uint8_t event[] = {kMeta,
                       kMetaTempo,
                       3,
                       static_cast<uint8_t>(t >> 16),
                       static_cast<uint8_t>(t >> 8),
                       static_cast<uint8_t>(t)};
    out.bytes(event, sizeof event);
    tempo = t;
  }
  void delta_to(int64_t tick) {
    while (tick - last_tick > kLargestDelta) {
      out.number(kLargestDelta);
      last_tick += kLargestDelta;
      tempo_event(tempo);
    }
    out.number(tick - last_tick);
    last_tick = tick;
  }
};

}  // namespace

bool midi_timing_read(const uint8_t* data, int64_t size, MidiTiming& timing) {
  timing = {};
  Header header;
  if (!read_header(data, size, header)) return false;
  add_tempo(timing, 0,
            header.time_code ? header.time_code_ms_per_tick
                             : quarter_tempo_ms_per_tick(kDefaultTempo, header.division));
  EventStream stream(header, data, size);
  Event e;
  while (stream.next(e)) {
    timing.end_tick = e.tick;
    uint32_t tempo;
    if (!header.time_code && tempo_of(e, tempo))
      add_tempo(timing, e.tick, quarter_tempo_ms_per_tick(tempo, header.division));
  }
  timing.length_ms = midi_ms_at_tick(timing, timing.end_tick);
  return true;
}

void midi_timing_release(MidiTiming& timing) {
  core::mem_free(timing.tempos);
  timing = {};
}

namespace {

// The last tempo whose start satisfies starts_by (monotone in the index).
template <typename F>
const MidiTempo& tempo_in_force(const MidiTiming& timing, F starts_by) {
  int32_t low = 0;
  int32_t high = timing.tempo_count - 1;
  while (low < high) {
    int32_t mid = low + (high - low + 1) / 2;
    if (starts_by(timing.tempos[mid]))
      low = mid;
    else
      high = mid - 1;
  }
  return timing.tempos[low];
}

}  // namespace

double midi_ms_at_tick(const MidiTiming& timing, int64_t tick) {
  if (timing.tempo_count == 0) return 0.0;
  const MidiTempo& t = tempo_in_force(timing, [&](const MidiTempo& m) { return m.tick <= tick; });
  return t.ms + static_cast<double>(tick - t.tick) * t.ms_per_tick;
}

int64_t midi_tick_at_ms(const MidiTiming& timing, double ms) {
  if (timing.tempo_count == 0 || ms <= 0) return 0;
  const MidiTempo& t = tempo_in_force(timing, [&](const MidiTempo& m) { return m.ms <= ms; });
  double ticks = (ms - t.ms) / t.ms_per_tick;
  // Far beyond any file's last event: the caller limits times to lengths.
  if (ticks > 9.0e15) return INT64_MAX / 2;
  int64_t tick = t.tick + static_cast<int64_t>(ticks);
  if (midi_ms_at_tick(timing, tick) < ms) ++tick;
  return tick;
}

bool midi_playable_copy(const uint8_t* data, int64_t size, uint8_t*& copy, int64_t& copy_size) {
  copy = nullptr;
  copy_size = 0;
  Header header;
  if (!read_header(data, size, header)) return false;
  Output out;
  out.bytes(reinterpret_cast<const uint8_t*>("MThd\0\0\0\6\0\0\0\1"), 12);
  uint32_t division = header.division;
  uint32_t time_code_tempo = 0;
  if (header.time_code) {
    // Ticks a quarter = ticks a nominal second, at the tempo that makes a
    // tick last as long as in the time code.
    int32_t fps = 256 - static_cast<int32_t>(header.division >> 8);
    division = static_cast<uint32_t>((fps == 29 ? 30 : fps) * (header.division & 0xFF));
    time_code_tempo = static_cast<uint32_t>(header.time_code_ms_per_tick * division * 1000.0 + 0.5);
  }
  out.byte(static_cast<uint8_t>(division >> 8));
  out.byte(static_cast<uint8_t>(division));
  out.bytes(reinterpret_cast<const uint8_t*>("MTrk\0\0\0\0"), 8);
  const int64_t track_start = out.size;

  TrackWriter writer{out};
  if (header.time_code) {
    writer.delta_to(0);
    writer.tempo_event(time_code_tempo);
  }
  EventStream stream(header, data, size);
  Event e;
  int64_t end_tick = 0;
  while (stream.next(e)) {
    end_tick = e.tick;
    uint32_t tempo;
    if (e.kind == EventKind::kChannel) {
      writer.delta_to(e.tick);
      out.byte(e.status);
      out.bytes(e.body, e.length);
    } else if (e.kind == EventKind::kSysEx && e.status == kSysEx && e.length > 0) {
      writer.delta_to(e.tick);
      out.byte(kSysEx);
      out.number(e.length);
      out.bytes(e.body, e.length);
    } else if (!header.time_code && tempo_of(e, tempo)) {
      writer.delta_to(e.tick);
      writer.tempo_event(tempo);
    }
  }
  writer.delta_to(end_tick);
  out.bytes(reinterpret_cast<const uint8_t*>("\xFF\x2F\0"), 3);
  out.be32_at(track_start - 4, static_cast<uint32_t>(out.size - track_start));
  copy = out.data;
  copy_size = out.size;
  return true;
}

}  // namespace audio
