# Builds one program source, runs it headless and compares its standard
# output and exit code with the expectations beside it (see CMakeLists.txt).
get_filename_component(name ${SOURCE} NAME_WE)
get_filename_component(dir ${SOURCE} DIRECTORY)
set(image ${WORK}/${name}.vor)
# The expectations are EXPECTED.out and EXPECTED.png; the input script and
# the "# ..." lines come with the source.

file(STRINGS ${SOURCE} exit_line REGEX "^# exit: ")
set(expected_exit 0)
if(exit_line)
  string(REGEX REPLACE "^# exit: *([0-9]+).*" "\\1" expected_exit "${exit_line}")
endif()
# "# options: ..." go before the image, "# args: ..." after it.
foreach(kind options args)
  file(STRINGS ${SOURCE} line REGEX "^# ${kind}: ")
  set(run_${kind})
  if(line)
    string(REGEX REPLACE "^# ${kind}: *" "" words "${line}")
    separate_arguments(run_${kind} UNIX_COMMAND "${words}")
  endif()
endforeach()
# NAME.input beside the source is replayed as the run's input script.
if(EXISTS ${dir}/${name}.input)
  list(PREPEND run_options --input ${dir}/${name}.input)
endif()
# "# stderr: TEXT": standard error must contain TEXT.
file(STRINGS ${SOURCE} stderr_line REGEX "^# stderr: ")
string(REGEX REPLACE "^# stderr: *" "" expected_stderr "${stderr_line}")
set(expected_output "")
if(EXISTS ${EXPECTED}.out)
  file(READ ${EXPECTED}.out expected_output)
endif()

execute_process(COMMAND ${BUILDER} ${SOURCE} -o ${image}
  RESULT_VARIABLE build_result ERROR_VARIABLE build_errors)
if(NOT build_result EQUAL 0)
  message(FATAL_ERROR "vorlin-build failed (${build_result}): ${build_errors}")
endif()

set(golden ${EXPECTED}.png)
set(shot_options)
if(EXISTS ${golden})
  set(shot ${WORK}/${name}.png)
  file(REMOVE ${shot})
  set(shot_options --screenshot ${shot})
endif()

execute_process(COMMAND ${RUNTIME} --headless ${shot_options} ${run_options} ${image} ${run_args}
  RESULT_VARIABLE exit_code OUTPUT_VARIABLE output ERROR_VARIABLE errors
  TIMEOUT 50)
if(NOT output STREQUAL expected_output)
  message(FATAL_ERROR "standard output differs.\n--- expected\n${expected_output}\n--- got\n${output}\n--- standard error\n${errors}")
endif()
if(expected_stderr)
  string(FIND "${errors}" "${expected_stderr}" found)
  if(found EQUAL -1)
    message(FATAL_ERROR "standard error lacks \"${expected_stderr}\":\n${errors}")
  endif()
endif()
if(NOT exit_code STREQUAL expected_exit)
  message(FATAL_ERROR "exit code ${exit_code}, expected ${expected_exit}\n${errors}")
endif()

# A run with a screenshot makes the main window's system window; one
# without it shows the window in its records only and makes the system
# window only when something needs it. The program sees no difference.
if(EXISTS ${golden})
  set(other_options)
else()
  set(other_options --screenshot ${WORK}/${name}-other.png)
endif()
execute_process(COMMAND ${RUNTIME} --headless ${other_options} ${run_options} ${image} ${run_args}
  RESULT_VARIABLE other_exit OUTPUT_VARIABLE other_output ERROR_QUIET TIMEOUT 50)
if(NOT other_output STREQUAL output OR NOT other_exit STREQUAL exit_code)
  message(FATAL_ERROR "a run with${other_options} (no screenshot when empty) differs: exit "
    "${other_exit}\n--- its output\n${other_output}")
endif()

if(EXISTS ${golden})
  execute_process(COMMAND ${PNG_SAME} ${golden} ${shot}
    RESULT_VARIABLE same OUTPUT_VARIABLE difference ERROR_VARIABLE difference)
  if(NOT same EQUAL 0)
    message(FATAL_ERROR "the screenshot ${shot} differs from ${golden}: ${difference}")
  endif()
  set(again ${WORK}/${name}-again.png)
  execute_process(COMMAND ${RUNTIME} --headless --screenshot ${again} ${run_options} ${image}
    ${run_args} OUTPUT_QUIET ERROR_QUIET TIMEOUT 50)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${shot} ${again} RESULT_VARIABLE stable)
  if(NOT stable EQUAL 0)
    message(FATAL_ERROR "a second run wrote other bytes than ${shot}: ${again}")
  endif()
endif()
