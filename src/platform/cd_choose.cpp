/*
 * Picks the CD back-end for a place the caller names. A directory goes to the folder back-end, any
 * other name to the drive back-end, and no name to the default drive. kCdNone, which reports no
 * disc and reads no frames, goes along as the fallback with a message.
 */
#include <sys/stat.h>

#include <cstdio>

#include "platform/cd_backends.h"
#include "platform/device.h"

namespace platform {

namespace {

bool none_open(const char*) { return true; }
CdDisc none_disc(CdToc&) { return CdDisc::absent; }
int32_t none_read(int64_t, int16_t*, int32_t) { return 0; }
void none_door(bool) {}
void none_release() {}

constexpr CdBackend kCdNone = {"none",    false,     none_open,   none_disc,
                               none_read, none_door, none_release};

constexpr BackendSource<CdBackend> kFolders[] = {cd_folder};
constexpr BackendSource<CdBackend> kDrives[] = {cd_drive};

}  // namespace

const CdBackend& cd_choose(const char* where) {
  char missing[600];
  struct stat info;
  // stat follows symbolic links, so a link to a directory counts as a folder.
  if (where && stat(where, &info) == 0 && S_ISDIR(info.st_mode)) {
    std::snprintf(missing, sizeof missing, "the folder %s cannot be read; there is no CD", where);
    return device_choose_renderer<CdBackend>(kFolders, kCdNone, missing, where);
  }
  if (where) {
    std::snprintf(missing, sizeof missing, "%s is no CD drive that opens; there is no CD", where);
    return device_choose_renderer<CdBackend>(kDrives, kCdNone, missing, where);
  }
  return device_choose<CdBackend>(kDrives, kCdNone, "no CD drive found; there is no CD", where);
}

}  // namespace platform
