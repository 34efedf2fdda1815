// PNG images into and out of the builder and the dumper.
#include "platform/png.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "board/image_codec.h"
#include "board/palette.h"
#include "common/image_file.h"
#include "common/media_import.h"
#include "common/png_export.h"
#include "common/png_import.h"
#include "tools_fixture.h"

using namespace board;

namespace tools::testing {
namespace {

const std::string kData = VORLIN_TEST_DATA;

Bytes data_file(const std::string& name) {
  Bytes bytes;
  std::string error;
  EXPECT_TRUE(read_file(kData + "/" + name, bytes, error)) << error;
  return bytes;
}

Bytes flipped(const Bytes& rows, int32_t width, int32_t height) {
  Bytes out(rows.size());
  for (int32_t y = 0; y < height; ++y)
    std::copy_n(rows.begin() + static_cast<size_t>(height - 1 - y) * width, width,
                out.begin() + static_cast<size_t>(y) * width);
  return out;
}

class PngFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(palette_start());
    char pattern[] = "/tmp/vorlin-png-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  void write(const std::string& name, const Bytes& bytes) {
    std::string error;
    ASSERT_TRUE(write_file(dir_ + "/" + name, bytes, false, error)) << error;
  }
  // A PNG of palette indices given top row first.
  Bytes indexed_png(int32_t width, int32_t height, const Bytes& top_first) {
    Bytes file;
    EXPECT_TRUE(png_of_pixels(width, height, flipped(top_first, width, height), file));
    return file;
  }
  std::string dir_;
};

// A fixture written by an encoder of its own (RGBA, top row first):
//   key 0 opaque    key 1 opaque    red              white, alpha 0
//   red, alpha 100  blue, alpha 200 white            (1, 2, 3)
//   key 0, alpha 200 black, alpha 127 black, alpha 126 key 1, alpha 254
// Alpha below 127 is transparent; the key colours count only when opaque.
TEST_F(PngFiles, ImportTakesKeyColoursAlphaAndNearestColours) {
  Bytes indices;
  std::string error;
  ASSERT_TRUE(import_png(data_file("png_keys.png"), 4, 3, false, indices, error)) << error;
  const Bytes expected = {
      kPaletteTransparent,         kPaletteShadow, kPaletteRed,         kPaletteTransparent,
      kPaletteTransparent,         kPaletteBlue,   kPaletteWhite,       kPaletteBlack,
      nearest_index(149, 34, 140), kPaletteBlack,  kPaletteTransparent, nearest_index(97, 30, 111),
  };
  EXPECT_EQ(indices, expected);
}

// Grey 108 above grey 128 (an RGB file). Dithering runs from the bottom row
// up, as the run-time's contraction does: 128 becomes grey 139 (217), and its
// error of +11 pulls 108 down to 102, which is nearer grey 92 (219) than
// grey 115 (218), where 108 goes on its own.
TEST_F(PngFiles, DitheringStartsAtTheBottomRow) {
  Bytes plain, dithered;
  std::string error;
  ASSERT_TRUE(import_png(data_file("png_dither.png"), 1, 2, false, plain, error)) << error;
  ASSERT_TRUE(import_png(data_file("png_dither.png"), 1, 2, true, dithered, error)) << error;
  EXPECT_EQ(plain, (Bytes{218, 217}));
  EXPECT_EQ(dithered, (Bytes{219, 217}));
}

TEST_F(PngFiles, ImportRejectsWrongSizesAndOtherFiles) {
  Bytes indices;
  std::string error;
  EXPECT_FALSE(import_png(data_file("png_keys.png"), 32, 32, false, indices, error));
  EXPECT_EQ(error, "the PNG image is 4 x 3 pixels, not the 32 x 32 expected");
  EXPECT_FALSE(import_png(Bytes{'n', 'o', 't'}, 1, 1, false, indices, error));
  int32_t width = 0, height = 0;
  EXPECT_FALSE(png_size(Bytes(), width, height, error));
  ASSERT_TRUE(png_size(data_file("png_keys.png"), width, height, error));
  EXPECT_EQ(width, 4);
  EXPECT_EQ(height, 3);
}

// Every palette index, transparent and shadow included, survives export and
// import; transparent pixels are transparent in the file.
TEST_F(PngFiles, ExportedIndicesImportBack) {
  Bytes bottom_first(16 * 14);
  for (size_t i = 0; i < bottom_first.size(); ++i) bottom_first[i] = static_cast<uint8_t>(i);
  Bytes file;
  ASSERT_TRUE(png_of_pixels(16, 14, bottom_first, file));
  Bytes top_first;
  std::string error;
  ASSERT_TRUE(import_png(file, 16, 14, false, top_first, error)) << error;
  EXPECT_EQ(flipped(top_first, 16, 14), bottom_first);
  platform::RgbaImage rgba;
  ASSERT_TRUE(platform::png_decode(file, rgba));
  const uint8_t* last_row_first = &rgba.pixels[13 * 16 * 4];  // bottom row: indices 0 ...
  EXPECT_EQ(last_row_first[3], 0);                            // index 0 transparent
  EXPECT_EQ(last_row_first[4 + 3], 255);                      // index 1 opaque
  EXPECT_FALSE(png_of_pixels(2, 2, Bytes(3), file));
}

