; kzqtools.nsh: kzqtools.dll and svcremove.exe for NSIS 3 installers (32-bit, Unicode or ANSI).
;
;   !include "kzqtools.nsh"            ; from the folder of the 32-bit package
;
; Reading a registry export through the entry API, in a section or a function:
;
;   !insertmacro KZQ_FILE_OPEN "$PLUGINSDIR\settings.reg"  ; $KzqResult: ${KZQ_SUCCESS} or a failure
;   ${Do}
;       !insertmacro KZQ_FILE_NEXT                         ; $KzqResult, and on success the entry
;       ${IfThen} $KzqResult <> ${KZQ_SUCCESS} ${|} ${ExitDo} ${|}
;       DetailPrint "$KzqEntryLine: $KzqEntryKind [$KzqEntryPath] [$KzqEntryName] = [$KzqEntryData]"
;   ${Loop}
;   ${If} $KzqResult <> ${KZQ_END_OF_FILE}
;       ...                                               ; the read stopped at a failure
;   ${EndIf}
;   !insertmacro KZQ_FILE_CLOSE                            ; always, whatever KZQ_FILE_OPEN returned
;
; The entry API reads every character of an export, in lines and values of any length, as the
; registry editor imports it, and opens a file by any path (KZQRegFileOpenW). After KZQ_FILE_NEXT
; returns ${KZQ_SUCCESS}:
;   $KzqEntryKind  ${KZQ_ENTRY_KEY}, ${KZQ_ENTRY_KEY_DELETION}, ${KZQ_ENTRY_VALUE},
;                  ${KZQ_ENTRY_VALUE_DELETION} or ${KZQ_ENTRY_MALFORMED} (a line that the
;                  registry editor does not act on).
;   $KzqEntryRoot  ${KZQ_ROOT_LOCAL_MACHINE} ... ${KZQ_ROOT_DYN_DATA}, ${KZQ_ROOT_NONE} (0).
;   $KzqEntryRootKey  the root's handle for System::Call (0x80000002 for HKEY_LOCAL_MACHINE), or 0.
;   $KzqEntryType  the registry type: 1 (REG_SZ) for a string, 4 (REG_DWORD), 3 (REG_BINARY) for
;                  hex:, N for hex(N):; 0 for entries that are no value.
;   $KzqEntryLine  the line where the entry starts, counted from 1.
;   $KzqEntryFlags the library's KZQ_FLAG_... bits (see kzqtools.h), e.g. ${KZQ_FLAG_EDITOR_STOPS}.
;   $KzqEntryPath, $KzqEntryName, $KzqEntryData
;                  the key's path below the root, the value's name (empty for the default value)
;                  and, for a value of type 1 (REG_SZ) or 2 (REG_EXPAND_SZ), its text up to its
;                  first zero character; for a dword, its 32-bit pattern as a signed number
;                  (IntFmt $0 "0x%08X" $KzqEntryData gives its digits back); empty otherwise.
;                  Each holds as much of its text as a variable holds (${KZQ_TEXT_CHARS}
;                  characters), cut before a character, never between the halves of a surrogate
;                  pair; in an ANSI installer converted to the ANSI code page, where characters
;                  outside it become "?".
;   $KzqEntryCut   the texts that were cut, as words: "path", "name", "data", separated by
;                  blanks; empty when every text arrived whole.
;   $KzqEntryPathAddress, $KzqEntryPathLength, $KzqEntryNameAddress, $KzqEntryNameLength,
;   $KzqEntryDataAddress, $KzqEntryDataBytes
;                  the whole texts in the library's memory, in UTF-16 and zero-terminated, with
;                  their lengths in code units, and the value's data with its size in bytes, as
;                  RegCreateKeyExW, RegSetValueExW, RegDeleteValueW take them: pass them to
;                  System::Call as "p" and "i" parameters, e.g.
;                    System::Call "advapi32::RegSetValueExW(p $1, p $KzqEntryNameAddress, i 0, \
;                        i $KzqEntryType, p $KzqEntryDataAddress, i $KzqEntryDataBytes) i .r0"
;                  They stay valid until the next KZQ_FILE_NEXT or KZQ_FILE_CLOSE.
; $KzqFile is the open file's handle, for the library's own functions; the macros read one file
; at a time.
;
; The four 8-bit functions (KZQ_OPEN, KZQ_NEXT, KZQ_CLOSE) remain for ANSI installers and for
; scripts that follow their contract: texts in the system's ANSI code page, lines cut into pieces
; of 4094 characters, hex values of at most 4096 bytes, one file at a time:
;
;   !insertmacro KZQ_OPEN "$PLUGINSDIR\settings.reg"   ; $KzqResult: ${KZQ_SUCCESS} or a failure
;   ${Do}
;       !insertmacro KZQ_NEXT                          ; $KzqResult, and on success the entry
;       ${IfThen} $KzqResult <> ${KZQ_SUCCESS} ${|} ${ExitDo} ${|}
;       DetailPrint "$KzqIsKey [$KzqName] [$KzqType] [$KzqData] $KzqByteCount"
;   ${Loop}
;   !insertmacro KZQ_CLOSE                             ; always, whatever KZQ_OPEN returned
;
; After KZQ_NEXT returns ${KZQ_SUCCESS}:
;   $KzqIsKey      1 for a key, 0 for a value.
;   $KzqName       the key's path (a leading HKEY_LOCAL_MACHINE cut off, so it starts with a
;                  backslash; a deletion line's path starts with "-") or the value's name (empty
;                  for the default value, @).
;   $KzqType       empty for a key and a string value; "dword"; "hex" or "hex(N)"; "-" for a
;                  value deletion ("name"=-); the whole right side of a value of another kind.
;   $KzqData       a string value's text; a dword as the signed decimal text of its 32-bit
;                  pattern (IntFmt $0 "%08X" $KzqData gives its digits back); empty otherwise.
;   $KzqByteCount  the number of bytes of a hex value; 0 for a key; ${KZQ_NO_BYTES} for every
;                  other value, whose data is text.
;   $KzqCut        the texts that were longer than a variable holds, as words: "name", "type",
;                  "data", separated by blanks; empty when every text arrived whole. A cut
;                  variable holds the text's first ${KZQ_TEXT_CHARS} characters (bytes in an ANSI
;                  installer), cut before a character, never inside a double-byte one.
;   $KzqNameBuffer, $KzqTypeBuffer, $KzqDataBuffer
;                  the addresses of the library's three buffers, which hold each text whole and
;                  zero-terminated (8-bit, in the system's ANSI code page), and a hex value's
;                  bytes ($KzqByteCount of them at $KzqDataBuffer). Pass them to System::Call
;                  as "p" parameters to the ANSI form of a function; they stay valid until the
;                  next KZQ_NEXT or KZQ_CLOSE.
;
; Both kinds of reader put kzqtools.dll into $PLUGINSDIR and load it from there by its full path,
; so that no other file of that name is ever loaded, and their close macros unload it. The
; library's functions use the C calling convention, which the System plugin calls only when told
; so (?c). No macro copies more of a text than the library's memory holds: each copy ends at the
; text's terminating zero or at what a variable holds, whichever comes first. Where the library
; does not load, the open macros give ${KZQ_ERR_NO_LIBRARY}.
;
; Removing a service with svcremove.exe:
;
;   !insertmacro KZQ_REMOVE_SERVICE "My Service" $0 $1
;   ${If} $0 == "removed"
;   ...
;   ${Else}                                ; "failed": $1 says why
;
; svcremove.exe ends with 1 when it removed the service and with -1 on every failure, with one
; line on standard error; KZQ_REMOVE_SERVICE turns these into "removed" and "failed" (also when
; the program could not be started or ended otherwise) and keeps the line.
;
; Each reader declares its variables where a script first inserts one of its macros, so a script
; that only reads, or only removes a service, has no unused variable (makensis -WX builds it). A
; function that uses them before that place in the script declares them first:
;   !insertmacro KZQ_FILE_VARIABLES        ; the entry API's ($KzqResult, $KzqFile, $KzqEntry...)
;   !insertmacro KZQ_VARIABLES             ; the 8-bit reader's ($KzqResult, $KzqIsKey, ...)
; The files packed into the installer come from this include's folder; define KZQ_PACKAGE_DIR
; before the !include to take them from another folder. The package is the 32-bit one: NSIS
; installers are 32-bit programs, and so is the library they load.

!ifndef KZQTOOLS_NSH
!define KZQTOOLS_NSH

!include LogicLib.nsh

!if ${NSIS_PTR_SIZE} > 4
!error "kzqtools.nsh: the package's kzqtools.dll is 32-bit; build a 32-bit installer"
!endif

!ifndef KZQ_PACKAGE_DIR
!define KZQ_PACKAGE_DIR "${__FILEDIR__}"
!endif

; The result codes of kzqtools.h. Every failure has the bit 0x10000000 set.
!define KZQ_SUCCESS              0
!define KZQ_ERR_FILE_OPEN        0x10000002
!define KZQ_ERR_FILE_READ        0x10000005
!define KZQ_ERR_WINSOCK_STARTUP  0x10000007
!define KZQ_ERR_WINSOCK_VERSION  0x10000008
!define KZQ_ERR_HOST_NAME        0x10000009
!define KZQ_ERR_HOST_LOOKUP      0x1000000A
!define KZQ_ERR_NO_MEMORY        0x1000000C
!define KZQ_ERR_NO_FILE_NAME     0x1000000D
!define KZQ_ERR_FILE_CLOSE       0x1000000E
!define KZQ_END_OF_FILE          0x1000000F
!define KZQ_ERR_INVALID_HANDLE   0x10000010
!define KZQ_ERR_INVALID_ARGUMENT 0x10000011
!define KZQ_ERR_NOT_AN_EXPORT    0x10000012
; The include's own: kzqtools.dll did not load, or lacks a function (no library result).
!define KZQ_ERR_NO_LIBRARY       0x10010000

; The buffer sizes of kzqtools.h, and KZQ_NO_BYTES (0xFFFFFFFF) as NSIS shows a 32-bit number.
!define KZQ_TEXT_BYTES 4095
!define KZQ_DATA_BYTES 4097
!define KZQ_NO_BYTES   -1

; KZQRegEntry's kinds, roots and flags.
!define KZQ_ENTRY_KEY            1
!define KZQ_ENTRY_KEY_DELETION   2
!define KZQ_ENTRY_VALUE          3
!define KZQ_ENTRY_VALUE_DELETION 4
!define KZQ_ENTRY_MALFORMED      5
!define KZQ_ROOT_NONE            0
!define KZQ_ROOT_LOCAL_MACHINE   1
!define KZQ_ROOT_CURRENT_USER    2
!define KZQ_ROOT_CLASSES_ROOT    3
!define KZQ_ROOT_USERS           4
!define KZQ_ROOT_CURRENT_CONFIG  5
!define KZQ_ROOT_DYN_DATA        6
!define KZQ_FLAG_NO_KEY          0x0001
!define KZQ_FLAG_EDITOR_STOPS    0x0002
!define KZQ_FLAG_ZERO_CHARACTER  0x0004
!define KZQ_FLAG_FILE_ENDED      0x0008
!define KZQ_FLAG_ODD_TEXT        0x0010
!define KZQ_FLAG_EDITOR_OVERRUNS 0x0020

; The most characters that a variable holds, its terminating zero aside (bytes in an ANSI
; installer).
!define /math KZQ_TEXT_CHARS ${NSIS_MAX_STRLEN} - 1

; ---- What both readers share ----

; Puts kzqtools.dll into $PLUGINSDIR unless it is there, and loads it by its full path, leaving
; the module's handle on the stack (0 where it did not load). Each reader loads it for itself:
; the system counts the loads, so one reader's close leaves the other's library in place.
!macro _KZQ_LOAD_LIBRARY
    InitPluginsDir
    ${IfNot} ${FileExists} "$PLUGINSDIR\kzqtools.dll"
        File "/oname=$PLUGINSDIR\kzqtools.dll" "${KZQ_PACKAGE_DIR}\kzqtools.dll"
    ${EndIf}
    ; The path goes by the stack, so that no character of it can end a quoted text.
    Push "$PLUGINSDIR\kzqtools.dll"
    System::Call "kernel32::LoadLibraryW(w s) p .s"
!macroend

; Leaves on the stack the address of the function NAME of MODULE (0 where it has none).
!macro _KZQ_FUNCTION module name
    System::Call "kernel32::GetProcAddress(p ${module}, m '${name}') p .s"
!macroend

!macro _KZQ_SHARED_VARIABLES
    !ifndef _KZQ_SHARED_VARIABLES_DECLARED
    !define _KZQ_SHARED_VARIABLES_DECLARED
    Var /GLOBAL KzqResult
    ; 1 when the last text copied into a variable was cut.
    Var /GLOBAL _KzqCutHere
    !endif
!macroend

; Copies the 8-bit text (ANSI code page) zero-terminated at ADDRESS into VARIABLE, in an ANSI
; installer; $_KzqCutHere says whether it was cut. A cut variable ends before the character that
; would not fit whole. The copy (lstrcpynA) ends at the text's zero or at the variable's size.
!macro _KZQ_ANSI_TO_VARIABLE address variable
    Push $0
    Push $1
    Push $2
    StrCpy $_KzqCutHere 0
    System::Call "kernel32::lstrlenA(p ${address}) i .r0"
    ${If} $0 > ${KZQ_TEXT_CHARS}
        StrCpy $_KzqCutHere 1
        ; The character in which the variable's end falls: kept when it ends there.
        IntPtrOp $0 ${address} + ${KZQ_TEXT_CHARS}
        System::Call "user32::CharPrevA(p ${address}, p r0) p .r1"
        System::Call "user32::CharNextA(p r1) p .r2"
        IntPtrOp $2 $2 - ${address}
        ${If} $2 > ${KZQ_TEXT_CHARS}
            IntPtrOp $0 $1 - ${address}
        ${Else}
            StrCpy $0 ${KZQ_TEXT_CHARS}
        ${EndIf}
    ${EndIf}
    IntOp $0 $0 + 1
    System::Call "kernel32::lstrcpynA(t .s, p ${address}, i r0)"
    Pop ${variable}
    Pop $2
    Pop $1
    Pop $0
!macroend

; Copies the UTF-16 text of UNITS code units at ADDRESS into VARIABLE, or as much of it as a
; variable holds, up to its first zero character; $_KzqCutHere says whether it was cut. The copy
; (lstrcpynW) ends at a zero or at the variable's size, so it reads nothing past the UNITS. In an
; ANSI installer the text is converted to the ANSI code page in SCRATCH first (memory of
; ${_KZQ_SCRATCH_BYTES}), then cut as an 8-bit text.
!define /math _KZQ_SCRATCH_BYTES ${NSIS_MAX_STRLEN} * 3
!define /math _KZQ_SCRATCH_TEXT_BYTES ${_KZQ_SCRATCH_BYTES} - 1
!macro _KZQ_WIDE_TO_VARIABLE address units variable scratch
    Push $0
    Push $1
    Push $2
    StrCpy $0 ${units}
    StrCpy $1 ${address}
    StrCpy $_KzqCutHere 0
    ${If} $0 > ${KZQ_TEXT_CHARS}
        StrCpy $0 ${KZQ_TEXT_CHARS}
        ; Cut unless the text ends (in a zero) right after what the variable holds.
        IntOp $2 $0 * 2
        IntPtrOp $2 $1 + $2
        System::Call "*$2(&i2 .r2)"
        ${If} $2 <> 0
            StrCpy $_KzqCutHere 1
            ; A high surrogate last would lose its low one: it goes too.
            IntOp $2 $0 * 2
            IntPtrOp $2 $1 + $2
            IntPtrOp $2 $2 - 2
            System::Call "*$2(&i2 .r2)"
            IntOp $2 $2 & 0xFC00
            ${If} $2 = 0xD800
                IntOp $0 $0 - 1
            ${EndIf}
        ${EndIf}
    ${EndIf}
!ifdef NSIS_UNICODE
    IntOp $2 $0 + 1
    System::Call "kernel32::lstrcpynW(w .s, p r1, i r2)"
    Pop ${variable}
    ; A zero before the cut: the text up to it is whole.
    StrLen $2 ${variable}
    ${If} $2 < $0
        StrCpy $_KzqCutHere 0
    ${EndIf}
!else
    Push $_KzqCutHere
    ; At most a variable's worth of units, each of which becomes at most three bytes.
    System::Call "kernel32::WideCharToMultiByte(i 0, i 0, p r1, i r0, p ${scratch}, i ${_KZQ_SCRATCH_TEXT_BYTES}, p 0, p 0) i .r2"
    IntPtrOp $0 ${scratch} + $2
    System::Call "*$0(&i1 0)"
    ; A zero among the units ends the text before any cut of them.
    System::Call "kernel32::lstrlenA(p ${scratch}) i .r0"
    !insertmacro _KZQ_ANSI_TO_VARIABLE ${scratch} ${variable}
    Pop $1
    ${If} $1 = 1
    ${AndIf} $0 = $2
        StrCpy $_KzqCutHere 1
    ${EndIf}
!endif
    Pop $2
    Pop $1
    Pop $0
!macroend

; ---- The entry API: KZQ_FILE_OPEN, KZQ_FILE_NEXT, KZQ_FILE_CLOSE ----

!macro KZQ_FILE_VARIABLES
    !insertmacro _KZQ_SHARED_VARIABLES
    !ifndef _KZQ_FILE_VARIABLES_DECLARED
    !define _KZQ_FILE_VARIABLES_DECLARED
    Var /GLOBAL KzqFile
    Var /GLOBAL KzqEntryKind
    Var /GLOBAL KzqEntryRoot
    Var /GLOBAL KzqEntryRootKey
    Var /GLOBAL KzqEntryPath
    Var /GLOBAL KzqEntryName
    Var /GLOBAL KzqEntryType
    Var /GLOBAL KzqEntryData
    Var /GLOBAL KzqEntryLine
    Var /GLOBAL KzqEntryFlags
    Var /GLOBAL KzqEntryCut
    Var /GLOBAL KzqEntryPathAddress
    Var /GLOBAL KzqEntryPathLength
    Var /GLOBAL KzqEntryNameAddress
    Var /GLOBAL KzqEntryNameLength
    Var /GLOBAL KzqEntryDataAddress
    Var /GLOBAL KzqEntryDataBytes
    ; The loaded library, its three functions, and the KZQRegEntry that the library fills in.
    Var /GLOBAL _KzqEntryModule
    Var /GLOBAL _KzqEntryOpenFunction
    Var /GLOBAL _KzqEntryNextFunction
    Var /GLOBAL _KzqEntryCloseFunction
    Var /GLOBAL _KzqEntry
    !ifndef NSIS_UNICODE
    Var /GLOBAL _KzqEntryScratch
    !endif
    !endif
!macroend

; KZQ_FILE_OPEN FILE: opens the registry export FILE (a full path, any characters) for
; KZQ_FILE_NEXT. $KzqResult is ${KZQ_SUCCESS} or the library's failure (${KZQ_ERR_FILE_OPEN},
; ${KZQ_ERR_NOT_AN_EXPORT}, ...), or ${KZQ_ERR_NO_LIBRARY} when the library did not load.
!macro KZQ_FILE_OPEN file
    !insertmacro KZQ_FILE_VARIABLES
    Push `${file}`
    ${If} $_KzqEntryModule == ""
    ${OrIf} $_KzqEntryModule == 0
        !insertmacro _KZQ_LOAD_LIBRARY
        Pop $_KzqEntryModule
        StrCpy $_KzqEntryOpenFunction 0
        ${If} $_KzqEntryModule <> 0
            !insertmacro _KZQ_FUNCTION $_KzqEntryModule KZQRegFileOpenW
            Pop $_KzqEntryOpenFunction
            !insertmacro _KZQ_FUNCTION $_KzqEntryModule KZQRegFileNext
            Pop $_KzqEntryNextFunction
            !insertmacro _KZQ_FUNCTION $_KzqEntryModule KZQRegFileClose
            Pop $_KzqEntryCloseFunction
            ; KZQRegEntry, its size (48 bytes in a 32-bit process) set, the rest zero.
            System::Call "*(i 48, i, i, p, i, p, i, i, p, i, i, i) p .s"
            Pop $_KzqEntry
            !ifndef NSIS_UNICODE
            System::Alloc ${_KZQ_SCRATCH_BYTES}
            Pop $_KzqEntryScratch
            !endif
        ${EndIf}
    ${EndIf}
    StrCpy $KzqFile 0
    ${If} $_KzqEntryOpenFunction == 0
    ${OrIf} $_KzqEntryNextFunction == 0
    ${OrIf} $_KzqEntryCloseFunction == 0
        Pop $KzqResult
        StrCpy $KzqResult ${KZQ_ERR_NO_LIBRARY}
    ${Else}
        System::Call "::$_KzqEntryOpenFunction(w s, *p .s) i .s ?c"
        Pop $KzqResult
        Pop $KzqFile
    ${EndIf}
