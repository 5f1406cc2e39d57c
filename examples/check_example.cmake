# Runs the example program on its bundled input and checks its printed output.
execute_process(COMMAND ${PROG} INPUT_FILE ${DIR}/example_input.txt WORKING_DIRECTORY ${DIR}
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
file(READ ${DIR}/expected_output.txt want)
if(NOT out STREQUAL want)
  message(FATAL_ERROR "example output differs:\n--- got\n${out}\n--- want\n${want}\n--- stderr\n${err}")
endif()
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "example exit status ${rc}")
endif()
