// Flood fill by runs. The work list holds seeds, one pixel of each run of the
// target index still to fill; a seed's run is found by walking left and
// right, filled, and the rows above and below are scanned along it for runs
// of the target index, each of which gives one new seed. The list grows on
// the heap, so the shape of the region cannot exhaust the stack.
#include "board/drawing.h"
#include "core/memory.h"

namespace board {

namespace {

struct Seed {
  int32_t x, y;
};

class SeedList {
 public:
  ~SeedList() { mem::free(seeds_); }
  bool empty() const { return count_ == 0; }
  Seed pop() { return seeds_[--count_]; }
  void push(int32_t x, int32_t y) {
    if (count_ == capacity_) {
      capacity_ = capacity_ == 0 ? 256 : capacity_ * 2;
      seeds_ = static_cast<Seed*>(
          mem::reallocate(seeds_, static_cast<std::ptrdiff_t>(capacity_) * sizeof(Seed)));
    }
    seeds_[count_++] = {x, y};
  }

 private:
  Seed* seeds_ = nullptr;
  std::ptrdiff_t count_ = 0;
  std::ptrdiff_t capacity_ = 0;
};

// Pushes one seed for every run of the target index within left ... right
// of row y.
void seed_runs(const Canvas& canvas, SeedList& seeds, uint8_t target, int32_t left, int32_t right,
               int32_t y) {
  if (y < 0 || y >= canvas.height) return;
  const uint8_t* row = canvas.row(y);
  for (int32_t x = left; x <= right;) {
    if (row[x] != target) {
      ++x;
      continue;
    }
    seeds.push(x, y);
    while (x <= right && row[x] == target) ++x;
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
    int32_t left = seed.x, right = seed.x;
    while (left > 0 && row[left - 1] == target) --left;
    while (right < canvas.width - 1 && row[right + 1] == target) ++right;
    for (int32_t px = left; px <= right; ++px) row[px] = colour;
    mark_box(canvas, left, seed.y, right, seed.y);
    seed_runs(canvas, seeds, target, left, right, seed.y + 1);
    seed_runs(canvas, seeds, target, left, right, seed.y - 1);
  }
}

}  // namespace board
