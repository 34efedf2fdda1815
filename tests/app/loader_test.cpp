/*
 * Builds small program images in memory, loads them and compares the global value buffers with
 * what was written. Each test fills an ImageWriter and passes it to load(), which checks the
 * bytes, makes a language row current and loads the image. Icons, pictures, sounds and music then
 * point into the fixture's byte buffer, so that buffer must stay in place until the image is
 * unloaded. Tests that compare such addresses first call remember(), because section() works out
 * its offsets from the remembered writer. The buffers are global, so one image is unloaded before
 * the next is loaded.
 */
#include "app/loader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "app/startup.h"
#include "core/image.h"
#include "core/image_fixture.h"
#include "engine/structural_ids.h"
#include "values/language.h"

using namespace values;
using namespace app;

namespace {

using fixture::Bytes;
using fixture::ImageWriter;

// Rows are positions in the language table and differ from the ids written into an image: Slovak
// is row 19 but id 27, Czech is row 1 but id 5.
constexpr int32_t kCzechRow = 1, kGermanRow = 3, kPolishRow = 14, kSlovakRow = 19;

class LoaderTest : public testing::Test {
 protected:
  // Storage behind the loaded values. It must not be changed or reallocated while an image is
  // loaded, since compressed data is referred to in place.
  Bytes bytes;

  // Checks and loads the image with the given row current, as start-up does.
  void load(const ImageWriter& writer, int32_t row = kEnglishRow) {
    bytes = writer.bytes();
    core::Problem problem;
    // ASSERT_TRUE compiles only in a function returning void, so load cannot hand back a result.
    ASSERT_TRUE(core::check_image(bytes.data(), bytes.size(), core::g_image, problem))
        << problem.text;
    // Both rows are set: the current row decides which texts are loaded, and startup_row is where
    // language_switch returns for an id without a row.
    g_language.startup_row = row;
    select_language(row);
    load_program_image();
  }
  // Address of section s in the loaded bytes. Without a prior remember() of the same writer, the
  // offset would be that of an empty image's layout.
  const uint8_t* section(int s) const { return bytes.data() + fixture::section_offset(writer_, s); }
  void remember(const ImageWriter& writer) { writer_ = writer; }

  // Also runs after RowsFallBackByLanguage has already unloaded its last image, so unloading twice
  // in a row has to work.
  void TearDown() override { unload_program_image(); }

  std::string text(int32_t i) { return text_chars(g_texts.get(i)); }

