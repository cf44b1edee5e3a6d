{
  A Delphi 2009+ / Free Pascal host of the entry API, written with the shipped unit (kzqtools.pas)
  alone and compiled as Delphi 2009 and later compile it (string is UnicodeString). Every file
  that it reads is first copied into a folder named in Cyrillic and Japanese with an emoji,
  characters that no ANSI code page holds all of, and opened there by its UnicodeString path:

    pascal_entry_host --dump FOLDER FILE
      prints every entry of FILE as kzqdump --entries prints it, then "end" and the result that
      ended the read; when the open fails, nothing on standard output and the result on standard
      error. Exit status 0 at the end of the file, 1 otherwise.
    pascal_entry_host --two FOLDER FILE1 FILE2
      reads both files at once, one entry from each in turn, and prints each line of the dump
      after the file's number and a tab: "1<tab>..." and "2<tab>...".
    pascal_entry_host --failures FOLDER NOT_AN_EXPORT EXPORT
      meets each failure of the entry API that a host can meet here and names each call's
      result by the unit's constants.
    pascal_entry_host --layout
      prints the offset and the size of each field of TKzqRegEntry and the record's size, as
      entry_layout.c prints those of the C structure.

  FOLDER is where the named folder is made; it and the copies are taken away again.
}
program pascal_entry_host;

{$IFDEF FPC}
  {$MODE DELPHIUNICODE}
  { Free Pascal's SysUtils gives IntToStr, IntToHex and ParamStr as AnsiString, where Delphi's
    give string; their ASCII texts become UnicodeString unchanged. }
  {$WARN 4104 OFF}
{$ENDIF}
{$IFDEF MSWINDOWS}
  {$APPTYPE CONSOLE}
{$ENDIF}

