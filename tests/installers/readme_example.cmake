# Builds the README's NSIS example with makensis as a reader of the README would: the script in
# the unpacked 32-bit package's folder, beside the include, with a settings.reg to pack. Any
# warning fails it. WORK/settings-import.exe is the installer.
#   cmake -DREADME=FILE -DMAKENSIS=MAKENSIS -DPACKAGE=DIR -DSETTINGS=FILE -DWORK=DIR
#         -P readme_example.cmake
include(${CMAKE_CURRENT_LIST_DIR}/../readme_example.cmake)
readme_example(nsis example)

file(REMOVE_RECURSE "${WORK}")
file(COPY "${PACKAGE}/" DESTINATION "${WORK}")
file(COPY_FILE "${SETTINGS}" "${WORK}/settings.reg")
file(WRITE "${WORK}/readme_example.nsi" "${example}\n")
execute_process(COMMAND "${MAKENSIS}" -V2 -WX readme_example.nsi
    WORKING_DIRECTORY "${WORK}" RESULT_VARIABLE result)
if(NOT result EQUAL 0 OR NOT EXISTS "${WORK}/settings-import.exe")
    message(FATAL_ERROR "the README's NSIS example does not build")
endif()
