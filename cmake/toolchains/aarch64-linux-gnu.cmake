# Cross build for 64-bit ARM Linux with Debian's aarch64 GCC and the arm64 multiarch libraries
# (tools/setup-debian.sh --arm64). Programs built here run on this machine through qemu, so CTest
# and the tests that start the headless driver as a process work as they do natively.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

# The arm64 libraries live beside the host's under /usr (multiarch); the compiler's own sysroot
# holds the C and C++ runtimes. Search both for libraries and packages, the host for programs.
set(CMAKE_FIND_ROOT_PATH /usr/aarch64-linux-gnu /usr)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(ENV{PKG_CONFIG_LIBDIR} "/usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig")

# The emulated programs run on the arm64 multiarch runtime (/lib/ld-linux-aarch64.so.1 and the
# libc6:arm64 libraries it finds through the loader cache). The loader and the C library must come
# from the same glibc build: they share private data layouts, and the cross compiler's sysroot
# (/usr/aarch64-linux-gnu) holds a loader of another Debian revision than libc6:arm64. With that
# loader (`-L /usr/aarch64-linux-gnu`) the cache still hands out libc6:arm64's C library, and a
# program hangs in its first thread start. `-L /` keeps qemu off any default prefix.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 -L /)
