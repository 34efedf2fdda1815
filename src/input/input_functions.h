// The program's keyboard, mouse and joystick functions and commands, and the
// key-code constants.
#pragma once

namespace input {

// Registers the translations and puts the input state's work into the run
// loop: joysticks reset at the start, the mouse and joysticks aged by every
// tick, program-set lock states and the mouse position brought up to date
// by every pump pass.
void register_input_translations();

// Empties the keyboard, the mouse, the cursor regions and the joysticks, as
// at the start of the process.
void input_reset();

}  // namespace input
