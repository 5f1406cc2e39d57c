# Runs the filter program on the bundled messages with the bundled parameter
# file: the decoded values on standard output, the bad value's message and the
# summary on standard error, exit status 0 (data errors are in the messages).
execute_process(COMMAND ${PROG} example_messages.shef WORKING_DIRECTORY ${DIR}
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
file(READ ${DIR}/example_messages.expected want)
if(NOT out STREQUAL want)
  message(FATAL_ERROR "lorvat output:\n${out}\nwant:\n${want}")
endif()
set(want_err
  " \\.A SAMPL 20260615 Z DH12/HP X   \\(line       4\\)\n                             \\?\n"
  "  \\*\\* ERROR 37 \\*\\* No value given after parameter code and before slash or eol\n"
  "    NUMBER OF ERRORS  \\.\\.\\.\\.\\.\\.       1\n"
  "  shefparm file used:  SHEFPARM\n     Input file used:  example_messages.shef\n")
foreach(re ${want_err})
  if(NOT err MATCHES "${re}")
    message(FATAL_ERROR "lorvat messages lack /${re}/:\n${err}")
  endif()
endforeach()
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "lorvat exit status ${rc}, want 0")
endif()
