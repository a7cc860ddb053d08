# Cross build for 64-bit ARM Linux (arm64) on a Debian x86-64 machine with
# multiarch: the cross compiler of crossbuild-essential-arm64 and the arm64
# "-dev" packages installed beside the native ones (scripts/cross arm64).
# No sysroot: the arm64 headers and libraries live in the multiarch folders
# (/usr/include/aarch64-linux-gnu, /usr/lib/aarch64-linux-gnu).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(VORN_CROSS_TRIPLET aarch64-linux-gnu)

set(CMAKE_C_COMPILER ${VORN_CROSS_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${VORN_CROSS_TRIPLET}-g++)
set(CMAKE_LIBRARY_ARCHITECTURE ${VORN_CROSS_TRIPLET})

# Libraries, headers and CMake packages of the target only; programs run
# during the build (gzip, pkg-config) are the build machine's.
set(CMAKE_FIND_ROOT_PATH /)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)

# pkg-config and wx-config of the target: /usr/bin/wx-config is the build
# machine's, and the plain pkg-config would hand out its libraries.
set(PKG_CONFIG_EXECUTABLE /usr/bin/${VORN_CROSS_TRIPLET}-pkg-config CACHE FILEPATH "")
set(wxWidgets_CONFIG_EXECUTABLE
    /usr/lib/${VORN_CROSS_TRIPLET}/wx/config/gtk3-unicode-3.2 CACHE FILEPATH "")
