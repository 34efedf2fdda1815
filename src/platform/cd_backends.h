// The back-ends of the CD, for platform/cd_choose.cpp.
#pragma once

#include "platform/cd.h"

namespace platform {

extern const CdBackend kCdFolder;  // platform/cd_folder.cpp
extern const CdBackend kCdDrive;   // platform/cd_drive.cpp

}  // namespace platform
