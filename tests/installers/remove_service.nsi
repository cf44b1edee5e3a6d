; An installer that removes a service through kzqtools.nsh:
;   remove-service.exe /NAME=SERVICE /OUT=FILE
; FILE receives what KZQ_REMOVE_SERVICE gives, "removed" or "failed", and on the next line the
; message; the exit status is 0 for "removed" and 1 for "failed".
Unicode true
Name "Remove a service"
OutFile "${OUTFILE}"
SilentInstall silent
RequestExecutionLevel user

!include LogicLib.nsh
!include FileFunc.nsh
!include "${KZQ_PACKAGE_DIR}\kzqtools.nsh"

Section
    ${GetParameters} $0
    ${GetOptions} $0 "/NAME=" $1
    ${GetOptions} $0 "/OUT=" $2
    !insertmacro KZQ_REMOVE_SERVICE $1 $R0 $R1
    FileOpen $3 $2 w
    FileWrite $3 "$R0$\r$\n$R1$\r$\n"
    FileClose $3
    ${If} $R0 == "removed"
        SetErrorLevel 0
    ${Else}
        SetErrorLevel 1
    ${EndIf}
SectionEnd
