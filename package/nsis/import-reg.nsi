; import-reg.nsi: an installer that imports a registry export into the registry as the registry
; editor's silent import (regedit /s) does, read through the entry API of kzqtools.nsh. Build it in
; the folder of the 32-bit package:
;
;   makensis import-reg.nsi                            ; the 64-bit registry on 64-bit Windows
;   makensis -DIMPORT_VIEW=32 import-reg.nsi           ; the 32-bit registry there (Wow6432Node)
;   makensis -DIMPORT_CURRENT_USER_ONLY import-reg.nsi ; HKEY_CURRENT_USER only, no elevation
;
; and run it as  import-reg.exe [/REG=FILE] [/LOG=FILE]  to import the export FILE, or
; settings.reg beside the installer; /LOG= names a file that receives the installer's details,
; one a line.
;
; Every key goes to the root that the export names, as in the registry editor: HKEY_LOCAL_MACHINE
; to HKEY_LOCAL_MACHINE, HKEY_CLASSES_ROOT to HKEY_CLASSES_ROOT, and so on. [key] creates the key,
; [-key] deletes it with everything below it, "name"=- deletes the value, and every value is
; stored under its own type with the bytes that the registry editor stores. The paths, names and
; data go to the registry from the library's memory, whole: every character, any length.
;
; The installer is a 32-bit program. On 64-bit Windows it writes and deletes in the registry's
; 64-bit view, as the system's registry editor does, or in the 32-bit view where it is built with
; IMPORT_VIEW=32, as the 32-bit editor (in SysWOW64) does; on 32-bit Windows there is one view.
; Every key is opened and created with the view's flag, and deletions take RegDeleteKeyExW with
; it (RegDeleteKeyW where the system lacks it: 32-bit Windows XP), so nothing falls to the
; system's redirection. Where the registry editor ends its import early (a deletion of a whole
; root, and the other entries that the library flags KZQ_FLAG_EDITOR_STOPS; string data that the
; 64-bit editor reads past, KZQ_FLAG_EDITOR_OVERRUNS), this import ends too.
;
; A line that the registry editor does not act on is named in the details with its line number,
; and nothing of it is written. The exit status says how it went: 0 when every entry was
; imported; 1 when some were not (each is named, also the line where the import ended early); 2
; when the export was not read to its end: it could not be opened, is no export, the library did
; not load, or a read failed (the entries before stay imported; nothing is created when the
; export cannot be opened).

!ifndef UNICODE_INSTALLER
!define UNICODE_INSTALLER true
!endif
Unicode ${UNICODE_INSTALLER}

!ifndef IMPORT_VIEW
!define IMPORT_VIEW 64
!endif
!ifndef OUTFILE
!define OUTFILE import-reg.exe
!endif

; The registry's access rights and view flags.
!define KEY_ALL_ACCESS 0xF003F
!define KEY_QUERY_VALUE 0x0001
!define KEY_ENUMERATE_SUB_KEYS 0x0008
!define DELETE 0x10000
!define KEY_WOW64_64KEY 0x0100
!define KEY_WOW64_32KEY 0x0200
!define ERROR_FILE_NOT_FOUND 2
!if ${IMPORT_VIEW} == 64
!define VIEW ${KEY_WOW64_64KEY}
!else if ${IMPORT_VIEW} == 32
!define VIEW ${KEY_WOW64_32KEY}
!else
!error "IMPORT_VIEW is 64 or 32"
!endif
!define /math CREATE_ACCESS ${KEY_ALL_ACCESS} | ${VIEW}
!define /math DELETE_ACCESS_ ${KEY_QUERY_VALUE} | ${KEY_ENUMERATE_SUB_KEYS}
!define /math DELETE_ACCESS__ ${DELETE_ACCESS_} | ${DELETE}
!define /math DELETE_ACCESS ${DELETE_ACCESS__} | ${VIEW}

Name "Registry import"
OutFile "${OUTFILE}"
SilentInstall silent
!ifdef IMPORT_CURRENT_USER_ONLY
RequestExecutionLevel user
!else
; HKEY_LOCAL_MACHINE and HKEY_CLASSES_ROOT take an administrator.
RequestExecutionLevel admin
!endif

!include LogicLib.nsh
!include FileFunc.nsh
!include "${__FILEDIR__}\kzqtools.nsh"
; The entry's variables, which the functions below use before the section opens the file.
!insertmacro KZQ_FILE_VARIABLES

Var ExportFile
Var Log             ; the handle of the /LOG= file, or ""
Var Key             ; the key that the values go to, or 0
Var Failures        ; the entries not imported
Var RegDeleteKeyEx  ; its address, or 0 where the system has none
Var StopsAtOverruns ; 1 where the import follows the 64-bit registry editor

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

; Names an entry that was not imported, by its line.
!macro FAILED text
    IntOp $Failures $Failures + 1
    !insertmacro DETAIL `line $KzqEntryLine: not imported: ${text}`
!macroend

