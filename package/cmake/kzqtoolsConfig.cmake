# The CMake package of kzqtools: find_package(kzqtools 1.0 CONFIG REQUIRED) gives the imported
# target kzqtools::kzqtools, which a host links with target_link_libraries.
#
# The package lies in lib/cmake/kzqtools of the unpacked archive, whose top folder holds the DLL,
# the header and both import libraries. Every path is taken from this file's own place, so the
# archive works wherever it was unpacked or moved to.
#
# find_package reads this file under the host project's policies; these are the ones it is
# written for, whatever version the host project names.
cmake_policy(PUSH)
cmake_policy(VERSION 3.5...3.25)
get_filename_component(kzqtools_top "${CMAKE_CURRENT_LIST_DIR}/../../.." ABSOLUTE)

# The import library of the host's toolchain, by the suffix that CMake gives that toolchain's
# import libraries: .lib for Microsoft's (cl, clang-cl, and clang for the Microsoft ABI), .dll.a
# for mingw-w64's (gcc, clang).
if(CMAKE_IMPORT_LIBRARY_SUFFIX STREQUAL ".lib")
    set(kzqtools_import_library "${kzqtools_top}/kzqtools.lib")
else()
    set(kzqtools_import_library "${kzqtools_top}/libkzqtools.dll.a")
endif()

# An archive unpacked in part is named as such here rather than by a failing link later.
set(kzqtools_missing "")
foreach(kzqtools_file "${kzqtools_top}/kzqtools.dll" "${kzqtools_import_library}"
        "${kzqtools_top}/kzqtools.h")
    if(NOT EXISTS "${kzqtools_file}")
        list(APPEND kzqtools_missing "${kzqtools_file}")
    endif()
endforeach()
if(kzqtools_missing)
    set(kzqtools_FOUND FALSE)
    string(REPLACE ";" ", " kzqtools_missing "${kzqtools_missing}")
    string(CONCAT kzqtools_NOT_FOUND_MESSAGE "the package in ${CMAKE_CURRENT_LIST_DIR} lacks "
        "${kzqtools_missing}: unpack the whole archive again")
elseif(NOT TARGET kzqtools::kzqtools)
    # The DLL that the host's program loads, the import library that the host links, and the
    # folder of kzqtools.h. The functions are plain C, so any configuration of the host takes
    # the same files.
    add_library(kzqtools::kzqtools SHARED IMPORTED)
    set_target_properties(kzqtools::kzqtools PROPERTIES
        IMPORTED_LOCATION "${kzqtools_top}/kzqtools.dll"
        IMPORTED_IMPLIB "${kzqtools_import_library}"
        INTERFACE_INCLUDE_DIRECTORIES "${kzqtools_top}")
endif()
unset(kzqtools_top)
unset(kzqtools_import_library)
unset(kzqtools_missing)
unset(kzqtools_file)
cmake_policy(POP)
