# A cross build with one of Debian's cross compilers (g++-<triplet>), its
# programs and tests run under qemu-user with the triplet's libraries. The
# file that includes this one sets TALLY_CROSS_TRIPLET, CMAKE_SYSTEM_PROCESSOR
# and TALLY_QEMU (the name of the emulator), or TALLY_CROSS_RUNNER (the whole
# command that runs a program of the build) instead of TALLY_QEMU.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_CXX_COMPILER ${TALLY_CROSS_TRIPLET}-g++)
set(CMAKE_FIND_ROOT_PATH /usr/${TALLY_CROSS_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
if(NOT TALLY_CROSS_RUNNER)
  set(TALLY_CROSS_RUNNER ${TALLY_QEMU} -L /usr/${TALLY_CROSS_TRIPLET})
endif()
set(CMAKE_CROSSCOMPILING_EMULATOR ${TALLY_CROSS_RUNNER})
