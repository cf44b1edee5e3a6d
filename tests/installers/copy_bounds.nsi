; An installer that holds the include's copies of texts into variables to the texts' own bytes,
; built as if a variable held 8192 characters (NSIS_MAX_STRLEN of NSIS's large-strings build),
; where the most that a variable holds is twice the library's text buffers:
;   copy-bounds.exe /OUT=FILE
; Each text, "abc" with its terminating zero, ends the last bytes of a page whose next page cannot
; be read: a copy that reads a variable's worth of bytes, or anything past the zero, ends the
; installer with an access violation. FILE receives what the 8-bit reader's copy and the entry
; API's copy gave, "abc|abc", and the line end.
!undef NSIS_MAX_STRLEN
!define NSIS_MAX_STRLEN 8192
!ifndef UNICODE_INSTALLER
!define UNICODE_INSTALLER true
!endif
Unicode ${UNICODE_INSTALLER}
Name "Copy bounds"
OutFile "${OUTFILE}"
SilentInstall silent
RequestExecutionLevel user

!include LogicLib.nsh
!include FileFunc.nsh
!include "${KZQ_PACKAGE_DIR}\kzqtools.nsh"
!insertmacro KZQ_VARIABLES
!insertmacro KZQ_FILE_VARIABLES
; Most of the readers' variables stay unused here.
!pragma warning disable 6001

Section
    ${GetParameters} $0
    ${GetOptions} $0 "/OUT=" $9
    ; Four pages, the second and the fourth without access (PAGE_NOACCESS).
    System::Call "kernel32::VirtualAlloc(p 0, i 16384, i 0x3000, i 4) p .r0"
    IntPtrOp $1 $0 + 4096
    System::Call "kernel32::VirtualProtect(p r1, i 4096, i 1, *i .r2) i .r3"
    IntPtrOp $4 $0 + 12288
    System::Call "kernel32::VirtualProtect(p r4, i 4096, i 1, *i .r2) i .r3"
    ; "abc" in 8 bits before the second page, in UTF-16 before the fourth.
    IntPtrOp $2 $1 - 4
    System::Call "*$2(&i1 97, &i1 98, &i1 99, &i1 0)"
    IntPtrOp $3 $4 - 8
    System::Call "*$3(&i2 97, &i2 98, &i2 99, &i2 0)"
    ; The memory that KZQ_OPEN and KZQ_FILE_OPEN allocate for their conversions.
    !ifdef NSIS_UNICODE
        System::Alloc ${_KZQ_WIDE_BYTES}
        Pop $_KzqWide
    !else
        System::Alloc ${_KZQ_SCRATCH_BYTES}
        Pop $_KzqEntryScratch
    !endif
    StrCpy $KzqCut ""
    StrCpy $KzqEntryCut ""
    !insertmacro _KZQ_TEXT $2 $KzqName name
    !insertmacro _KZQ_ENTRY_TEXT $3 3 $KzqEntryName name
    FileOpen $8 $9 w
    FileWrite $8 "$KzqName|$KzqEntryName$KzqCut$KzqEntryCut$\r$\n"
    FileClose $8
SectionEnd
