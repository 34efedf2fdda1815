// The run loop: the window timer, the time tick and the message pump. Time
// passes only when the program lets it: inside every wait, and from loops
// that compute without waiting, at their periodic checks.
//
// The other subsystems do their share of the run, the tick and the pump
// through hooks, one per step, run in the fixed order below; a step whose
// subsystem has not registered does nothing.
#pragma once

#include <cstdint>

namespace engine {

// Nominal length of a tick; the window timer runs at this period.
constexpr int32_t kTimerPeriodMs = 55;

enum class RunLoopHook : uint8_t {
  // run_loop(), before the timer starts, in this order.
  kCreateFontCache,     // the font cache with its stock fonts
  kPrepareBoard,        // the board's buffers
  kAllocateMixBuffers,  // the sound engine's mix buffers
  kResetJoysticks,      // no accepted axis positions, retry counters -1
  kShowFirstWalker,     // sprite 0 visible
  kMarkBoardDirty,      // the whole board to be redrawn
  // run_loop(), after the main function has returned, in this order.
  kSaveScreenshot,   // --screenshot: the main window's client area as displayed
  kCloseOpenFile,    // the file the file commands keep open
  kCloseSound,       // all sounds stopped, the wave output closed
  kCloseMusic,       // the music closed, its temporary file deleted
  kLeaveFullScreen,  // back from full-screen, its display objects released
  kCloseMainWindow,  // the main window asked to close, as its close box does
  // run_loop(), after the timer has stopped, in this order.
  kDeleteBrushes,     // the window table's shared brushes
  kReleaseFontCache,  // every font of the cache, then the cache
  // run_loop_tick(), in this order.
  kFlushConsole,  // console output gathered for a file or pipe (so also before every wait)
  kAgeMouse,      // mouse position not yet taken from a message this tick
  kAgeJoysticks,  // joysticks 3 to 0: polled flag cleared, retry counter down
  kFeedSound,     // the sound engine's feeder
  kTickMusic,
  kTickCd,
  kFileIdle,  // idle countdown of the open file
  // run_loop_tick(), only while not paused.
  kMoveSprites,  // the movement step, then the animation at rest
  // run_loop_pump().
  kApplyLockKeys,  // pending lock-key requests, before the messages
  kRefreshMouse,   // the mouse position, unless a mouse message gave it
  // The board redraw.
  kRedraw,
  kCount
};

using RunLoopHookFunction = void (*)();

// Plugs a subsystem's work into a step; null removes it.
void run_loop_set_hook(RunLoopHook step, RunLoopHookFunction function);

// Pause state (the Pause key): ticks skip the sprites and the redraw, and
// waits go on beyond their length until it ends.
extern bool run_loop_paused;

// Ticks to the board's next regular redraw; every redraw sets it to 4.
extern int32_t run_loop_redraw_countdown;

// Ticks since the run started.
extern int64_t run_loop_tick_count;

// Removes every hook and puts the pause, the redraw countdown and the tick
// count back as they are before the first run (tests run one after the
// other).
void run_loop_reset();

// Called once by start-up after the main window exists; prepares the run,
// runs the main function and tears down in order. Returns when the main
// function has returned or stop_quit has unwound everything.
void run_loop();

// One time tick.
void run_loop_tick();

// Redraws the board through the board display's hook.
void run_loop_redraw();

// Handles window messages. wait false: only those already queued. wait true:
// first a tick and a redraw, then wait for the next timer message and handle
// everything queued.
void run_loop_pump(bool wait);

// Lets n ticks pass (more while paused).
void run_loop_wait_ticks(int32_t n);

// The periodic check of code that computes without waiting (loops every 50
// iterations, calls every kSkippedBodies bodies they skip): when a timer
// message is due, the pump handles it, and a pause holds the program here
// until it ends or the run is stopped.
void run_loop_poll();

// True when a timer message is due; loops that compute without waiting call
// pump(false) when it is. In headless runs time is virtual and this is true
// at every check, so results never depend on the machine's speed.
bool run_loop_timer_due();

}  // namespace engine
