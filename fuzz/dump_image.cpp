// Fuzzes the dumper as vorlin-dump runs it: finding the image in a file (raw,
// carried by a Linux executable, or in a Windows executable's section),
// reading it, describing and printing it, and building the printed text
// again. Any input must be refused or dumped, never crash, and an image that
// is read must be written back byte for byte.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/builder.h"
#include "common/decompiler.h"
#include "common/image_file.h"
#include "common/source_parser.h"
#include "common/source_printer.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const tools::Bytes file(data, data + size);
  tools::Bytes image;
  tools::ImageModel model;
  std::string error;
  if (!tools::image_in_file(file, image, error)) return 0;
  if (!tools::read_image(image.data(), image.size(), model, error)) {
    check(!error.empty());
    return 0;
  }
  check(tools::write_image(model) == image);

  // Whether the dump builds the same image again is for vorlin-dump to
  // note: the source format cannot say everything a damaged image holds.
  std::vector<std::string> notes;
  const std::string text = tools::print_source(tools::decompile(model, notes));
  try {
    tools::write_image(tools::build_image(tools::parse_source(text, "dump.vsrc")));
  } catch (const tools::SourceError&) {
  }
  return 0;
}
