/*
 * Runs ValueBuffer over plain numbers, list descriptors and handles, and checks positions, sizes
 * and reference counts after the calls. The handle tests use blocks with a hand-set count and a
 * free_block that only logs ids, so a release shows up as a lower count or a logged id. The
 * fixture resets the log and the shared empty block before each test. Buffers that were filled end
 * with an explicit destroy(), and several tests read the counts after it to see that references
 * were given back.
 */
#include "values/value_buffer.h"

#include <gtest/gtest.h>

#include <vector>

using namespace values;

namespace {

// A handle kind whose frees are recorded, to check ownership.
struct Block {
  // Tests set this by hand to stand for references held outside the buffer.
  int32_t refs;
  int32_t id;

  static Block* empty_block();
  static void free_block(Block* block);
};

// Starts with a reference of its own, so giving back the buffer's references leaves 1 and does not
// reach zero.
Block g_empty = {1, 0};
std::vector<int32_t> g_freed;

Block* Block::empty_block() { return &g_empty; }
// No memory is released, as the blocks are locals or globals. A block released twice would show
// its id twice.
void Block::free_block(Block* block) { g_freed.push_back(block->id); }

using BlockBuffer = ValueBuffer<Block*, HandleTraits<Block>>;

class ValueBufferTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_freed.clear();
    g_empty.refs = 1;
  }
};

TEST_F(ValueBufferTest, ReadsOutsideTheRangeGiveTheEmptyValue) {
  ValueBuffer<double> numbers;
  EXPECT_EQ(numbers.get(0), 0.0);
  numbers.add(2.5);
  EXPECT_EQ(numbers.get(0), 2.5);
  EXPECT_EQ(numbers.get(1), 0.0);
  EXPECT_EQ(numbers.get(-1), 0.0);
  BlockBuffer handles;
  EXPECT_EQ(handles.get(-5), &g_empty);
  ValueBuffer<ListDescriptor> lists;
  ListDescriptor d = lists.get(3);
  EXPECT_EQ(d.index, 0);
  // The empty descriptor is not all zeros: its size is 1.
  EXPECT_EQ(d.size, 1);
  EXPECT_EQ(d.step, 0);
  EXPECT_EQ(d.reserved, 0);
  numbers.destroy();
}

// The product of capacity and element size must be 4096 whatever the type, such as 512 * 8 for
// double.
template <typename T>
void expect_first_allocation(int32_t capacity) {
  ValueBuffer<T> buffer;
  EXPECT_EQ(buffer.data, nullptr);
  EXPECT_EQ(buffer.capacity, 0);
  buffer.add_empty();
  EXPECT_NE(buffer.data, nullptr);
  EXPECT_EQ(buffer.capacity, capacity);
  EXPECT_EQ(buffer.capacity * static_cast<int32_t>(sizeof(T)), 4096);
  buffer.destroy();
}

TEST_F(ValueBufferTest, FirstAppendAllocates4096Bytes) {
  expect_first_allocation<double>(512);
  expect_first_allocation<uint8_t>(4096);
  expect_first_allocation<int32_t>(1024);
  expect_first_allocation<ListDescriptor>(256);
  BlockBuffer handles;
  handles.add_empty();
  // Checked as a plain count, since the pointer size depends on the platform: with 8-byte
  // pointers, 1024 handles take 8192 bytes.
  EXPECT_EQ(handles.capacity, 1024);
  handles.destroy();
}

TEST_F(ValueBufferTest, GrowthDoublesAndKeepsTheContents) {
  ValueBuffer<int32_t> buffer;
  for (int32_t i = 0; i < 3000; ++i) EXPECT_EQ(buffer.add(i * 7), i);
  // Doubling from 1024 gives 2048, then 4096, the first capacity that holds 3000.
  EXPECT_EQ(buffer.capacity, 4096);
  for (int32_t i = 0; i < 3000; ++i) ASSERT_EQ(buffer.get(i), i * 7);
  buffer.destroy();
  EXPECT_EQ(buffer.data, nullptr);
  EXPECT_EQ(buffer.count, 0);
  EXPECT_EQ(buffer.capacity, 0);
}

