# Debian's s390x: IBM Z. Built with Debian's cross compiler; what is
# built, the tests included, runs under qemu-user.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(TAPER_CROSS_TRIPLE s390x-linux-gnu)
set(TAPER_DEBIAN_ARCH s390x)
set(TAPER_QEMU qemu-s390x)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
