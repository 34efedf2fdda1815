// The CD of the run: a drive read through libcdio, or a folder of ripped
// tracks that stands in for a disc. Either gives the table of contents of
// the disc in it and its audio, read digitally at the run-time's mix rate,
// so that CD audio plays through the run-time's one output; drives today
// rarely play to a line-out by themselves.
#pragma once

#include <cstdint>

namespace platform {

// Positions on a disc are counted in sectors of 1/75 s from the very start
// of the disc, whose first 150 sectors (2 s) come before the first track on
// nearly every disc; audio is read in frames of 22,050 a second, 294 to a
// sector.
constexpr int32_t kCdSectorsPerSecond = 75;
constexpr int32_t kCdRate = 22050;
constexpr int32_t kCdFramesPerSector = kCdRate / kCdSectorsPerSecond;
constexpr int32_t kCdPregap = 150;
constexpr int32_t kCdMostTracks = 99;

struct CdToc {
  int32_t tracks = 0;
  // Sector where each track starts; start[tracks] is the end of the disc.
  int32_t start[kCdMostTracks + 1] = {};
  bool audio[kCdMostTracks] = {};  // false: a data track, or a folder's missing one
};

enum class CdDisc : uint8_t { present, absent, door_open };

struct CdBackend {
  const char* name;
  bool present;  // false only for the null back-end: there is no CD at all
  // Opens the drive (a device, or an image libcdio reads) or the folder at
  // `where`; null: the first drive there is.
  bool (*open)(const char* where);
  // The disc and its table of contents.
  CdDisc (*disc)(CdToc& toc);
  // Reads stereo frames at kCdRate from a frame counted from the start of
  // the disc; data tracks read as silence. Returns the frames read: fewer at
  // the end of the disc, and when the disc cannot be read (a drive that went
  // away, whose disc then counts as absent).
  int32_t (*read)(int64_t frame, int16_t* out, int32_t frames);
  void (*door)(bool open);
  // Lets go of the drive (and of open files) until the next use.
  void (*release)();
};

// The CD of the run (the caller chooses once): `where` names a folder of
// ripped tracks or a drive, null the first drive there is. A folder, and a
// drive that is named, are taken in headless runs too; without a CD the
// null back-end is taken with one line on standard error.
const CdBackend& cd_choose(const char* where);

}  // namespace platform
