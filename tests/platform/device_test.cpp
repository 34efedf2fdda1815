/*
 * Checks how platform::device_choose picks a back-end, using fake ones that open no device. It is
 * given sources, functions that return a back-end or null, and asks each back-end to open in turn;
 * the null back-end is opened when none does. The fakes leave their traces in globals: the rate
 * each was opened with and how many sources were called. The fixture sets these and the headless
 * switch back before each test, so a test only sets what differs.
 */
#include "platform/device.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace {

// A device kind of the tests: a back-end opens when its own switch says so,
// and remembers how it was opened.
struct FakeBackend {
  const char* name;
  bool (*open)(int rate);
};

bool g_first_present = false;
// Indexed by back-end: 0 for the first, 2 for the null one. Slot 1 stays 0, since the second never
// opens.
int g_opened_rate[3] = {};

bool open_first(int rate) {
  // A refusal leaves the rate at 0, so a rate other than 0 means that the back-end really opened.
  if (!g_first_present) return false;
  g_opened_rate[0] = rate;
  return true;
}
// It always refuses, so when the first fails too, the choice has to go through the whole list.
bool open_second(int) { return false; }
bool open_null(int rate) {
  g_opened_rate[2] = rate;
  return true;
}

constexpr FakeBackend kFirst{"first", open_first};
constexpr FakeBackend kSecond{"second", open_second};
constexpr FakeBackend kNull{"null", open_null};

// Each back-end is reached through its source, as one in a module is; the
// first one's module may be missing.
bool g_first_module_missing = false;
// Counts missing modules as well, since a source is called before it can return null.
int g_sources_called = 0;
const FakeBackend* first_source() {
  ++g_sources_called;
  return g_first_module_missing ? nullptr : &kFirst;
}
const FakeBackend* second_source() {
  ++g_sources_called;
  return &kSecond;
}
constexpr std::array<platform::BackendSource<FakeBackend>, 2> kCandidates{first_source,
                                                                          second_source};

const FakeBackend& choose() {
  // 22050 is handed on to whichever open function is tried; the tests look for it in
  // g_opened_rate.
  return platform::device_choose<FakeBackend>(kCandidates, kNull,
                                              "no fake device; running without it", 22050);
}

class DeviceChoice : public testing::Test {
 protected:
  void SetUp() override {
    g_first_present = false;
    g_first_module_missing = false;
    g_sources_called = 0;
    g_opened_rate[0] = g_opened_rate[2] = 0;
    platform::device_set_headless(false);
  }
  void TearDown() override { platform::device_set_headless(false); }
};

}  // namespace

TEST_F(DeviceChoice, TakesTheFirstBackEndThatOpensAndPassesItsArguments) {
  g_first_present = true;
  EXPECT_STREQ(choose().name, "first");
  EXPECT_EQ(g_opened_rate[0], 22050);
  EXPECT_EQ(g_opened_rate[2], 0);
}

TEST_F(DeviceChoice, FallsBackToTheNullBackEndWithOneLineOnlyOnce) {
  testing::internal::CaptureStderr();
  EXPECT_STREQ(choose().name, "null");
  // Both calls are captured together, so a second line on the second choice would show up in the
  // text compared below.
  EXPECT_STREQ(choose().name, "null");
  std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(said, "vorlin: no fake device; running without it\n");
  EXPECT_EQ(g_opened_rate[2], 22050);
}

TEST_F(DeviceChoice, HeadlessRunsTakeTheNullBackEndWithoutTryingOrTelling) {
  g_first_present = true;
  platform::device_set_headless(true);
  testing::internal::CaptureStderr();
  EXPECT_STREQ(choose().name, "null");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(g_opened_rate[0], 0);
  // Not even asked for: the modules of the back-ends stay unopened.
  EXPECT_EQ(g_sources_called, 0);
}

TEST_F(DeviceChoice, ABackEndWhoseModuleIsMissingIsPassedOverWithoutASecondLine) {
  g_first_present = true;
  g_first_module_missing = true;
  testing::internal::CaptureStderr();
  EXPECT_STREQ(choose().name, "null");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(g_sources_called, 2);
  EXPECT_EQ(g_opened_rate[0], 0);
  EXPECT_EQ(g_opened_rate[2], 22050);
}
