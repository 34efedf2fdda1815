// png_same EXPECTED ACTUAL: exit 0 when the two PNG files have the same size
// and the same pixels; otherwise says where they first differ (and how many
// pixels do) and exits 1. The program tests compare screenshots with it, so
// that a PNG encoder that packs the same pixels differently changes nothing.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/png.h"

namespace {

bool load(const char* path, platform::RgbaImage& image) {
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
  std::string error;
  if (platform::png_decode(bytes, image)) return true;
  std::fprintf(stderr, "png_same: %s: %s\n", path,
               bytes.empty() ? "cannot be read" : error.c_str());
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: png_same EXPECTED ACTUAL\n");
    return 2;
  }
  platform::RgbaImage expected, actual;
  if (!load(argv[1], expected) || !load(argv[2], actual)) return 1;
  if (expected.width != actual.width || expected.height != actual.height) {
    std::printf("size %d x %d, expected %d x %d\n", actual.width, actual.height, expected.width,
                expected.height);
    return 1;
  }
  long differing = 0, first = -1;
  for (size_t i = 0; i < expected.pixels.size(); i += 4) {
    if (expected.pixels[i] == actual.pixels[i] && expected.pixels[i + 1] == actual.pixels[i + 1] &&
        expected.pixels[i + 2] == actual.pixels[i + 2])
      continue;
    if (first < 0) first = static_cast<long>(i / 4);
    ++differing;
  }
  if (differing == 0) return 0;
  const uint8_t* e = &expected.pixels[first * 4];
  const uint8_t* a = &actual.pixels[first * 4];
  std::printf("%ld pixels differ; the first at (%ld, %ld): %02x%02x%02x, expected %02x%02x%02x\n",
              differing, first % expected.width, first / expected.width, a[0], a[1], a[2], e[0],
              e[1], e[2]);
  return 1;
}
