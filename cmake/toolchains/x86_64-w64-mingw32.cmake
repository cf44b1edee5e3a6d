# Cross-build for 64-bit Windows with mingw-w64: a 64-bit host needs a 64-bit library, and a
# second compiler target finds other faults.
set(CMAKE_SYSTEM_PROCESSOR AMD64)
set(KZQ_MINGW_TRIPLET x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
