# Debian's i386: 32-bit x86. Built with Debian's cross compiler; what is
# built, the tests included, runs under qemu-user.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(TAPER_CROSS_TRIPLE i686-linux-gnu)
set(TAPER_DEBIAN_ARCH i386)
set(TAPER_QEMU qemu-i386)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