!macroend

; KZQ_FILE_NEXT: reads the next entry. $KzqResult is ${KZQ_SUCCESS} with the entry in the
; variables above, ${KZQ_END_OF_FILE} at the end, or a failure; with anything but success the
; entry's variables keep what they held.
!macro KZQ_FILE_NEXT
    !insertmacro KZQ_FILE_VARIABLES
    ${If} $KzqFile == ""
    ${OrIf} $KzqFile == 0
        StrCpy $KzqResult ${KZQ_ERR_INVALID_HANDLE}
    ${Else}
        System::Call "::$_KzqEntryNextFunction(p $KzqFile, p $_KzqEntry) i .s ?c"
        Pop $KzqResult
        ${If} $KzqResult = ${KZQ_SUCCESS}
            System::Call "*$_KzqEntry(i, i .s, i .s, p .s, i .s, p .s, i .s, i .s, p .s, i .s, i .s, i .s)"
            Pop $KzqEntryKind
            Pop $KzqEntryRoot
            Pop $KzqEntryPathAddress
            Pop $KzqEntryPathLength
            Pop $KzqEntryNameAddress
            Pop $KzqEntryNameLength
            Pop $KzqEntryType
            Pop $KzqEntryDataAddress
            Pop $KzqEntryDataBytes
            Pop $KzqEntryLine
            Pop $KzqEntryFlags
            ${Select} $KzqEntryRoot
            ${Case} ${KZQ_ROOT_CLASSES_ROOT}
                StrCpy $KzqEntryRootKey 0x80000000
            ${Case} ${KZQ_ROOT_CURRENT_USER}
                StrCpy $KzqEntryRootKey 0x80000001
            ${Case} ${KZQ_ROOT_LOCAL_MACHINE}
                StrCpy $KzqEntryRootKey 0x80000002
            ${Case} ${KZQ_ROOT_USERS}
                StrCpy $KzqEntryRootKey 0x80000003
            ${Case} ${KZQ_ROOT_CURRENT_CONFIG}
                StrCpy $KzqEntryRootKey 0x80000005
            ${Case} ${KZQ_ROOT_DYN_DATA}
                StrCpy $KzqEntryRootKey 0x80000006
            ${CaseElse}
                StrCpy $KzqEntryRootKey 0
            ${EndSelect}
            StrCpy $KzqEntryCut ""
            !insertmacro _KZQ_ENTRY_TEXT $KzqEntryPathAddress $KzqEntryPathLength $KzqEntryPath path
            !insertmacro _KZQ_ENTRY_TEXT $KzqEntryNameAddress $KzqEntryNameLength $KzqEntryName name
            StrCpy $KzqEntryData ""
            ${If} $KzqEntryKind = ${KZQ_ENTRY_VALUE}
                ${If} $KzqEntryType = 1
                ${OrIf} $KzqEntryType = 2
                    ; The units of the data, its terminating zero aside.
                    Push $0
                    IntOp $0 $KzqEntryDataBytes / 2
                    !insertmacro _KZQ_ENTRY_TEXT $KzqEntryDataAddress $0 $KzqEntryData data
                    Pop $0
                ${ElseIf} $KzqEntryType = 4
                ${AndIf} $KzqEntryDataBytes = 4
                    System::Call "*$KzqEntryDataAddress(i .s)"
                    Pop $KzqEntryData
                ${EndIf}
            ${EndIf}
            ; Without the blank that each word brought.
            StrCpy $KzqEntryCut $KzqEntryCut "" 1
        ${EndIf}
    ${EndIf}
