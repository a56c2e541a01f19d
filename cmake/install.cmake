# Installation and the Debian package. The tree under the prefix:
#   bin/quorvel
#   share/man/man1/<page>.1.gz               every page in docs/, compressed
#   share/doc/quorvel/README.md, LICENSE      as at the top of the repository
#   share/doc/quorvel/docs/, examples/        as in the repository, so the
#                                             README's and the guides' links hold
#   share/doc/quorvel/copyright, changelog.gz the Debian forms of the licence
#                                             and of the history
#   share/lintian/overrides/quorvel           tags that are deliberate
include(GNUInstallDirs)

set(QUORVEL_MAINTAINER "quorvel developers <devel@quorvel.org>")
find_program(QUORVEL_GZIP gzip REQUIRED)

# Compresses a file the way Debian wants it: best compression, no name or
# time stamp in the header, so the package is the same bytes on every build.
function(quorvel_gzip source output)
  add_custom_command(OUTPUT "${output}"
    COMMAND sh -c "\"$0\" -9n -c \"$1\" > \"$2\"" "${QUORVEL_GZIP}" "${source}" "${output}"
    DEPENDS "${source}" VERBATIM)
endfunction()

set(generated "${PROJECT_BINARY_DIR}/install")
file(GLOB manual_pages CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/docs/*.1")
set(compressed)
foreach(page IN LISTS manual_pages)
  get_filename_component(name "${page}" NAME)
  quorvel_gzip("${page}" "${generated}/${name}.gz")
  list(APPEND compressed "${generated}/${name}.gz")
endforeach()
quorvel_gzip("${PROJECT_SOURCE_DIR}/packaging/changelog" "${generated}/changelog.gz")

# The copyright file in Debian's machine-readable form, with the licence's
# conditions taken from LICENSE (a blank line becomes " .").
file(READ "${PROJECT_SOURCE_DIR}/LICENSE" license)
string(FIND "${license}" "Redistribution and use" conditions)
string(SUBSTRING "${license}" ${conditions} -1 license)
string(STRIP "${license}" license)
string(REPLACE "\n\n" "\n.\n" license "${license}")
string(REPLACE "\n" "\n " QUORVEL_LICENSE_TEXT " ${license}")
configure_file("${PROJECT_SOURCE_DIR}/packaging/copyright.in" "${generated}/copyright" @ONLY)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/LICENSE")

add_custom_target(quorvel_install_files ALL DEPENDS ${compressed} "${generated}/changelog.gz")

install(TARGETS quorvel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${compressed} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES README.md LICENSE "${generated}/copyright" "${generated}/changelog.gz"
  DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES docs/user-guide.md docs/accuracy.md docs/development.md docs/geometry.svg
  docs/transit-2012.svg docs/transit-2012-log.svg docs/results-2012.svg docs/chords-1769.svg
  docs/timings-2004.svg docs/site-2012-sydney.svg docs/map-2012.svg docs/map-2117.svg
  docs/map-2012-delisle.svg
  docs/measure-check.svg docs/campaign-page.png
  DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)
install(FILES examples/quorvel.txt examples/default-pass.txt examples/observing-log.txt
  examples/sydney-anchorage-2012.csv examples/timings-1769-vardo-tahiti.csv
  examples/campaign-2004.csv
  DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
install(FILES packaging/lintian-overrides
  DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides RENAME quorvel)

set(CPACK_PACKAGE_NAME quorvel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${QUORVEL_MAINTAINER}")
set(CPACK_PACKAGE_DIRECTORY "${PROJECT_BINARY_DIR}")
set(CPACK_RESOURCE_FILE_LICENSE "${PROJECT_SOURCE_DIR}/LICENSE")
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
# The synopsis is the project's description; the extended description is one
# string of lines of at most 80 characters (a CMake list would be joined with ';').
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "quorvel derives the solar parallax, and from it the length of the
astronomical unit in Earth radii, from a transit of Venus observed at two
places on the Earth. It is a console dialogue: a person at a terminal, or a
script feeding standard input, answers its prompts for the Sun's data, the
two sites and the positions of Venus on the solar disc.")
# The dependencies of a dynamically linked program are read off the binary;
# the static quorvel needs none.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# quorvel-sky reads the cities and the time zones from tzdata at run time;
# its map loads PROJ (libproj25, with proj-data) when it draws, which
# dpkg-shlibdeps cannot see, as it is not linked.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "tzdata, libproj25, proj-data")
# The world's towns, opened (dlopen) only when a site is a town's name.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libgeonames0")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
