# Runs the program once in a fresh directory on a case's answers and compares, as bytes,
# table.txt, standard output and standard error with the case's files, and the exit status.
#   PROGRAM   the built program
#   EMULATOR  what runs it when it is built for another system, words separated by |
#   ANSWERS_TOOL  renders a case's answers by key (taper_answers)
#   CASE_DIR  answers (key=value lines) or answers.txt (the bytes typed), table.txt (code
#             page 1251; without it, the run must leave none), console.txt (kept in UTF-8 to be read and searched; the program's bytes are code
#             page 866); optional stderr.txt and status.txt
#   WORK_DIR  scratch directory, emptied first
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")

string(REPLACE "|" ";" emulator "${EMULATOR}")
# Answers by question key, in the order the question table asks them; a case about the typing
# itself (typed ahead, junk, input ending early) holds the bytes typed instead.
if(EXISTS "${CASE_DIR}/answers")
  set(input "${WORK_DIR}/answers.in")
  # Read from standard input: a program built for WASI sees no folder but its own.
  execute_process(COMMAND ${emulator} ${ANSWERS_TOOL} --file -
                  INPUT_FILE "${CASE_DIR}/answers" OUTPUT_FILE "${input}" RESULT_VARIABLE rendered)
  if(NOT rendered EQUAL 0)
    message(FATAL_ERROR "cannot render ${CASE_DIR}/answers (taper_answers: ${rendered}; "
                        "is the target taper_answers built?)")
  endif()
else()
  set(input "${CASE_DIR}/answers.txt")
endif()
execute_process(
  COMMAND ${emulator} ${PROGRAM}
  WORKING_DIRECTORY "${WORK_DIR}"
  INPUT_FILE "${input}"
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
execute_process(COMMAND iconv -f UTF-8 -t CP866 "${CASE_DIR}/console.txt"
                OUTPUT_FILE "${WORK_DIR}/console.expected" RESULT_VARIABLE unconverted)
if(unconverted)
  message(FATAL_ERROR "cannot convert ${CASE_DIR}/console.txt to code page 866 (iconv)")
endif()

# Each output as bytes against what is expected; where they differ, the first lines that
# differ, both in UTF-8.
set(failed "")
set(differences "")
set(outputs "console.out|${WORK_DIR}/console.expected|CP866" "stderr.out|${stderr_expected}|UTF-8")
if(EXISTS "${CASE_DIR}/table.txt")
  list(PREPEND outputs "table.txt|${CASE_DIR}/table.txt|CP1251")
elseif(EXISTS "${WORK_DIR}/table.txt")
  list(APPEND failed "table.txt (left behind by a run without a plan)")
endif()
foreach(triple IN LISTS outputs)
  string(REPLACE "|" ";" triple "${triple}")
  list(GET triple 0 actual)
  list(GET triple 1 expected)
  list(GET triple 2 codepage)
  if(NOT EXISTS "${WORK_DIR}/${actual}")
    list(APPEND failed "${actual} (missing)")
    continue()
  endif()
  execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${WORK_DIR}/${actual}" "${expected}"
                  RESULT_VARIABLE differs)
  if(differs)
    list(APPEND failed "${actual}")
    foreach(side "expected|${expected}" "actual|${WORK_DIR}/${actual}")
      string(REPLACE "|" ";" side "${side}")
      list(GET side 0 name)
      list(GET side 1 path)
      execute_process(COMMAND iconv -f ${codepage} -t UTF-8 "${path}"
                      OUTPUT_FILE "${WORK_DIR}/${actual}.${name}.utf8")
    endforeach()
    execute_process(COMMAND diff -u --label expected --label actual
                            "${WORK_DIR}/${actual}.expected.utf8" "${WORK_DIR}/${actual}.actual.utf8"
                    OUTPUT_VARIABLE diff_text)
    string(REGEX MATCHALL "[^\n]*\n" diff_lines "${diff_text}")
    list(LENGTH diff_lines count)
    if(count GREATER 24)
      list(SUBLIST diff_lines 0 24 diff_lines)
    endif()
    string(JOIN "" diff_text ${diff_lines})
    string(APPEND differences "\n${actual}, in UTF-8:\n${diff_text}")
  endif()
endforeach()
if(failed)
  # NOTICE keeps the lines as they are; an error's text would be reflowed.
  message(NOTICE "${differences}")
  message(FATAL_ERROR "differs from ${CASE_DIR}: ${failed} (output kept in ${WORK_DIR})")
endif()
