// A small layer of palette indices with the board's dirty cells, and the
// canvas over it, for the drawing tests.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "board/drawing.h"
#include "board/palette.h"

namespace drawing_fixture {

constexpr uint8_t kBack = board::kPaletteBlack;
constexpr uint8_t kInk = board::kPaletteWhite;

// A layer of width x height pixels with a cell flag per 32 x 32 block, as the
// board keeps them.
class Layer {
 public:
  Layer(int32_t width, int32_t height, int32_t stride_extra = 3)
      : width_(width),
        height_(height),
        stride_(width + stride_extra),
        pixels_(static_cast<size_t>(stride_) * std::max(height, 1), kBack),
        across_((width + 31) / 32),
        up_((height + 31) / 32),
        dirty_(static_cast<size_t>(across_) * up_, 0),
        scratch_(static_cast<size_t>(width) * std::max(height, 1)) {}
  ~Layer() {
    if (current_ == this) current_ = nullptr;
  }

  // The canvas marks the cells of the layer whose canvas was taken last.
  board::Canvas canvas() {
    current_ = this;
    return {pixels_.data(), width_, height_, stride_, &Layer::mark, scratch_.data()};
  }
  uint8_t at(int32_t x, int32_t y) const { return pixels_[static_cast<size_t>(y) * stride_ + x]; }
  void set(int32_t x, int32_t y, uint8_t v) { pixels_[static_cast<size_t>(y) * stride_ + x] = v; }
  bool dirty(int32_t cx, int32_t cy) const { return dirty_[cy * across_ + cx] != 0; }
  int32_t dirty_count() const {
    int32_t n = 0;
    for (uint8_t d : dirty_) n += d;
    return n;
  }
  int32_t count(uint8_t v) const {
    int32_t n = 0;
    for (int32_t y = 0; y < height_; ++y)
      for (int32_t x = 0; x < width_; ++x) n += at(x, y) == v;
    return n;
  }
  // The padding past each row's end is never written.
  bool padding_untouched() const {
    for (int32_t y = 0; y < height_; ++y)
      for (int32_t x = width_; x < stride_; ++x)
        if (pixels_[static_cast<size_t>(y) * stride_ + x] != kBack) return false;
    return true;
  }
  // The box of the pixels that are not the background: left, bottom, right,
  // top; all -1 when there are none.
  std::vector<int32_t> ink_box() const {
    int32_t l = width_, b = height_, r = -1, t = -1;
    for (int32_t y = 0; y < height_; ++y)
      for (int32_t x = 0; x < width_; ++x)
        if (at(x, y) != kBack) {
          l = std::min(l, x);
          r = std::max(r, x);
          b = std::min(b, y);
          t = std::max(t, y);
        }
    if (r < 0) return {-1, -1, -1, -1};
    return {l, b, r, t};
  }
  // The rows from the top, '#' for ink and '.' for the background.
  std::string picture(int32_t x0, int32_t y0, int32_t x1, int32_t y1) const {
    std::string s;
    for (int32_t y = y1; y >= y0; --y) {
      for (int32_t x = x0; x <= x1; ++x) s += at(x, y) == kBack ? '.' : '#';
      s += '\n';
    }
    return s;
  }

 private:
  static void mark(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    Layer& l = *current_;
    EXPECT_TRUE(x0 >= 0 && y0 >= 0 && x0 <= x1 && y0 <= y1 && x1 < l.width_ && y1 < l.height_);
    for (int32_t cy = y0 / 32; cy <= y1 / 32; ++cy)
      for (int32_t cx = x0 / 32; cx <= x1 / 32; ++cx) l.dirty_[cy * l.across_ + cx] = 1;
  }

  static inline Layer* current_ = nullptr;
  int32_t width_, height_, stride_;
  std::vector<uint8_t> pixels_;
  int32_t across_, up_;
  std::vector<uint8_t> dirty_;
  std::vector<uint8_t> scratch_;
};

}  // namespace drawing_fixture
