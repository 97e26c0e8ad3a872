# Debian's i386 cross compiler: cmake -DCMAKE_TOOLCHAIN_FILE=cmake/cross/i686-linux-gnu.cmake
set(TALLY_CROSS_TRIPLET i686-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR i686)
# An x86-64 kernel runs i386 programs itself, through their own dynamic
# loader; qemu-i386 7.2 hangs in fork() on such a host, and the tests fork to
# start the programs.
set(TALLY_CROSS_RUNNER /usr/${TALLY_CROSS_TRIPLET}/lib/ld-linux.so.2 --library-path /usr/${TALLY_CROSS_TRIPLET}/lib)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
