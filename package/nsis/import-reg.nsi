; import-reg.nsi: an installer that imports a registry export into the registry as the registry
; editor does, read through kzqtools.nsh. Build it from the folder of the 32-bit package:
;
;   makensis import-reg.nsi
;   makensis -DIMPORT_ROOT=HKLM "-DIMPORT_KEY=Software\My Product" -DUNICODE_INSTALLER=false import-reg.nsi
;
; and run it as  import-reg.exe [/REG=FILE] [/LOG=FILE]  to import the export FILE, or settings.reg
; beside the installer; /LOG= names a file that receives the installer's details, one a line.
;
; What the export says of HKEY_LOCAL_MACHINE goes below IMPORT_KEY of IMPORT_ROOT (by default
; HKCU\Software\Kzq Import Example): [HKEY_LOCAL_MACHINE\SOFTWARE\Example] becomes
; HKCU\Software\Kzq Import Example\SOFTWARE\Example. Keys of HKEY_CURRENT_USER,
; HKEY_CLASSES_ROOT, HKEY_USERS and HKEY_CURRENT_CONFIG go to those roots, as the registry editor
; puts them; a key of any other root is left out with its values.
;
; Each entry is imported as the registry editor imports it: a key is created, [-key] deletes the
; key with everything below it, "name"=- deletes the value, and a string, a dword and every hex
; value (hex, hex(2), hex(7), hex(b), any hex(N)) is stored under its own type with its exact
; bytes. The texts come through the library in the system's ANSI code page, and are written with
; the registry's ANSI functions, which widen them from that code page as the registry editor
; widens an 8-bit file's texts; from a UTF-16LE export a character outside the code page thus
; arrives as "?". The bytes of hex(1), hex(2) and hex(7) values are text as well: the registry
; editor widens them from the ANSI code page when the export is 8-bit and stores them unchanged
; when it is UTF-16LE, and so does this installer, which tells the two apart as the registry
; editor does, by the bytes FF FE at the start of the file.
;
; The exit status says how it went: 0 when every entry was imported, 1 when some were not (each is
; named in the installer's details), 2 when the export could not be read to its end.

!ifndef UNICODE_INSTALLER
!define UNICODE_INSTALLER true
!endif
Unicode ${UNICODE_INSTALLER}

!ifndef IMPORT_ROOT
!define IMPORT_ROOT HKCU
!endif
!ifndef IMPORT_KEY
!define IMPORT_KEY "Software\Kzq Import Example"
!endif
!ifndef OUTFILE
!define OUTFILE import-reg.exe
!endif

; The registry's root handles, as signed numbers: a 64-bit installer extends their sign.
!define HKEY_CLASSES_ROOT   -2147483648 ; 0x80000000
!define HKEY_CURRENT_USER   -2147483647 ; 0x80000001
!define HKEY_LOCAL_MACHINE  -2147483646 ; 0x80000002
!define HKEY_USERS          -2147483645 ; 0x80000003
!define HKEY_CURRENT_CONFIG -2147483643 ; 0x80000005

!if "${IMPORT_ROOT}" == HKCU
!define IMPORT_ROOT_HANDLE ${HKEY_CURRENT_USER}
!else if "${IMPORT_ROOT}" == HKLM
!define IMPORT_ROOT_HANDLE ${HKEY_LOCAL_MACHINE}
!else
!error "IMPORT_ROOT is HKCU or HKLM"
!endif

Name "Registry import"
OutFile "${OUTFILE}"
SilentInstall silent
RequestExecutionLevel user

!include LogicLib.nsh
!include FileFunc.nsh
!include "${__FILEDIR__}\kzqtools.nsh"

; The registry's numbers: the value types, the error for a missing key or value, and the access
; that creating a key asks for (KEY_ALL_ACCESS).
!define REG_SZ 1
!define REG_EXPAND_SZ 2
!define REG_BINARY 3
!define REG_DWORD 4
!define REG_MULTI_SZ 7
!define ERROR_FILE_NOT_FOUND 2
!define KEY_ALL_ACCESS 0xF003F
!define KEY_READ 0x20019
; The library's name buffer widened to UTF-16.
!define /math WIDE_NAME_BYTES ${KZQ_TEXT_BYTES} * 2

Var ExportFile
Var Utf16    ; 1 when the export is UTF-16LE
Var BaseKey  ; IMPORT_ROOT\IMPORT_KEY, open
Var Key      ; the key that the values go to, or 0
Var KeyState ; "open", "deleted" (the values after [-key] are ignored) or "failed"
Var Failures
Var Log      ; the handle of the /LOG= file, or ""
Var Wide     ; room for a key's path or a value's name widened to UTF-16

; Leaves 1 in $Utf16 when the export starts with FF FE, 0 otherwise.
Function DetectEncoding
    StrCpy $Utf16 0
    ClearErrors
    FileOpen $0 $ExportFile r
    ${IfNot} ${Errors}
        FileReadByte $0 $1
        FileReadByte $0 $2
        ${If} $1 = 0xFF
        ${AndIf} $2 = 0xFE
            StrCpy $Utf16 1
        ${EndIf}
        FileClose $0
    ${EndIf}
FunctionEnd

; Shows the line on the stack in the details, and writes it to the /LOG= file.
Function Detail
    Exch $0
    DetailPrint $0
    ${If} $Log != ""
        FileWrite $Log "$0$\r$\n"
    ${EndIf}
    Pop $0
FunctionEnd
!macro DETAIL text
    Push `${text}`
    Call Detail
!macroend

Function Failed
    Exch $0
    IntOp $Failures $Failures + 1
    !insertmacro DETAIL "not imported: $0"
    Pop $0
FunctionEnd
!macro FAILED text
    Push `${text}`
    Call Failed
!macroend

; Widens the 8-bit text at address $R9 from the ANSI code page into $Wide. The registry's ANSI
; functions widen a value's name and data the same way, but refuse a key's path of more than a
; few hundred characters, which the wide ones take.
Function Widen
    System::Call "kernel32::MultiByteToWideChar(i 0, i 0, p $R9, i -1, p $Wide, i ${KZQ_TEXT_BYTES})"
FunctionEnd

; Finds the root of the key in $KzqName: leaves in $R1 the root's handle (0 for an unknown root),
; in $R2 the root's keyword for DeleteRegKey, and in $R3 the offset in $KzqNameBuffer of the
; path below the root. $R0 is the offset of the root's name (1 after a deletion's "-").
!macro MATCH_ROOT name handle keyword
    ${If} $R1 == ""
        StrLen $R4 "${name}"
        StrCpy $R5 $KzqName $R4 $R0
        IntOp $R6 $R0 + $R4
        StrCpy $R7 $KzqName 1 $R6
        ${If} $R5 S== "${name}"
            ${If} $R7 == ""
                StrCpy $R1 ${handle}
                StrCpy $R2 ${keyword}
                StrCpy $R3 $R6
            ${ElseIf} $R7 == "\"
                StrCpy $R1 ${handle}
                StrCpy $R2 ${keyword}
                IntOp $R3 $R6 + 1
            ${EndIf}
        ${EndIf}
    ${EndIf}
