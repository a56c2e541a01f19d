# The manual page must format without a single warning, and, when VERSION_TEXT
# is given, the version its title line names (its date and "quorvel VERSION")
# and every other "quorvel VERSION" in it must be the program's (the project
# version, as the banner and both programs' --version show it).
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
string(REGEX MATCH "\n\\.TH [^\n]*" title "\n${page}")
string(REGEX MATCH "^\n\\.TH [^ ]+ [0-9]+ \"?${VERSION_TEXT}\"? \"quorvel ${VERSION_TEXT}\"" matched "${title}")
if(NOT matched)
  string(STRIP "${title}" title)
  message(FATAL_ERROR "${PAGE}: the title line '${title}' must name the date and "
                      "\"quorvel ${VERSION_TEXT}\", the program's version")
endif()
string(REGEX MATCHALL "quorvel [0-9][0-9][0-9][0-9][-.][0-9.-]*[0-9]" versions "${page}")
foreach(version IN LISTS versions)
  if(NOT version STREQUAL "quorvel ${VERSION_TEXT}")
    message(FATAL_ERROR "${PAGE} names ${version}; the program's version is ${VERSION_TEXT}")
  endif()
endforeach()
