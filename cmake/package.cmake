# A Debian package of both programs and their manual pages: cpack -G DEB.
set(CPACK_PACKAGE_NAME kestrel)
set(CPACK_PACKAGE_VENDOR "The kestrel developers")
set(CPACK_PACKAGE_CONTACT "kestrel maintainers <maintainers@users.noreply.c-seed-5fa26de9.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "tally a deck of numbered cards read from standard input")
set(CPACK_PACKAGE_DESCRIPTION
    "kestrel reads a deck of numbered cards from standard input, one card a line,\n\
echoes every line, scores every card by how many of its own numbers are\n\
winning numbers, runs a copy cascade over the deck and prints a short report.\n\
plover is the same program under a second name.")
set(CPACK_PACKAGE_FILE_NAME "kestrel_${PROJECT_VERSION}_amd64")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The dependencies on the C and C++ runtime libraries, worked out from the binaries.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