!macroend

Function FindRoot
    StrCpy $R1 ""
    StrCpy $R7 $KzqName 1 $R0
    ; A path whose HKEY_LOCAL_MACHINE the library cut starts with a backslash or is empty.
    ${If} $R7 == ""
        StrCpy $R1 $BaseKey
        StrCpy $R2 BASE
        StrCpy $R3 $R0
    ${ElseIf} $R7 == "\"
        StrCpy $R1 $BaseKey
        StrCpy $R2 BASE
        IntOp $R3 $R0 + 1
    ${EndIf}
    !insertmacro MATCH_ROOT HKEY_CLASSES_ROOT ${HKEY_CLASSES_ROOT} HKCR
    !insertmacro MATCH_ROOT HKEY_CURRENT_USER ${HKEY_CURRENT_USER} HKCU
    !insertmacro MATCH_ROOT HKEY_USERS ${HKEY_USERS} HKU
    !insertmacro MATCH_ROOT HKEY_CURRENT_CONFIG ${HKEY_CURRENT_CONFIG} HKCC
    ${If} $R1 == ""
        StrCpy $R1 0
    ${EndIf}
FunctionEnd

; Deletes the key at offset $R3 below root $R1 with everything below it; a missing key is no
; failure. DeleteRegKey takes the path as a variable, which holds it whole unless it was cut.
Function DeleteKey
    StrCpy $R8 $KzqName "" $R3
    ${If} $R3 = $R0
    ${OrIf} $R8 == ""
        !insertmacro FAILED "[-$KzqName]: a root is not deleted"
        Return
    ${EndIf}
    IntPtrOp $R9 $KzqNameBuffer + $R3
    Call Widen
    System::Call "advapi32::RegOpenKeyExW(p $R1, p $Wide, i 0, i ${KEY_READ}, *p .r1) i .r0"
    ${If} $0 = ${ERROR_FILE_NOT_FOUND}
        Return
    ${EndIf}
    ${If} $0 = 0
        System::Call "advapi32::RegCloseKey(p r1)"
    ${EndIf}
    ${If} $KzqCut != ""
        !insertmacro FAILED "[$KzqName...]: the path is longer than ${KZQ_TEXT_CHARS} characters"
        Return
    ${EndIf}
    ClearErrors
    ${Select} $R2
    ${Case} BASE
        DeleteRegKey ${IMPORT_ROOT} "${IMPORT_KEY}\$R8"
    ${Case} HKCR
        DeleteRegKey HKCR $R8
    ${Case} HKCU
        DeleteRegKey HKCU $R8
    ${Case} HKU
        DeleteRegKey HKU $R8
    ${Case} HKCC
        DeleteRegKey HKCC $R8
    ${EndSelect}
    ${If} ${Errors}
        !insertmacro FAILED "[$KzqName]: the key was not deleted"
    ${EndIf}
