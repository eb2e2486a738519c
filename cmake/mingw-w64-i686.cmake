# Cross-building the Windows deliverables: 32-bit PE DLLs from MinGW-w64's
# i686 compiler, test programs run under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)

set(AVX_MINGW_PREFIX i686-w64-mingw32)
find_program(CMAKE_C_COMPILER NAMES ${AVX_MINGW_PREFIX}-gcc-posix ${AVX_MINGW_PREFIX}-gcc REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES ${AVX_MINGW_PREFIX}-g++-posix ${AVX_MINGW_PREFIX}-g++ REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${AVX_MINGW_PREFIX}-windres REQUIRED)

set(CMAKE_FIND_ROOT_PATH /usr/${AVX_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Floating point in SSE2, never the x87 unit: the effects' arithmetic must
# round exactly as the 64-bit Linux build does. A 32-bit Windows caller only
# promises a 4-byte aligned stack, so functions that spill vectors realign it.
# MinGW's own printf family, so that formatted text matches the Linux build.
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse -mincoming-stack-boundary=2 -D__USE_MINGW_ANSI_STDIO=1 -D_USE_MATH_DEFINES")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse -mincoming-stack-boundary=2 -D__USE_MINGW_ANSI_STDIO=1 -D_USE_MATH_DEFINES")

# Test programs (and GoogleTest's test discovery) run under Wine.
find_program(AVX_WINE NAMES wine REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${AVX_WINE})
