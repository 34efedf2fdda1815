// A CD drive (or a disc image that libcdio reads, such as a cue sheet with
// its bin file) through libcdio: the table of contents, the door and the
// audio, read digitally and halved from 44,100 to 22,050 frames a second.
// The drive is opened on first use and let go when the run-time is done
// with it, so that other programs can have it meanwhile.
#include <cdio/cdio.h>
#include <cdio/logging.h>
#include <cdio/mmc.h>

#include <algorithm>
#include <string>

#include "platform/cd_backends.h"

namespace platform {

namespace {

constexpr int32_t kSectorBytes = CDIO_CD_FRAMESIZE_RAW;  // 588 frames of 44,100 Hz stereo
constexpr int32_t kSectorsAtOnce = 16;

struct Drive {
  std::string device;
  CdIo_t* cdio = nullptr;
  bool lost = false;  // a read failed: the disc (or the drive) went away
  CdToc toc;          // as last read
  uint8_t sectors[kSectorsAtOnce * kSectorBytes];
};

Drive g_drive;

void quiet_log(cdio_log_level_t, const char*) {}

bool attach() {
  Drive& d = g_drive;
  if (d.cdio == nullptr) d.cdio = cdio_open(d.device.c_str(), DRIVER_UNKNOWN);
  return d.cdio != nullptr;
}

void drive_release() {
  Drive& d = g_drive;
  if (d.cdio) cdio_destroy(d.cdio);
  d.cdio = nullptr;
}

bool drive_open(const char* where) {
  // libcdio reports to standard error, which belongs to the program.
  cdio_log_set_handler(quiet_log);
  Drive& d = g_drive;
  drive_release();
  if (where) {
    d.device = where;
  } else {
    char* found = cdio_get_default_device(nullptr);
    if (found == nullptr) return false;
    d.device = found;
    cdio_free(found);
  }
  return attach();
}

CdDisc drive_disc(CdToc& toc) {
  Drive& d = g_drive;
  // A changed or lost disc is read afresh from a new handle, as libcdio
  // keeps the table of contents it read first.
  if (d.lost || (d.cdio && cdio_get_media_changed(d.cdio) == 1)) drive_release();
  d.lost = false;
  d.toc = {};
  if (!attach()) return CdDisc::absent;
  if (mmc_get_tray_status(d.cdio) == 1) return CdDisc::door_open;
  track_t first = cdio_get_first_track_num(d.cdio);
  track_t count = cdio_get_num_tracks(d.cdio);
  if (first == CDIO_INVALID_TRACK || count == CDIO_INVALID_TRACK || count == 0)
    return CdDisc::absent;
  toc = {};
  toc.tracks = count < kCdMostTracks ? count : kCdMostTracks;
  for (int32_t i = 0; i < toc.tracks; ++i) {
    track_t track = static_cast<track_t>(first + i);
    toc.start[i] = cdio_get_track_lsn(d.cdio, track) + kCdPregap;
    toc.audio[i] = cdio_get_track_format(d.cdio, track) == TRACK_FORMAT_AUDIO;
  }
  toc.start[toc.tracks] = cdio_get_track_lsn(d.cdio, CDIO_CDROM_LEADOUT_TRACK) + kCdPregap;
  for (int32_t i = 0; i < toc.tracks; ++i)
    if (toc.start[i + 1] < toc.start[i]) return CdDisc::absent;  // a table that makes no sense
  d.toc = toc;
  return CdDisc::present;
}

int16_t sample_at(const uint8_t* p) { return static_cast<int16_t>(p[0] | p[1] << 8); }

// Frames from `frame` on, up to the end of the disc; data tracks are
// silence.
int32_t drive_read(int64_t frame, int16_t* out, int32_t frames) {
  Drive& d = g_drive;
  const CdToc& toc = d.toc;
  const int64_t end = int64_t(toc.start[toc.tracks]) * kCdFramesPerSector;
  if (!attach() || frame >= end) return 0;
  if (frames > end - frame) frames = static_cast<int32_t>(end - frame);
  int32_t done = 0;
  while (done < frames) {
    int64_t at = frame + done;
    int64_t sector = at / kCdFramesPerSector;
    int32_t track = 0;
    while (track + 1 < toc.tracks && toc.start[track + 1] <= sector) ++track;
    // The stretch of one track, or of the gap before the first.
    bool before_first = sector < toc.start[0];
    int64_t stretch_end =
        int64_t(before_first ? toc.start[0] : toc.start[track + 1]) * kCdFramesPerSector;
    int32_t want = static_cast<int32_t>(std::min<int64_t>(frames - done, stretch_end - at));
    if (before_first || !toc.audio[track]) {
      std::fill(out + 2 * done, out + 2 * (done + want), int16_t(0));
      done += want;
      continue;
    }
    int32_t skip = static_cast<int32_t>(at % kCdFramesPerSector);
    int32_t count = (skip + want + kCdFramesPerSector - 1) / kCdFramesPerSector;
    if (count > kSectorsAtOnce) count = kSectorsAtOnce;
    if (cdio_read_audio_sectors(d.cdio, d.sectors, static_cast<lsn_t>(sector - kCdPregap),
                                static_cast<uint32_t>(count)) != DRIVER_OP_SUCCESS) {
      d.lost = true;
      break;
    }
    int32_t n = count * kCdFramesPerSector - skip;
    if (n > want) n = want;
    // Each output frame is the mean of two frames of the disc.
    for (int32_t i = 0; i < n; ++i) {
      const uint8_t* p = d.sectors + 8 * (skip + i);
      out[2 * (done + i)] = static_cast<int16_t>((sample_at(p) + sample_at(p + 4)) / 2);
      out[2 * (done + i) + 1] = static_cast<int16_t>((sample_at(p + 2) + sample_at(p + 6)) / 2);
    }
    done += n;
  }
  return done;
}

void drive_door(bool open) {
  Drive& d = g_drive;
  if (open) {
    if (attach()) cdio_eject_media(&d.cdio);  // also lets go of the handle
    d.cdio = nullptr;
  } else {
    drive_release();
    driver_id_t driver = DRIVER_DEVICE;
    cdio_close_tray(d.device.c_str(), &driver);
  }
}

const CdBackend kCdDrive = {"libcdio",  true,       drive_open,   drive_disc,
                            drive_read, drive_door, drive_release};

}  // namespace

const CdBackend* cd_drive() { return &kCdDrive; }

}  // namespace platform
