# Compiles the README's Pascal example of the entry API (fenced ```pascal entries) with the shipped
# unit, as Delphi 2009 and later compile it (string is UnicodeString), so that what a host
# developer copies from it builds as it stands. The example is a body of statements that declares
# its variables; it becomes a program.
#   cmake -DREADME=FILE -DFPC=FPC -DINCLUDE=DIR -DLIBRARY_DIR=DIR -DWORK=DIR
#         -P readme_entry_example.cmake
include(${CMAKE_CURRENT_LIST_DIR}/../readme_example.cmake)

file(MAKE_DIRECTORY "${WORK}")
readme_example("pascal entries" example)
# The example ends the block of its statements with "end;"; a program ends it with "end.".
string(REGEX REPLACE "end;$" "end." example "${example}")
file(WRITE "${WORK}/readme_entry_example.pas"
    "program readme_entry_example;\n{$IFDEF FPC}{$MODE DELPHIUNICODE}{$ENDIF}\n"
    "uses {$IFDEF FPC}{$IFDEF UNIX}cwstring, {$ENDIF}{$ENDIF}SysUtils, kzqtools;\n${example}\n")
execute_process(
    COMMAND "${FPC}" -B -l- -vew -Sew -FU${WORK} -FE${WORK} -Fu${INCLUDE} -Fl${LIBRARY_DIR}
        "${WORK}/readme_entry_example.pas"
    RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "the README's Pascal example of the entry API does not compile")
endif()
