# Cross-builds for 64-bit ARM with Debian's cross compiler and the arm64
# libraries installed through multiarch; programs and tests run under
# qemu-user, so ctest works as on the build machine. They run on the
# multiarch C library under /: with the cross compiler's own copy, a slightly
# older build, qemu hangs in the first thread a program starts.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 -L /)
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig)