 private:
  ImageWriter writer_;
};

TEST_F(LoaderTest, EmptySectionsStillGiveAnIconTheBoardMapAndTwoWalkers) {
  load(ImageWriter{});
  ASSERT_EQ(g_icons.count, 1);
  // A new icon of its own, not the shared empty value.
  EXPECT_NE(g_icons[0], IconBlock::empty_block());
  EXPECT_EQ(g_icons[0]->refs, 1 + 150);  // the buffer's and one per board cell
  EXPECT_EQ(g_icons[0]->state, kStateUnclassified);

  // The default map is 15 by 10, which gives the 150 cells counted in the icon's references above.
  ASSERT_EQ(g_maps.count, 1);
  Map board = g_maps[0];
  EXPECT_EQ(board->width, 15);
  EXPECT_EQ(board->height, 10);
  for (int32_t c = 0; c < 150; ++c) {
    EXPECT_EQ(board->cells[c].icon, g_icons[0]);
    EXPECT_EQ(board->cells[c].param, 0u);
  }

  // Unlike the default icon, both default sprites share the empty data block; their requested
  // phase and status start at -1.
  ASSERT_EQ(g_sprites.count, 2);
  for (int32_t s = 0; s < 2; ++s) {
    EXPECT_EQ(g_sprites[s].data, SpriteData::empty_block());
    EXPECT_EQ(g_sprites[s].requested_phase, -1);
    EXPECT_EQ(g_sprites[s].status, -1.0);
  }
  EXPECT_EQ(g_numbers.count, 0);
  EXPECT_EQ(g_texts.count, 0);
  EXPECT_EQ(g_pictures.count, 0);
  EXPECT_EQ(g_sounds.count, 0);
  EXPECT_EQ(g_music.count, 0);
}

TEST_F(LoaderTest, NumbersAndLogicValuesInOrder) {
  ImageWriter w;
  for (double v : {1.5, -0.0, 1e300}) w.real(v);
  // Logic bytes are reduced to 0 or 1 on loading: 5 and 0xFF both come out as 1.
  for (uint8_t b : {0, 1, 5, 0xFF}) w.logic(b);
  load(w);
  ASSERT_EQ(g_numbers.count, 3);
  EXPECT_EQ(g_numbers[0], 1.5);
  // -0.0 compares equal to 0.0, so only the sign bit shows that the value was kept exactly.
  EXPECT_TRUE(std::signbit(g_numbers[1]));
  EXPECT_EQ(g_numbers[2], 1e300);
  ASSERT_EQ(g_logic.count, 4);
  EXPECT_EQ(g_logic[0], 0);
  EXPECT_EQ(g_logic[1], 1);
  EXPECT_EQ(g_logic[2], 1);
  EXPECT_EQ(g_logic[3], 1);
}

TEST_F(LoaderTest, IconsAndMapsReferToTheImageInPlace) {
  ImageWriter w;
  w.icon({1, 2, 3});
  w.icon({4});
  // Icon indexes 1, out of range (2, -1), and 0 with their parameter words.
  w.map(2, 2, {{1, 0x3FF}, {2, 7}, {-1, 0x80000000u}, {0, 0}});
  w.map(1, 1, {{0, 9}});
  remember(w);
  load(w);

  ASSERT_EQ(g_icons.count, 2);
  const uint8_t* pictures = section(core::kSectionPicture);
  EXPECT_EQ(g_icons[0]->compressed, pictures + 4);
  EXPECT_EQ(g_icons[0]->compressed_size, 3u);
  // Four bytes stand before each icon's data. The first data starts at 4 and takes 3 bytes, so the
  // second starts at 4 + 3 + 4 = 11.
  EXPECT_EQ(g_icons[1]->compressed, pictures + 4 + 3 + 4);
  EXPECT_EQ(g_icons[0]->state, kStateCompressed);

  ASSERT_EQ(g_maps.count, 2);
  Map map = g_maps[0];
  EXPECT_EQ(map->width, 2);
  EXPECT_EQ(map->height, 2);
  // cell takes the column first: the pairs are written row by row, so cell(1, 0) is the second
  // pair and cell(0, 1) the third.
  EXPECT_EQ(map->cell(0, 0).icon, g_icons[1]);
  EXPECT_EQ(map->cell(0, 0).param, 0x3FFu);
  // An index outside the icon buffer, whether too large or negative, gives the shared empty icon,
  // while the cell's parameter word is still kept.
  EXPECT_EQ(map->cell(1, 0).icon, IconBlock::empty_block());
  EXPECT_EQ(map->cell(1, 0).param, 7u);
  EXPECT_EQ(map->cell(0, 1).icon, IconBlock::empty_block());
  EXPECT_EQ(map->cell(0, 1).param, 0x80000000u);
  EXPECT_EQ(map->cell(1, 1).icon, g_icons[0]);
  EXPECT_EQ(g_maps[1]->cells[0].param, 9u);
  // The bias, the buffer's reference and one per map cell.
  EXPECT_EQ(g_icons[0]->refs, core::kImageBackedRefs + 3);
  // Icon 1 is used by one cell. Icon 0 is used by two, the last cell of the first map and the
  // single cell of the second.
  EXPECT_EQ(g_icons[1]->refs, core::kImageBackedRefs + 2);
  // A map's count has no bias: it starts with the buffer's one reference.
  EXPECT_EQ(g_maps[0]->refs, 1);
}

TEST_F(LoaderTest, PicturesTakeTheirSizeAsSixteenBits) {
  ImageWriter w;
  w.picture(640, 480, {1, 2});
  // Only the low 16 bits of each size survive, so 0x10003 becomes 3 and 0x20005 becomes 5.
  w.picture(0x10000 + 3, 0x20000 + 5, {});
  remember(w);
  load(w);
  ASSERT_EQ(g_pictures.count, 2);
  EXPECT_EQ(g_pictures[0]->width, 640);
  EXPECT_EQ(g_pictures[0]->height, 480);
  EXPECT_EQ(g_pictures[0]->compressed, section(core::kSectionBackgrnd) + 12);
  EXPECT_EQ(g_pictures[0]->compressed_size, 2u);
  EXPECT_EQ(g_pictures[0]->state, kStateCompressed);
  EXPECT_EQ(g_pictures[0]->refs, core::kImageBackedRefs + 1);
  EXPECT_EQ(g_pictures[1]->width, 3);
  EXPECT_EQ(g_pictures[1]->height, 5);
  // Each picture has 12 bytes before its data, so the second one's data begins at 12 + 2 + 12 =
  // 26.
  EXPECT_EQ(g_pictures[1]->compressed, section(core::kSectionBackgrnd) + 12 + 2 + 12);
}

TEST_F(LoaderTest, OneSpriteGainsADefaultSecondAndKeepsItsHeader) {
  fixture::SpriteRecord s;
  s.phases = 3;
  s.directions = 2;
  s.rest_phases = 5;  // above the phases: lowered to 3
  s.width = 40;
  s.height = 20;
  s.delay = 110;
  s.level = -7;
  s.steps = 2.5;
  // 3 phases times 2 directions make six pictures. The sizes differ, and one is empty, so that a
  // wrong step from one record to the next shows up.
  s.pictures = {{1}, {2, 2}, {3}, {4}, {}, {6, 6, 6}};
  ImageWriter w;
  w.sprite(s);
  remember(w);
  load(w);

  ASSERT_EQ(g_sprites.count, 2);
  EXPECT_EQ(g_sprites[1].data, SpriteData::empty_block());
  const SpriteData* data = g_sprites[0].data;
  // The sprite data is counted from 1 without the bias, whereas the pictures it holds carry the
  // bias.
  EXPECT_EQ(data->refs, 1);
  EXPECT_EQ(data->phases, 3);
  EXPECT_EQ(data->directions, 2);
  EXPECT_EQ(data->rest_phases, 3);
  EXPECT_EQ(data->delay, 110);
  EXPECT_EQ(data->level, -7);
  EXPECT_EQ(data->steps_per_cell, 2.5);
  // The pictures follow the sprite header back to back, each with 4 bytes before its data. With
  // sizes 1, 2, 1, 1, 0 and 3 the records start 0, 5, 11, 16, 21 and 25 bytes after the header.
  const uint8_t* at = section(core::kSectionSprite) + core::kSpriteHeaderSize;
  for (int32_t p = 0; p < 6; ++p) {
    SCOPED_TRACE(p);
    Picture picture = data->pictures[p];
    EXPECT_EQ(picture->width, 40);
    EXPECT_EQ(picture->height, 20);
    EXPECT_EQ(picture->state, kStateCompressed);
    EXPECT_EQ(picture->refs, core::kImageBackedRefs + 1);
    EXPECT_EQ(picture->compressed, at + 4);
    EXPECT_EQ(picture->compressed_size, s.pictures[p].size());
    at += 4 + s.pictures[p].size();
  }
}

TEST_F(LoaderTest, RestPhasesAtOrBelowThePhasesStayAsWritten) {
  ImageWriter w;
  // One value below the phase count and one equal to it, the highest that is not lowered.
  for (int32_t rest : {1, 2}) {
    fixture::SpriteRecord s;
    s.phases = 2;
    s.rest_phases = rest;
    s.pictures = {{}, {}};
    w.sprite(s);
  }
  // A record left at its defaults still gets a data block of its own, unlike the sprites added to
  // bring the count up to two.
  w.sprite({});
  load(w);
  ASSERT_EQ(g_sprites.count, 3);
  EXPECT_EQ(g_sprites[0].data->rest_phases, 1);
  EXPECT_EQ(g_sprites[1].data->rest_phases, 2);
  EXPECT_NE(g_sprites[2].data, SpriteData::empty_block());
}

TEST_F(LoaderTest, SoundsAndMusicReferToTheirRecords) {
  ImageWriter w;
  w.sound(22050, 1, 2, 16, {1, 2, 3, 4});
  Bytes adpcm(40, 0);
  adpcm[16] = 2;  // two extra bytes after the 18-byte wave-format header
  w.sound(11025, 2, 1, 4, adpcm);
  w.music({'M', 'T', 'h', 'd', 0});
  w.music({});
  remember(w);
  load(w);

  ASSERT_EQ(g_sounds.count, 2);
  const uint8_t* sounds = section(core::kSectionSound);
  Sound pcm = g_sounds[0];
  EXPECT_EQ(pcm->refs, core::kImageBackedRefs + 1);
  EXPECT_EQ(pcm->size, 4);
  EXPECT_EQ(pcm->sample_rate, 22050);
  EXPECT_EQ(pcm->format_tag, 1);
  EXPECT_EQ(pcm->channels, 2);
  EXPECT_EQ(pcm->bits_per_sample, 16);
  EXPECT_EQ(pcm->header_length, 0);
  EXPECT_EQ(pcm->data, sounds + 12);
  Sound compressed = g_sounds[1];
  EXPECT_EQ(compressed->format_tag, 2);
  // 18 bytes of wave-format header plus the 2 extra bytes announced at byte 16 make 20. The sound
  // with format tag 1 has no such header, hence its length of 0.
  EXPECT_EQ(compressed->header_length, 20);
  // data points at the wave-format header, not past it: 12 + 4 bytes for the first record, then 12
  // more.
  EXPECT_EQ(compressed->data, sounds + 12 + 4 + 12);

  ASSERT_EQ(g_music.count, 2);
  EXPECT_EQ(g_music[0]->size, 5);
  EXPECT_EQ(g_music[0]->data, section(core::kSectionMusic) + 4);
  EXPECT_EQ(g_music[0]->refs, core::kImageBackedRefs + 1);
  // An empty record keeps its place in the buffer, so the numbers of later pieces do not shift.
  EXPECT_EQ(g_music[1]->size, 0);
}

// Texts in several languages; language id 0 and 17 have no row.
ImageWriter multilingual(bool rel = false) {
  // Each column ends the search for a text at a different step. The blocks for ids 0 and 17 are
  // filled throughout, so a text taken from them by mistake would be seen at once.
  ImageWriter w;
  w.rel = rel;
  //                 0      1    2    3    4   5
  w.language(0, {"zero", "z", "z", "z", "z", "z"});
  w.language(27, {"sk", "", "", "", "", ""});
  w.language(5, {"cs", "cs1", "", "", "", ""});
  w.language(9, {"en", "en1", "en2", "", "", ""});
  w.language(21, {"pl", "", "", "", "pl4", ""});
  w.language(7, {"de", "", "", "de3", "de4", ""});
  w.language(17, {"ja", "ja", "ja", "ja", "ja", "ja"});
  return w;
}

TEST_F(LoaderTest, TextsFollowTheFallbackRules) {
  load(multilingual(), kSlovakRow);
  // Slovak, its fallback Czech, English, then the first row in table order
  // (German before Polish); empty everywhere gives an empty text.
  const char* expected[] = {"sk", "cs1", "en2", "de3", "de4", ""};
  ASSERT_EQ(g_texts.count, 6);
  for (int32_t t = 0; t < 6; ++t) {
    SCOPED_TRACE(t);
    EXPECT_EQ(text(t), expected[t]);
    // Every loaded text is a block of its own with its text number.
    EXPECT_NE(g_texts[t], TextBlock::empty_block());
    EXPECT_EQ(g_texts[t]->number, t);
    EXPECT_EQ(g_texts[t]->refs, 1);
  }
  // 8 bytes stand before each block's texts. The Slovak texts therefore start at 8 + (4 + 4) for
  // "zero" + 5 * (4 + 1) for the "z" texts + 8 = 49 bytes into the section.
  EXPECT_EQ(language_row(kSlovakRow).text_block,
            static_cast<int32_t>(core::g_image.offsets[core::kSectionText]) + 8 + (4 + 4) +
                5 * (4 + 1) + 8);
  EXPECT_GT(language_row(kGermanRow).text_block, 0);
  EXPECT_EQ(language_row(0).text_block, -1);  // Bulgarian: no block
}

TEST_F(LoaderTest, RowsFallBackByLanguage) {
  struct Case {
    int32_t row;
    const char* texts[6];
  };
  // German goes straight to English, so its text 1 is "en1", where Polish takes "cs1" from Czech.
  // Text 3 exists in German alone among the languages with a row, so every case ends there.
  const Case cases[] = {
      {kEnglishRow, {"en", "en1", "en2", "de3", "de4", ""}},
      {kCzechRow, {"cs", "cs1", "en2", "de3", "de4", ""}},
      // Polish falls back to Czech, then English.
      {kPolishRow, {"pl", "cs1", "en2", "de3", "pl4", ""}},
      {kGermanRow, {"de", "en1", "en2", "de3", "de4", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    load(multilingual(), c.row);
    for (int32_t t = 0; t < 6; ++t) EXPECT_EQ(text(t), c.texts[t]) << t;
    // The next load() reassigns bytes, which must not happen while loaded values still point into
    // it.
    unload_program_image();
  }
}

TEST_F(LoaderTest, ScrambledTextsAreRestored) {
  ImageWriter w;
  w.rel = true;
  // Bytes above 0x7F and a control character check that restoring is exact outside plain ASCII
  // too.
  w.language(9, {"Hello", std::string("\x8A\xE1\xFF\x01 ", 5)});
  load(w);
  EXPECT_EQ(text(0), "Hello");
  EXPECT_EQ(std::string(text_chars(g_texts[1]), 5), std::string("\x8A\xE1\xFF\x01 ", 5));
  EXPECT_EQ(g_texts[1]->length, 5);
}

TEST_F(LoaderTest, LanguageSwitchReplacesProgramTextsOnly) {
  load(multilingual(), kEnglishRow);
  int32_t copy = g_texts.add_copy_of(1);  // e.g. a local: still program text 1
  Text changed = text_from_chars("mine");
  int32_t own = g_texts.add(changed);
  // The buffer element keeps the text alive by itself: text(own) still reads "mine" after this
  // release.
  text_release(changed);

  // The argument is a language id, not a row: 27 leads to row 19.
  language_switch(27);
  EXPECT_EQ(g_language.current_row, kSlovakRow);
  EXPECT_EQ(g_language.decimal_separator, ',');
  EXPECT_EQ(text(0), "sk");
  EXPECT_EQ(text(1), "cs1");
  // Replacement goes by the block's text number, not by its position, so the copy behind the
  // program's texts follows text 1.
  EXPECT_EQ(text(copy), "cs1");
  EXPECT_EQ(g_texts[copy]->number, 1);
  EXPECT_EQ(text(own), "mine");

  // An id without a row returns to the start-up language.
  language_switch(0);
  EXPECT_EQ(g_language.current_row, kEnglishRow);
  EXPECT_EQ(text(0), "en");
  EXPECT_EQ(text(copy), "en1");
  EXPECT_EQ(g_texts[copy], g_texts[1]);  // one new block for both elements
  EXPECT_EQ(g_texts[1]->refs, 2);
}

TEST_F(LoaderTest, HandsTheItemSectionsToTheCompilerWithTheirTree) {
  ImageWriter w;
  // A group with two children, then a second top-level group.
  w.item(core::kSectionGlobal,
         {core::kItemHasChildren | core::kItemHasNext, 0, 0, -1, -1, -1, -1, engine::kGroupId});
  // kItemHasNext announces a sibling. The item after this one lacks the flag and so closes the
  // group, which puts the fourth item back at the top level.
  w.item(core::kSectionGlobal, {core::kItemHasNext, 0, 0, -1, -1, -1, -1, engine::kGroupId});
  w.item(core::kSectionGlobal, {0, 0, 0, -1, -1, -1, -1, engine::kGroupId});
  w.item(core::kSectionGlobal, {0, 0, 0, -1, -1, -1, -1, engine::kGroupId});
  w.item(core::kSectionProgram, {0, 0, 0, -1, -1, -1, -1, engine::kFunctionId});
  remember(w);
  load(w);
  ASSERT_EQ(g_global_items.count, 4);
  // The items are used in place in the image; the tree is kept beside them in info.
  EXPECT_EQ(reinterpret_cast<const uint8_t*>(g_global_items.items), section(core::kSectionGlobal));
  // The size counts the item itself and its two children; a childless item, like the one in the
  // program section, has size 1.
  EXPECT_EQ(g_global_items.info[0].size, 3);
  EXPECT_EQ(g_global_items.info[1].parent, 0);
  EXPECT_EQ(g_global_items.info[2].parent, 0);
  EXPECT_EQ(g_global_items.info[3].parent, -1);
  EXPECT_EQ(g_local_items.count, 0);
  ASSERT_EQ(g_program_items.count, 1);
  EXPECT_EQ(g_program_items.info[0].size, 1);
}

}  // namespace
