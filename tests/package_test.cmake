# Builds the Debian package from the build tree, unpacks it, and runs the
# packaged program on the packaged example input. The package stays in
# WORK_DIR/out for lintian (lintian_test.cmake).
#   cmake -DCPACK=... -DBUILD_DIR=... -DWORK_DIR=... -DVERSION=... -P package_test.cmake
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")

execute_process(
  COMMAND "${CPACK}" -G DEB --config "${BUILD_DIR}/CPackConfig.cmake" -B "${WORK_DIR}/out"
  RESULT_VARIABLE result OUTPUT_VARIABLE log ERROR_VARIABLE log)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cpack failed:\n${log}")
endif()
file(GLOB package "${WORK_DIR}/out/*.deb")
execute_process(COMMAND dpkg-deb -x "${package}" "${WORK_DIR}/root" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "dpkg-deb could not unpack ${package}")
endif()

set(root "${WORK_DIR}/root/usr")
foreach(path bin/quorvel share/man/man1/quorvel.1.gz share/doc/quorvel/README.md
             share/doc/quorvel/copyright share/doc/quorvel/changelog.gz
             share/doc/quorvel/docs/user-guide.md share/doc/quorvel/docs/accuracy.md
             share/doc/quorvel/examples/quorvel.txt)
  if(NOT EXISTS "${root}/${path}")
    message(FATAL_ERROR "the package lacks /usr/${path}")
  endif()
endforeach()

execute_process(
  COMMAND "${root}/bin/quorvel"
  INPUT_FILE "${root}/share/doc/quorvel/examples/default-pass.txt"
  WORKING_DIRECTORY "${WORK_DIR}"
  OUTPUT_VARIABLE output RESULT_VARIABLE result)
if(NOT result EQUAL 0 OR NOT output MATCHES "1 Astronomical Unit \\(AU\\) : 23467 RE")
  message(FATAL_ERROR "the packaged quorvel gave status ${result} and:\n${output}")
endif()

# The history's latest entry is this version.
execute_process(COMMAND gzip -dc "${root}/share/doc/quorvel/changelog.gz" OUTPUT_VARIABLE changelog)
if(NOT changelog MATCHES "^quorvel \\(${VERSION}\\) ")
  message(FATAL_ERROR "packaging/changelog does not begin with version ${VERSION}:\n${changelog}")
endif()

# The history's latest entry is this version.
execute_process(COMMAND gzip -dc "${root}/share/doc/quorvel/changelog.gz" OUTPUT_VARIABLE changelog)
if(NOT changelog MATCHES "^quorvel \\(${VERSION}\\) ")
  message(FATAL_ERROR "packaging/changelog does not begin with version ${VERSION}:\n${changelog}")
endif()
