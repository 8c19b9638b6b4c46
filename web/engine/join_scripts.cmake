# Writes OUTPUT as the scripts of INPUTS (a list) one after the other, each
# ending with a line break.
set(text "")
foreach(input IN LISTS INPUTS)
  file(READ ${input} part)
  string(APPEND text "${part}\n")
endforeach()
file(WRITE ${OUTPUT} "${text}")
