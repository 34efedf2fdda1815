// The music and CD commands and functions of programs, with their shares of
// the time tick and of the run's end.
#pragma once

void register_music_translations();
void register_cd_translations();
