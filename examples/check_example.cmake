# Runs `makro INPUT -o OUTPUT` (the window's route: default mode, line rule on)
# and fails unless OUTPUT equals EXPECTED byte for byte.
# Usage: cmake -DMAKRO=... -DINPUT=... -DEXPECTED=... -DOUTPUT=... -P check_example.cmake

# A result left by an earlier run must not stand in for this one.
file(REMOVE "${OUTPUT}")

execute_process(
  COMMAND "${MAKRO}" "${INPUT}" -o "${OUTPUT}"
  RESULT_VARIABLE status
  ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "makro ${INPUT} failed (${status}): ${errors}")
endif()

execute_process(
  COMMAND "${CMAKE_COMMAND}" -E compare_files "${OUTPUT}" "${EXPECTED}"
  RESULT_VARIABLE differs)
if(NOT differs EQUAL 0)
  file(SIZE "${OUTPUT}" made)
  file(SIZE "${EXPECTED}" kept)
  message(FATAL_ERROR "${OUTPUT} (${made} bytes, made from ${INPUT}) differs from "
                      "${EXPECTED} (${kept} bytes)")
endif()