FunctionEnd

Function ImportKey
    ${If} $Key <> 0
        System::Call "advapi32::RegCloseKey(p $Key)"
        StrCpy $Key 0
    ${EndIf}
    StrCpy $KeyState failed
    StrCpy $R0 $KzqName 1
    ${If} $R0 == "-"
        StrCpy $R0 1
    ${Else}
        StrCpy $R0 0
    ${EndIf}
    Call FindRoot
    ${If} $R1 = 0
        !insertmacro FAILED "[$KzqName]: not a root of the registry"
    ${ElseIf} $R0 = 1
        StrCpy $KeyState deleted
        Call DeleteKey
    ${Else}
        ; The whole path, from the library's buffer.
        IntPtrOp $R9 $KzqNameBuffer + $R3
        Call Widen
        System::Call "advapi32::RegCreateKeyExW(p $R1, p $Wide, i 0, p 0, i 0, i ${KEY_ALL_ACCESS}, p 0, *p .r1, p 0) i .r0"
        ${If} $0 = 0
            StrCpy $Key $1
            StrCpy $KeyState open
        ${Else}
            !insertmacro FAILED "[$KzqName]: error $0"
        ${EndIf}
    ${EndIf}
FunctionEnd

; Stores $R1 bytes at $R2 as the value of type $R0 named in the library's name buffer, and counts
; a failure. With $R3 = 1 the bytes are a hex value's, stored as they are.
Function SetValue
    ; RegSetValueExA widens the data of REG_SZ, REG_EXPAND_SZ and REG_MULTI_SZ from the ANSI code
    ; page, as the registry editor widens a string and these types' hex bytes from an 8-bit
    ; export. A UTF-16LE export's hex bytes of these types are wide already: they take the wide
    ; function, with the name widened.
    ${If} $Utf16 = 1
    ${AndIf} $R3 = 1
        ${If} $R0 = ${REG_SZ}
        ${OrIf} $R0 = ${REG_EXPAND_SZ}
        ${OrIf} $R0 = ${REG_MULTI_SZ}
            StrCpy $R3 2
        ${EndIf}
    ${EndIf}
    ${If} $R3 = 2
        StrCpy $R9 $KzqNameBuffer
        Call Widen
        ; The bytes go into zeroed memory two bytes longer: where they do not end in a zero
        ; character, the wide function looks at the character after them and adds it when it is
        ; zero, as it does for the registry editor, whose data has zeros after it.
        IntOp $R4 $R1 + 2
        System::Alloc $R4
        Pop $R4
        ${If} $R1 > 0
            System::Copy /$R1 $R4 $R2
        ${EndIf}
        System::Call "advapi32::RegSetValueExW(p $Key, p $Wide, i 0, i $R0, p $R4, i $R1) i .r0"
        System::Free $R4
    ${Else}
        System::Call "advapi32::RegSetValueExA(p $Key, p $KzqNameBuffer, i 0, i $R0, p $R2, i $R1) i .r0"
    ${EndIf}
    ${If} $0 <> 0
        !insertmacro FAILED `"$KzqName": error $0`
    ${EndIf}
FunctionEnd