TEST_F(ValueBufferTest, AddCopyOfReadsTheSourceAfterGrowth) {
  ValueBuffer<double> buffer;
  for (int32_t i = 0; i < 512; ++i) buffer.add(i + 0.5);
  ASSERT_EQ(buffer.count, buffer.capacity);  // the next append moves the array
  EXPECT_EQ(buffer.add_copy_of(3), 512);
  EXPECT_EQ(buffer.get(512), 3.5);
  // The count is 513 here, so this index is one past the end and must not pick up the slot being
  // added.
  EXPECT_EQ(buffer.add_copy_of(513), 513);  // source at the count: empty value
  EXPECT_EQ(buffer.get(513), 0.0);
  EXPECT_EQ(buffer.add_copy_of(-1), 514);
  EXPECT_EQ(buffer.get(514), 0.0);
  // add with a value that lives in the array, too.
  while (buffer.count < buffer.capacity) buffer.add(1);
  // The loop left the array full, so this append has to grow it while its argument still refers to
  // the old storage.
  buffer.add(buffer[0]);
  EXPECT_EQ(buffer.get(buffer.count - 1), 0.5);
  buffer.destroy();
}

TEST_F(ValueBufferTest, AddCopiesOfAppendsAtLeastOne) {
  struct Case {
    int32_t n, appended;
  } cases[] = {{0, 1}, {-4, 1}, {1, 1}, {5, 5}};
  for (const Case& c : cases) {
    Block block = {1, 7};
    BlockBuffer buffer;
    buffer.add(&block);
    EXPECT_EQ(buffer.add_copies_of(0, c.n), 1);
    EXPECT_EQ(buffer.count, 1 + c.appended);
    // The block's own reference, the one from add, and one per copy: 2 + 5 = 7 for the last case.
    EXPECT_EQ(block.refs, 2 + c.appended);
    EXPECT_EQ(buffer.get(buffer.count - 1), &block);
    buffer.destroy();
    EXPECT_EQ(block.refs, 1);
  }
  BlockBuffer buffer;
  EXPECT_EQ(buffer.add_copies_of(0, 3), 0);  // source beyond the count
  // One reference of its own plus three for the appended empty handles.
  EXPECT_EQ(g_empty.refs, 4);
  buffer.destroy();
  EXPECT_EQ(g_empty.refs, 1);
  EXPECT_TRUE(g_freed.empty());
}

TEST_F(ValueBufferTest, AddCopiesOfSurvivesGrowthInTheMiddle) {
  ValueBuffer<int32_t> buffer;
  for (int32_t i = 0; i < 1020; ++i) buffer.add(i);
  // 1020 + 10 passes the first capacity of 1024, so the array moves during this call and every
  // copy must still read 1000.
  buffer.add_copies_of(1000, 10);
  for (int32_t i = 1020; i < 1030; ++i) EXPECT_EQ(buffer.get(i), 1000);
  buffer.destroy();
}

TEST_F(ValueBufferTest, DropLastReleasesEachElementOnceFromTheEnd) {
  Block a = {1, 1}, b = {1, 2}, c = {1, 3};
  BlockBuffer buffer;
  buffer.add(&a);
  buffer.add(&b);
  buffer.add(&c);
  // Each add raised a count to 2. Back at 1, the next release reaches zero and is logged.
  a.refs = b.refs = c.refs = 1;  // the buffer owns the only references
  buffer.drop_last(10);
  EXPECT_EQ(buffer.count, 0);
  EXPECT_EQ(g_freed, (std::vector<int32_t>{3, 2, 1}));
  buffer.drop_last(-2);
  EXPECT_EQ(buffer.count, 0);
  buffer.destroy();
}