!macroend

!macro _KZQ_ENTRY_TEXT address units variable word
    !ifdef NSIS_UNICODE
    !insertmacro _KZQ_WIDE_TO_VARIABLE ${address} ${units} ${variable} ""
    !else
    !insertmacro _KZQ_WIDE_TO_VARIABLE ${address} ${units} ${variable} $_KzqEntryScratch
    !endif
    ${If} $_KzqCutHere = 1
        StrCpy $KzqEntryCut "$KzqEntryCut ${word}"
    ${EndIf}
!macroend

; KZQ_FILE_CLOSE: closes the file, frees the entry and unloads the library. $KzqResult is
; ${KZQ_SUCCESS}, or ${KZQ_ERR_INVALID_HANDLE} when no file was open. Insert it after every
; KZQ_FILE_OPEN.
!macro KZQ_FILE_CLOSE
    !insertmacro KZQ_FILE_VARIABLES
    ${If} $KzqFile == ""
    ${OrIf} $KzqFile == 0
        StrCpy $KzqResult ${KZQ_ERR_INVALID_HANDLE}
    ${Else}
        System::Call "::$_KzqEntryCloseFunction(p $KzqFile) i .s ?c"
        Pop $KzqResult
        StrCpy $KzqFile 0
    ${EndIf}
    ${If} $_KzqEntryModule != ""
    ${AndIf} $_KzqEntryModule <> 0
        System::Free $_KzqEntry
        !ifndef NSIS_UNICODE
        System::Free $_KzqEntryScratch
        !endif
        System::Call "kernel32::FreeLibrary(p $_KzqEntryModule)"
        StrCpy $_KzqEntryModule 0
        StrCpy $_KzqEntryOpenFunction 0
        StrCpy $_KzqEntryNextFunction 0
        StrCpy $_KzqEntryCloseFunction 0
    ${EndIf}
