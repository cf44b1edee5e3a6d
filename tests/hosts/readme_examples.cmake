# Compiles the README's C# and Pascal examples with the shipped declarations, so that what a
# host developer copies from them builds as it stands. Each example is a body of statements:
# the C# one goes into a Main, the Pascal one, which declares its variables, becomes a program.
#   cmake -DREADME=FILE -DMCS=MCS -DFPC=FPC -DINCLUDE=DIR -DLIBRARY_DIR=DIR -DWORK=DIR
#         -P readme_examples.cmake
include(${CMAKE_CURRENT_LIST_DIR}/../readme_example.cmake)

file(MAKE_DIRECTORY "${WORK}")

readme_example(csharp example)
file(WRITE "${WORK}/readme_example.cs"
    "using System;\nusing System.Text;\n\nstatic class ReadmeExample\n{\nstatic void Main()\n{\n"
    "${example}\n}\n}\n")
execute_process(
    COMMAND "${MCS}" -nologo -warnaserror -out:${WORK}/readme_example.exe
        "${INCLUDE}/kzqtools.cs" "${WORK}/readme_example.cs"
    RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "the README's C# example does not compile")
endif()

readme_example(pascal example)
# The example ends the block of its statements with "end;"; a program ends it with "end.".
string(REGEX REPLACE "end;$" "end." example "${example}")
file(WRITE "${WORK}/readme_example.pas"
    "program readme_example;\n{$IFDEF FPC}{$MODE DELPHI}{$ENDIF}\nuses kzqtools;\n${example}\n")
execute_process(
    COMMAND "${FPC}" -B -l- -vew -Sew -FU${WORK} -FE${WORK} -Fu${INCLUDE} -Fl${LIBRARY_DIR}
        "${WORK}/readme_example.pas"
    RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "the README's Pascal example does not compile")
endif()
