# The release package. `cmake --install BUILD --component kzq_runtime` lays out what a host
# needs, flat; on Windows the component kzq_debug holds the debug files of the shipped binaries,
# and the target kzq_archives zips both components.
install(TARGETS kzqtools DESTINATION . COMPONENT kzq_runtime)
# The header, and beside it the same declarations for .NET and for Delphi / Free Pascal hosts.
set(kzq_declarations
    ${PROJECT_SOURCE_DIR}/kzqtools/include/kzqtools.h
    ${PROJECT_SOURCE_DIR}/kzqtools/include/kzqtools.cs
    ${PROJECT_SOURCE_DIR}/kzqtools/include/kzqtools.pas)
install(FILES ${kzq_declarations} ${PROJECT_SOURCE_DIR}/kzqtools/kzqtools.def
    DESTINATION . COMPONENT kzq_runtime)
install(TARGETS kzqdump RUNTIME DESTINATION . COMPONENT kzq_runtime)
if(NOT WIN32)
    return()
endif()

install(TARGETS svcremove RUNTIME DESTINATION . COMPONENT kzq_runtime)
# For NSIS installers: the include that packs and calls the library and svcremove, and the
# example installer that imports a registry export with it.
set(kzq_nsis_files
    ${PROJECT_SOURCE_DIR}/package/nsis/kzqtools.nsh
    ${PROJECT_SOURCE_DIR}/package/nsis/import-reg.nsi)
install(FILES ${kzq_nsis_files} DESTINATION . COMPONENT kzq_runtime)
math(EXPR KZQ_PACKAGE_BITS "${CMAKE_SIZEOF_VOID_P} * 8")
configure_file(${PROJECT_SOURCE_DIR}/package/README.txt.in ${CMAKE_BINARY_DIR}/README.txt @ONLY)
install(FILES ${KZQ_MSVC_IMPORT_LIBRARY} ${CMAKE_BINARY_DIR}/README.txt
    DESTINATION . COMPONENT kzq_runtime)
# The CMake package, where find_package looks under a prefix: a host names the unpacked archive
# in CMAKE_PREFIX_PATH, or this folder in kzqtools_DIR, and links kzqtools::kzqtools.
set(kzq_cmake_config ${PROJECT_SOURCE_DIR}/package/cmake/kzqtoolsConfig.cmake)
set(kzq_cmake_config_version ${CMAKE_BINARY_DIR}/kzqtoolsConfigVersion.cmake)
configure_file(${PROJECT_SOURCE_DIR}/package/cmake/kzqtoolsConfigVersion.cmake.in
    ${kzq_cmake_config_version} @ONLY)
install(FILES ${kzq_cmake_config} ${kzq_cmake_config_version}
    DESTINATION lib/cmake/kzqtools COMPONENT kzq_runtime)
set(shipped kzqtools kzqdump svcremove)
foreach(target ${shipped})
    install(FILES $<TARGET_FILE:${target}>.debug DESTINATION . COMPONENT kzq_debug)
endforeach()

set(KZQ_PACKAGE_NAME kzqtools-${PROJECT_VERSION}-win${KZQ_PACKAGE_BITS})
set(KZQ_PACKAGE_DIR ${CMAKE_BINARY_DIR}/package)
set(archives ${KZQ_PACKAGE_DIR}/${KZQ_PACKAGE_NAME}.zip
    ${KZQ_PACKAGE_DIR}/${KZQ_PACKAGE_NAME}-debug.zip)
add_custom_command(
    OUTPUT ${archives} ${KZQ_PACKAGE_DIR}/SHA256SUMS
    COMMAND sh ${PROJECT_SOURCE_DIR}/package/make-archives.sh ${CMAKE_COMMAND} ${CMAKE_BINARY_DIR}
        ${KZQ_PACKAGE_DIR} ${KZQ_PACKAGE_NAME}
    DEPENDS ${shipped} kzqtools_msvc_import_library ${KZQ_MSVC_IMPORT_LIBRARY}
        ${PROJECT_SOURCE_DIR}/package/make-archives.sh ${CMAKE_BINARY_DIR}/README.txt
        ${kzq_cmake_config} ${kzq_cmake_config_version}
        ${kzq_declarations} ${kzq_nsis_files}
        ${PROJECT_SOURCE_DIR}/kzqtools/kzqtools.def
    VERBATIM)
add_custom_target(kzq_archives ALL DEPENDS ${archives})
