# 32-bit x86 Linux with the native GCC and the Debian multiarch i386
# libraries under /usr/lib/i386-linux-gnu (scripts/install-deps --i386).
# The binaries run natively on an x86-64 host.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_LIBRARY_ARCHITECTURE i386-linux-gnu)

# -m32 belongs to the compiler command, so that flags given on the command
# line (CMAKE_CXX_FLAGS) cannot drop it; it reaches the link step as well.
set(CMAKE_C_COMPILER gcc -m32)
set(CMAKE_CXX_COMPILER g++ -m32)

# pkg-config must see the i386 .pc files only, not the 64-bit ones.
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/i386-linux-gnu/pkgconfig:/usr/share/pkgconfig)
