// Helpers shared by the tools' tests: building sources in memory and taking
// images through the dumper and back.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/builder.h"
#include "common/decompiler.h"
#include "common/image_model.h"
#include "common/source_parser.h"
#include "common/source_printer.h"

namespace tools::testing {

inline ImageModel build_model(const std::string& source, const std::string& file = "test.vsrc") {
  return build_image(parse_source(source, file));
}

inline Bytes build_bytes(const std::string& source, const std::string& file = "test.vsrc") {
  return write_image(build_model(source, file));
}

// The dump of an image as text; notes are what the dumper could not keep.
inline std::string dump(const Bytes& image, std::vector<std::string>* notes = nullptr) {
  ImageModel model;
  std::string error;
  EXPECT_TRUE(read_image(image.data(), image.size(), model, error)) << error;
  std::vector<std::string> own;
  std::string text = print_source(decompile(model, notes ? *notes : own));
  return text;
}

// The image that building an image's dump gives.
inline Bytes rebuild(const Bytes& image, std::string* text = nullptr) {
  std::vector<std::string> notes;
  std::string dumped = dump(image, &notes);
  EXPECT_TRUE(notes.empty()) << notes.front();
  if (text) *text = dumped;
  return build_bytes(dumped, "dump.vsrc");
}

inline const core::ProgramItem& item(const ImageModel& m, int section, int index) {
  return m.items[item_slot(section)].at(index);
}

// The first item of a section with this function identifier.
inline int find_item(const ImageModel& m, int section, int32_t function_id, int nth = 0) {
  const auto& items = m.items[item_slot(section)];
  for (size_t k = 0; k < items.size(); ++k)
    if (items[k].function_id == function_id && nth-- == 0) return static_cast<int>(k);
  return -1;
}

}  // namespace tools::testing
