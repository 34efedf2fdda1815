// Composition of the dirty cells: the background under icons that are not
// known to be opaque, the sprites of negative levels, the icons, then the
// other sprites, each drawn from the end of the draw queue.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "board/board.h"
#include "board/board_parts.h"
#include "board/icon.h"
#include "board/map.h"
#include "board/palette.h"
#include "board/picture.h"
#include "board/sprites.h"
#include "values/globals.h"

using namespace values;

namespace board {

namespace {

// Dirty flag values during composition: a dirty cell whose sprites have been
// looked at is marked 2, so that it is handled once.
constexpr uint8_t kDirty = 1;
constexpr uint8_t kDirtyHandled = 2;

int64_t floor_div(int64_t a, int64_t b) {
  int64_t q = a / b;
  if (a % b != 0 && (a < 0) != (b < 0)) --q;
  return q;
}

// A visible sprite with the cells its area covers (columns floor(x / 32) to
// floor((x + width) / 32), rows likewise), not clamped.
struct Candidate {
  int32_t number;
  bool done;
  int64_t c0, c1, r0, r1;
};

}  // namespace
}  // namespace board

template <>
struct values::ValueTraits<board::Candidate> {
  static constexpr bool plain = true;
  static constexpr int32_t first_capacity = 256;
  static board::Candidate empty() { return {}; }
};

namespace board {
namespace {

// Working lists of a composition, kept from one redraw to the next so that
// a redraw allocates nothing once they have grown.
ValueBuffer<Candidate> g_candidates;
ValueBuffer<int32_t> g_pending;  // newly dirtied cells to handle at once

// Drops the entries of the visible list whose sprite has gone or is hidden.
// Every redraw does this, also one with nothing to compose: the entries
// left decide where a sprite that becomes visible again joins the list.
void prune_visible() {
  ValueBuffer<int32_t>& visible = g_sprite_lists.visible;
  for (int32_t i = visible.count - 1; i >= 0; --i) {
    const int32_t n = visible[i];
    if (static_cast<uint32_t>(n) >= static_cast<uint32_t>(g_sprites.count) || !g_sprites[n].visible)
      visible.remove_at(i);
  }
}

struct Composer {
  Board& b = g_board;
  ValueBuffer<Candidate>& candidates = g_candidates;
  ValueBuffer<int32_t>& pending = g_pending;

  void gather_candidates() {
    candidates.count = 0;
    pending.count = 0;
    prune_visible();
    const ValueBuffer<int32_t>& visible = g_sprite_lists.visible;
    for (int32_t i = visible.count - 1; i >= 0; --i) {
      const Sprite& s = g_sprites[visible[i]];
      if (s.queued) continue;
      const Picture first = s.data->pictures[0];
      candidates.add({visible[i], false, floor_div(s.x, kCellPixels),
                      floor_div(int64_t{s.x} + first->width, kCellPixels),
                      floor_div(s.y, kCellPixels),
                      floor_div(int64_t{s.y} + first->height, kCellPixels)});
    }
  }

  // Grows the update rectangle by the cell and queues the sprites over it,
  // dirtying what they cover.
  void handle(int32_t cell) {
    const int32_t cx = cell % b.cells_across, cy = cell / b.cells_across;
    board_grow_update(cx * kCellPixels, (cx + 1) * kCellPixels, b.height - (cy + 1) * kCellPixels,
                      b.height - cy * kCellPixels);
    for (int32_t k = 0; k < candidates.count; ++k) {
      Candidate& c = candidates[k];
      if (c.done || cx < c.c0 || cx > c.c1 || cy < c.r0 || cy > c.r1) continue;
      c.done = true;
      if (g_sprites[c.number].queued) continue;
      board_queue_sprite(c.number);
      const int64_t x0 = std::max<int64_t>(c.c0, 0),
                    x1 = std::min<int64_t>(c.c1, b.cells_across - 1);
      const int64_t y0 = std::max<int64_t>(c.r0, 0), y1 = std::min<int64_t>(c.r1, b.cells_up - 1);
      for (int64_t y = y0; y <= y1; ++y) {
        for (int64_t x = x0; x <= x1; ++x) {
          const int32_t other = static_cast<int32_t>(x + y * b.cells_across);
          if (b.dirty[other] != 0) continue;
          b.dirty[other] = kDirtyHandled;
          pending.insert_at(pending.count, other);
        }
      }
    }
  }

