// The read and write files at the level of their block operations: the
// buffers, their windows and boundaries, flushing, the idle countdown and
// the error flag, on real files in a temporary directory.
#include "system/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "system/paths.h"
#include "temp_dir.h"
#include "values/language.h"

using namespace values;
using namespace sys;

namespace {

// The bytes repeat only every 251 places, a prime that divides neither the buffer size nor the
// distance kept behind the position. Data taken from the wrong buffer offset therefore differs: a
// shift of 61440 bytes is a shift of 196 within the pattern.
std::string pattern(size_t n) {
  std::string s(n, 0);
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>(i * 7 % 251);
  return s;
}

class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = dir_.make("c");
    sys::set_drive_root('C', root_.c_str());
    // The current directory is also the root of C:, so "big.bin" and "C:\big.bin" name the same
    // file.
    ASSERT_EQ(chdir(root_.c_str()), 0);
    files_reset();
  }
  void TearDown() override { files_reset(); }

  static void set_read(const std::string& name) {
    Text t = text_from_chars(name.c_str());
    file_set_read_name(t);
    // The text is released right after the call, so the name kept in g_files must not depend on
    // the caller's hold on it.
    text_release(t);
  }
  static void set_write(const std::string& name) {
    Text t = text_from_chars(name.c_str());
    file_set_write_name(t);
    text_release(t);
  }
  // Goes into the write buffer at the current write position; inside the fixture this name hides
  // the system call.
  static void write(const std::string& bytes) {
    file_write_block(bytes.data(), static_cast<int32_t>(bytes.size()));
  }
  // Reads the file separately from g_files, so bytes still pending in the buffer do not show.
  std::string on_disk(const std::string& name) const { return dir_.read(root_ + "/" + name); }
  // Gives -1 for a missing file, which keeps it apart from an empty one.
  static off_t size_of(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 ? info.st_size : -1;
  }

  test_support::TempDir dir_;
  std::string root_;
};

TEST_F(FilesTest, ReadingPastTheEndGivesZeroAndTheErrorFlag) {
  dir_.file("c/three.bin", "\x01\x02\x03");
  set_read("C:\\THREE.BIN");
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(file_read_byte(), i);
  EXPECT_FALSE(g_files.error);
  EXPECT_EQ(file_read_byte(), 0);
  EXPECT_TRUE(g_files.error);
  // The position moves on even for the byte that could not be read.
  EXPECT_EQ(g_files.read.position, 4);
}

TEST_F(FilesTest, ReadBufferKeepsBytesBehindThePosition) {
  const std::string data = pattern(200000);
  dir_.file("c/big.bin", data);
  set_read("big.bin");
  struct Step {
    int32_t position;
    int32_t offset;  // the buffer's offset after reading there
  } steps[] = {
      {100000, 100000 - kFileReadBehind},                    // refilled with 15,360 bytes behind
      {100000 - kFileReadBehind, 100000 - kFileReadBehind},  // first byte: kept
      {100000 - kFileReadBehind - 1, 100000 - 2 * kFileReadBehind - 1},  // one before
      {100000 - 2 * kFileReadBehind - 1 + kFileBufferSize - 1,
       100000 - 2 * kFileReadBehind - 1},  // last byte of the buffer: kept
      {100000 - 2 * kFileReadBehind - 1 + kFileBufferSize,
       100000 - 3 * kFileReadBehind - 1 + kFileBufferSize},  // one after
      {kFileReadBehind - 1, 0},            // near the start the buffer starts at 0
      {199999, 199999 - kFileReadBehind},  // near the end: fewer valid bytes
  };
  // The order of the steps matters, since each finds the buffer the one before it left. Position
  // 100000 puts the offset at 100000 - 15360 = 84640. Position 84639 lies just before that and
  // moves it to 69279, from where the buffer reaches up to 130718. Position 130719 is one too far
  // and moves it to 115359. For position 15359 the sum would give -1, so the offset becomes 0.
  for (const Step& s : steps) {
    g_files.read.position = s.position;
    EXPECT_EQ(file_read_byte(), static_cast<uint8_t>(data[s.position])) << s.position;
    EXPECT_EQ(g_files.read.offset, s.offset) << s.position;
    EXPECT_EQ(g_files.read.position, s.position + 1);
  }
  // From offset 184639 the file of 200000 bytes has only 15361 left, the kept bytes and the one
  // just read.
  EXPECT_EQ(g_files.read.valid, kFileReadBehind + 1);
  EXPECT_FALSE(g_files.error);
  EXPECT_EQ(file_read_byte(), 0);
  EXPECT_TRUE(g_files.error);
}

