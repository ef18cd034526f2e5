# Debian's ppc64el: little-endian 64-bit POWER. Built with Debian's cross compiler; what is
# built, the tests included, runs under qemu-user.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR powerpc64le)
set(TAPER_CROSS_TRIPLE powerpc64le-linux-gnu)
set(TAPER_DEBIAN_ARCH ppc64el)
set(TAPER_QEMU qemu-ppc64le)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
