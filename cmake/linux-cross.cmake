# What every Linux cross build shares; a toolchain file sets TAPER_CROSS_TRIPLE (the GNU
# triple of Debian's cross compiler), TAPER_DEBIAN_ARCH and TAPER_QEMU, then includes this.
set(CMAKE_C_COMPILER ${TAPER_CROSS_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${TAPER_CROSS_TRIPLE}-g++)

set(CMAKE_FIND_ROOT_PATH /usr/${TAPER_CROSS_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The target's C library and loader, from Debian's cross packages.
set(CMAKE_CROSSCOMPILING_EMULATOR ${TAPER_QEMU} -L /usr/${TAPER_CROSS_TRIPLE})
# Toolchain files are read again by try_compile; keep the settings visible there too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES TAPER_CROSS_TRIPLE TAPER_DEBIAN_ARCH TAPER_QEMU)
