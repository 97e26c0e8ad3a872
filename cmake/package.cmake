# A Debian package of both programs, their manual pages, the copyright file
# and the changelog: cpack -G DEB.
# gzip was found for the manual pages.
set(doc_dir ${CMAKE_INSTALL_DATAROOTDIR}/doc/kestrel)
add_custom_command(
  OUTPUT changelog.gz
  COMMAND ${GZIP} -9 -n -c ${PROJECT_SOURCE_DIR}/packaging/changelog > changelog.gz
  DEPENDS ${PROJECT_SOURCE_DIR}/packaging/changelog
  COMMENT "Compressing the changelog")
add_custom_target(changelog ALL DEPENDS ${PROJECT_BINARY_DIR}/changelog.gz)
install(FILES packaging/copyright ${PROJECT_BINARY_DIR}/changelog.gz DESTINATION ${doc_dir})
# The lintian overrides are the Debian package's own: a plain install leaves
# them out, and the package takes them in as a component of its own.
install(FILES packaging/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides RENAME kestrel
        COMPONENT debian EXCLUDE_FROM_ALL)
set(CPACK_COMPONENTS_ALL Unspecified debian)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)

set(CPACK_PACKAGE_NAME kestrel)
set(CPACK_PACKAGE_VENDOR "the kestrel authors")
set(CPACK_PACKAGE_CONTACT "kestrel maintainers <maintainers@users.noreply.c-seed-5fa26de9.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "tally a deck of numbered cards read from standard input")
set(CPACK_PACKAGE_DESCRIPTION
    "kestrel reads a deck of numbered cards from standard input, one card a line,\n\
echoes every line, scores every card by how many of its own numbers are\n\
winning numbers, runs a copy cascade over the deck and prints a short report.\n\
plover is the same program under a second name.")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# name_version_architecture.deb, the architecture from dpkg --print-architecture.
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The dependencies on the C and C++ runtime libraries, worked out from the
# binaries by dpkg-shlibdeps, which dpkg-dev provides.
find_program(DPKG_SHLIBDEPS dpkg-shlibdeps)
if(NOT DPKG_SHLIBDEPS)
  message(WARNING "dpkg-shlibdeps was not found (apt-get install dpkg-dev): a Debian package built now would "
                  "declare no dependencies")
endif()
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Stripping keeps the compiler's .comment section; drop it from the staged programs.
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/drop_comment_section.cmake)
include(CPack)