TEST_F(FilesTest, BlocksBelowTheBufferSizeComeThroughTheBuffer) {
  const std::string data = pattern(150000);
  dir_.file("c/big.bin", data);
  set_read("big.bin");
  // Just below the buffer size, from an offset that needs two refills.
  std::vector<char> block(kFileBufferSize - 1);
  g_files.read.position = 1000;
  // The first refill starts at offset 0 and gives the 60440 bytes from 1000 on; the last 999 need
  // the second.
  file_read_block(block.data(), kFileBufferSize - 1);
  EXPECT_EQ(std::string(block.data(), block.size()), data.substr(1000, block.size()));
  EXPECT_EQ(g_files.read.position, 1000 + kFileBufferSize - 1);
  // At the end of the file the rest of the destination stays as it was,
  // without an error.
  std::string tail(300, '\xAA');
  g_files.read.position = 150000 - 100;
  file_read_block(tail.data(), 300);
  EXPECT_EQ(tail.substr(0, 100), data.substr(150000 - 100));
  EXPECT_EQ(tail.substr(100), std::string(200, '\xAA'));
  // The position advances by the full 300 bytes asked for, although only 100 existed. Unlike
  // file_read_byte, a block that runs past the end sets no error.
  EXPECT_EQ(g_files.read.position, 150000 + 200);
  EXPECT_FALSE(g_files.error);
}

TEST_F(FilesTest, BlocksOfTheBufferSizeAndMoreAreReadDirectly) {
  const std::string data = pattern(150000);
  dir_.file("c/big.bin", data);
  set_read("big.bin");
  std::vector<char> block(kFileBufferSize + 10);
  g_files.read.position = 7;
  file_read_block(block.data(), kFileBufferSize + 10);
  EXPECT_EQ(std::string(block.data(), block.size()), data.substr(7, block.size()));
  EXPECT_EQ(g_files.read.valid, 0);  // the buffer was not used
  set_read("missing.bin");
  file_read_block(block.data(), kFileBufferSize);
  EXPECT_TRUE(g_files.error);
  // Even with no file to read, the position moves by the whole size, counted from the 0 that
  // set_read put there.
  EXPECT_EQ(g_files.read.position, kFileBufferSize);
}

TEST_F(FilesTest, WritingBackOverPendingBytesChangesThemBeforeTheyReachTheFile) {
  set_write("C:\\Out.bin");
  write("abcdef");
  EXPECT_EQ(on_disk("Out.bin"), "");  // all still pending
  // Moves from 6 back to 4, still inside the pending bytes, so "XYZ" replaces "ef" in the buffer
  // and extends it by one byte to seven.
  g_files.write.position -= 2;
  write("XYZ");
  files_close();
  EXPECT_EQ(on_disk("Out.bin"), "abcdXYZ");
  EXPECT_FALSE(g_files.error);
}

TEST_F(FilesTest, WritingAwayFromThePendingRangeFlushesFirst) {
  set_write("gaps.bin");
  write("abc");
  g_files.write.position = 6;  // beyond the pending bytes
  write("x");
  // Position 6 does not join the three pending bytes, so they are written first and the buffer
  // starts again at offset 6 with "x" alone.
  EXPECT_EQ(on_disk("gaps.bin"), "abc");
  g_files.write.position = 1;  // before the buffer's offset
  write("B");
  // Bytes 3 to 5 were never written and read as zero. The length is given because the text would
  // otherwise end at the first zero.
  EXPECT_EQ(on_disk("gaps.bin"), std::string("abc\0\0\0x", 7));
  files_close();
  EXPECT_EQ(on_disk("gaps.bin"), std::string("aBc\0\0\0x", 7));
}

