# The manual page must format without a single warning, and, when VERSION_TEXT
# is given, every version it names must be the program's (the project version,
# as the banner shows it).
#   cmake -DPAGE=... [-DVERSION_TEXT=...] -P manual_page_test.cmake
find_program(GROFF groff)
if(NOT GROFF)
  message("SKIPPED: groff is not installed (apt-get install groff-base); the page was not formatted")
else()
  execute_process(COMMAND "${GROFF}" -man -ww -z "${PAGE}"
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT result EQUAL 0 OR NOT output STREQUAL "")
    message(FATAL_ERROR "groff (status ${result}) on ${PAGE}:\n${output}")
  endif()
endif()

if(NOT VERSION_TEXT)
  return()
endif()
file(READ "${PAGE}" page)
string(REPLACE "\\-" "-" page "${page}")
string(REGEX MATCHALL "[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]" versions "${page}")
if(NOT versions)
  message(FATAL_ERROR "${PAGE} names no version; the program's is ${VERSION_TEXT}")
endif()
foreach(version IN LISTS versions)
  if(NOT version STREQUAL VERSION_TEXT)
    message(FATAL_ERROR "${PAGE} names version ${version}; the program's is ${VERSION_TEXT}")
  endif()
endforeach()