!macroend

; ---- The four 8-bit functions: KZQ_OPEN, KZQ_NEXT, KZQ_CLOSE ----

!macro KZQ_VARIABLES
    !insertmacro _KZQ_SHARED_VARIABLES
    !ifndef _KZQ_VARIABLES_DECLARED
    !define _KZQ_VARIABLES_DECLARED
    Var /GLOBAL KzqIsKey
    Var /GLOBAL KzqName
    Var /GLOBAL KzqType
    Var /GLOBAL KzqData
    Var /GLOBAL KzqByteCount
    Var /GLOBAL KzqCut
    Var /GLOBAL KzqNameBuffer
    Var /GLOBAL KzqTypeBuffer
    Var /GLOBAL KzqDataBuffer
    ; The loaded library, its three reader functions, and room for isKey and byteCount.
    Var /GLOBAL _KzqModule
    Var /GLOBAL _KzqOpenFunction
    Var /GLOBAL _KzqNextFunction
    Var /GLOBAL _KzqCloseFunction
    Var /GLOBAL _KzqIntegers
    !ifdef NSIS_UNICODE
    ; A text widened from the ANSI code page: at most KZQ_DATA_BYTES units.
    Var /GLOBAL _KzqWide
    !define /math _KZQ_WIDE_BYTES ${KZQ_DATA_BYTES} * 2
    !endif
    !endif
