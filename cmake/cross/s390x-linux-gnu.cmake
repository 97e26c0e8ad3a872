# Debian's s390x cross compiler: cmake -DCMAKE_TOOLCHAIN_FILE=cmake/cross/s390x-linux-gnu.cmake
set(TALLY_CROSS_TRIPLET s390x-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(TALLY_QEMU qemu-s390x)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