  void find_sprites() {
    gather_candidates();
    for (int32_t cell = b.cells_across * b.cells_up - 1; cell >= 0; --cell) {
      if (b.dirty[cell] != kDirty) continue;
      b.dirty[cell] = kDirtyHandled;
      handle(cell);
      while (pending.count > 0) {
        const int32_t next = pending[pending.count - 1];
        pending.remove_at(pending.count - 1);
        handle(next);
      }
    }
  }

  uint8_t* block(uint8_t* layer, int32_t cx, int32_t cy) const {
    return layer + (std::ptrdiff_t{cy} * kCellPixels) * b.width + std::ptrdiff_t{cx} * kCellPixels;
  }

  template <typename F>
  void each_dirty_cell(F&& f) {
    const Map map = g_maps.get(0);
    for (int32_t cy = 0; cy < b.cells_up; ++cy) {
      uint8_t* flags = b.dirty + std::ptrdiff_t{cy} * b.cells_across;
      for (int32_t cx = 0; cx < b.cells_across; ++cx)
        if (flags[cx] != 0) f(cx, cy, flags[cx], map_cell_icon(map, cx, cy));
    }
  }

  // A background not written yet is black.
  void copy_background() {
    const bool black = b.background_unwritten;
    each_dirty_cell([&](int32_t cx, int32_t cy, uint8_t&, Icon icon) {
      if (icon->state == kStateOpaque) return;
      const uint8_t* from = block(b.background, cx, cy);
      uint8_t* to = block(b.composite, cx, cy);
      for (int32_t row = 0; row < kCellPixels; ++row) {
        uint8_t* line = to + std::ptrdiff_t{row} * b.width;
        if (black)
          std::memset(line, kPaletteBlack, kCellPixels);
        else
          std::memcpy(line, from + std::ptrdiff_t{row} * b.width, kCellPixels);
      }
    });
  }

  void draw_icons() {
    each_dirty_cell([&](int32_t cx, int32_t cy, uint8_t& flag, Icon icon) {
      flag = 0;
      icon_ensure_plain(icon);
      if (icon->state == kStateTransparent) return;
      if (icon->state == kStateUnclassified)
        icon->state = board_classify(icon->pixels, kIconPixels);
      uint8_t* to = block(b.composite, cx, cy);
      for (int32_t row = 0; row < kIconSize; ++row) {
        const uint8_t* from = icon->pixels + row * kIconSize;
        uint8_t* line = to + std::ptrdiff_t{row} * b.width;
        if (icon->state == kStateOpaque)
          std::memcpy(line, from, kIconSize);
        else
          draw_mixed(line, from, kIconSize);
      }
    });
  }

  static void draw_mixed(uint8_t* to, const uint8_t* from, int32_t n) {
    for (int32_t i = 0; i < n; ++i) {
      const uint8_t v = from[i];
      if (v == kPaletteTransparent) continue;
      to[i] = v == kPaletteShadow ? kShadowTable[to[i]] : v;
    }
  }

  // The status bar over the drawn part of a sprite: a white frame at the
  // bottom and sides, and a bar in the top three rows filled by the value.
  void draw_status(const Sprite& s, int64_t x0, int64_t x1, int64_t y0, int64_t y1) {
    const int64_t w = x1 - x0, h = y1 - y0;
    if (!s.status_shown || w < 3 || h < 5) return;
    const double v = s.status;
    const int64_t filled = v <= 0 ? 0
                           : v >= 1
                               ? w
                               : static_cast<int64_t>(std::nearbyint(v * static_cast<double>(w)));
    const uint8_t colour = v >= 0.5 ? kPaletteGreen : v >= 0.25 ? kPaletteYellow : kPaletteRed;
    auto line = [&](int64_t row) { return b.composite + row * b.width + x0; };
    std::memset(line(y0), kPaletteWhite, w);
    for (int64_t row = y0 + 1; row <= y1 - 4; ++row) {
      line(row)[0] = kPaletteWhite;
      line(row)[w - 1] = kPaletteWhite;
    }
    for (int64_t row = y1 - 3; row < y1; ++row) {
      std::memset(line(row), colour, filled);
      std::memset(line(row) + filled, kPaletteBlack, w - filled);
    }
  }

