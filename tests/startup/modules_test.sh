#!/usr/bin/env bash
# One case of the start-up tests (CMakeLists.txt here):
#   modules_test.sh CASE VORLIN VORLIN_BUILD PNG_SAME SOURCE_DIR WORK_DIR
set -euo pipefail
case=$1 vorlin=$(realpath "$2") builder=$3 png_same=$4 source=$5 work=$6
rm -rf "$work"
mkdir -p "$work"
programs=$source/tests/programs
fail() {
  echo "modules_test: $case: $*" >&2
  exit 1
}
build() { "$builder" "$1" -o "$2" >/dev/null; }
# The shared objects that the run opened, one a line (from the dynamic
# loader's own account of the files it loads).
loaded() { grep -o 'file=[^ ]*' "$1" | sed 's/^file=//' | sort -u; }

case $case in
console_loads_no_library)
  # A headless console program needs none of the platform's libraries.
  build "$source/tests/startup/console_line.vsrc" "$work/console.vor"
  status=0
  LD_DEBUG=files LD_DEBUG_OUTPUT="$work/ld" "$vorlin" --headless "$work/console.vor" \
    >"$work/out" 2>"$work/err" || status=$?
  [[ $status == 3 ]] || fail "exit $status: $(cat "$work/err")"
  [[ $(cat "$work/out") == "one line" ]] || fail "printed $(cat "$work/out")"
  cat "$work"/ld.* >"$work/ld"
  if loaded "$work/ld" | grep -E 'libQt6|libSDL2|libfluidsynth|libsndfile|libcdio|vorlin-'; then
    fail "loaded the libraries above"
  fi
  ;;
shown_window_loads_no_qt)
  # A headless board program whose loop shows its window, which nothing
  # reads, opens no module of the platform's.
  build "$source/tests/startup/board_loop.vsrc" "$work/board.vor"
  LD_DEBUG=files LD_DEBUG_OUTPUT="$work/ld" "$vorlin" --headless "$work/board.vor" \
    >"$work/out" 2>"$work/err" || fail "exit $?: $(cat "$work/err")"
  [[ $(cat "$work/out") == "100000" ]] || fail "printed $(cat "$work/out")"
  cat "$work"/ld.* >"$work/ld"
  if loaded "$work/ld" | grep -E 'libQt6|vorlin-'; then
    fail "loaded the libraries above"
  fi
  # With a screenshot the same program opens the Qt module.
  LD_DEBUG=files LD_DEBUG_OUTPUT="$work/ld-shot" "$vorlin" --headless \
    --screenshot "$work/board.png" "$work/board.vor" >"$work/out-shot"
  cat "$work"/ld-shot.* >"$work/ld-shot"
  loaded "$work/ld-shot" | grep -q '/vorlin-qt\.so$' || fail "vorlin-qt.so was not opened"
  cmp -s "$work/out" "$work/out-shot" || fail "printed $(cat "$work/out-shot") with a screenshot"
  ;;
screenshot_opens_qt)
  # A screenshot opens the Qt module (and no device's) and shows the golden
  # picture.
  build "$programs/golden_controls.vsrc" "$work/controls.vor"
  LD_DEBUG=files LD_DEBUG_OUTPUT="$work/ld" "$vorlin" --headless \
    --screenshot "$work/controls.png" "$work/controls.vor" >/dev/null
  cat "$work"/ld.* >"$work/ld"
  loaded "$work/ld" | grep -q '/vorlin-qt\.so$' || fail "vorlin-qt.so was not opened"
  if loaded "$work/ld" | grep -E 'vorlin-(sdl|synth|sndfile|cd)\.so|libSDL2|libfluidsynth|libcdio'; then
    fail "opened the device modules above"
  fi
  "$png_same" "$programs/golden_controls.png" "$work/controls.png"
  ;;
