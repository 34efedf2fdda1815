/*
 * Writes output files and moves images into and out of the files that carry them. A carrier is
 * laid out as run-time bytes, image bytes and a trailer with the image's offset and size;
 * carrier_executable produces it, while image_in_file leaves the search to core::find_image.
 */
#include "common/image_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <fstream>

#include "core/image.h"

namespace tools {

bool write_file(const std::string& path, const Bytes& bytes, bool executable, std::string& error) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) {
    error = "cannot create " + path + ": " + std::strerror(errno);
    return false;
  }
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  // Closing flushes the buffer, so the check after it also catches a write that failed late.
  out.close();
  if (!out) {
    error = "cannot write " + path;
    return false;
  }
  if (executable && chmod(path.c_str(), 0755) != 0) {
    error = "cannot make " + path + " executable: " + std::strerror(errno);
    return false;
  }
  return true;
}

Bytes carrier_executable(const Bytes& runtime, const Bytes& image_bytes) {
  size_t own = runtime.size();
  if (own >= sizeof(core::CarrierTrailer) &&
      std::memcmp(runtime.data() + own - sizeof(core::CarrierTrailer), core::kTrailerMagic,
                  sizeof core::kTrailerMagic) == 0) {
    uint32_t offset = core::read_u32(runtime.data() + own - 8);
    // The offset marks where the carried image begins, so cutting there keeps images from piling
    // up. An offset beyond the file is ignored and the bytes are kept whole.
    if (offset <= own) own = offset;
  }
  Bytes out(runtime.begin(), runtime.begin() + static_cast<std::ptrdiff_t>(own));
  out.insert(out.end(), image_bytes.begin(), image_bytes.end());
  core::CarrierTrailer trailer;
  std::memcpy(trailer.magic, core::kTrailerMagic, sizeof trailer.magic);
  trailer.offset = static_cast<uint32_t>(own);
  trailer.size = static_cast<uint32_t>(image_bytes.size());
  const uint8_t* t = reinterpret_cast<const uint8_t*>(&trailer);
  out.insert(out.end(), t, t + sizeof trailer);
  return out;
}

bool image_in_file(const Bytes& file, Bytes& out, std::string& error) {
  const uint8_t* start = nullptr;
  size_t size = 0;
  core::Problem problem;
  if (!core::find_image(file.data(), file.size(), start, size, problem)) {
    error = problem.text;
    return false;
  }
  out.assign(start, start + size);
  return true;
}

}  // namespace tools
