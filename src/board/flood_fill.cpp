// Flood fill by runs. The work list holds seeds, one pixel of each run of the
// target index still to fill; a seed's run is found by walking left and
// right, filled, and the rows above and below are scanned along it for runs
// of the target index, each of which gives one new seed. The list grows on
// the heap, so the shape of the region cannot exhaust the stack.
#include <cstring>

#include "board/drawing.h"
#include "core/memory.h"

namespace board {

namespace {

struct Seed {
  int32_t x, y;
};

class SeedList {
 public:
  ~SeedList() { core::mem_free(seeds_); }
  bool empty() const { return count_ == 0; }
  Seed pop() { return seeds_[--count_]; }
  void push(int32_t x, int32_t y) {
    if (count_ == capacity_) {
      capacity_ = capacity_ == 0 ? 256 : capacity_ * 2;
      seeds_ = static_cast<Seed*>(
          core::mem_reallocate(seeds_, static_cast<std::ptrdiff_t>(capacity_) * sizeof(Seed)));
    }
    seeds_[count_++] = {x, y};
  }

 private:
  Seed* seeds_ = nullptr;
  std::ptrdiff_t count_ = 0;
  std::ptrdiff_t capacity_ = 0;
};

// The first position from x on (below end) whose byte is not the target,
// or end; eight bytes at a time where the run is long.
int32_t run_end(const uint8_t* row, int32_t x, int32_t end, uint8_t target) {
  const uint64_t pattern = 0x0101010101010101ull * target;
  while (x + 8 <= end) {
    uint64_t word;
    std::memcpy(&word, row + x, sizeof word);
    if (word != pattern) break;
    x += 8;
  }
  while (x < end && row[x] == target) ++x;
  return x;
}

// The last position from x down (not below 0) whose byte is the target, the
// byte before it not; x itself must hold the target.
int32_t run_start(const uint8_t* row, int32_t x, uint8_t target) {
  while (x > 0 && row[x - 1] == target) --x;
  return x;
}

// Pushes one seed for every run of the target index within left ... right
// of row y.
void seed_runs(const Canvas& canvas, SeedList& seeds, uint8_t target, int32_t left, int32_t right,
               int32_t y) {
  if (y < 0 || y >= canvas.height) return;
  const uint8_t* row = canvas.row(y);
  const int32_t end = right + 1;
  for (int32_t x = left; x < end;) {
    const void* found = std::memchr(row + x, target, static_cast<size_t>(end - x));
    if (!found) return;
    x = static_cast<int32_t>(static_cast<const uint8_t*>(found) - row);
    seeds.push(x, y);
    x = run_end(row, x, end, target);
  }
}

}  // namespace

void flood_fill(const Canvas& canvas, uint8_t colour, int32_t x, int32_t y) {
  if (!canvas.contains(x, y)) return;
  const uint8_t target = canvas.row(y)[x];
  if (target == colour) return;
  SeedList seeds;
  seeds.push(x, y);
  while (!seeds.empty()) {
    const Seed seed = seeds.pop();
    uint8_t* row = canvas.row(seed.y);
    // Filled already through another seed of the same run.
    if (row[seed.x] != target) continue;
    const int32_t left = run_start(row, seed.x, target);
    const int32_t right = run_end(row, seed.x, canvas.width, target) - 1;
    std::memset(row + left, colour, static_cast<size_t>(right - left + 1));
    mark_box(canvas, left, seed.y, right, seed.y);
    seed_runs(canvas, seeds, target, left, right, seed.y + 1);
    seed_runs(canvas, seeds, target, left, right, seed.y - 1);
  }
}

}  // namespace board
