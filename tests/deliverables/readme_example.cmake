# Compiles the README's C examples, the host and the importer of the entry API, as strict C89 and
# C99, so that what a host developer copies from them builds as it stands.
#   cmake -DREADME=FILE -DCOMPILER=CC -DINCLUDE=DIR -DWORK=DIR
#         (-DIMPORT_LIBRARY=FILE | -DSTAND_IN=DIR) -P readme_example.cmake
# A Windows build names the library's import library: the importer is then linked with it into
# a program too, with mingw-w64's -municode for its wmain. A Linux build names STAND_IN, a folder
# with a windows.h of the few declarations that the examples use, and compiles them with it
# against the real kzqtools.h.
include(${CMAKE_CURRENT_LIST_DIR}/../readme_example.cmake)
file(MAKE_DIRECTORY "${WORK}")
readme_example(c host)
file(WRITE "${WORK}/host_example.c" "${host}\n")
readme_example("c importer" importer)
file(WRITE "${WORK}/importer_example.c" "${importer}\n")

set(includes -I "${INCLUDE}")
if(STAND_IN)
    list(PREPEND includes -I "${STAND_IN}")
endif()
foreach(standard c89 c99)
    set(flags -std=${standard} -pedantic-errors -Wall -Werror ${includes})
    foreach(example host importer)
        execute_process(
            COMMAND "${COMPILER}" ${flags} -c "${WORK}/${example}_example.c"
                -o "${WORK}/${example}_example_${standard}.o"
            RESULT_VARIABLE result)
        if(NOT result EQUAL 0)
            message(FATAL_ERROR "the README's ${example} example does not compile as ${standard}")
        endif()
    endforeach()
    if(IMPORT_LIBRARY)
        execute_process(
            COMMAND "${COMPILER}" -municode "${WORK}/importer_example_${standard}.o"
                "${IMPORT_LIBRARY}" -o "${WORK}/importer_example_${standard}.exe"
            RESULT_VARIABLE result)
        if(NOT result EQUAL 0)
            message(FATAL_ERROR "the README's importer does not link as ${standard}")
        endif()
    endif()
endforeach()
