# What both mingw-w64 cross builds share; each toolchain file names its KZQ_MINGW_TRIPLET and
# processor, then includes this.
set(CMAKE_SYSTEM_NAME Windows)
# The win32 thread model: nothing we ship starts a thread, and the posix model's run-time, linked
# in with the C++ library, would bind functions that older Windows versions lack
# (GetTickCount64). The C++ library then has no std::thread or std::mutex; tests that need
# threads start them through tests/support.
set(CMAKE_C_COMPILER ${KZQ_MINGW_TRIPLET}-gcc-win32)
set(CMAKE_CXX_COMPILER ${KZQ_MINGW_TRIPLET}-g++-win32)
set(CMAKE_RC_COMPILER ${KZQ_MINGW_TRIPLET}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${KZQ_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Everything we ship needs no DLL beyond the system's own, so the compiler's runtime and the C++
# library are linked in.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# CTest runs the Windows test programs under Wine; each test names the build tree's prefix in
# WINEPREFIX.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../wine-run.sh)
