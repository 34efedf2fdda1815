// A folder of ripped tracks as a disc: track01.wav, track02.flac ... in any
// format and at any rate libsndfile reads. Each track lasts as long as its
// file, rounded up to whole sectors; a number missing from the folder, or a
// file that cannot be read, is a silent data track of 4 s (the shortest
// track a disc may have), so that the other tracks keep their numbers.
// "Door open" takes the disc out until "door closed", which reads the
// folder again.
#include <dirent.h>
#include <sndfile.h>
#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "platform/cd_backends.h"

namespace platform {

namespace {

constexpr int32_t kMissingTrackSectors = 4 * kCdSectorsPerSecond;

struct FolderTrack {
  std::string path;  // empty: missing or unreadable
  int64_t source_frames = 0;
  int32_t rate = 0;
  int32_t channels = 0;
};

struct Folder {
  std::string path;
  std::vector<FolderTrack> tracks;  // track n at n - 1
  CdToc toc;
  bool door_open = false;
  SNDFILE* file = nullptr;  // the track last read
  int32_t file_track = -1;
  std::vector<int16_t> samples;
};

Folder g_folder;

void close_file() {
  Folder& f = g_folder;
  if (f.file) sf_close(f.file);
  f.file = nullptr;
  f.file_track = -1;
}

// The number of a track file's name: "track" (any case), digits, a dot and
// an extension; 0 for any other name.
int32_t track_number(const char* name) {
  if (strncasecmp(name, "track", 5) != 0) return 0;
  const char* p = name + 5;
  int32_t number = 0;
  int digits = 0;
  for (; std::isdigit(static_cast<unsigned char>(*p)) && digits < 3; ++p, ++digits)
    number = number * 10 + (*p - '0');
  if (digits == 0 || *p != '.' || p[1] == 0 || std::strchr(p + 1, '.')) return 0;
  return number <= kCdMostTracks ? number : 0;
}

bool describe(FolderTrack& track, const std::string& path) {
  SF_INFO info = {};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (file == nullptr) return false;
  sf_close(file);
  if (info.frames <= 0 || info.samplerate <= 0 || info.channels <= 0) return false;
  track = {path, info.frames, info.samplerate, info.channels};
  return true;
}

// Reads the folder: its track files in number order (of two files with one
// number, the first by name that can be read) and the table of contents.
void scan() {
  Folder& f = g_folder;
  close_file();
  f.tracks.clear();
  f.toc = {};
  DIR* dir = opendir(f.path.c_str());
  if (dir == nullptr) return;
  std::vector<std::string> names;
  while (dirent* entry = readdir(dir))
    if (track_number(entry->d_name) > 0) names.push_back(entry->d_name);
  closedir(dir);
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    size_t n = static_cast<size_t>(track_number(name.c_str()));
    if (f.tracks.size() < n) f.tracks.resize(n);
    if (f.tracks[n - 1].path.empty()) describe(f.tracks[n - 1], f.path + "/" + name);
  }
  CdToc& toc = f.toc;
  toc.tracks = static_cast<int32_t>(f.tracks.size());
  toc.start[0] = kCdPregap;
  for (int32_t i = 0; i < toc.tracks; ++i) {
    const FolderTrack& t = f.tracks[static_cast<size_t>(i)];
    toc.audio[i] = !t.path.empty();
    int64_t sectors = kMissingTrackSectors;
    if (toc.audio[i])
      sectors = std::max<int64_t>(1, (t.source_frames * kCdSectorsPerSecond + t.rate - 1) / t.rate);
    // A disc holds at most a day.
    toc.start[i + 1] = static_cast<int32_t>(
        std::min<int64_t>(toc.start[i] + sectors, 86400 * int64_t(kCdSectorsPerSecond)));
  }
}

bool folder_open(const char* where) {
  DIR* dir = where ? opendir(where) : nullptr;
  if (dir == nullptr) return false;
  closedir(dir);
  g_folder.path = where;
  g_folder.door_open = false;
  scan();
  return true;
}

CdDisc folder_disc(CdToc& toc) {
  Folder& f = g_folder;
  if (f.door_open) return CdDisc::door_open;
  if (f.toc.tracks == 0) return CdDisc::absent;
  toc = f.toc;
  return CdDisc::present;
}

// Fills `frames` frames of track t (index) from output frame `first` of
// the track, resampled linearly from the file's rate; what the file does
// not have is silence.
void read_track(int32_t t, int64_t first, int16_t* out, int32_t frames) {
  Folder& f = g_folder;
  const FolderTrack& track = f.tracks[static_cast<size_t>(t)];
  std::fill(out, out + 2 * frames, int16_t(0));
  if (f.file_track != t) {
    close_file();
    SF_INFO info = {};
    f.file = sf_open(track.path.c_str(), SFM_READ, &info);
    if (f.file == nullptr) return;
    f.file_track = t;
  }
  // Output frame k lies at source frame k * rate / kCdRate.
  const int64_t rate = track.rate;
  int64_t from = first * rate / kCdRate;
  int64_t to = ((first + frames - 1) * rate) / kCdRate + 1;
  if (from >= track.source_frames) return;
  to = std::min(to, track.source_frames - 1);
  int64_t count = to - from + 1;
  const int32_t channels = track.channels;
  f.samples.assign(static_cast<size_t>(count * channels), 0);
  if (sf_seek(f.file, from, SEEK_SET) < 0) return;
  sf_count_t got = sf_readf_short(f.file, f.samples.data(), count);
  auto sample = [&](int64_t frame, int32_t channel) -> double {
    if (frame - from >= got) return 0;
    return f.samples[static_cast<size_t>((frame - from) * channels + channel)];
  };
  for (int32_t i = 0; i < frames; ++i) {
    int64_t scaled = (first + i) * rate;
    int64_t j = scaled / kCdRate;
    double fraction = static_cast<double>(scaled % kCdRate) / kCdRate;
    for (int32_t side = 0; side < 2; ++side) {
      int32_t channel = channels > 1 ? side : 0;
      double a = sample(j, channel);
      // At the last frame of the file, that frame alone.
      double b = fraction > 0 && j + 1 < track.source_frames ? sample(j + 1, channel) : a;
      out[2 * i + side] = static_cast<int16_t>(a + fraction * (b - a));
    }
  }
}

int32_t folder_read(int64_t frame, int16_t* out, int32_t frames) {
  const CdToc& toc = g_folder.toc;
  if (g_folder.door_open || toc.tracks == 0) return 0;
  int32_t done = 0;
  while (done < frames) {
    int64_t at = frame + done;
    int64_t sector = at / kCdFramesPerSector;
    if (sector >= toc.start[toc.tracks]) break;
    int32_t t = 0;
    while (t + 1 < toc.tracks && toc.start[t + 1] <= sector) ++t;
    int64_t track_start = int64_t(toc.start[t]) * kCdFramesPerSector;
    int64_t stretch_end = int64_t(toc.start[t + 1]) * kCdFramesPerSector;
    if (at < track_start) stretch_end = track_start;  // before the first track
    int32_t n = static_cast<int32_t>(std::min<int64_t>(frames - done, stretch_end - at));
    if (at >= track_start && toc.audio[t])
      read_track(t, at - track_start, out + 2 * done, n);
    else
      std::fill(out + 2 * done, out + 2 * (done + n), int16_t(0));
    done += n;
  }
  return done;
}

void folder_door(bool open) {
  g_folder.door_open = open;
  if (open)
    close_file();
  else
    scan();
}

void folder_release() { close_file(); }

const CdBackend kCdFolder = {"folder",    true,        folder_open,   folder_disc,
                             folder_read, folder_door, folder_release};

}  // namespace

const CdBackend* cd_folder() { return &kCdFolder; }

}  // namespace platform
