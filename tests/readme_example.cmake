# readme_example(LANGUAGE OUT) sets OUT to the README's first example fenced as ```LANGUAGE, so
# that the tests build what a reader copies from it. LANGUAGE is the fence's whole info string:
# "c importer" picks the example fenced ```c importer, which is shown as C all the same. README
# names the file; included by the scripts (cmake -P) that build each language's example.
function(readme_example language out)
    file(READ "${README}" readme)
    string(FIND "${readme}" "```${language}\n" start)
    if(start EQUAL -1)
        message(FATAL_ERROR "no ${language} example in ${README}")
    endif()
    string(LENGTH "```${language}\n" fence)
    math(EXPR start "${start} + ${fence}")
    string(SUBSTRING "${readme}" ${start} -1 rest)
    string(FIND "${rest}" "\n```" length)
    string(SUBSTRING "${rest}" 0 ${length} example)
    set(${out} "${example}" PARENT_SCOPE)
endfunction()
