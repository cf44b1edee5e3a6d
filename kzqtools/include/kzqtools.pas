{
  kzqtools for Delphi and Free Pascal hosts: the functions of kzqtools.h, declared once with the
  types and the calling convention of the C interface. kzqtools.h is the contract; this unit says
  how it reads in Pascal. Add the unit to the host's project and use it: uses kzqtools;

  What these declarations settle, each of them easy to get wrong by hand:
  - The calling convention is cdecl. Delphi's default, register, passes arguments in registers
    that the library never reads.
  - The four functions' texts are 8-bit (AnsiChar), in the system's ANSI code page (UTF-8 on
    Linux), never the UTF-16 of Delphi 2009's string. Each buffer that the library writes is a
    fixed array of the size that the header names, passed by reference: a smaller buffer does
    not compile.
  - isKey and byteCount are passed by reference (var): the library writes them, and leaves them
    as they were when it does not return KZQ_SUCCESS.
  - The entry API's record TKzqRegEntry has the C structure's layout on 32-bit and 64-bit
    Windows and Linux: the unit aligns its fields as C does, whatever alignment the project sets.
    Its texts are UTF-16 (WideChar), given with their lengths: a text may hold a zero character,
    so the helpers at the end take the length, never the first zero.
  - A 32-bit host needs the 32-bit kzqtools.dll, a 64-bit host the 64-bit one.

  The four functions compile with every Delphi. The entry API needs Delphi 2009 or later, or
  Free Pascal: its helpers return UnicodeString and TBytes.

  The library is kzqtools.dll on Windows, loaded when the host starts; libkzqtools.so elsewhere.
}
unit kzqtools;

{ Free Pascal reads the unit as Delphi 2009 and later do: string is UnicodeString, and UNICODE is
  defined. }
{$IFDEF FPC}
  {$MODE DELPHIUNICODE}
{$ENDIF}

interface

{$IFDEF UNICODE}
uses
  SysUtils;
{$ENDIF}

