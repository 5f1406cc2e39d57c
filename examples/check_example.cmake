# Runs the example program on its bundled input and checks its printed output:
# the page header, the counted lines, the error banner for the bad card, the
# end-of-run summary and the completion code 8 as the exit status.
execute_process(COMMAND ${CMAKE_COMMAND} -E env APPS_DEFAULTS=example.tokens ${PROG} INPUT_FILE ${DIR}/example_input.txt WORKING_DIRECTORY ${DIR}
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
set(want_lines
  "^1\\* PROGRAM EXAMPLE  \\(VERSION: 1.0        - 12/21/26\\) \\*"
  "\n   KELM1             1250\n"
  "\n   TEKO2              987\n"
  "\n\\+\\*\\*\\* ERROR\n\\+\\*\\*\\* ERROR\n\\+\\*\\*\\* ERROR - IN EXAMPLE - STAGE OF VOLM3 IS NOT A WHOLE NUMBER: 12X4\n"
  "\n   BELS 4            2210\n"
  "\n0  CARDS READ:   4   ERRORS:   1\n"
  "\n0               COMPLETION CODE =  8\n"
  "Cleaning up kud temporary files")
foreach(re ${want_lines})
  if(NOT out MATCHES "${re}")
    message(FATAL_ERROR "example output lacks /${re}/:\n${out}\n--- stderr\n${err}")
  endif()
endforeach()
if(NOT err MATCHES "STOP 8")
  message(FATAL_ERROR "no STOP 8 on standard error: ${err}")
endif()
if(NOT rc EQUAL 8)
  message(FATAL_ERROR "example exit status ${rc}, want 8")
endif()
