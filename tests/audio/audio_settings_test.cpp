/*
 * Checks which source wins when the sound font and CD settings are looked up: an environment
 * variable, then the user's vorlin.conf, then a system file, and for the sound font a list of
 * usual paths after that. The fixture makes a fresh folder under /tmp the user's configuration
 * home and clears both variables, so the developer's own settings do not leak in. The tests then
 * add files and variables step by step and repeat the lookup.
 */
#include "audio/audio_settings.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

// A user's settings folder and a system file of the test's own.
class AudioSettingsTest : public testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the folder's name over the X's, so this has to be a writable array.
    char pattern[] = "/tmp/vorlin-settings-XXXXXX";
    home_ = mkdtemp(pattern);
    std::filesystem::create_directories(home_ + "/vorlin");
    setenv("XDG_CONFIG_HOME", home_.c_str(), 1);
    unsetenv("VORLIN_SOUNDFONT");
    unsetenv("VORLIN_CD");
    system_ = home_ + "/system.conf";
  }
  void TearDown() override {
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("VORLIN_SOUNDFONT");
    unsetenv("VORLIN_CD");
    std::filesystem::remove_all(home_);
  }
  void write(const std::string& path, const char* text) {
    FILE* f = std::fopen(path.c_str(), "w");
    std::fputs(text, f);
    std::fclose(f);
  }
  std::string user() { return home_ + "/vorlin/vorlin.conf"; }
  const char* soundfont() { return audio::soundfont_path(system_.c_str(), out_, sizeof out_); }
  const char* cd() { return audio::cd_setting(system_.c_str(), out_, sizeof out_); }

  std::string home_;
  std::string system_;
  char out_[4096];
};

TEST_F(AudioSettingsTest, TheEnvironmentThenTheUsersFileThenTheSystemFile) {
  write(system_, "SoundFont = /system.sf2\nCD=/dev/sr1\n");
  EXPECT_STREQ(soundfont(), "/system.sf2");
  EXPECT_STREQ(cd(), "/dev/sr1");
  // An entry inside a section is not the setting; an empty one is none.
  write(user(), "CD =\n[other]\nSoundFont = /inside.sf2\n");
  EXPECT_STREQ(soundfont(), "/system.sf2");
  EXPECT_STREQ(cd(), "/dev/sr1");
  write(user(), "soundfont = \"/user.sf2\"\nCd = /home/me/tracks\n");
  EXPECT_STREQ(soundfont(), "/user.sf2");
  EXPECT_STREQ(cd(), "/home/me/tracks");
  // A variable set to nothing counts as unset, so the user's file still wins.
  setenv("VORLIN_SOUNDFONT", "", 1);
  EXPECT_STREQ(soundfont(), "/user.sf2");
  setenv("VORLIN_SOUNDFONT", "/env.sf2", 1);
  setenv("VORLIN_CD", "/dev/sr9", 1);
  EXPECT_STREQ(soundfont(), "/env.sf2");
  EXPECT_STREQ(cd(), "/dev/sr9");
}

TEST_F(AudioSettingsTest, WithoutASettingTheSoundFontIsDebiansAndTheCdTheFirstDrive) {
  EXPECT_EQ(cd(), nullptr);
  const char* found = soundfont();
  bool any = false;
  for (const char* path :
       {"/usr/share/sounds/sf2/default-GM.sf2", "/usr/share/sounds/sf2/FluidR3_GM.sf2",
        "/usr/share/sounds/sf2/TimGM6mb.sf2"}) {
    // The first readable path in this order is the one expected, so the result depends on the
    // fonts installed; with none of them it is null.
    if (access(path, R_OK) != 0) continue;
    any = true;
    ASSERT_NE(found, nullptr);
    EXPECT_STREQ(found, path);
    break;
  }
  if (!any) {
    EXPECT_EQ(found, nullptr);
  }
}

}  // namespace