Function ImportValue
    ${If} $KeyState == deleted
        Return
    ${ElseIf} $KeyState != open
        !insertmacro FAILED `"$KzqName": no key to put it in`
        Return
    ${EndIf}
    StrCpy $R4 $KzqType 4
    ${If} $KzqType S== ""
        System::Call "kernel32::lstrlenA(p $KzqDataBuffer) i .r1"
        StrCpy $R0 ${REG_SZ}
        IntOp $R1 $1 + 1
        StrCpy $R2 $KzqDataBuffer
        StrCpy $R3 0
        Call SetValue
    ${ElseIf} $KzqType S== "-"
        System::Call "advapi32::RegDeleteValueA(p $Key, p $KzqNameBuffer) i .r0"
        ${If} $0 <> 0
        ${AndIf} $0 <> ${ERROR_FILE_NOT_FOUND}
            !insertmacro FAILED `"$KzqName"=-: error $0`
        ${EndIf}
    ${ElseIf} $KzqType S== "dword"
        ; The decimal text of the 32-bit pattern, as a 32-bit number in memory of its own.
        System::Call "*(i $KzqData) p .r2"
        StrCpy $R0 ${REG_DWORD}
        StrCpy $R1 4
        StrCpy $R2 $2
        StrCpy $R3 0
        Call SetValue
        System::Free $2
    ${ElseIf} $KzqByteCount <> ${KZQ_NO_BYTES}
        ${If} $KzqType S== "hex"
            StrCpy $R0 ${REG_BINARY}
        ${ElseIf} $R4 S== "hex("
        ${AndIf} $KzqType S!= "hex()"
            ; hex(N) names the type N, in base 16.
            StrCpy $R0 $KzqType -1 4
            IntOp $R0 0x$R0 + 0
        ${Else}
            !insertmacro FAILED `"$KzqName": the type $KzqType`
            Return
        ${EndIf}
        StrCpy $R1 $KzqByteCount
        StrCpy $R2 $KzqDataBuffer
        StrCpy $R3 1
        Call SetValue
    ${Else}
        !insertmacro FAILED `"$KzqName": the type $KzqType`
    ${EndIf}
FunctionEnd

Section
    ${GetParameters} $0
    ClearErrors
    ${GetOptions} $0 "/REG=" $ExportFile
    ${If} ${Errors}
        StrCpy $ExportFile "$EXEDIR\settings.reg"
    ${EndIf}
    StrCpy $Log ""
    ClearErrors
    ${GetOptions} $0 "/LOG=" $1
    ${IfNot} ${Errors}
        FileOpen $Log $1 w
    ${EndIf}
    Call DetectEncoding
    StrCpy $Failures 0
    StrCpy $Key 0
    StrCpy $KeyState failed
    System::Call "advapi32::RegCreateKeyEx(p ${IMPORT_ROOT_HANDLE}, t '${IMPORT_KEY}', i 0, p 0, i 0, i ${KEY_ALL_ACCESS}, p 0, *p .r1, p 0) i .r0"
    ${If} $0 <> 0
        !insertmacro DETAIL "${IMPORT_ROOT}\${IMPORT_KEY} cannot be opened: error $0"
        SetErrorLevel 2
        Goto done
    ${EndIf}
    StrCpy $BaseKey $1
    System::Alloc ${WIDE_NAME_BYTES}
    Pop $Wide

    !insertmacro KZQ_OPEN $ExportFile
    ${If} $KzqResult = ${KZQ_SUCCESS}
        ${Do}
            !insertmacro KZQ_NEXT
            ${IfThen} $KzqResult <> ${KZQ_SUCCESS} ${|} ${ExitDo} ${|}
            ${If} $KzqIsKey = 1
                Call ImportKey
            ${Else}
                Call ImportValue
            ${EndIf}
        ${Loop}
    ${EndIf}
    IntFmt $1 "0x%08X" $KzqResult
    ${If} $Key <> 0
        System::Call "advapi32::RegCloseKey(p $Key)"
    ${EndIf}
    System::Call "advapi32::RegCloseKey(p $BaseKey)"
    System::Free $Wide
    !insertmacro KZQ_CLOSE

    ${If} $1 != "0x1000000F" ; KZQ_END_OF_FILE
        !insertmacro DETAIL "$ExportFile was not read to its end: result $1"
        SetErrorLevel 2
    ${ElseIf} $Failures > 0
        !insertmacro DETAIL "$Failures entries were not imported"
        SetErrorLevel 1
    ${Else}
        SetErrorLevel 0
    ${EndIf}
done:
    ${If} $Log != ""
        FileClose $Log
    ${EndIf}
SectionEnd
