# Cross builds for 64-bit ARM Linux with Debian's cross compiler
# (g++-aarch64-linux-gnu), against the arm64 multiarch libraries
# (libmpfr-dev:arm64, libgtest-dev:arm64), tested under qemu-user:
#
#   cmake -S . -B build/aarch64 -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake
#
# There long double is IEEE binary128, not the x87 80-bit format, so the
# build has only the software extended arithmetic.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
# Named here, not left to the compiler's probe, so that the searches below
# take the arm64 copies of a multiarch system and never the build host's.
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

# Debian keeps the arm64 libraries in /usr/lib/aarch64-linux-gnu (and their
# CMake packages under its cmake/), their headers in /usr/include with the
# architecture's own in /usr/include/aarch64-linux-gnu, and the C library
# the cross compiler links against in /usr/aarch64-linux-gnu. The root "/"
# therefore stays a search root; the library architecture above keeps the
# x86-64 folders out.
set(CMAKE_FIND_ROOT_PATH /usr/aarch64-linux-gnu /)
# Programs the build runs (cmake's own tools, a shell) are the host's.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# ctest, and gtest_discover_tests' listing of the tests, run the built
# executables through the emulator. The arm64 C library is installed
# multiarch (libc6:arm64, which libmpfr-dev:arm64 brings), so the loader a
# program names, /lib/ld-linux-aarch64.so.1, is where it is on an arm64
# system and the emulator needs no prefix. `-L /usr/aarch64-linux-gnu`
# would be harmful: it takes the cross package's loader, which then loads
# the multiarch C library from /lib/aarch64-linux-gnu, and with the two of
# different versions a forked child hangs before it reaches exec.
find_program(KMITOCET_QEMU_AARCH64 qemu-aarch64 REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${KMITOCET_QEMU_AARCH64})