!macroend

; Loads the library and allocates the buffers unless that is done; where the library does not
; load, $_KzqModule and the functions are 0 and nothing is allocated.
!macro _KZQ_LOAD
    ${If} $_KzqModule == ""
    ${OrIf} $_KzqModule == 0
        !insertmacro _KZQ_LOAD_LIBRARY
        Pop $_KzqModule
        StrCpy $_KzqOpenFunction 0
        StrCpy $_KzqNextFunction 0
        StrCpy $_KzqCloseFunction 0
        ${If} $_KzqModule <> 0
            !insertmacro _KZQ_FUNCTION $_KzqModule KZQOpenRegFileRead
            Pop $_KzqOpenFunction
            !insertmacro _KZQ_FUNCTION $_KzqModule KZQGetNextRegFileLine
            Pop $_KzqNextFunction
            !insertmacro _KZQ_FUNCTION $_KzqModule KZQCloseRegFile
            Pop $_KzqCloseFunction
            System::Alloc ${KZQ_TEXT_BYTES}
            Pop $KzqNameBuffer
            System::Alloc ${KZQ_TEXT_BYTES}
            Pop $KzqTypeBuffer
            System::Alloc ${KZQ_DATA_BYTES}
            Pop $KzqDataBuffer
            System::Alloc 8
            Pop $_KzqIntegers
            !ifdef NSIS_UNICODE
            System::Alloc ${_KZQ_WIDE_BYTES}
            Pop $_KzqWide
            !endif
        ${EndIf}
    ${EndIf}
