# Cross build for 64-bit Windows on a Debian x86-64 machine: MinGW-w64 with
# the posix thread model (std::thread), and the static wxWidgets for Windows
# that scripts/windows-toolkit builds into its cache. Give the toolkit's
# folder as VORN_WINDOWS_TOOLKIT (scripts/cross windows does).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(VORN_CROSS_TRIPLET x86_64-w64-mingw32)

set(CMAKE_C_COMPILER ${VORN_CROSS_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VORN_CROSS_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${VORN_CROSS_TRIPLET}-windres)

set(VORN_WINDOWS_TOOLKIT "" CACHE PATH "The folder scripts/windows-toolkit built")
set(CMAKE_FIND_ROOT_PATH /usr/${VORN_CROSS_TRIPLET} ${VORN_WINDOWS_TOOLKIT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The toolkit's own wx-config, which hands out the static Windows libraries.
set(wxWidgets_CONFIG_EXECUTABLE ${VORN_WINDOWS_TOOLKIT}/bin/wx-config CACHE FILEPATH "")
# Programs that run on their own, without the compiler's runtime DLLs beside them.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
# Tests and programs run under Wine.
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