TEST_F(FilesTest, TheWriteBufferHoldsExactly61440Bytes) {
  set_write("full.bin");
  const std::string data = pattern(kFileBufferSize + 1);
  write(data.substr(0, kFileBufferSize));
  // The file already exists but is empty: filling the buffer to its last byte does not write it
  // out yet.
  EXPECT_EQ(size_of(root_ + "/full.bin"), 0);
  EXPECT_EQ(g_files.write.pending, kFileBufferSize);
  // One byte more no longer fits, so the full buffer is written and this byte becomes the first of
  // a new one at offset 61440.
  file_write_byte(static_cast<uint8_t>(data[kFileBufferSize]));
  EXPECT_EQ(size_of(root_ + "/full.bin"), kFileBufferSize);
  EXPECT_EQ(g_files.write.pending, 1);
  EXPECT_EQ(g_files.write.offset, kFileBufferSize);
  // One block larger than the buffer goes out in buffer-sized pieces.
  const std::string more = pattern(3 * kFileBufferSize + 5);
  write(more);
  files_close();
  EXPECT_EQ(on_disk("full.bin"), data + more);
}

TEST_F(FilesTest, WordsAreLittleEndian) {
  set_write("words.bin");
  file_write_word(0x1234);
  file_write_dword(0xA1B2C3D4u);
  files_close();
  // The low byte comes first: 1234 is stored as 34 12. Reading the values back checks that both
  // directions agree.
  EXPECT_EQ(on_disk("words.bin"), "\x34\x12\xD4\xC3\xB2\xA1");
  set_read("words.bin");
  EXPECT_EQ(file_read_word(), 0x1234);
  EXPECT_EQ(file_read_dword(), 0xA1B2C3D4u);
}

TEST_F(FilesTest, TenIdleTicksCloseBothFiles) {
  dir_.file("c/in.bin", "abc");
  set_read("in.bin");
  set_write("idle.bin");
  file_read_byte();
  write("pending");
  // One tick short of the limit the bytes are still pending and the file is open; the next tick
  // writes them and closes the read file as well.
  for (int i = 0; i < kFileIdleTicks - 1; ++i) files_idle_tick();
  EXPECT_EQ(on_disk("idle.bin"), "");
  EXPECT_GE(g_files.write.fd, 0);
  files_idle_tick();
  EXPECT_EQ(on_disk("idle.bin"), "pending");
  EXPECT_EQ(g_files.write.fd, -1);
  EXPECT_EQ(g_files.read.fd, -1);
  EXPECT_EQ(g_files.idle, 0);
  // Each access starts the countdown again.
  file_read_byte();
  EXPECT_EQ(g_files.idle, kFileIdleTicks);
}

TEST_F(FilesTest, FailuresSetTheErrorFlagAndLoseTheBytes) {
  struct Case {
    const char* name;
  } cases[] = {
      {""},                           // no name
      {"Q:\\no drive.bin"},           // a drive without a root
      {"C:\\missing dir\\file.bin"},  // a directory that does not exist
  };
  for (const Case& c : cases) {
    set_write(c.name);
    // Cleared after the name is set, so that the flag checked below comes from this case's write
    // or close.
    g_files.error = false;
    write("lost");
    files_close();
    EXPECT_TRUE(g_files.error) << c.name;
    // The position counts the four bytes of "lost" although they never reached a file.
    EXPECT_EQ(g_files.write.position, 4);
  }
  EXPECT_EQ(size_of(root_ + "/missing dir"), -1);
}

TEST_F(FilesTest, AFullDiskIsAnError) {
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  set_write("Z:\\dev\\full");
  // The write only fills the buffer, so the error cannot appear before file_flush, when the device
  // reports that it has no space.
  write("bytes");
  EXPECT_FALSE(g_files.error);
  file_flush();
  EXPECT_TRUE(g_files.error);
  // The failed bytes are dropped and not kept for another try.
  EXPECT_EQ(g_files.write.pending, 0);
}

TEST_F(FilesTest, SettingANameClosesBothFilesAndResetsThatPosition) {
  set_write("first.bin");
  write("12345");
  g_files.read.position = 9;
  // Setting the new name writes the old file's pending bytes first. The blanks around the name are
  // removed, and the read position stays at 9, because only the write side starts again at 0.
  set_write("  second.bin  ");
  EXPECT_EQ(on_disk("first.bin"), "12345");
  EXPECT_EQ(g_files.write.position, 0);
  EXPECT_EQ(std::string(text_chars(g_files.write.name)), "second.bin");
  EXPECT_EQ(g_files.read.position, 9);
  set_read("first.bin");
  EXPECT_EQ(g_files.read.position, 0);
}

}  // namespace
