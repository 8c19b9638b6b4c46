# Runs `makro INPUT -o OUTPUT` (the window's route: default mode, line rule on)
# and fails unless OUTPUT equals EXPECTED byte for byte.
# Usage: cmake -DMAKRO=... -DINPUT=... -DEXPECTED=... -DOUTPUT=... -P check_example.cmake
#
# With -DNOTES=FILE.notes it runs `makro --explain NAME.be -o NAME.ki` instead,
# in OUTPUT's folder on a copy of INPUT, so that the notes name the two files
# as they lie beside each other in the examples folder; then standard error
# must equal NOTES byte for byte, and OUTPUT still EXPECTED.

# A result left by an earlier run must not stand in for this one.
file(REMOVE "${OUTPUT}")

if(DEFINED NOTES)
  get_filename_component(folder "${OUTPUT}" DIRECTORY)
  get_filename_component(input_name "${INPUT}" NAME)
  get_filename_component(output_name "${OUTPUT}" NAME)
  # Standard error goes straight to a file, to be compared as bytes.
  set(made_notes "${OUTPUT}.notes")
  file(REMOVE "${made_notes}")
  file(COPY "${INPUT}" DESTINATION "${folder}")
  execute_process(
    COMMAND "${MAKRO}" --explain "${input_name}" -o "${output_name}"
    WORKING_DIRECTORY "${folder}"
    RESULT_VARIABLE status
    ERROR_FILE "${made_notes}")
  file(READ "${made_notes}" notes)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "makro --explain ${INPUT} failed (${status}): ${notes}")
  endif()
  execute_process(
    COMMAND "${CMAKE_COMMAND}" -E compare_files "${made_notes}" "${NOTES}"
    RESULT_VARIABLE differs)
  if(NOT differs EQUAL 0)
    message(FATAL_ERROR "the notes of ${INPUT} differ from ${NOTES}; made:\n${notes}")
  endif()
else()
  execute_process(
    COMMAND "${MAKRO}" "${INPUT}" -o "${OUTPUT}"
    RESULT_VARIABLE status
    ERROR_VARIABLE errors)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "makro ${INPUT} failed (${status}): ${errors}")
  endif()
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
