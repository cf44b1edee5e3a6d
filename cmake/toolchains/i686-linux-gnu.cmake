# A native 32-bit Linux build with the machine's own compilers (-m32, from g++-multilib): the
# unit and whole-program tests see 32-bit sizes and the library's processor dispatch, which the
# 64-bit builds never take.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_LIBRARY_ARCHITECTURE i386-linux-gnu)
set(CMAKE_C_COMPILER gcc)
set(CMAKE_CXX_COMPILER g++)
set(CMAKE_C_FLAGS_INIT -m32)
set(CMAKE_CXX_FLAGS_INIT -m32)
set(CMAKE_EXE_LINKER_FLAGS_INIT -m32)
set(CMAKE_SHARED_LINKER_FLAGS_INIT -m32)
set(CMAKE_MODULE_LINKER_FLAGS_INIT -m32)

# A kernel built without 32-bit support cannot start the build's programs ("Exec format error"
# from the 32-bit loader itself); there CTest runs them under qemu-i386, which needs nothing
# but the machine's 32-bit C library. Decided when the build is configured.
execute_process(COMMAND /lib/ld-linux.so.2 --version
    RESULT_VARIABLE kzq_loader_status OUTPUT_QUIET ERROR_QUIET)
if(NOT kzq_loader_status EQUAL 0)
    find_program(KZQ_QEMU_I386 qemu-i386 REQUIRED)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${KZQ_QEMU_I386})
endif()
