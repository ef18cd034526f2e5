# Debian's arm64: 64-bit ARM. Built with Debian's cross compiler; what is
# built, the tests included, runs under qemu-user.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(TAPER_CROSS_TRIPLE aarch64-linux-gnu)
set(TAPER_DEBIAN_ARCH arm64)
set(TAPER_QEMU qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
