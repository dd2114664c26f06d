# Cross build for the boxes: MIPS32 little-endian Linux, Debian's cross
# toolchain (g++-mipsel-linux-gnu). Tests run under qemu user-mode emulation.
#
#   cmake -S . -B build-mipsel -DCMAKE_TOOLCHAIN_FILE=cmake/mipsel-linux-gnu.cmake
#
# The flags that keep the C++ runtime off the box are in cmake/target.cmake.

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR mipsel)

set(FRONT_CROSS_TRIPLE mipsel-linux-gnu)
set(FRONT_CROSS_SYSROOT /usr/${FRONT_CROSS_TRIPLE})

set(CMAKE_C_COMPILER ${FRONT_CROSS_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${FRONT_CROSS_TRIPLE}-g++)

# Debian's cross libraries live in the multiarch tree, not in a sysroot of
# their own: search there for target libraries and headers, on the host for
# programs.
set(CMAKE_FIND_ROOT_PATH ${FRONT_CROSS_SYSROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_CROSSCOMPILING_EMULATOR qemu-mipsel -L ${FRONT_CROSS_SYSROOT})

# The Debian architecture of packages built with this toolchain.
set(FRONT_DEB_ARCHITECTURE mipsel)
