# Debian's arm64 cross compiler: cmake -DCMAKE_TOOLCHAIN_FILE=cmake/cross/aarch64-linux-gnu.cmake
set(TALLY_CROSS_TRIPLET aarch64-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(TALLY_QEMU qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