TEST_F(ValueBufferTest, SetReplacesInRangeOnly) {
  Block a = {1, 1}, b = {1, 2};
  BlockBuffer buffer;
  buffer.add(&a);
  // The count is 1, so index 1 is already outside. An ignored set must not take a reference to b
  // either.
  buffer.set(1, &b);
  buffer.set(-1, &b);
  EXPECT_EQ(b.refs, 1);
  buffer.set(0, buffer[0]);  // self-assignment keeps the block
  EXPECT_EQ(a.refs, 2);
  EXPECT_TRUE(g_freed.empty());
  a.refs = 1;  // drop the test's own reference
  // a falls from 1 to 0 and is logged, while b rises from 1 to 2.
  buffer.set(0, &b);
  EXPECT_EQ(g_freed, (std::vector<int32_t>{1}));
  EXPECT_EQ(b.refs, 2);
  buffer.destroy();
  EXPECT_EQ(b.refs, 1);
}

TEST_F(ValueBufferTest, ImageBackedBlocksAreNeverFreed) {
  // Each round takes and drops 51 references, then lowers the count by one more. After 1000 rounds
  // it is still about 2^30, far from the zero that would free the block.
  Block image = {1 << 30, 9};
  BlockBuffer buffer;
  for (int round = 0; round < 1000; ++round) {
    buffer.add(&image);
    buffer.add_copies_of(0, 50);
    buffer.drop_last(51);
    image.refs -= 1;  // as if every reference had been dropped more than taken
  }
  EXPECT_TRUE(g_freed.empty());
  buffer.destroy();
}

TEST_F(ValueBufferTest, ShortenNeverGoesBelowZeroOrUp) {
  ValueBuffer<uint8_t> buffer;
  for (int i = 0; i < 5; ++i) buffer.add(1);
  buffer.shorten(2);
  EXPECT_EQ(buffer.count, 3);
  buffer.shorten(-4);
  EXPECT_EQ(buffer.count, 3);
  buffer.shorten(10);
  EXPECT_EQ(buffer.count, 0);
  buffer.destroy();
}

TEST_F(ValueBufferTest, SetCountSizing) {
  ValueBuffer<int32_t> ints;
  ints.set_count(1500);
  EXPECT_EQ(ints.capacity, 3072);  // (1500 + 2048) down to a multiple of 1024
  ints.set_count(10);
  EXPECT_EQ(ints.capacity, 3072);  // never shrinks
  EXPECT_EQ(ints.count, 10);
  ints.set_count(-3);
  EXPECT_EQ(ints.count, 0);
  ints.destroy();
  ValueBuffer<double> doubles;
  doubles.set_count(1024);
  // The sum used for the ints fits here too: 1024 + 2048 is 3072, with nothing to round off.
  EXPECT_EQ(doubles.capacity, 3072);
  doubles.destroy();
  ValueBuffer<uint8_t> bytes;
  bytes.set_count(5000);
  EXPECT_EQ(bytes.capacity, 12288);  // (5000 + 8192) down to a multiple of 4096
  bytes.destroy();
}

TEST_F(ValueBufferTest, InsertAndRemove) {
  ValueBuffer<int32_t> buffer = make_work_array<int32_t>(3, -1);
  // 3 + 2048 = 2051, which rounds down to 2048.
  EXPECT_EQ(buffer.capacity, 2048);
  // Positions are clamped: -3 inserts at the front and count + 10 at the end. The third insert
  // then lands between the first two -1 values.
  buffer.insert_at(-3, 10);
  buffer.insert_at(buffer.count + 10, 20);
  buffer.insert_at(2, 30);
  std::vector<int32_t> got(buffer.data, buffer.data + buffer.count);
  EXPECT_EQ(got, (std::vector<int32_t>{10, -1, 30, -1, -1, 20}));
  // Index 6 equals the count and -1 is below the range, so neither removes anything. Removing
  // index 0 shifts the 20 from index 5 to 4, where the last call takes it.
  buffer.remove_at(6);
  buffer.remove_at(-1);
  buffer.remove_at(0);
  buffer.remove_at(4);
  got.assign(buffer.data, buffer.data + buffer.count);
  EXPECT_EQ(got, (std::vector<int32_t>{-1, 30, -1, -1}));
  buffer.destroy();

  ValueBuffer<uint8_t> bytes = make_work_array<uint8_t>(5, 0);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(bytes.get(i), 0);
  bytes.insert_at(5, 7);
  EXPECT_EQ(bytes.get(5), 7);
  bytes.destroy();
}

}  // namespace
