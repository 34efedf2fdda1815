// The date and time functions of programs and the clock command.
#pragma once

namespace expressions {

// Registers the date and time functions and the clock command.
void register_date_time_translations();

}  // namespace expressions