missing_modules)
  # A module folder without the modules: one line for the synthesiser's,
  # and the console program plays on.
  mkdir "$work/modules"
  build "$source/tests/startup/music_without_synth.vsrc" "$work/music.vor"
  VORLIN_MODULE_PATH=$work/modules "$vorlin" --headless "$work/music.vor" \
    >"$work/out" 2>"$work/err" || fail "exit $?: $(cat "$work/err")"
  [[ $(cat "$work/out") == "played on" ]] || fail "printed $(cat "$work/out")"
  expected="vorlin: the module vorlin-synth.so is in none of $work/modules; going on without it"
  [[ $(cat "$work/err") == "$expected" ]] || fail "said: $(cat "$work/err")"
  # A module file that does not open, and one that is not the synthesiser
  # (another module under its name): one line each with the reason.
  printf 'not a module' >"$work/modules/vorlin-synth.so"
  VORLIN_MODULE_PATH=$work/modules "$vorlin" --headless "$work/music.vor" \
    >"$work/out" 2>"$work/err" || fail "exit $?: $(cat "$work/err")"
  [[ $(cat "$work/out") == "played on" ]] || fail "printed $(cat "$work/out")"
  expected="vorlin: cannot open the module $work/modules/vorlin-synth.so: $work/modules/vorlin-synth.so: "
  [[ $(wc -l <"$work/err") == 1 && $(cat "$work/err") == "$expected"*"; going on without it" ]] ||
    fail "said: $(cat "$work/err")"
  cp "$(dirname "$vorlin")/vorlin-cd.so" "$work/modules/vorlin-synth.so"
  VORLIN_MODULE_PATH=$work/modules "$vorlin" --headless "$work/music.vor" \
    >"$work/out" 2>"$work/err" || fail "exit $?: $(cat "$work/err")"
  [[ $(cat "$work/out") == "played on" ]] || fail "printed $(cat "$work/out")"
  expected="vorlin: the module $work/modules/vorlin-synth.so is not the one of this run-time: "
  [[ $(wc -l <"$work/err") == 1 && $(cat "$work/err") == "$expected"*"synth_fluidsynth"* ]] ||
    fail "said: $(cat "$work/err")"
  # Without the Qt module a program with windows runs on as one whose
  # windows cannot be made, after the one line: no screenshot, no crash.
  build "$programs/golden_controls.vsrc" "$work/controls.vor"
  status=0
  VORLIN_MODULE_PATH=$work/none "$vorlin" --headless --screenshot "$work/controls.png" \
    "$work/controls.vor" >/dev/null 2>"$work/err" || status=$?
  [[ $status == 0 ]] || fail "a window without the Qt module: exit $status"
  [[ ! -e $work/controls.png ]] || fail "a screenshot without the Qt module"
  expected="vorlin: the module vorlin-qt.so is in none of $work/none; going on without it
vorlin: cannot write the screenshot $work/controls.png"
  [[ $(cat "$work/err") == "$expected" ]] || fail "said: $(cat "$work/err")"
  ;;
copied_executable)
  # A standalone executable copied into a folder of its own still finds the
  # modules and shows its window.
  "$builder" --exe "$programs/golden_controls.vsrc" -o "$work/built" >/dev/null
  mkdir "$work/elsewhere"
  cp "$work/built" "$work/elsewhere/controls"
  (cd "$work/elsewhere" && VORLIN_HEADLESS=1 VORLIN_SCREENSHOT=controls.png ./controls >/dev/null)
  "$png_same" "$programs/golden_controls.png" "$work/elsewhere/controls.png"
  ;;
installed_tree)
  # An installed tree, wherever it was put, opens its own modules.
  cmake --install "$(dirname "$(dirname "$vorlin")")" --prefix "$work/tree" >/dev/null
  "$work/tree/bin/vorlin-build" "$programs/golden_controls.vsrc" -o "$work/controls.vor"
  LD_DEBUG=files LD_DEBUG_OUTPUT="$work/ld" "$work/tree/bin/vorlin" --headless \
    --screenshot "$work/controls.png" "$work/controls.vor" >/dev/null
  cat "$work"/ld.* >"$work/ld"
  [[ $(loaded "$work/ld" | grep 'vorlin-qt\.so$') == "$work/tree/lib/vorlin/vorlin-qt.so" ]] ||
    fail "opened $(loaded "$work/ld" | grep 'vorlin-qt')"
  "$png_same" "$programs/golden_controls.png" "$work/controls.png"
  ;;
*)
  fail "no such case"
  ;;
esac
