/*
 * Checks the board's maps: the packed word of a cell, reads and writes by position, the reference
 * counts of maps and icons, block copies with clipping, and the cells a walker stands on and
 * faces. Several tests number the cells, change the map and compare its printed grid, so a
 * misplaced cell shows where it came from. Reference counts are compared exactly, so an extra or
 * missing retain fails even when the grid looks right. The board-size and walker tests need a
 * board map and an icon 0 in the global buffers, which their fixture adds and removes around each
 * test.
 */
#include "board/map.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/sprite.h"
#include "core/memory.h"
#include "values/globals.h"

using namespace values;
using namespace board;

namespace {

// A map whose cells carry their own number in value 1 (from 1 upward, row by
// row from the bottom), so that a copied block shows where it came from.
Map numbered(int32_t width, int32_t height, int32_t first = 1) {
  // The loop below counts width * height cells while map_create raises sizes below 1, so pass
  // sizes of at least 1. The caller owns the one reference returned.
  Map map = map_create(width, height);
  for (int32_t i = 0; i < width * height; ++i) map->cells[i].param = first + i;
  return map;
}

// Value 1 of every cell, top row first, one line per row.
std::string grid(Map map) {
  // Row 0 is the bottom row, so y counts down to print the map upright: numbered(3, 2) prints as 4
  // 5 6 above 1 2 3. Reading through map_field drops the other values and the flags.
  std::string s;
  for (int32_t y = map->height - 1; y >= 0; --y) {
    for (int32_t x = 0; x < map->width; ++x) {
      if (x > 0) s += ' ';
      s += std::to_string(map_field(map->cell(x, y).param, kMapValue1));
    }
    s += '\n';
  }
  return s;
}

TEST(MapWord, FieldsKeepOnlyTheBitsThatFit) {
  struct Case {
    const char* what;
    MapField field;
    int32_t n;
    uint32_t word;  // stored into 0
  };
  // The expected words show the layout: value 1 in bits 0 to 9, value 2 in bits 10 to 19, value 3
  // in bits 20 to 26 and the five flags in bits 27 to 31. A number too large for its field is cut,
  // not clamped: 1024 needs bit 10 and so leaves 0 in value 1.
  const Case cases[] = {
      {"value 1", kMapValue1, 1023, 0x3FF},
      {"value 1 of 1024 is 0", kMapValue1, 1024, 0},
      {"value 1 of -1 is 1023", kMapValue1, -1, 0x3FF},
      {"value 2", kMapValue2, 5, 5u << 10},
      {"value 3 of 128 is 0", kMapValue3, 128, 0},
      {"value 3 of 127", kMapValue3, 127, 0x7F00000},
      {"flag 1", kMapFlags[0], 1, 0x8000000},
      {"flag 5", kMapFlags[4], 1, 0x80000000},
      {"flag 5 of 2 is clear", kMapFlags[4], 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(map_with_field(0, c.field, c.n), c.word);
    // The other fields of a full word stay set.
    EXPECT_EQ(map_with_field(0xFFFFFFFF, c.field, c.n), ~c.field.mask | c.word);
  }
  EXPECT_EQ(map_field(0xFFFFFFFF, kMapValue1), 1023u);
  EXPECT_EQ(map_field(0xFFFFFFFF, kMapValue2), 1023u);
  EXPECT_EQ(map_field(0xFFFFFFFF, kMapValue3), 127u);
  for (const MapField& flag : kMapFlags) EXPECT_EQ(map_field(0xFFFFFFFF, flag), 1u);
  // Flag 5 is bit 31, the only bit clear here.
  EXPECT_EQ(map_field(0x7FFFFFFF, kMapFlags[4]), 0u);
}

TEST(MapCells, OutsideReadsEmptyAndWritesNothing) {
  Map map = numbered(3, 2);
  Icon icon = icon_new();
  // Cell (2, 1) is number 5 counted from 0, so it carries the word 6. Setting its icon adds the
  // cell's reference to the creator's, which makes 2.
  map_set_cell_icon(map, 2, 1, icon);
  EXPECT_EQ(map_cell_icon(map, 2, 1), icon);
  EXPECT_EQ(icon->refs, 2);
  EXPECT_EQ(map_cell_word(map, 2, 1), 6u);  // the word stays with the cell
  // Both coordinates need their own check. (3, 0) would be cell number 3 if only the total were
  // tested, and that is the existing cell (0, 1).
  const int32_t outside[][2] = {{-1, 0}, {3, 0}, {0, -1}, {0, 2}, {INT32_MIN, 0}};
  for (const auto& at : outside) {
    SCOPED_TRACE(std::to_string(at[0]) + "," + std::to_string(at[1]));
    EXPECT_EQ(map_cell_icon(map, at[0], at[1]), IconBlock::empty_block());
    EXPECT_EQ(map_cell_word(map, at[0], at[1]), 0u);
    map_set_cell_icon(map, at[0], at[1], icon);
    map_set_cell_word(map, at[0], at[1], 77);
  }
  // None of the writes outside may have taken a reference.
  EXPECT_EQ(icon->refs, 2);
  EXPECT_EQ(grid(map), "4 5 6\n1 2 3\n");
  ValueTraits<Map>::release(map);  // releases the cell's icon
  EXPECT_EQ(icon->refs, 1);
  ValueTraits<Icon>::release(icon);
}

TEST(MapBlocks, CreateRaisesSizesAndHoldsOneIconReferencePerCell) {
  Icon empty = IconBlock::empty_block();
  // The empty icon is shared, so its count is compared with the count before the test rather than
  // with a fixed number.
  const int32_t before = empty->refs;
  Map map = map_create(0, -5);
  EXPECT_EQ(map->width, 1);
  EXPECT_EQ(map->height, 1);
  EXPECT_EQ(empty->refs, before + 1);
  // The old single cell gives its reference back and the 12 new cells take theirs, so the count is
  // 12 above the start, not 13.
  map_recreate(map, 4, 3);
  EXPECT_EQ(map->width, 4);
  EXPECT_EQ(empty->refs, before + 12);
  ValueTraits<Map>::release(map);
  EXPECT_EQ(empty->refs, before);
}

TEST(MapBlocks, MakeUniqueCopiesOnlySharedBlocks) {
  Icon icon = icon_new();
  Map map = map_new(2, 2, icon);
  map->cells[3].param = 9;
  // One reference is the creator's, four belong to the cells.
  EXPECT_EQ(icon->refs, 5);

  // This copies the pointer without a retain, so the block still counts one holder and may be
  // kept.
  Map unique = map;
  map_make_unique(unique);
  EXPECT_EQ(unique, map);

  Map shared = map;
  // With two holders the call must copy. It also gives up its reference to the old block, which
  // leaves both blocks with one.
  ValueTraits<Map>::retain(shared);
  map_make_unique(shared);
  ASSERT_NE(shared, map);
  EXPECT_EQ(map->refs, 1);
  EXPECT_EQ(shared->refs, 1);
  EXPECT_EQ(shared->cells[3].param, 9u);
  EXPECT_EQ(shared->cells[0].icon, icon);
  // The copied cells hold icons of their own: 1 for the creator, 4 for the old block and 4 for the
  // new one.
  EXPECT_EQ(icon->refs, 9);
  ValueTraits<Map>::release(shared);
  ValueTraits<Map>::release(map);
  EXPECT_EQ(icon->refs, 1);
  ValueTraits<Icon>::release(icon);
}

TEST(MapCopyBlock, ClipsToBothMaps) {
  struct Case {
    const char* what;
    int32_t x, y, sx, sy, w, h;
    const char* expected;  // destination 4 x 3 of 0, source 3 x 2 numbered 1 to 6
  };
  // A negative source position moves the destination right or up, and a negative destination skips
  // source cells. With x = -1, source column 1 lands in column 0, so the bottom row reads 2 3. The
  // INT32_MIN case has a negation that does not fit 32 bits, so clipping must not rely on 32-bit
  // sums.
  const Case cases[] = {
      {"whole source at the origin", 0, 0, 0, 0, kMapWholeSize, kMapWholeSize,
       "0 0 0 0\n4 5 6 0\n1 2 3 0\n"},
      {"cut at the right and top", 2, 2, 0, 0, kMapWholeSize, kMapWholeSize,
       "0 0 1 2\n0 0 0 0\n0 0 0 0\n"},
      {"sx = -2 starts the columns at x + 2", 0, 0, -2, 0, kMapWholeSize, kMapWholeSize,
       "0 0 0 0\n0 0 4 5\n0 0 1 2\n"},
      {"negative x skips source columns", -1, 0, 0, 0, kMapWholeSize, kMapWholeSize,
       "0 0 0 0\n5 6 0 0\n2 3 0 0\n"},
      {"negative y skips source rows", 0, -1, 0, 0, kMapWholeSize, kMapWholeSize,
       "0 0 0 0\n0 0 0 0\n4 5 6 0\n"},
      {"a block inside the source", 1, 1, 1, 0, 1, 2, "0 5 0 0\n0 2 0 0\n0 0 0 0\n"},
      {"x at the width copies nothing", 4, 0, 0, 0, 5, 5, "0 0 0 0\n0 0 0 0\n0 0 0 0\n"},
      {"sx at the source width copies nothing", 0, 0, 3, 0, 5, 5, "0 0 0 0\n0 0 0 0\n0 0 0 0\n"},
      {"negative sx moving x out of the map", 0, 0, -4, 0, kMapWholeSize, kMapWholeSize,
       "0 0 0 0\n0 0 0 0\n0 0 0 0\n"},
      {"zero width", 0, 0, 0, 0, 0, 2, "0 0 0 0\n0 0 0 0\n0 0 0 0\n"},
      {"extreme positions", INT32_MIN, INT32_MIN, INT32_MIN, 0, kMapWholeSize, kMapWholeSize,
       "0 0 0 0\n0 0 0 0\n0 0 0 0\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Map destination = numbered(4, 3, 0);
    // Source numbers start at 1, so over a destination of zeros a copied cell is seen by being
    // non-zero.
    for (int32_t i = 0; i < 12; ++i) destination->cells[i].param = 0;
    Map source = numbered(3, 2);
    Map result = destination;
    // The second holder forces the copy to write to a new block, which is what keeps the
    // destination unchanged.
    ValueTraits<Map>::retain(result);
    map_copy_block(result, c.x, c.y, source, c.sx, c.sy, c.w, c.h);
    EXPECT_EQ(grid(result), c.expected);
    // The destination itself never changes; an empty copy keeps its block.
    EXPECT_EQ(grid(destination), "0 0 0 0\n0 0 0 0\n0 0 0 0\n");
    // An expected grid of zeros means that nothing was copied, and then the shared block must not
    // have been duplicated either.
    if (std::string(c.expected) == grid(destination)) {
      EXPECT_EQ(result, destination);
    }
    ValueTraits<Map>::release(result);
    ValueTraits<Map>::release(source);
    ValueTraits<Map>::release(destination);
  }
}

TEST(MapCopyBlock, WithinOneBlock) {
  // The source is the destination's own block, which only the result holds.
  Map map = numbered(3, 1);
  // The ranges overlap: cells 0 and 1 go to cells 1 and 2. Copying forward in place would read the
  // 1 just written to cell 1 and give 1 1 1.
  map_copy_block(map, 1, 0, map, 0, 0, 2, 1);
  EXPECT_EQ(grid(map), "1 1 2\n");
  ValueTraits<Map>::release(map);
}

TEST(MapCopyBlock, CopiesTheCellsIconsWithTheirReferences) {
  Icon icon = icon_new();
  Map source = map_new(2, 1, icon);
  Map result = map_create(2, 1);
  map_copy_block(result, 1, 0, source, 0, 0, kMapWholeSize, kMapWholeSize);
  EXPECT_EQ(result->cells[0].icon, IconBlock::empty_block());
  EXPECT_EQ(result->cells[1].icon, icon);
  // The creator holds one, the two source cells two and the copied cell one.
  EXPECT_EQ(icon->refs, 4);
  ValueTraits<Map>::release(result);
  ValueTraits<Map>::release(source);
  EXPECT_EQ(icon->refs, 1);
  ValueTraits<Icon>::release(icon);
}

// Runs a test with a board map and an icon 0 of its own in the global
// buffers, removed again afterwards.
class BoardTest : public ::testing::Test {
 protected:
  // Both buffers must start empty, so that the icon and the map added here get index 0.
  void SetUp() override {
    ASSERT_EQ(g_icons.count, 0);
    ASSERT_EQ(g_maps.count, 0);
    first_icon = icon_new();
    g_icons.add(first_icon);
    Map board = map_new(5, 4, first_icon);
    g_maps.add(board);
    // The buffer holds its own reference, so the board outlives this release.
    ValueTraits<Map>::release(board);
  }
  void TearDown() override {
    // Emptying both buffers lets the next SetUp find them at count 0. The fixture's own icon
    // reference goes last.
    g_maps.drop_last(g_maps.count);
    g_icons.drop_last(g_icons.count);
    ValueTraits<Icon>::release(first_icon);
  }
  Icon first_icon = nullptr;
};

TEST_F(BoardTest, NewMapTakesTheBoardSizeForMissingSizes) {
  struct Case {
    int32_t width, height, expected_width, expected_height;
  };
  // Each side is replaced on its own when it is 0 or negative: 7 x 0 becomes 7 x 4 on the 5 x 4
  // board.
  const Case cases[] = {{0, 0, 5, 4}, {-3, 2, 5, 2}, {7, 0, 7, 4}, {1, 1, 1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    // Starting from cells numbered 1 to 4 shows any old word that survives.
    Map map = numbered(2, 2);
    map_new_board_sized(map, c.width, c.height);
    EXPECT_EQ(map->width, c.expected_width);
    EXPECT_EQ(map->height, c.expected_height);
    for (std::ptrdiff_t i = 0; i < map->cell_count(); ++i) {
      ASSERT_EQ(map->cells[i].icon, first_icon);
      ASSERT_EQ(map->cells[i].param, 0u);
    }
    ValueTraits<Map>::release(map);
  }
  // One reference for the icon buffer, the creator's and the board's 20.
  EXPECT_EQ(first_icon->refs, 22);
}

TEST_F(BoardTest, WalkerCells) {
  struct Case {
    const char* what;
    double x, y;
    int32_t direction, directions;
    bool on_board;
    MapPosition cell;
    bool front_on_board;
    MapPosition front;
  };
  // Directions count sectors counter-clockwise from east, and the sprite data says how many
  // sectors there are. Facing cells include the diagonals, so with 16 sectors number 1 already
  // steps both right and up. A front cell off the board is still reported with its position: north
  // of (2, 3) is (2, 4).
  const Case cases[] = {
      {"north of 4", 2, 1, 1, 4, true, {2, 1}, true, {2, 2}},
      {"east of 4", 2, 1, 0, 4, true, {2, 1}, true, {3, 1}},
      {"west of 4", 2, 1, 2, 4, true, {2, 1}, true, {1, 1}},
      {"south of 4", 2, 1, 3, 4, true, {2, 1}, true, {2, 0}},
      {"north-west of 8", 2, 1, 3, 8, true, {2, 1}, true, {1, 2}},
      {"sector 1 of 16 counts as north-east", 2, 1, 1, 16, true, {2, 1}, true, {3, 2}},
      {"sector 15 of 16 counts as south-east", 2, 1, 15, 16, true, {2, 1}, true, {3, 0}},
      {"a direction outside the sectors stays", 2, 1, 4, 4, true, {2, 1}, true, {2, 1}},
      {"a negative direction stays", 2, 1, -1, 4, true, {2, 1}, true, {2, 1}},
      {"north at the top row faces no cell", 2, 3, 1, 4, true, {2, 3}, false, {2, 4}},
      {"rounding ties to even", 2.5, 0.5, 0, 4, true, {2, 0}, true, {3, 0}},
      {"rounding up", 1.51, 0.49, 0, 4, true, {2, 0}, true, {3, 0}},
      {"off the board", -1, 0, 0, 4, false, {-1, 0}, false, {-1, 0}},
      {"east at the right edge", 4, 0, 0, 4, true, {4, 0}, false, {5, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SpriteData* data = sprite_data_new(1, c.directions);
    Sprite walker = sprite_new(data);
    walker.target_x = c.x;
    walker.target_y = c.y;
    walker.direction = c.direction;
    MapPosition cell;
    EXPECT_EQ(map_walker_cell(walker, cell), c.on_board);
    EXPECT_EQ(cell.x, c.cell.x);
    EXPECT_EQ(cell.y, c.cell.y);
    MapPosition front;
    EXPECT_EQ(map_walker_front_cell(walker, front), c.front_on_board);
    // For a walker off the board only the false result is checked, not the front position.
    if (c.on_board) {
      EXPECT_EQ(front.x, c.front.x);
      EXPECT_EQ(front.y, c.front.y);
    }
    ValueTraits<Sprite>::release(walker);
  }
}

}  // namespace