uses
{$IFDEF FPC}{$IFDEF UNIX}
  cwstring, { Free Pascal's conversions of UnicodeString on Unix, which Delphi has built in }
{$ENDIF}{$ENDIF}
  SysUtils, kzqtools;

const
  { Папка 名前 😀: the folder, and Имя 名前 😀, the name of each copy, in UTF-16 units. }
  FolderName = #$041F#$0430#$043F#$043A#$0430' '#$540D#$524D' '#$D83D#$DE00;
  CopyName = #$0418#$043C#$044F' '#$540D#$524D' '#$D83D#$DE00;
  HexDigits = '0123456789abcdef';

{ ---- Output: lines of UTF-8, whatever the locale. ---- }

procedure PutLine(const line: string);
begin
  Write(Output, UTF8Encode(line), #10);
end;

function Hex(value: LongWord; digits: Integer): string;
begin
  Result := LowerCase(IntToHex(value, digits));
end;

{ ---- The names of the unit's constants. ---- }

function ResultName(code: TKzqResult): string;
begin
  case code of
    KZQ_SUCCESS: Result := 'KZQ_SUCCESS';
    KZQ_ERR_FILE_OPEN: Result := 'KZQ_ERR_FILE_OPEN';
    KZQ_ERR_FILE_READ: Result := 'KZQ_ERR_FILE_READ';
    KZQ_ERR_NO_MEMORY: Result := 'KZQ_ERR_NO_MEMORY';
    KZQ_ERR_NO_FILE_NAME: Result := 'KZQ_ERR_NO_FILE_NAME';
    KZQ_ERR_FILE_CLOSE: Result := 'KZQ_ERR_FILE_CLOSE';
    KZQ_END_OF_FILE: Result := 'KZQ_END_OF_FILE';
    KZQ_ERR_INVALID_HANDLE: Result := 'KZQ_ERR_INVALID_HANDLE';
    KZQ_ERR_INVALID_ARGUMENT: Result := 'KZQ_ERR_INVALID_ARGUMENT';
    KZQ_ERR_NOT_AN_EXPORT: Result := 'KZQ_ERR_NOT_AN_EXPORT';
  else
    Result := '0x' + Hex(code, 8);
  end;
end;

function KindName(kind: LongWord): string;
begin
  case kind of
    KZQ_ENTRY_KEY: Result := 'KZQ_ENTRY_KEY';
    KZQ_ENTRY_KEY_DELETION: Result := 'KZQ_ENTRY_KEY_DELETION';
    KZQ_ENTRY_VALUE: Result := 'KZQ_ENTRY_VALUE';
    KZQ_ENTRY_VALUE_DELETION: Result := 'KZQ_ENTRY_VALUE_DELETION';
    KZQ_ENTRY_MALFORMED: Result := 'KZQ_ENTRY_MALFORMED';
  else
    Result := IntToStr(kind);
  end;
end;

function RootName(root: LongWord): string;
begin
  case root of
    KZQ_ROOT_NONE: Result := '-';
    KZQ_ROOT_LOCAL_MACHINE: Result := 'HKEY_LOCAL_MACHINE';
    KZQ_ROOT_CURRENT_USER: Result := 'HKEY_CURRENT_USER';
    KZQ_ROOT_CLASSES_ROOT: Result := 'HKEY_CLASSES_ROOT';
    KZQ_ROOT_USERS: Result := 'HKEY_USERS';
    KZQ_ROOT_CURRENT_CONFIG: Result := 'HKEY_CURRENT_CONFIG';
    KZQ_ROOT_DYN_DATA: Result := 'HKEY_DYN_DATA';
  else
    Result := IntToStr(root);
  end;
end;

{ The flags that are set, in kzqdump's order, then any others as one hex number; "-" for none. }
function FlagNames(flags: LongWord): string;
const
  FlagBits: array[0..5] of LongWord = (KZQ_FLAG_NO_KEY, KZQ_FLAG_EDITOR_STOPS,
    KZQ_FLAG_EDITOR_OVERRUNS, KZQ_FLAG_ZERO_CHARACTER, KZQ_FLAG_FILE_ENDED, KZQ_FLAG_ODD_TEXT);
  FlagLabels: array[0..5] of string = ('KZQ_FLAG_NO_KEY', 'KZQ_FLAG_EDITOR_STOPS',
    'KZQ_FLAG_EDITOR_OVERRUNS', 'KZQ_FLAG_ZERO_CHARACTER', 'KZQ_FLAG_FILE_ENDED',
    'KZQ_FLAG_ODD_TEXT');
var
  i: Integer;
begin
  Result := '';
  for i := Low(FlagBits) to High(FlagBits) do
    if flags and FlagBits[i] <> 0 then
    begin
      if Result <> '' then
        Result := Result + '|';
      Result := Result + FlagLabels[i];
      flags := flags and not FlagBits[i];
    end;
  if flags <> 0 then
  begin
    if Result <> '' then
      Result := Result + '|';
    Result := Result + '0x' + Hex(flags, 8);
  end;
  if Result = '' then
    Result := '-';
end;

{ ---- One entry in kzqdump's text form. ---- }

function IsHighSurrogate(c: WideChar): Boolean;
begin
  Result := (c >= #$D800) and (c <= #$DBFF);
end;

function IsLowSurrogate(c: WideChar): Boolean;
begin
  Result := (c >= #$DC00) and (c <= #$DFFF);
end;

{ A text with the characters that a tab-separated line cannot show as they are escaped: below
  U+0020, U+007F to U+009F and '%' as %hh, a surrogate without its partner as %uhhhh. }
function Escaped(const text: string): string;
var
  i: Integer;
  c: WideChar;
begin
  Result := '';
  i := 1;
  while i <= Length(text) do
  begin
    c := text[i];
    if IsHighSurrogate(c) and (i < Length(text)) and IsLowSurrogate(text[i + 1]) then
    begin
      Result := Result + c + text[i + 1];
      Inc(i);
    end
    else if IsHighSurrogate(c) or IsLowSurrogate(c) then
      Result := Result + '%u' + Hex(Ord(c), 4)
    else if (c < #$20) or ((c >= #$7F) and (c < #$A0)) or (c = '%') then
      Result := Result + '%' + Hex(Ord(c), 2)
    else
      Result := Result + c;
    Inc(i);
  end;
end;

{ The data as "text:" and its text where KzqEntryText finds one, "hex:" and its bytes elsewhere. }
function DataField(const entry: TKzqRegEntry): string;
var
  text: string;
  bytes: TBytes;
  hexPairs: string;
  i: Integer;
begin
  if KzqEntryText(entry, text) then
  begin
    Result := 'text:' + Escaped(text);
    Exit;
  end;
  bytes := KzqEntryData(entry);
  SetLength(hexPairs, 2 * Length(bytes));
  for i := 0 to High(bytes) do
  begin
    hexPairs[2 * i + 1] := HexDigits[bytes[i] shr 4 + 1];
    hexPairs[2 * i + 2] := HexDigits[bytes[i] and $0F + 1];
  end;
  Result := 'hex:' + hexPairs;
end;

function EntryLine(const entry: TKzqRegEntry): string;
begin
  Result := KindName(entry.kind) + #9 + IntToStr(entry.line) + #9 + RootName(entry.root) + #9 +
    Escaped(KzqEntryPath(entry)) + #9 + Escaped(KzqEntryName(entry)) + #9 +
    IntToStr(entry.valueType) + #9 + DataField(entry) + #9 + FlagNames(entry.flags);
end;

{ ---- Files by UnicodeString paths. ---- }

function CopyFile(const source, target: string): Boolean;
var
  reader, writer: THandle;
  buffer: array[0..65535] of Byte;
  count: Integer;
begin
  Result := False;
  reader := FileOpen(source, fmOpenRead);
  if reader = THandle(-1) then
    Exit;
  writer := FileCreate(target);
  if writer <> THandle(-1) then
  begin
    Result := True;
    repeat
      count := FileRead(reader, buffer, SizeOf(buffer));
      if count < 0 then
        Result := False
      else if (count > 0) and (FileWrite(writer, buffer, count) <> count) then
        Result := False;
    until (count <= 0) or not Result;
    FileClose(writer);
  end;
  FileClose(reader);
end;

var
  folder: string; { FOLDER and the named folder in it }

procedure MakeFolder(const parent: string);
begin
  folder := parent + PathDelim + FolderName;
  if not CreateDir(folder) then
  begin
    WriteLn(ErrOutput, 'pascal_entry_host: the folder named in UTF-16 cannot be made');
    Halt(2);
  end;
end;

{ The path of the copy of file in the named folder, under its number. }
function CopyInto(const source: string; number: Integer): string;
begin
  Result := folder + PathDelim + IntToStr(number) + ' ' + CopyName + '.reg';
  if not CopyFile(source, Result) then
  begin
    WriteLn(ErrOutput, 'pascal_entry_host: ', source, ' cannot be copied into the named folder');
    Halt(2);
  end;
end;

{ ---- The modes. ---- }

function Dump(const source: string): Integer;
var
  regFile: PKzqRegFile;
  entry: TKzqRegEntry;
  code, closed: TKzqResult;
begin
  Result := 1;
  code := KZQRegFileOpenW(PWideChar(CopyInto(source, 1)), regFile);
  if code <> KZQ_SUCCESS then
  begin
    WriteLn(ErrOutput, 'pascal_entry_host: ', source, ': ', ResultName(code));
    Exit;
  end;
  KzqInitEntry(entry);
  code := KZQRegFileNext(regFile, entry);
  while code = KZQ_SUCCESS do
  begin
    PutLine(EntryLine(entry));
    code := KZQRegFileNext(regFile, entry);
  end;
  PutLine('end'#9 + ResultName(code));
  closed := KZQRegFileClose(regFile);
  if closed <> KZQ_SUCCESS then
    WriteLn(ErrOutput, 'pascal_entry_host: ', source, ': close: ', ResultName(closed))
  else if code = KZQ_END_OF_FILE then
    Result := 0;
end;

{ Both files at once: each round reads one entry from each file that is still open, and only
  then prints them, so that each entry is still whole after a call with the other handle. The
  first file is opened by its UTF-16 path, the second by its UTF-8 path. }
function Two(const first, second: string): Integer;
var
  files: array[1..2] of PKzqRegFile;
  entries: array[1..2] of TKzqRegEntry;
  results: array[1..2] of TKzqResult;
  utf8: UTF8String;
  f, open: Integer;
begin
  Result := 0;
  results[1] := KZQRegFileOpenW(PWideChar(CopyInto(first, 1)), files[1]);
  utf8 := UTF8Encode(CopyInto(second, 2));
  results[2] := KZQRegFileOpenUtf8(PAnsiChar(utf8), files[2]);
  for f := 1 to 2 do
  begin
    KzqInitEntry(entries[f]);
    if results[f] <> KZQ_SUCCESS then
    begin
      PutLine(IntToStr(f) + #9'open'#9 + ResultName(results[f]));
      Result := 1;
      files[f] := nil;
    end;
  end;
  repeat
    for f := 1 to 2 do
      if files[f] <> nil then
        results[f] := KZQRegFileNext(files[f], entries[f]);
    open := 0;
    for f := 1 to 2 do
      if files[f] <> nil then
        if results[f] = KZQ_SUCCESS then
        begin
          PutLine(IntToStr(f) + #9 + EntryLine(entries[f]));
          Inc(open);
        end
        else
        begin
          PutLine(IntToStr(f) + #9'end'#9 + ResultName(results[f]));
          if (results[f] <> KZQ_END_OF_FILE) or (KZQRegFileClose(files[f]) <> KZQ_SUCCESS) then
            Result := 1;
          files[f] := nil;
        end;
  until open = 0;
end;

procedure Step(const what: string; code: TKzqResult);
begin
  PutLine(what + #9 + ResultName(code));
end;

procedure Fact(const what: string; holds: Boolean);
begin
  if holds then
    PutLine(what + #9'yes')
  else
    PutLine(what + #9'no');
end;

{ Every failure that a host of the entry API can meet here, each named; see
  pascal_entry_failures.expected. }
procedure Failures(const notAnExport, anExport: string);
const
  Pattern = $A5;
var
  regFile, other, closedHandle: PKzqRegFile;
  entry, untouched: TKzqRegEntry;
  code: TKzqResult;
  count: Integer;
  missing: string;
begin
  KzqInitEntry(entry);
  Step('read with a nil handle', KZQRegFileNext(nil, entry));
  Step('close a nil handle', KZQRegFileClose(nil));
  Step('read with a handle that is none of the library''s',
    KZQRegFileNext(PKzqRegFile(@entry), entry));
  Step('close a handle that is none of the library''s', KZQRegFileClose(PKzqRegFile(@entry)));

  regFile := PKzqRegFile(@entry);
  Step('open an empty UTF-16 path', KZQRegFileOpenW(PWideChar(''), regFile));
  Fact('the handle is nil after it', regFile = nil);
  Step('open no UTF-16 path', KZQRegFileOpenW(nil, regFile));
  Step('open an empty UTF-8 path', KZQRegFileOpenUtf8(PAnsiChar(''), regFile));
  Step('open no UTF-8 path', KZQRegFileOpenUtf8(nil, regFile));
  missing := folder + PathDelim + CopyName + '.reg';
  regFile := PKzqRegFile(@entry);
  Step('open a missing file in the named folder', KZQRegFileOpenW(PWideChar(missing), regFile));
  Fact('the handle is nil after it', regFile = nil);
  regFile := PKzqRegFile(@entry);
  Step('open a file that is not an export',
    KZQRegFileOpenW(PWideChar(CopyInto(notAnExport, 1)), regFile));
  Fact('the handle is nil after it', regFile = nil);
  Step('open the named folder', KZQRegFileOpenW(PWideChar(folder), regFile));

  Step('open an export', KZQRegFileOpenW(PWideChar(CopyInto(anExport, 2)), regFile));
  { The entry that the library refuses is left as it was: every byte after size keeps the
    pattern. }
  FillChar(entry, SizeOf(entry), Pattern);
  entry.size := 0;
  untouched := entry;
  Step('read into an entry whose size is 0', KZQRegFileNext(regFile, entry));
  Fact('the entry is left as it was', CompareMem(@entry, @untouched, SizeOf(entry)));
  entry.size := SizeOf(entry) - 1;
  untouched := entry;
  Step('read into an entry one byte short', KZQRegFileNext(regFile, entry));
  Fact('the entry is left as it was', CompareMem(@entry, @untouched, SizeOf(entry)));
  KzqInitEntry(entry);
  count := 0;
  repeat
    code := KZQRegFileNext(regFile, entry);
    if code = KZQ_SUCCESS then
      Inc(count);
  until code <> KZQ_SUCCESS;
  Step('read every entry', code);
  Fact('an entry was read before the end', count > 0);
  Step('read after the end', KZQRegFileNext(regFile, entry));
  Step('close', KZQRegFileClose(regFile));
  Step('read with the closed handle', KZQRegFileNext(regFile, entry));
  Step('close it again', KZQRegFileClose(regFile));

  { A closed handle stays refused when another file takes its place in the library. }
  closedHandle := regFile;
  Step('open the export again', KZQRegFileOpenW(PWideChar(CopyInto(anExport, 3)), other));
  Step('read with the handle closed before', KZQRegFileNext(closedHandle, entry));
  Step('read with the new handle', KZQRegFileNext(other, entry));
  Step('close the new handle', KZQRegFileClose(other));
end;

{ The offset and the size of each field, by the field's name in kzqtools.h. }
procedure Layout;
var
  entry: TKzqRegEntry;

  procedure Field(const name: string; const field; size: Integer);
  begin
    PutLine(name + ' ' + IntToStr(NativeUInt(@field) - NativeUInt(@entry)) + ' ' +
      IntToStr(size));
  end;

begin
  Field('size', entry.size, SizeOf(entry.size));
  Field('kind', entry.kind, SizeOf(entry.kind));
  Field('root', entry.root, SizeOf(entry.root));
  Field('path', entry.path, SizeOf(entry.path));
  Field('pathLength', entry.pathLength, SizeOf(entry.pathLength));
  Field('name', entry.name, SizeOf(entry.name));
  Field('nameLength', entry.nameLength, SizeOf(entry.nameLength));
  Field('type', entry.valueType, SizeOf(entry.valueType));
  Field('data', entry.data, SizeOf(entry.data));
  Field('dataBytes', entry.dataBytes, SizeOf(entry.dataBytes));
  Field('line', entry.line, SizeOf(entry.line));
  Field('flags', entry.flags, SizeOf(entry.flags));
  PutLine('sizeof ' + IntToStr(SizeOf(TKzqRegEntry)));
end;

{ Takes the copies and the named folder away. }
procedure Clean;
var
  number: Integer;
begin
  for number := 1 to 3 do
    DeleteFile(folder + PathDelim + IntToStr(number) + ' ' + CopyName + '.reg');
  RemoveDir(folder);
end;

var
  status: Integer;
begin
{$IFDEF FPC}
  {$IFDEF UNIX}
  { The library names a UTF-16 path's file by its UTF-8 form; Free Pascal's file functions are
    made to do the same, whatever the locale says. }
  SetMultiByteFileSystemCodePage(CP_UTF8);
  SetMultiByteRTLFileSystemCodePage(CP_UTF8);
  {$ENDIF}
{$ENDIF}
  SetTextCodePage(Output, CP_UTF8);
  status := 2;
  if (ParamCount = 1) and (ParamStr(1) = '--layout') then
  begin
    Layout;
    Halt(0);
  end;
  if ParamCount >= 3 then
    MakeFolder(ParamStr(2));
  if (ParamCount = 3) and (ParamStr(1) = '--dump') then
    status := Dump(ParamStr(3))
  else if (ParamCount = 4) and (ParamStr(1) = '--two') then
    status := Two(ParamStr(3), ParamStr(4))
  else if (ParamCount = 4) and (ParamStr(1) = '--failures') then
  begin
    Failures(ParamStr(3), ParamStr(4));
    status := 0;
  end
  else
    WriteLn(ErrOutput, 'usage: pascal_entry_host --dump FOLDER FILE | --two FOLDER FILE1 FILE2',
      ' | --failures FOLDER NOT_AN_EXPORT EXPORT | --layout');
  if ParamCount >= 3 then
    Clean;
  Halt(status);
end.