TEST_F(PngFiles, SourcesTakeIconsPicturesAndFramesFromPngFiles) {
  Bytes face(1024);
  for (size_t i = 0; i < face.size(); ++i) face[i] = static_cast<uint8_t>(2 + i / 32);  // rows
  write("face.png", indexed_png(32, 32, face));
  const Bytes sky = {kPaletteBlue, kPaletteWhite,       kPaletteShadow,
                     kPaletteRed,  kPaletteTransparent, kPaletteGreen};  // 3 x 2
  write("sky.png", indexed_png(3, 2, sky));
  write("grey.png", data_file("png_dither.png"));
  ImageModel m = build_model(R"(languages en
icons
  face: png "face.png"
pictures
  sky: png "sky.png"
  grey: png "grey.png" dither
sprites
  hero: phases=2 width=3 height=2
    frame png "sky.png"
    frame fill 5
)",
                             dir_ + "/prog.vsrc");
  Bytes pixels;
  ASSERT_EQ(m.icons.size(), 1u);
  ASSERT_TRUE(board::image_codec_decode_exactly(m.icons[0], 32, 1024, pixels));
  EXPECT_EQ(pixels, flipped(face, 32, 32));
  ASSERT_EQ(m.pictures.size(), 2u);
  EXPECT_EQ(m.pictures[0].width, 3);
  EXPECT_EQ(m.pictures[0].height, 2);
  ASSERT_TRUE(board::image_codec_decode_exactly(m.pictures[0].data, 3, 6, pixels));
  EXPECT_EQ(pixels, flipped(sky, 3, 2));
  ASSERT_TRUE(board::image_codec_decode_exactly(m.pictures[1].data, 1, 2, pixels));
  EXPECT_EQ(pixels, (Bytes{217, 219}));
  ASSERT_EQ(m.sprites.size(), 1u);
  ASSERT_TRUE(board::image_codec_decode_exactly(m.sprites[0].pictures[0], 3, 6, pixels));
  EXPECT_EQ(pixels, flipped(sky, 3, 2));
}

TEST_F(PngFiles, SourceFaultsOfPngEntries) {
  write("sky.png", indexed_png(3, 2, Bytes(6, kPaletteBlue)));
  write("junk.png", Bytes{1, 2, 3});
  struct Case {
    const char* source;
    const char* message;
  };
  const Case cases[] = {
      {"icons\n  a: png \"sky.png\"\n",
       "prog.vsrc:3: the PNG image is 3 x 2 pixels, not the 32 x 32"},
      {"pictures\n  a: png \"junk.png\"\n", "prog.vsrc:3: not a PNG image"},
      {"pictures\n  a: png \"missing.png\"\n", "prog.vsrc:3: cannot open"},
      {"pictures\n  a: png \"sky.png\" sharp\n", "prog.vsrc:3: unexpected 'sharp'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    try {
      build_model(std::string("languages en\n") + c.source, dir_ + "/prog.vsrc");
      ADD_FAILURE() << "built";
    } catch (const SourceError& e) {
      const std::string what = e.what();
      EXPECT_NE(what.find(c.message), std::string::npos) << what;
    }
  }
}

int run(const std::string& command) {
  const int status = std::system((command + " > /dev/null 2>&1").c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// vorlin-dump --png writes every icon, picture, map and sprite frame; a
// map shows its cells' icons side by side, row 0 at the bottom.
TEST_F(PngFiles, DumperWritesPngFiles) {
  const Bytes image = build_bytes(R"(languages en
icons
  grass: fill 80
  water: fill 134
pictures
  sky: 3 2 fill 212
maps
  level: 2 2
    grass water
    water 7
sprites
  hero: phases=1 directions=2 width=4 height=5
    frame fill 2
    frame fill 3
)");
  write("prog.vor", image);
  const std::string out = dir_ + "/png";
  ASSERT_EQ(run(std::string(VORLIN_BINARY_DIR) + "/tools/vorlin-dump " + dir_ + "/prog.vor -o " +
                dir_ + "/dump.vsrc --png " + out),
            0);
  struct Expected {
    const char* name;
    int32_t width, height;
    uint8_t top_left;
  };
  const Expected files[] = {
      {"icon-0.png", 32, 32, 80}, {"icon-1.png", 32, 32, 134}, {"picture-0.png", 3, 2, 212},
      {"map-0.png", 64, 64, 80},  {"sprite-0-0.png", 4, 5, 2}, {"sprite-0-1.png", 4, 5, 3},
  };
  for (const Expected& e : files) {
    SCOPED_TRACE(e.name);
    Bytes file, indices;
    std::string error;
    ASSERT_TRUE(read_file(out + "/" + e.name, file, error)) << error;
    ASSERT_TRUE(import_png(file, e.width, e.height, false, indices, error)) << error;
    EXPECT_EQ(indices[0], e.top_left);
  }
  // The map's bottom row: water, then icon 7, which the image lacks (empty).
  Bytes file, indices;
  std::string error;
  ASSERT_TRUE(read_file(out + "/map-0.png", file, error));
  ASSERT_TRUE(import_png(file, 64, 64, false, indices, error));
  EXPECT_EQ(indices[32], 134);                            // top right: water
  EXPECT_EQ(indices[63 * 64], 134);                       // bottom left: water
  EXPECT_EQ(indices[63 * 64 + 40], kPaletteTransparent);  // bottom right: no icon
}

}  // namespace
}  // namespace tools::testing