!macroend

; KZQ_OPEN FILE: opens the registry export FILE (a full path) for KZQ_NEXT. $KzqResult is
; ${KZQ_SUCCESS}, ${KZQ_ERR_FILE_OPEN} or ${KZQ_ERR_NO_FILE_NAME}, or ${KZQ_ERR_NO_LIBRARY} when
; the library did not load. The path reaches the library in the ANSI code page.
!macro KZQ_OPEN file
    !insertmacro KZQ_VARIABLES
    Push `${file}`
    !insertmacro _KZQ_LOAD
    ${If} $_KzqOpenFunction == 0
    ${OrIf} $_KzqNextFunction == 0
    ${OrIf} $_KzqCloseFunction == 0
        Pop $KzqResult
        StrCpy $KzqResult ${KZQ_ERR_NO_LIBRARY}
    ${Else}
        System::Call "::$_KzqOpenFunction(m s) i .s ?c"
        Pop $KzqResult
    ${EndIf}
!macroend

; Copies the 8-bit text of BUFFER into VARIABLE, as much of it as a variable holds, and adds WORD
; to $KzqCut when it was cut. In a Unicode installer the text is widened first, and a variable
; holds characters, not bytes.
!macro _KZQ_TEXT buffer variable word
    !ifdef NSIS_UNICODE
    Push $0
    System::Call "kernel32::MultiByteToWideChar(i 0, i 0, p ${buffer}, i -1, p $_KzqWide, i ${KZQ_DATA_BYTES}) i .r0"
    ; Without the terminating zero; nothing where the text did not convert.
    IntOp $0 $0 - 1
    ${If} $0 < 0
        StrCpy $0 0
    ${EndIf}
    !insertmacro _KZQ_WIDE_TO_VARIABLE $_KzqWide $0 ${variable} ""
    Pop $0
    !else
    !insertmacro _KZQ_ANSI_TO_VARIABLE ${buffer} ${variable}
    !endif
    ${If} $_KzqCutHere = 1
        StrCpy $KzqCut "$KzqCut ${word}"
    ${EndIf}
