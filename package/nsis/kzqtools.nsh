; kzqtools.nsh: kzqtools.dll and svcremove.exe for NSIS 3 installers, Unicode and ANSI.
;
;   !include "kzqtools.nsh"            ; from the folder of the 32-bit package
;
; Reading a registry export, in a section or a function:
;
;   !insertmacro KZQ_OPEN "$PLUGINSDIR\settings.reg"   ; $KzqResult: ${KZQ_SUCCESS} or a failure
;   ${Do}
;       !insertmacro KZQ_NEXT                          ; $KzqResult, and on success the entry
;       ${IfThen} $KzqResult <> ${KZQ_SUCCESS} ${|} ${ExitDo} ${|}
;       DetailPrint "$KzqIsKey [$KzqName] [$KzqType] [$KzqData] $KzqByteCount"
;   ${Loop}
;   ${If} $KzqResult <> ${KZQ_END_OF_FILE}
;       ...                                           ; the read stopped at a failure
;   ${EndIf}
;   !insertmacro KZQ_CLOSE                             ; always, whatever KZQ_OPEN returned
;
; KZQ_OPEN puts kzqtools.dll into $PLUGINSDIR and loads it from there by its full path, so that
; no other file of that name is ever loaded; KZQ_CLOSE unloads it. The library's functions use
; the C calling convention, which the System plugin calls only when told so (?c), and they write
; up to KZQ_TEXT_BYTES and KZQ_DATA_BYTES bytes, more than the System plugin's own string
; outputs hold (NSIS_MAX_STRLEN characters). So the library writes into buffers of those sizes
; that KZQ_OPEN allocates and KZQ_CLOSE frees, and KZQ_NEXT copies no more of each text into a
; variable than a variable holds.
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
;                  "data", separated by blanks; empty when every text arrived whole. A variable
;                  holds NSIS_MAX_STRLEN - 1 characters (${KZQ_TEXT_CHARS}); the library
;                  delivers up to 4094. A cut variable holds the text's first characters.
;   $KzqNameBuffer, $KzqTypeBuffer, $KzqDataBuffer
;                  the addresses of the library's three buffers, which hold each text whole and
;                  zero-terminated (8-bit, in the system's ANSI code page), and a hex value's
;                  bytes ($KzqByteCount of them at $KzqDataBuffer). Pass them to System::Call
;                  as "p" parameters, e.g. to a registry function, or copy the bytes out with
;                  System::Copy; they stay valid until the next KZQ_NEXT or KZQ_CLOSE.
;
; The library's texts are 8-bit, in the system's ANSI code page: KZQ_NEXT reads them as such
; ("m" in the System plugin), in a Unicode installer too. To hand a whole text to the system,
; call the ANSI form of a function ("m" or "p" parameters, the A function).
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
; The files packed into the installer come from this include's folder; define KZQ_PACKAGE_DIR
; before the !include to take them from another folder. The package must be the 32-bit one:
; NSIS installers are 32-bit programs.

!ifndef KZQTOOLS_NSH
!define KZQTOOLS_NSH

!include LogicLib.nsh

!ifndef KZQ_PACKAGE_DIR
!define KZQ_PACKAGE_DIR "${__FILEDIR__}"
!endif

; The result codes of kzqtools.h. Every failure has the bit 0x10000000 set.
!define KZQ_SUCCESS             0
!define KZQ_ERR_FILE_OPEN       0x10000002
!define KZQ_ERR_FILE_READ       0x10000005
!define KZQ_ERR_WINSOCK_STARTUP 0x10000007
!define KZQ_ERR_WINSOCK_VERSION 0x10000008
!define KZQ_ERR_HOST_NAME       0x10000009
!define KZQ_ERR_HOST_LOOKUP     0x1000000A
!define KZQ_ERR_NO_MEMORY       0x1000000C
!define KZQ_ERR_NO_FILE_NAME    0x1000000D
!define KZQ_ERR_FILE_CLOSE      0x1000000E
!define KZQ_END_OF_FILE         0x1000000F

; The buffer sizes of kzqtools.h, and KZQ_NO_BYTES (0xFFFFFFFF) as NSIS shows a 32-bit number.
!define KZQ_TEXT_BYTES 4095
!define KZQ_DATA_BYTES 4097
!define KZQ_NO_BYTES   -1

; The most characters that a variable holds, its terminating zero aside.
!define /math KZQ_TEXT_CHARS ${NSIS_MAX_STRLEN} - 1

; The variables of the reader.
Var KzqResult
Var KzqIsKey
Var KzqName
Var KzqType
Var KzqData
Var KzqByteCount
Var KzqCut
Var KzqNameBuffer
Var KzqTypeBuffer
Var KzqDataBuffer
; The loaded library, its three reader functions, and room for isKey and byteCount.
Var _KzqModule
Var _KzqOpenFunction
Var _KzqNextFunction
Var _KzqCloseFunction
Var _KzqIntegers

; Puts kzqtools.dll into $PLUGINSDIR unless it is there, loads it by its full path, looks up the
; three reader functions and allocates the buffers; does nothing when the library is loaded.
; Where the library does not load, $_KzqModule and the functions are 0 and nothing is allocated.
!macro _KZQ_LOAD
    ${If} $_KzqModule == ""
    ${OrIf} $_KzqModule == 0
        InitPluginsDir
        ${IfNot} ${FileExists} "$PLUGINSDIR\kzqtools.dll"
            File "/oname=$PLUGINSDIR\kzqtools.dll" "${KZQ_PACKAGE_DIR}\kzqtools.dll"
        ${EndIf}
        ; Paths go by the stack, so that no character of theirs can end a quoted text.
        Push "$PLUGINSDIR\kzqtools.dll"
        System::Call "kernel32::LoadLibrary(t s) p .s"
        Pop $_KzqModule
    ${EndIf}
    ${If} $_KzqModule == 0
        StrCpy $_KzqOpenFunction 0
        StrCpy $_KzqNextFunction 0
        StrCpy $_KzqCloseFunction 0
    ${ElseIf} $_KzqOpenFunction == ""
    ${OrIf} $_KzqOpenFunction == 0
        System::Call "kernel32::GetProcAddress(p $_KzqModule, m 'KZQOpenRegFileRead') p .s"
        Pop $_KzqOpenFunction
        System::Call "kernel32::GetProcAddress(p $_KzqModule, m 'KZQGetNextRegFileLine') p .s"
        Pop $_KzqNextFunction
        System::Call "kernel32::GetProcAddress(p $_KzqModule, m 'KZQCloseRegFile') p .s"
        Pop $_KzqCloseFunction
        System::Alloc ${KZQ_TEXT_BYTES}
        Pop $KzqNameBuffer
        System::Alloc ${KZQ_TEXT_BYTES}
        Pop $KzqTypeBuffer
        System::Alloc ${KZQ_DATA_BYTES}
        Pop $KzqDataBuffer
        System::Alloc 8
        Pop $_KzqIntegers
    ${EndIf}
!macroend

; KZQ_OPEN FILE: opens the registry export FILE (a full path) for KZQ_NEXT. $KzqResult is
; ${KZQ_SUCCESS}, ${KZQ_ERR_FILE_OPEN}, ${KZQ_ERR_NO_FILE_NAME}, or ${KZQ_ERR_FILE_OPEN} also
; when the library could not be loaded. The path reaches the library in the ANSI code page.
!macro KZQ_OPEN file
    !insertmacro _KZQ_LOAD
    ${If} $_KzqOpenFunction == 0
        StrCpy $KzqResult ${KZQ_ERR_FILE_OPEN}
    ${Else}
        Push `${file}`
        System::Call "::$_KzqOpenFunction(m s) i .s ?c"
        Pop $KzqResult
    ${EndIf}
!macroend

; Copies the text of buffer BUFFER into VARIABLE, at most KZQ_TEXT_CHARS bytes of it, and adds
; WORD to $KzqCut when the text is longer.
!macro _KZQ_TEXT buffer variable word
    System::Call "*${buffer}(&m${KZQ_TEXT_CHARS} .s)"
    Pop ${variable}
    System::Call "kernel32::lstrlenA(p ${buffer}) i .s"
    Exch $0
    ${If} $0 > ${KZQ_TEXT_CHARS}
        StrCpy $KzqCut "$KzqCut ${word}"
    ${EndIf}
    Pop $0
!macroend

; KZQ_NEXT: reads the next key or value. $KzqResult is ${KZQ_SUCCESS} with the entry in the
; variables above, ${KZQ_END_OF_FILE} at the end, or a failure; with anything but success the
; entry's variables keep what they held.
!macro KZQ_NEXT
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
            System::Call "*$_KzqIntegers(i .s)"
            Pop $KzqIsKey
            System::Call "*$_KzqIntegers(i, i .s)"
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
        StrCpy $_KzqModule 0
        StrCpy $_KzqOpenFunction 0
        StrCpy $_KzqNextFunction 0
        StrCpy $_KzqCloseFunction 0
        StrCpy $KzqNameBuffer 0
        StrCpy $KzqTypeBuffer 0
        StrCpy $KzqDataBuffer 0
    ${EndIf}
!macroend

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
