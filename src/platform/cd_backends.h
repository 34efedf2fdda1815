// The back-ends of the CD, for platform/cd_choose.cpp.
#pragma once

#include "platform/cd.h"

namespace platform {

// Each in its module, null without it.
const CdBackend* cd_folder();  // platform/cd_folder.cpp, vorlin-sndfile
const CdBackend* cd_drive();   // platform/cd_drive.cpp, vorlin-cd

}  // namespace platform
