# Runs the program once in a fresh directory on a case's answers and compares, as bytes,
# table.txt, standard output and standard error with the case's files, and the exit status.
#   PROGRAM   the built program
#   EMULATOR  what runs it when it is built for another system, words separated by |
#   CASE_DIR  answers.txt, table.txt, console.txt; optional stderr.txt and status.txt
#   WORK_DIR  scratch directory, emptied first
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")

string(REPLACE "|" ";" emulator "${EMULATOR}")
execute_process(
  COMMAND ${emulator} ${PROGRAM}
  WORKING_DIRECTORY "${WORK_DIR}"
  INPUT_FILE "${CASE_DIR}/answers.txt"
  OUTPUT_FILE "${WORK_DIR}/console.out"
  ERROR_FILE "${WORK_DIR}/stderr.out"
  RESULT_VARIABLE status)

set(expected_status 0)
if(EXISTS "${CASE_DIR}/status.txt")
  file(STRINGS "${CASE_DIR}/status.txt" expected_status LIMIT_COUNT 1)
endif()
if(NOT "${status}" STREQUAL "${expected_status}")
  message(FATAL_ERROR "exit status ${status}, expected ${expected_status}")
endif()

if(NOT EXISTS "${CASE_DIR}/stderr.txt")
  file(WRITE "${WORK_DIR}/stderr.expected" "")
  set(stderr_expected "${WORK_DIR}/stderr.expected")
else()
  set(stderr_expected "${CASE_DIR}/stderr.txt")
endif()

set(failed "")
foreach(pair "table.txt;table.txt" "console.out;console.txt" "stderr.out;${stderr_expected}")
  list(GET pair 0 actual)
  list(GET pair 1 expected)
  if(NOT IS_ABSOLUTE "${expected}")
    set(expected "${CASE_DIR}/${expected}")
  endif()
  if(NOT EXISTS "${WORK_DIR}/${actual}")
    list(APPEND failed "${actual} (missing)")
    continue()
  endif()
  # compare_files compares bytes; line ends included.
  execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${WORK_DIR}/${actual}" "${expected}"
                  RESULT_VARIABLE differs)
  if(differs)
    list(APPEND failed "${actual}")
  endif()
endforeach()
if(failed)
  message(FATAL_ERROR "differs from ${CASE_DIR}: ${failed} (output kept in ${WORK_DIR})")
endif()
