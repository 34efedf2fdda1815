// The procedures that the run-time installs for its windows and controls.
// They are kept in the executable, not in the Qt module, so that installing
// them at start-up opens no module; the module asks for them with every
// event.
#include "platform/controls.h"
#include "platform/window.h"

namespace platform {
namespace {

WindowProcedure g_window = nullptr;
SizingProcedure g_sizing = nullptr;
ControlProcedure g_control = nullptr;

}  // namespace

void window_set_procedure(WindowProcedure procedure) { g_window = procedure; }
WindowProcedure window_procedure() { return g_window; }

void window_set_sizing_procedure(SizingProcedure procedure) { g_sizing = procedure; }
SizingProcedure window_sizing_procedure() { return g_sizing; }

void control_set_procedure(ControlProcedure procedure) { g_control = procedure; }
ControlProcedure control_procedure() { return g_control; }

}  // namespace platform
