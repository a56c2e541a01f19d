# Debian's package checker on the package that package_test.cmake built: no
# error and no warning (deliberate tags are overridden, with the reason, in
# packaging/lintian-overrides). Without lintian the check is skipped, saying so.
#   cmake -DWORK_DIR=... -P lintian_test.cmake
find_program(LINTIAN lintian)
if(NOT LINTIAN)
  message("SKIPPED: lintian is not installed (apt-get install lintian); the package was not checked")
  return()
endif()
file(GLOB package "${WORK_DIR}/out/*.deb")
if(NOT package)
  message(FATAL_ERROR "no package in ${WORK_DIR}/out: the debian_package test builds it")
endif()
execute_process(COMMAND "${LINTIAN}" --fail-on error,warning --display-info "${package}"
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
message("${output}")
if(NOT result EQUAL 0)
  message(FATAL_ERROR "lintian (status ${result}):\n${output}${errors}")
endif()
