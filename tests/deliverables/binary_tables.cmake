# Checks one table of a built binary against the names it must hold, exactly:
#   cmake -DTOOL=PROGRAM -DBINARY=FILE -DTABLE=exports|imports|elf-exports "-DEXPECTED=A;B" -P binary_tables.cmake
# A Windows binary's tables are read with its toolchain's objdump -p; the native library's
# dynamic symbols with nm -D. Only files are read, so the check needs no Wine.
if(NOT TOOL)
    message(FATAL_ERROR "no tool found to read ${BINARY}")
endif()
if(TABLE STREQUAL "elf-exports")
    set(arguments -D --defined-only --format=just-symbols)
else()
    set(arguments -p)
endif()
execute_process(COMMAND "${TOOL}" ${arguments} "${BINARY}"
    OUTPUT_VARIABLE listing RESULT_VARIABLE result ERROR_VARIABLE problem)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "${TOOL} cannot read ${BINARY}: ${problem}")
endif()
# The listing is searched as one text: objdump's lines hold brackets and semicolons, which a
# CMake list of lines would not keep apart.
set(found "")
if(TABLE STREQUAL "elf-exports")
    string(REPLACE "\n" ";" found "${listing}")
elseif(TABLE STREQUAL "exports")
    # The names follow "[Ordinal/Name Pointer] Table", one a line, each the last word after its
    # "[ n]", up to the first line without one.
    string(FIND "${listing}" "[Ordinal/Name Pointer] Table\n" start)
    if(NOT start EQUAL -1)
        string(SUBSTRING "${listing}" ${start} -1 section)
        string(REGEX REPLACE "^[^\n]*\n((\t\\[ *[0-9]+][^\n]*\n)*).*$" "\\1" section
            "${section}")
        string(REGEX MATCHALL "[^ \t\n]+\n" names "${section}")
        foreach(name IN LISTS names)
            string(STRIP "${name}" name)
            list(APPEND found "${name}")
        endforeach()
    endif()
elseif(TABLE STREQUAL "imports")
    # The loader matches DLL names without regard to case, and import libraries differ in how
    # they spell them (WSOCK32.DLL beside KERNEL32.dll), so only the name counts.
    string(REGEX MATCHALL "DLL Name: [^ \t\n]+" names "${listing}")
    foreach(name IN LISTS names)
        string(REPLACE "DLL Name: " "" name "${name}")
        string(TOUPPER "${name}" name)
        list(APPEND found "${name}")
    endforeach()
else()
    message(FATAL_ERROR "unknown table '${TABLE}'")
endif()

list(REMOVE_ITEM found "")
list(REMOVE_DUPLICATES found)
list(SORT found)
list(SORT EXPECTED)
if(NOT found STREQUAL EXPECTED)
    message(FATAL_ERROR "${BINARY}'s ${TABLE}:\n  found    ${found}\n  expected ${EXPECTED}")
endif()