  void draw_sprite(int32_t n) {
    Sprite& s = g_sprites[n];
    s.queued = false;
    if (!s.visible) return;
    const ClipRect& clip = b.clip;
    int64_t left = std::clamp(clip.left, 0, b.width), right = std::clamp(clip.right, 0, b.width);
    int64_t bottom = std::clamp(clip.bottom, 0, b.height), top = std::clamp(clip.top, 0, b.height);
    if (left > right) std::swap(left, right);
    if (bottom > top) std::swap(bottom, top);
    if (left == right || bottom == top) return;

    SpriteData& d = *s.data;
    if (s.ticks <= 0 && !s.moving && !s.animating && s.requested_phase >= 0 &&
        s.requested_phase < d.phases) {
      s.phase = s.requested_phase;
      s.requested_phase = -1;
    }
    const int64_t index = s.phase + int64_t{d.phases} * s.direction;
    if (index < 0 || index >= int64_t{d.phases} * d.directions) return;
    Picture picture = d.pictures[index];
    picture_ensure_plain(picture);
    const int64_t x0 = std::max<int64_t>(s.x, left);
    const int64_t x1 = std::min<int64_t>(int64_t{s.x} + picture->width, right);
    const int64_t y0 = std::max<int64_t>(s.y, bottom);
    const int64_t y1 = std::min<int64_t>(int64_t{s.y} + picture->height, top);
    if (x0 >= x1 || y0 >= y1) return;
    if (picture->state == kStateUnclassified)
      picture->state = board_classify(picture->pixels, picture->pixel_count());
    if (picture->state != kStateTransparent) {
      for (int64_t row = y0; row < y1; ++row) {
        const uint8_t* from = picture->pixels + (row - s.y) * picture->width + (x0 - s.x);
        uint8_t* to = b.composite + row * b.width + x0;
        if (picture->state == kStateOpaque)
          std::memcpy(to, from, x1 - x0);
        else
          draw_mixed(to, from, static_cast<int32_t>(x1 - x0));
      }
    }
    draw_status(s, x0, x1, y0, y1);
    board_grow_update(static_cast<int32_t>(x0), static_cast<int32_t>(x1),
                      static_cast<int32_t>(b.height - y1), static_cast<int32_t>(b.height - y0));
  }

  // From the end of the queue: the sprites under the icons, or the others.
  void draw_queued(bool under_icons) {
    DrawQueue& q = b.queue;
    for (int32_t i = q.number.count - 1; i >= 0; --i) {
      if ((q.level[i] < 0) != under_icons) continue;
      const int32_t n = q.number[i];
      // Sprites that left the buffer, and second entries, are passed over.
      if (static_cast<uint32_t>(n) < static_cast<uint32_t>(g_sprites.count) && g_sprites[n].queued)
        draw_sprite(n);
    }
  }

  void compose() {
    find_sprites();
    copy_background();
    draw_queued(true);
    draw_icons();
    draw_queued(false);
    b.queue.level.count = b.queue.y.count = b.queue.number.count = 0;
  }
};

}  // namespace

void release_compose_work() {
  g_candidates.destroy();
  g_pending.destroy();
}

void board_compose() {
  Board& b = g_board;
  if (!b.prepared) return;
  // Without a dirty cell or a queued sprite the passes over the cells would
  // find nothing.
  if (!b.dirty_marked && b.queue.number.count == 0) {
    prune_visible();
    return;
  }
  Composer().compose();
  b.dirty_marked = false;
}

}  // namespace board