const
{$IFDEF MSWINDOWS}
  KzqLibrary = 'kzqtools.dll';
{$ELSE}
  KzqLibrary = 'kzqtools';
{$ENDIF}

  { The most bytes that each buffer receives, its zero byte included (see kzqtools.h). }
  KZQ_TEXT_BYTES = 4095;    { keyOrName and type }
  KZQ_DATA_BYTES = 4097;    { data }
  KZQ_ADDRESS_BYTES = 16;   { one address of the host list }

  { Set byteCount to this before each KZQGetNextRegFileLine: after a value, a changed number
    means that data holds that many bytes, an unchanged one that it holds a text. }
  KZQ_NO_BYTES = LongWord($FFFFFFFF);

  KZQ_SUCCESS = LongWord($00000000);             { the call did its work and wrote its results }
  KZQ_ERR_FILE_OPEN = LongWord($10000002);       { the file cannot be opened; no file is open now }
  KZQ_ERR_FILE_READ = LongWord($10000005);       { a read failed before the end, or no file is open }
  KZQ_ERR_WINSOCK_STARTUP = LongWord($10000007); { Windows Sockets did not start }
  KZQ_ERR_WINSOCK_VERSION = LongWord($10000008); { Windows Sockets started with a version other than 1.1 }
  KZQ_ERR_HOST_NAME = LongWord($10000009);       { the local host's name was not obtained }
  KZQ_ERR_HOST_LOOKUP = LongWord($1000000A);     { the local host's name did not resolve }
  KZQ_ERR_NO_MEMORY = LongWord($1000000C);       { no memory to assemble a hex value, or an entry }
  KZQ_ERR_NO_FILE_NAME = LongWord($1000000D);    { the file name is null or empty }
  KZQ_ERR_FILE_CLOSE = LongWord($1000000E);      { no file is open, or closing it failed }
  KZQ_END_OF_FILE = LongWord($1000000F);         { no further entry: the normal end of a read loop }
  { Results of the entry API alone. }
  KZQ_ERR_INVALID_HANDLE = LongWord($10000010);   { the handle is nil, closed, or none of the library's }
  KZQ_ERR_INVALID_ARGUMENT = LongWord($10000011); { an entry's size below SizeOf(TKzqRegEntry) }
  KZQ_ERR_NOT_AN_EXPORT = LongWord($10000012);    { the file does not start with an export's header }

type
  TKzqResult = LongWord;
  { A name, a key's path or a type word, up to its first zero byte. }
  TKzqText = array[0..KZQ_TEXT_BYTES - 1] of AnsiChar;
  { A text up to its first zero byte, or a hex value's bytes (byteCount of them). }
  TKzqData = array[0..KZQ_DATA_BYTES - 1] of AnsiChar;
  { The host's addresses, each a zero-terminated text, and one more zero byte: room for 64. }
  TKzqAddressList = array[0..KZQ_ADDRESS_BYTES * 64] of AnsiChar;

{ Opens a registry export for reading; fileName is in the ANSI code page. }
function KZQOpenRegFileRead(fileName: PAnsiChar): TKzqResult; cdecl;
  external KzqLibrary name 'KZQOpenRegFileRead';
{ Delivers the next key or value (typeWord is the header's type). }
function KZQGetNextRegFileLine(var isKey: LongInt; var keyOrName: TKzqText; var data: TKzqData;
  var typeWord: TKzqText; var byteCount: LongWord): TKzqResult; cdecl;
  external KzqLibrary name 'KZQGetNextRegFileLine';
function KZQCloseRegFile: TKzqResult; cdecl;
  external KzqLibrary name 'KZQCloseRegFile';
{ The library writes KZQ_ADDRESS_BYTES for each address of the machine and one byte more; the
  list has room for 64 addresses. }
function KZQGetHostIPList(var ipList: TKzqAddressList): TKzqResult; cdecl;
  external KzqLibrary name 'KZQGetHostIPList';

{$IFDEF UNICODE}
{ The entry API: every character, any length, several files at once (see kzqtools.h). }
const
  { TKzqRegEntry.kind }
  KZQ_ENTRY_KEY = LongWord(1);            { [root\path]: create (or open) the key; values follow }
  KZQ_ENTRY_KEY_DELETION = LongWord(2);   { [-root\path]: delete the key with all below it }
  KZQ_ENTRY_VALUE = LongWord(3);          { set the value name of the key root\path }
  KZQ_ENTRY_VALUE_DELETION = LongWord(4); { "name"=-: delete the value name of the key root\path }
  KZQ_ENTRY_MALFORMED = LongWord(5);      { a line that the registry editor does not act on }

  { TKzqRegEntry.root; KZQ_ROOT_NONE where an entry names no root. }
  KZQ_ROOT_NONE = LongWord(0);
  KZQ_ROOT_LOCAL_MACHINE = LongWord(1);   { HKEY_LOCAL_MACHINE }
  KZQ_ROOT_CURRENT_USER = LongWord(2);    { HKEY_CURRENT_USER }
  KZQ_ROOT_CLASSES_ROOT = LongWord(3);    { HKEY_CLASSES_ROOT }
  KZQ_ROOT_USERS = LongWord(4);           { HKEY_USERS }
  KZQ_ROOT_CURRENT_CONFIG = LongWord(5);  { HKEY_CURRENT_CONFIG }
  KZQ_ROOT_DYN_DATA = LongWord(6);        { HKEY_DYN_DATA }

  { TKzqRegEntry.flags: what was irregular about an entry (the header says more of each). }
  KZQ_FLAG_NO_KEY = LongWord($0001);          { a value line where no key is open: malformed }
  KZQ_FLAG_EDITOR_STOPS = LongWord($0002);    { the registry editor ends its import here }
  KZQ_FLAG_ZERO_CHARACTER = LongWord($0004);  { a zero character ended the text of a line }
  KZQ_FLAG_FILE_ENDED = LongWord($0008);      { the file ended where a hex value's next line was due }
  KZQ_FLAG_ODD_TEXT = LongWord($0010);        { string bytes of no whole number of UTF-16 units }
  KZQ_FLAG_EDITOR_OVERRUNS = LongWord($0020); { string data that the editor reads past its line's end }

type
  { An open export: a handle that only the functions below take. The record is never seen. }
  TKzqRegFile = record
  end;
  PKzqRegFile = ^TKzqRegFile;

{ C aligns each field to its own size and the record to its largest field: on 64-bit systems
  4 bytes of padding come before path, before name and after flags (72 bytes); on 32-bit ones
  there are none (48 bytes). Free Pascal lays records out so with PACKRECORDS C, Delphi with A8,
  each set here whatever the project's setting. }
{$IFDEF FPC}
  {$PACKRECORDS C}
{$ELSE}
  {$A8}
{$ENDIF}

  { KZQRegEntry of kzqtools.h. Set size to SizeOf(TKzqRegEntry) before the first KZQRegFileNext
    (KzqInitEntry does); the library fills in the rest. The pointers point into the handle's
    memory and stay valid until the next call with that handle: take what is kept with the
    helpers below. }
  TKzqRegEntry = record
    size: LongWord;
    kind: LongWord;        { KZQ_ENTRY_... }
    root: LongWord;        { KZQ_ROOT_... }
    path: PWideChar;       { the key below the root, pathLength units and a zero unit }
    pathLength: LongWord;
    name: PWideChar;       { the value's name, nameLength units and a zero unit; '' for the default }
    nameLength: LongWord;
    valueType: LongWord;   { the header's type: the registry type (1 REG_SZ, 3 REG_BINARY, ...) }
    data: PByte;           { dataBytes bytes, as RegSetValueExW takes them }
    dataBytes: LongWord;
    line: LongWord;        { the file's line where the entry starts, counted from 1 }
    flags: LongWord;       { KZQ_FLAG_... }
  end;

{ Opens an export by its path in UTF-16, PWideChar(path) of a string, and writes its handle into
  regFile; nil on any failure. }
function KZQRegFileOpenW(path: PWideChar; out regFile: PKzqRegFile): TKzqResult; cdecl;
  external KzqLibrary name 'KZQRegFileOpenW';
{ The same by a path in UTF-8: PAnsiChar(UTF8Encode(path)). }
function KZQRegFileOpenUtf8(path: PAnsiChar; out regFile: PKzqRegFile): TKzqResult; cdecl;
  external KzqLibrary name 'KZQRegFileOpenUtf8';
{ Fills entry with the file's next entry; writes it only on KZQ_SUCCESS. }
function KZQRegFileNext(regFile: PKzqRegFile; var entry: TKzqRegEntry): TKzqResult; cdecl;
  external KzqLibrary name 'KZQRegFileNext';
{ Closes the file; the handle is invalid afterwards, whatever the result. }
function KZQRegFileClose(regFile: PKzqRegFile): TKzqResult; cdecl;
  external KzqLibrary name 'KZQRegFileClose';

{ Clears entry and sets its size, ready for KZQRegFileNext. }
procedure KzqInitEntry(out entry: TKzqRegEntry);
{ The key's path and the value's name, every unit of them, zero characters included. }
function KzqEntryPath(const entry: TKzqRegEntry): UnicodeString;
function KzqEntryName(const entry: TKzqRegEntry): UnicodeString;
{ A copy of the data's bytes, which outlives the next call. }
function KzqEntryData(const entry: TKzqRegEntry): TBytes;
{ The text of string data (types 1 REG_SZ, 2 REG_EXPAND_SZ and 7 REG_MULTI_SZ): True when the
  bytes are whole UTF-16 units that end in a zero unit, and text receives them without that
  last zero (a REG_MULTI_SZ's strings stay apart by their zeros). False for any other type and
  for bytes of another shape (see KZQ_FLAG_ODD_TEXT), which only KzqEntryData gives. }
function KzqEntryText(const entry: TKzqRegEntry; out text: UnicodeString): Boolean;
{$ENDIF}

implementation

{$IFDEF UNICODE}
{ length units from units, any zero among them kept. }
function UnitsToString(units: PWideChar; length: LongWord): UnicodeString;
begin
  SetLength(Result, length);
  if length > 0 then
    Move(units^, PWideChar(Result)^, length * SizeOf(WideChar));
end;

procedure KzqInitEntry(out entry: TKzqRegEntry);
begin
  FillChar(entry, SizeOf(entry), 0);
  entry.size := SizeOf(entry);
end;

function KzqEntryPath(const entry: TKzqRegEntry): UnicodeString;
begin
  Result := UnitsToString(entry.path, entry.pathLength);
end;

function KzqEntryName(const entry: TKzqRegEntry): UnicodeString;
begin
  Result := UnitsToString(entry.name, entry.nameLength);
end;

function KzqEntryData(const entry: TKzqRegEntry): TBytes;
begin
  Result := nil;
  SetLength(Result, entry.dataBytes);
  if entry.dataBytes > 0 then
    Move(entry.data^, Result[0], entry.dataBytes);
end;

function KzqEntryText(const entry: TKzqRegEntry; out text: UnicodeString): Boolean;
begin
  text := '';
  Result := False;
  if (entry.valueType <> 1) and (entry.valueType <> 2) and (entry.valueType <> 7) then
    Exit;
  if (entry.dataBytes < 2) or (entry.dataBytes mod 2 <> 0) then
    Exit;
  if (entry.data[entry.dataBytes - 2] <> 0) or (entry.data[entry.dataBytes - 1] <> 0) then
    Exit;
  { The bytes are little-endian UTF-16, as WideChar is on every system that Delphi and Free
    Pascal build Windows and Linux programs for. }
  text := UnitsToString(PWideChar(entry.data), entry.dataBytes div 2 - 1);
  Result := True;
end;
{$ENDIF}

end.