; Finds what the system offers: RegDeleteKeyExW (Windows XP x64, Vista and later), and whether
; this 32-bit installer runs on 64-bit Windows, where the registry editor is a 64-bit program.
Function FindSystem
    System::Call "kernel32::GetModuleHandleW(w 'advapi32.dll') p .r0"
    System::Call "kernel32::GetProcAddress(p r0, m 'RegDeleteKeyExW') p .r1"
    StrCpy $RegDeleteKeyEx $1
    StrCpy $StopsAtOverruns 0
    !if ${IMPORT_VIEW} == 64
        System::Call "kernel32::GetModuleHandleW(w 'kernel32.dll') p .r0"
        System::Call "kernel32::GetProcAddress(p r0, m 'IsWow64Process') p .r1"
        ${If} $1 <> 0
            System::Call "kernel32::GetCurrentProcess() p .r0"
            System::Call "::$1(p r0, *i 0 r2) i .r3"
            ${If} $3 <> 0
            ${AndIf} $2 <> 0
                StrCpy $StopsAtOverruns 1
            ${EndIf}
        ${EndIf}
    !endif
FunctionEnd

Function CloseKey
    ${If} $Key <> 0
        System::Call "advapi32::RegCloseKey(p $Key)"
        StrCpy $Key 0
    ${EndIf}
FunctionEnd

; Deletes the key whose name is at address $1 below the open key $0, with every key below it, in
; the import's view; leaves 0 in $0 where it went, or the registry's error.
Function DeleteTree
    Push $2 ; the key itself
    Push $3 ; room for a subkey's name (at most 255 characters)
    Push $4 ; a result
    Push $5 ; the subkey to delete next
    System::Call "advapi32::RegOpenKeyExW(p r0, p r1, i 0, i ${DELETE_ACCESS}, *p .r2) i .r4"
    ${If} $4 = 0
        System::Alloc 512
        Pop $3
        StrCpy $5 0
        ${Do}
            System::Call "advapi32::RegEnumKeyExW(p r2, i r5, p r3, *i 256, p 0, p 0, p 0, p 0) i .r4"
            ${IfThen} $4 <> 0 ${|} ${ExitDo} ${|}
            Push $0
            Push $1
            StrCpy $0 $2
            StrCpy $1 $3
            Call DeleteTree
            StrCpy $4 $0
            Pop $1
            Pop $0
            ; A subkey that stays is passed over; its parent stays with it.
            ${If} $4 <> 0
                IntOp $5 $5 + 1
            ${EndIf}
        ${Loop}
        System::Free $3
        System::Call "advapi32::RegCloseKey(p r2)"
        ${If} $RegDeleteKeyEx <> 0
            System::Call "::$RegDeleteKeyEx(p r0, p r1, i ${VIEW}, i 0) i .r4"
        ${Else}
            System::Call "advapi32::RegDeleteKeyW(p r0, p r1) i .r4"
        ${EndIf}
    ${EndIf}
    StrCpy $0 $4
    Pop $5
    Pop $4
    Pop $3
    Pop $2
FunctionEnd

Function ImportKey
    Call CloseKey
    !ifdef IMPORT_CURRENT_USER_ONLY
        ${If} $KzqEntryRoot <> ${KZQ_ROOT_CURRENT_USER}
            !insertmacro FAILED "this installer imports HKEY_CURRENT_USER only"
            Return
        ${EndIf}
    !endif
    System::Call "advapi32::RegCreateKeyExW(p $KzqEntryRootKey, p $KzqEntryPathAddress, i 0, p 0, i 0, i ${CREATE_ACCESS}, p 0, *p .r1, p 0) i .r0"
    ${If} $0 = 0
        StrCpy $Key $1
    ${Else}
        !insertmacro FAILED "the key $KzqEntryPath was not created: error $0"
    ${EndIf}
FunctionEnd

Function DeleteKey
    Call CloseKey
    !ifdef IMPORT_CURRENT_USER_ONLY
        ${If} $KzqEntryRoot <> ${KZQ_ROOT_CURRENT_USER}
            !insertmacro FAILED "this installer imports HKEY_CURRENT_USER only"
            Return
        ${EndIf}
    !endif
    ; The library flags a deletion of a whole root as one where the editor stops: never here.
    ${If} $KzqEntryPathLength = 0
        !insertmacro FAILED "a root is not deleted"
        Return
    ${EndIf}
    StrCpy $0 $KzqEntryRootKey
    StrCpy $1 $KzqEntryPathAddress
    Call DeleteTree
    ${If} $0 <> 0
    ${AndIf} $0 <> ${ERROR_FILE_NOT_FOUND}
        !insertmacro FAILED "the key $KzqEntryPath was not deleted: error $0"
    ${EndIf}
FunctionEnd