!macroend

; KZQ_NEXT: reads the next key or value. $KzqResult is ${KZQ_SUCCESS} with the entry in the
; variables above, ${KZQ_END_OF_FILE} at the end, or a failure; with anything but success the
; entry's variables keep what they held.
!macro KZQ_NEXT
    !insertmacro KZQ_VARIABLES
    ${If} $_KzqNextFunction == ""
    ${OrIf} $_KzqNextFunction == 0
        StrCpy $KzqResult ${KZQ_ERR_FILE_READ}
    ${Else}
        ; byteCount is written for keys and hex values only.
        System::Call "*$_KzqIntegers(i 0, i ${KZQ_NO_BYTES})"
        Push $0
        IntPtrOp $0 $_KzqIntegers + 4
        System::Call "::$_KzqNextFunction(p $_KzqIntegers, p $KzqNameBuffer, p $KzqDataBuffer, p $KzqTypeBuffer, p r0) i .s ?c"
        Exch
        Pop $0
        Pop $KzqResult
        ${If} $KzqResult = ${KZQ_SUCCESS}
            System::Call "*$_KzqIntegers(i .s, i .s)"
            Pop $KzqIsKey
            Pop $KzqByteCount
            StrCpy $KzqCut ""
            !insertmacro _KZQ_TEXT $KzqNameBuffer $KzqName name
            !insertmacro _KZQ_TEXT $KzqTypeBuffer $KzqType type
            ${If} $KzqByteCount = ${KZQ_NO_BYTES}
                !insertmacro _KZQ_TEXT $KzqDataBuffer $KzqData data
            ${Else}
                StrCpy $KzqData ""
            ${EndIf}
            ; Without the blank that each word brought.
            StrCpy $KzqCut $KzqCut "" 1
        ${EndIf}
    ${EndIf}
