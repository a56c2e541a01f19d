# The manual page must format without a single warning.
#   cmake -DPAGE=... -P manual_page_test.cmake
execute_process(COMMAND groff -man -ww -z "${PAGE}"
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0 OR NOT output STREQUAL "")
  message(FATAL_ERROR "groff (status ${result}) on ${PAGE}:\n${output}")
endif()
