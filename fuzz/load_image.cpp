// Fuzzes locating, checking and loading program images: any input must be
// rejected with a problem or loaded completely, never crash and never leak.
#include <cstddef>
#include <cstdint>

#include "../tests/core/image_fixture.h"
#include "app/loader.h"
#include "core/image.h"

using namespace app;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const uint8_t* start;
  size_t image_size;
  core::Problem problem;
  if (!core::find_image(data, size, start, image_size, problem)) return 0;
  if (!core::check_image(start, image_size, core::g_image, problem)) return 0;
  load_program_image();
  unload_program_image();
  return 0;
}