Function ImportValue
    ${If} $Key = 0
        !insertmacro FAILED `"$KzqEntryName": its key is not open`
        Return
    ${EndIf}
    ${If} $KzqEntryKind = ${KZQ_ENTRY_VALUE}
        System::Call "advapi32::RegSetValueExW(p $Key, p $KzqEntryNameAddress, i 0, i $KzqEntryType, p $KzqEntryDataAddress, i $KzqEntryDataBytes) i .r0"
    ${Else}
        System::Call "advapi32::RegDeleteValueW(p $Key, p $KzqEntryNameAddress) i .r0"
        ${IfThen} $0 = ${ERROR_FILE_NOT_FOUND} ${|} StrCpy $0 0 ${|}
    ${EndIf}
    ${If} $0 <> 0
        !insertmacro FAILED `"$KzqEntryName": error $0`
    ${EndIf}
FunctionEnd

; Leaves in $R0 the value of the option named on the stack ("/REG=") among the parameters $0, or
; sets the error flag where it is not there. GetOptions takes /REG="C:\My Exports\a.reg"; an
; option quoted whole, "/REG=C:\My Exports\a.reg", as programs quote an argument that holds a
; blank, it passes over: that form is looked for here, its value taken up to the closing quotation
; mark.
Function GetOption
    Exch $R1
    Push $R2
    Push $R3
    ClearErrors
    ${GetOptions} $0 $R1 $R0
    ${If} ${Errors}
        StrCpy $R1 `"$R1`
        StrLen $R2 $R1
        StrCpy $R3 0
        ${Do}
            StrCpy $R0 $0 $R2 $R3
            ${If} $R0 == ""
                StrCpy $R3 -1 ; not there
                ${ExitDo}
            ${ElseIf} $R0 == $R1
                IntOp $R3 $R3 + $R2
                StrCpy $R0 $0 "" $R3
                StrCpy $R3 0
                ${Do}
                    StrCpy $R2 $R0 1 $R3
                    ${IfThen} $R2 == "" ${|} ${ExitDo} ${|}
                    ${IfThen} $R2 == `"` ${|} ${ExitDo} ${|}
                    IntOp $R3 $R3 + 1
                ${Loop}
                StrCpy $R0 $R0 $R3
                ${ExitDo}
            ${EndIf}
            IntOp $R3 $R3 + 1
        ${Loop}
        ${If} $R3 = -1
            SetErrors
        ${EndIf}
    ${EndIf}
    Pop $R3
    Pop $R2
    Pop $R1
FunctionEnd

Section
    ${GetParameters} $0
    Push "/REG="
    Call GetOption
    ${If} ${Errors}
        StrCpy $R0 "$EXEDIR\settings.reg"
    ${EndIf}
    StrCpy $ExportFile $R0
    StrCpy $Log ""
    Push "/LOG="
    Call GetOption
    ${IfNot} ${Errors}
        FileOpen $Log $R0 w
    ${EndIf}
    Call FindSystem
    StrCpy $Failures 0
    StrCpy $Key 0

    !insertmacro KZQ_FILE_OPEN $ExportFile
    ${If} $KzqResult = ${KZQ_SUCCESS}
        ${Do}
            !insertmacro KZQ_FILE_NEXT
            ${If} $KzqResult = ${KZQ_ERR_NO_MEMORY}
                IntOp $Failures $Failures + 1
                !insertmacro DETAIL "an entry did not fit in memory and was not imported"
                ${Continue}
            ${EndIf}
            ${IfThen} $KzqResult <> ${KZQ_SUCCESS} ${|} ${ExitDo} ${|}
            ; Where the editor of this view ends its import, this one ends too.
            IntOp $0 $KzqEntryFlags & ${KZQ_FLAG_EDITOR_STOPS}
            IntOp $1 $KzqEntryFlags & ${KZQ_FLAG_EDITOR_OVERRUNS}
            ${If} $1 <> 0
            ${AndIf} $StopsAtOverruns = 1
                StrCpy $0 1
            ${EndIf}
            ${If} $0 <> 0
                !insertmacro FAILED "the registry editor ends its import here, and so does this one"
                ${ExitDo}
            ${EndIf}
            ${Select} $KzqEntryKind
            ${Case} ${KZQ_ENTRY_KEY}
                Call ImportKey
            ${Case} ${KZQ_ENTRY_KEY_DELETION}
                Call DeleteKey
            ${Case2} ${KZQ_ENTRY_VALUE} ${KZQ_ENTRY_VALUE_DELETION}
                Call ImportValue
            ${CaseElse}
                !insertmacro FAILED "the registry editor does not read this line"
            ${EndSelect}
        ${Loop}
    ${EndIf}
    Call CloseKey
    IntFmt $1 "0x%08X" $KzqResult
    ${If} $KzqResult = ${KZQ_SUCCESS}
        ; The import ended early, where the registry editor ends it.
        StrCpy $1 ${KZQ_END_OF_FILE}
    ${EndIf}
    !insertmacro KZQ_FILE_CLOSE

    ${If} $1 <> ${KZQ_END_OF_FILE}
        !insertmacro DETAIL "$ExportFile was not read to its end: result $1"
        SetErrorLevel 2
    ${ElseIf} $Failures > 0
        !insertmacro DETAIL "$Failures entries were not imported"
        SetErrorLevel 1
    ${Else}
        SetErrorLevel 0
    ${EndIf}
    ${If} $Log != ""
        FileClose $Log
    ${EndIf}
SectionEnd
