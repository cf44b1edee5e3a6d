; An installer that reads a registry export through the entry API's macros of kzqtools.nsh and
; writes what each entry gives the script, for the test to hold against the library:
;   read-file-entries.exe /REG=EXPORT /OUT=FILE
; FILE (UTF-16LE) receives, for each entry, the line "entry KIND ROOT ROOTKEY TYPE LINE FLAGS
; CUT", a line each for $KzqEntryPath, $KzqEntryName and $KzqEntryData, then the path, the name
; and the data copied whole from the library's memory, each followed by a line end; at the end
; the line "end RESULT" (in hexadecimal). Built as an ANSI installer (UNICODE_INSTALLER=false),
; it writes its lines and variables in the ANSI code page, and the whole texts in UTF-16LE.
!ifndef UNICODE_INSTALLER
!define UNICODE_INSTALLER true
!endif
Unicode ${UNICODE_INSTALLER}
Name "Read file entries"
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

; Writes LENGTH bytes at ADDRESS to the file $3, then a line end.
!macro WRITE_WHOLE address length
    System::Call "kernel32::WriteFile(p $3, p ${address}, i ${length}, *i .r4, p 0) i .r5"
    ${WRITE} $3 "$\r$\n"
!macroend

Section
    ${GetParameters} $0
    ${GetOptions} $0 "/REG=" $1
    ${GetOptions} $0 "/OUT=" $2
    FileOpen $3 $2 w
    !insertmacro KZQ_FILE_OPEN $1
    ${If} $KzqResult = ${KZQ_SUCCESS}
        ${Do}
            !insertmacro KZQ_FILE_NEXT
            ${IfThen} $KzqResult <> ${KZQ_SUCCESS} ${|} ${ExitDo} ${|}
            ${WRITE} $3 "entry $KzqEntryKind $KzqEntryRoot $KzqEntryRootKey $KzqEntryType $KzqEntryLine $KzqEntryFlags $KzqEntryCut$\r$\n"
            ; One variable a write: a text made of several would be cut at NSIS_MAX_STRLEN.
            ${WRITE} $3 $KzqEntryPath
            ${WRITE} $3 "$\r$\n"
            ${WRITE} $3 $KzqEntryName
            ${WRITE} $3 "$\r$\n"
            ${WRITE} $3 $KzqEntryData
            ${WRITE} $3 "$\r$\n"
            IntOp $6 $KzqEntryPathLength * 2
            !insertmacro WRITE_WHOLE $KzqEntryPathAddress $6
            IntOp $6 $KzqEntryNameLength * 2
            !insertmacro WRITE_WHOLE $KzqEntryNameAddress $6
            !insertmacro WRITE_WHOLE $KzqEntryDataAddress $KzqEntryDataBytes
        ${Loop}
    ${EndIf}
    IntFmt $4 "%08X" $KzqResult
    ${WRITE} $3 "end $4$\r$\n"
    !insertmacro KZQ_FILE_CLOSE
    FileClose $3
SectionEnd
