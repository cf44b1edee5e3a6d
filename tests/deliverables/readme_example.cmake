# Compiles the host example of the README as strict C89 and C99, so that what a host developer
# copies from it builds as it stands.
#   cmake -DREADME=FILE -DCOMPILER=CC -DINCLUDE=DIR -DWORK=DIR -P readme_example.cmake
include(${CMAKE_CURRENT_LIST_DIR}/../readme_example.cmake)
readme_example(c example)
file(MAKE_DIRECTORY "${WORK}")
file(WRITE "${WORK}/host_example.c" "${example}\n")
foreach(standard c89 c99)
    execute_process(
        COMMAND "${COMPILER}" -std=${standard} -pedantic-errors -Wall -Werror
            -I "${INCLUDE}" -c "${WORK}/host_example.c" -o "${WORK}/host_example_${standard}.o"
        RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "the README's example does not compile as ${standard}")
    endif()
endforeach()