!macroend

; KZQ_CLOSE: closes the file, frees the buffers and unloads the library, which also closes any
; file that a second KZQ_OPEN pushed aside. $KzqResult is ${KZQ_SUCCESS} or ${KZQ_ERR_FILE_CLOSE}
; (no file was open). Insert it after every KZQ_OPEN.
!macro KZQ_CLOSE
    !insertmacro KZQ_VARIABLES
    ${If} $_KzqModule == ""
    ${OrIf} $_KzqModule == 0
        StrCpy $KzqResult ${KZQ_ERR_FILE_CLOSE}
    ${Else}
        ${If} $_KzqCloseFunction == 0
            StrCpy $KzqResult ${KZQ_ERR_FILE_CLOSE}
        ${Else}
            System::Call "::$_KzqCloseFunction() i .s ?c"
            Pop $KzqResult
        ${EndIf}
        System::Call "kernel32::FreeLibrary(p $_KzqModule)"
        System::Free $KzqNameBuffer
        System::Free $KzqTypeBuffer
        System::Free $KzqDataBuffer
        System::Free $_KzqIntegers
        !ifdef NSIS_UNICODE
        System::Free $_KzqWide
        !endif
        StrCpy $_KzqModule 0
        StrCpy $_KzqOpenFunction 0
        StrCpy $_KzqNextFunction 0
        StrCpy $_KzqCloseFunction 0
        StrCpy $KzqNameBuffer 0
        StrCpy $KzqTypeBuffer 0
        StrCpy $KzqDataBuffer 0
    ${EndIf}
!macroend

; ---- svcremove ----

; KZQ_REMOVE_SERVICE NAME RESULT MESSAGE: stops and deletes the service NAME with svcremove.exe,
; put into $PLUGINSDIR. The variable RESULT becomes "removed" when svcremove.exe ended with 1,
; and "failed" otherwise; MESSAGE what it wrote (its one line on a failure, without the line
; end), or why it did not run. A name cannot hold a quotation mark.
!macro KZQ_REMOVE_SERVICE name result message
    InitPluginsDir
    ${IfNot} ${FileExists} "$PLUGINSDIR\svcremove.exe"
        File "/oname=$PLUGINSDIR\svcremove.exe" "${KZQ_PACKAGE_DIR}\svcremove.exe"
    ${EndIf}
    ; nsExec gives the exit status as a signed number, or "error" when the program did not
    ; start, and then its output.
    nsExec::ExecToStack `"$PLUGINSDIR\svcremove.exe" "${name}"`
    Pop ${result}
    Pop ${message}
    ${If} ${result} == 1
        StrCpy ${result} "removed"
    ${Else}
        ${If} ${result} == "error"
            StrCpy ${message} "svcremove.exe did not start"
        ${ElseIf} ${result} != -1
            StrCpy ${message} "svcremove.exe ended with ${result} ${message}"
        ${EndIf}
        StrCpy ${result} "failed"
    ${EndIf}
    !insertmacro _KZQ_TRIM_LINE_END ${message}
!macroend

; Cuts the carriage returns and line feeds at the end of VARIABLE, which may be any variable:
; the work happens in $0 and $1, saved on the stack around it.
!macro _KZQ_TRIM_LINE_END variable
    Push ${variable}
    Exch $0
    Push $1
    ${Do}
        StrCpy $1 $0 1 -1
        ${If} $1 == "$\r"
        ${OrIf} $1 == "$\n"
            StrCpy $0 $0 -1
        ${Else}
            ${ExitDo}
        ${EndIf}
    ${Loop}
    Pop $1
    Exch $0
    Pop ${variable}
!macroend

!endif ; KZQTOOLS_NSH
