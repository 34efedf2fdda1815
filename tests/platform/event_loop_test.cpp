// The dispatch of window events: in virtual time only what the run-time has
// caused, in waits and in real time everything.
#include "platform/event_loop.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <cstdlib>

#include "platform/application.h"
#include "platform/window.h"

namespace {

int g_activations = 0;
int g_closes = 0;
int g_foreign = 0;

bool count_events(int32_t, platform::WindowEvent event) {
  if (event == platform::WindowEvent::activated) ++g_activations;
  if (event == platform::WindowEvent::close) ++g_closes;
  return true;  // a close is handled: the window stays
}

// An event that Qt queues without the run-time knowing: it stands for what
// other parts of Qt post on their own.
void post_foreign() {
  QMetaObject::invokeMethod(
      QCoreApplication::instance(), [] { ++g_foreign; }, Qt::QueuedConnection);
}

class VirtualTimeDispatch : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    platform::application_start("vorlin", true);
    platform::window_set_procedure(count_events);
    window_ = platform::window_create("dispatch", {0, 0, 200, 100});
    ASSERT_NE(window_, nullptr);
    platform::window_set_number(window_, 0);
    platform::timer_set_virtual(true);
    platform::timer_start(55);
    // Whatever earlier steps left queued is delivered by a wait, and what
    // that delivery caused by the dispatches after it, each chain of posts
    // ending within a few.
    platform::events_wait_for_timer();
    for (int i = 0; i < 8; ++i) platform::events_dispatch();
    g_activations = g_closes = g_foreign = 0;
  }
  void TearDown() override {
    platform::window_set_procedure(nullptr);
    platform::window_destroy(window_);
    platform::timer_stop();
    platform::timer_set_virtual(false);
    // The foreign events a test left queued.
    QCoreApplication::sendPostedEvents();
  }

  platform::Window* window_ = nullptr;
};

// A change that the run-time makes to a window has the window system queue
// events that only a full pass delivers, so the next dispatch makes one: a
// program that shows and hides its window without waiting cannot pile them
// up.
TEST_F(VirtualTimeDispatch, AWindowChangeMakesTheNextDispatchDeliverTheWindowSystemsEvents) {
  platform::window_set_visible(window_, true);
  platform::window_focus(window_);
  platform::events_dispatch();
  EXPECT_EQ(g_activations, 1);
}

// The loops' periodic checks stay cheap: with nothing posted by the run-time
// and no window changed, a dispatch leaves Qt's queues alone. What the
// run-time posts (here a close request) arrives at the next dispatch, with
// everything queued before it.
TEST_F(VirtualTimeDispatch, OnlyWhatTheRunTimePostedMakesADispatchDeliver) {
  post_foreign();
  platform::events_dispatch();
  platform::events_dispatch();
  EXPECT_EQ(g_foreign, 0);
  platform::window_request_close(window_);
  platform::events_dispatch();
  EXPECT_EQ(g_closes, 1);
  EXPECT_EQ(g_foreign, 1);
}

// Events delivered may post more; the dispatch after one that delivered
// anything sends the posted events again, until one delivers nothing.
TEST_F(VirtualTimeDispatch, EventsPostedWhileDeliveringArriveAtTheFollowingDispatches) {
  QMetaObject::invokeMethod(
      QCoreApplication::instance(),
      [] {
        ++g_foreign;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [] { post_foreign(); }, Qt::QueuedConnection);
      },
      Qt::QueuedConnection);
  platform::events_posted();
  int delivered[4];
  for (int& count : delivered) {
    platform::events_dispatch();
    count = g_foreign;
  }
  EXPECT_EQ(delivered[0], 1);
  EXPECT_EQ(delivered[1], 1);  // the second one only posted the third
  EXPECT_EQ(delivered[2], 2);
  // The third posted nothing: the chain has ended and a foreign event waits.
  post_foreign();
  platform::events_dispatch();
  EXPECT_EQ(g_foreign, 2);
}

// A wait delivers everything, and so does every dispatch in real time (one
// per timer period): a window repaints and closes promptly there.
TEST_F(VirtualTimeDispatch, WaitsAndRealTimeDispatchesDeliverEverything) {
  post_foreign();
  platform::events_wait_for_timer();
  EXPECT_EQ(g_foreign, 1);
  platform::timer_set_virtual(false);
  post_foreign();
  platform::events_dispatch();
  EXPECT_EQ(g_foreign, 2);
}

}  // namespace
