// Constant texts that live for the whole run outside the allocator, such as
// the CR LF pair. Each keeps one reference of its own that is never
// released, so its count never reaches 0 and no handle ever changes it in
// place (a shared block is copied before it is modified).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <new>

#include "values/text.h"

namespace values {

template <size_t N>  // N counts the terminator
class StaticText {
 public:
  explicit StaticText(const char (&chars)[N]) {
    new (storage_) TextBlock{1, static_cast<int32_t>(N - 1), -1, {0}};
    std::memcpy(storage_ + kTextHeaderSize, chars, N);
  }
  StaticText(const StaticText&) = delete;
  StaticText& operator=(const StaticText&) = delete;

  Text text() { return std::launder(reinterpret_cast<TextBlock*>(storage_)); }

 private:
  alignas(TextBlock) unsigned char storage_[std::max(sizeof(TextBlock), kTextHeaderSize + N)];
};

}  // namespace values
