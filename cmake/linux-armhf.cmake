# Debian's armhf: 32-bit ARM with hardware floating point. Built with Debian's cross compiler; what is
# built, the tests included, runs under qemu-user.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)
set(TAPER_CROSS_TRIPLE arm-linux-gnueabihf)
set(TAPER_DEBIAN_ARCH armhf)
set(TAPER_QEMU qemu-arm)
# GCC notes that an ABI detail changed in GCC 7.1; nothing here crosses that boundary.
set(CMAKE_CXX_FLAGS_INIT -Wno-psabi)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
