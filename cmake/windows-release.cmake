# What every shipped Windows binary gets: a version resource, the header marks of Windows'
# protections, its debug information in a file of its own, and the same bytes from every build
# of the same sources.

# Debug information for every object, so that a crash in a host can be symbolised from the
# separate debug files; it changes no generated code.
add_compile_options(-g)
# Paths are recorded relative to the top of the source tree, so the folders a build ran in leave
# no trace, and a debugger started there finds every source file. The compiler runs in the
# build folder, which becomes the compilation directory; both therefore map to ".". GCC tries
# the map given last first, so the build folder, which may lie inside the source folder, comes
# second.
add_compile_options(
    -ffile-prefix-map=${CMAKE_SOURCE_DIR}=.
    -ffile-prefix-map=${CMAKE_BINARY_DIR}=.)
# Without this the linker writes the time of the link into every image.
add_link_options(-Wl,--no-insert-timestamp)

# FILEVERSION wants four numbers; a version of fewer parts counts the missing ones as 0.
set(KZQ_VERSION_COMMAS "")
foreach(part MAJOR MINOR PATCH TWEAK)
    set(number "${PROJECT_VERSION_${part}}")
    if(number STREQUAL "")
        set(number 0)
    endif()
    list(APPEND KZQ_VERSION_COMMAS ${number})
endforeach()
string(REPLACE ";" "." KZQ_FILE_VERSION "${KZQ_VERSION_COMMAS}")
string(REPLACE ";" "," KZQ_VERSION_COMMAS "${KZQ_VERSION_COMMAS}")

# kzq_ship(TARGET DESCRIPTION): gives a shipped program or DLL its version resource (and a
# program its application manifest) and its header marks and, after each link, moves its debug information into TARGET_FILE.debug beside
# it, leaving a stripped image that names that file in its debug link. The image in the build folder is then the one
# that is tested and shipped.
function(kzq_ship target description)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "SHARED_LIBRARY")
        set(KZQ_FILE_TYPE 2) # a DLL
        set(KZQ_FILE_NAME ${target}${CMAKE_SHARED_LIBRARY_SUFFIX})
    else()
        set(KZQ_FILE_TYPE 1) # an application
        set(KZQ_FILE_NAME ${target}${CMAKE_EXECUTABLE_SUFFIX})
    endif()
    set(KZQ_FILE_DESCRIPTION "${description}")
    # A program also carries its application manifest, as resource 1 of type RT_MANIFEST (24),
    # the one the loader reads when it starts the process; a DLL needs none.
    set(KZQ_MANIFEST_RESOURCE "")
    set(manifest ${CMAKE_CURRENT_BINARY_DIR}/${target}.manifest)
    if(KZQ_FILE_TYPE EQUAL 1)
        set(KZQ_MANIFEST_NAME ${target})
        if(CMAKE_SIZEOF_VOID_P EQUAL 8)
            set(KZQ_MANIFEST_ARCHITECTURE amd64)
        else()
            set(KZQ_MANIFEST_ARCHITECTURE x86)
        endif()
        configure_file(${PROJECT_SOURCE_DIR}/package/application.manifest.in ${manifest} @ONLY)
        set(KZQ_MANIFEST_RESOURCE "1 24 \"${manifest}\"")
    endif()
    set(resources ${CMAKE_CURRENT_BINARY_DIR}/${target}_version.rc)
    configure_file(${PROJECT_SOURCE_DIR}/package/version.rc.in ${resources} @ONLY)
    target_sources(${target} PRIVATE ${resources})
    if(KZQ_FILE_TYPE EQUAL 1)
        set_source_files_properties(${resources} PROPERTIES OBJECT_DEPENDS ${manifest})
    endif()

    # The header marks by which Windows applies its protections to the image: a base chosen at
    # random at each load (the relocations for it stay in the image), anywhere in the 64-bit
    # address space; data that can never be run as code; on 32-bit Windows the statement that
    # no code of the image registers an exception handler on the stack (mingw-w64 unwinds from
    # tables, not from handlers); and for a program, that it needs no per-session view of the
    # Windows folder under Terminal Services.
    target_link_options(${target} PRIVATE -Wl,--dynamicbase -Wl,--nxcompat)
    if(CMAKE_SIZEOF_VOID_P EQUAL 8)
        target_link_options(${target} PRIVATE -Wl,--high-entropy-va)
    else()
        target_link_options(${target} PRIVATE -Wl,--no-seh)
    endif()
    if(KZQ_FILE_TYPE EQUAL 1)
        target_link_options(${target} PRIVATE -Wl,--tsaware)
    endif()

    # objcopy stamps each image it writes with the time, unless SOURCE_DATE_EPOCH names one;
    # 0 is what the linker writes without a time stamp.
    set(objcopy ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=0 ${CMAKE_OBJCOPY})
    add_custom_command(TARGET ${target} POST_BUILD
        COMMAND ${objcopy} --only-keep-debug ${KZQ_FILE_NAME} ${KZQ_FILE_NAME}.debug
        COMMAND ${objcopy} --strip-all --add-gnu-debuglink=${KZQ_FILE_NAME}.debug ${KZQ_FILE_NAME}
        WORKING_DIRECTORY $<TARGET_FILE_DIR:${target}>
        VERBATIM)
    set_property(TARGET ${target} APPEND PROPERTY ADDITIONAL_CLEAN_FILES
        $<TARGET_FILE:${target}>.debug)
endfunction()
