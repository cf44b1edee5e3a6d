; An installer that reads a registry export through kzqtools.nsh and writes what each entry
; gives the script, for the test to hold against the library:
;   read-entries.exe /REG=EXPORT /OUT=FILE
; FILE receives, for each entry, the line "entry ISKEY BYTECOUNT CUT" and a line each for
; $KzqName, $KzqType and $KzqData, then for a hex value its bytes, copied whole from
; $KzqDataBuffer, and a line end; at the end the line "end RESULT" (in hexadecimal). A Unicode
; installer writes its lines in UTF-16LE, which keeps every character of its variables (FileWrite
; would convert them to the ANSI code page in a variable's size of bytes).
!ifndef UNICODE_INSTALLER
!define UNICODE_INSTALLER true
!endif
Unicode ${UNICODE_INSTALLER}
Name "Read entries"
OutFile "${OUTFILE}"
SilentInstall silent
RequestExecutionLevel user

!include LogicLib.nsh
!include FileFunc.nsh
!include "${KZQ_PACKAGE_DIR}\kzqtools.nsh"

!ifdef NSIS_UNICODE
!define WRITE FileWriteUTF16LE
!else
!define WRITE FileWrite
!endif

Section
    ${GetParameters} $0
    ${GetOptions} $0 "/REG=" $1
    ${GetOptions} $0 "/OUT=" $2
    FileOpen $3 $2 w
    !insertmacro KZQ_OPEN $1
    ${If} $KzqResult = ${KZQ_SUCCESS}
        ${Do}
            !insertmacro KZQ_NEXT
            ${IfThen} $KzqResult <> ${KZQ_SUCCESS} ${|} ${ExitDo} ${|}
            ${WRITE} $3 "entry $KzqIsKey $KzqByteCount $KzqCut$\r$\n"
            ; One variable a write: a text made of several would be cut at NSIS_MAX_STRLEN.
            ${WRITE} $3 $KzqName
            ${WRITE} $3 "$\r$\n"
            ${WRITE} $3 $KzqType
            ${WRITE} $3 "$\r$\n"
            ${WRITE} $3 $KzqData
            ${WRITE} $3 "$\r$\n"
            ${If} $KzqIsKey = 0
            ${AndIf} $KzqByteCount <> ${KZQ_NO_BYTES}
                System::Call "kernel32::WriteFile(p $3, p $KzqDataBuffer, i $KzqByteCount, *i .r4, p 0) i .r5"
                ${WRITE} $3 "$\r$\n"
            ${EndIf}
        ${Loop}
    ${EndIf}
    IntFmt $4 "%08X" $KzqResult
    ${WRITE} $3 "end $4$\r$\n"
    !insertmacro KZQ_CLOSE
    FileClose $3
SectionEnd
