// Reading and writing the files the tools work on: raw images, and Linux
// executables that carry an image after the run-time's own bytes.
#pragma once

#include <string>

#include "common/image_model.h"

namespace tools {

bool write_file(const std::string& path, const Bytes& bytes, bool executable, std::string& error);

// The run-time followed by the image and the carrier trailer. A run-time that
// already carries an image contributes only the bytes before it.
Bytes carrier_executable(const Bytes& runtime, const Bytes& image);

// The image inside a file's bytes: a raw image, the image a carrier holds, or
// the .vorprg section of a Windows executable. Returns false with a message.
bool image_in_file(const Bytes& file, Bytes& image, std::string& error);

}  // namespace tools
