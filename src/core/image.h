// Finding and checking the program image. The image lies in a file mapped
// read-only for the whole run: a raw image, a Linux executable that carries
// one after its own contents, or a Windows executable with a `.vorprg`
// section. Before anything reads it, the header, the section table and every
// record of every section read by the run-time are checked against the
// image's size, so that the loader can walk the sections without bounds tests.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/failure.h"
#include "core/image_format.h"

namespace core {

// A checked image.
struct ProgramImage {
  const uint8_t* data = nullptr;
  uint32_t size = 0;
  bool scrambled = false;  // "REL": texts are stored scrambled
  SectionEntry entries[kSectionCount] = {};
  uint32_t offsets[kSectionCount] = {};  // section data from the image start

  const uint8_t* section_data(int section) const { return data + offsets[section]; }
  uint32_t section_size(int section) const { return entries[section].size; }
  uint32_t section_count(int section) const { return entries[section].count; }
};

// The image of the run, set once by start-up.
extern ProgramImage g_image;

// A file mapped read-only, never unmapped.
struct MappedFile {
  const uint8_t* data = nullptr;
  size_t size = 0;
};

bool map_file(const char* path, MappedFile& file, Problem& problem);

// True when the file at path ends with a carrier trailer (only the trailer is read).
bool carries_image(const char* path);

// Finds the image inside a file's bytes: after a carrier trailer's offset, in
// the `.vorprg` section of a PE file, or else the whole file.
bool find_image(const uint8_t* file, size_t file_size, const uint8_t*& start, size_t& size,
                Problem& problem);

// Checks an image: size, magic, section table, and every record of the
// sections the run-time reads. On success fills image.
bool check_image(const uint8_t* data, size_t size, ProgramImage& image, Problem& problem);

}  // namespace core
