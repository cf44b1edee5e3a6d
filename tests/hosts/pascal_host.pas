{
  A Delphi / Free Pascal host written with the shipped unit (kzqtools.pas) alone: it reads the
  export named on its command line and prints every entry in kzqdump's text form, so that its
  output can be compared with kzqdump's expected dumps. Exit status 0 at the end of the file, 1
  on any other result. With --failures it makes each failure that a host can meet and names each
  call's result instead.
}
program pascal_host;

{$IFDEF FPC}
  {$MODE DELPHI}
{$ENDIF}
{$IFDEF MSWINDOWS}
  {$APPTYPE CONSOLE}
{$ENDIF}

uses
  SysUtils, kzqtools;

var
  keyOrName, typeWord: TKzqText;
  data: TKzqData;
  line: AnsiString;

{ Control bytes, bytes from $7F and '%' become %hh, as kzqdump writes them. }
procedure PutEscaped(const text: array of AnsiChar);
var
  i: Integer;
begin
  i := 0;
  while (i <= High(text)) and (text[i] <> #0) do
  begin
    if (Ord(text[i]) < $20) or (Ord(text[i]) >= $7F) or (text[i] = '%') then
      line := line + '%' + AnsiString(LowerCase(IntToHex(Ord(text[i]), 2)))
    else
      line := line + text[i];
    Inc(i);
  end;
end;

procedure EndLine;
begin
  Write(line, #10);
  line := '';
end;

{ The name of a result, by the constants of kzqtools.pas. }
function ResultName(code: TKzqResult): AnsiString;
begin
  case code of
    KZQ_SUCCESS: ResultName := 'KZQ_SUCCESS';
    KZQ_ERR_FILE_OPEN: ResultName := 'KZQ_ERR_FILE_OPEN';
    KZQ_ERR_FILE_READ: ResultName := 'KZQ_ERR_FILE_READ';
    KZQ_ERR_WINSOCK_STARTUP: ResultName := 'KZQ_ERR_WINSOCK_STARTUP';
    KZQ_ERR_WINSOCK_VERSION: ResultName := 'KZQ_ERR_WINSOCK_VERSION';
    KZQ_ERR_HOST_NAME: ResultName := 'KZQ_ERR_HOST_NAME';
    KZQ_ERR_HOST_LOOKUP: ResultName := 'KZQ_ERR_HOST_LOOKUP';
    KZQ_ERR_NO_MEMORY: ResultName := 'KZQ_ERR_NO_MEMORY';
    KZQ_ERR_NO_FILE_NAME: ResultName := 'KZQ_ERR_NO_FILE_NAME';
    KZQ_ERR_FILE_CLOSE: ResultName := 'KZQ_ERR_FILE_CLOSE';
    KZQ_END_OF_FILE: ResultName := 'KZQ_END_OF_FILE';
  else
    ResultName := '0x' + AnsiString(IntToHex(code, 8));
  end;
end;

procedure Step(const what: AnsiString; code: TKzqResult);
begin
  line := what + #9 + ResultName(code);
  EndLine;
end;

{ Every failure that a host can meet here, each named (see failure_codes.sh). }
procedure Failures(const missing, folder, empty: AnsiString);
var
  addresses: TKzqAddressList;
  isKey: LongInt;
  byteCount: LongWord;
begin
  isKey := 0;
  byteCount := KZQ_NO_BYTES;
  Step('close before any open', KZQCloseRegFile);
  Step('read before any open', KZQGetNextRegFileLine(isKey, keyOrName, data, typeWord, byteCount));
  Step('open with an empty name', KZQOpenRegFileRead(''));
  Step('open with no name', KZQOpenRegFileRead(nil));
  Step('open a missing file', KZQOpenRegFileRead(PAnsiChar(missing)));
  Step('read after the failed open',
    KZQGetNextRegFileLine(isKey, keyOrName, data, typeWord, byteCount));
  Step('close after the failed open', KZQCloseRegFile);
  Step('open a folder', KZQOpenRegFileRead(PAnsiChar(folder)));
  Step('read the folder', KZQGetNextRegFileLine(isKey, keyOrName, data, typeWord, byteCount));
  Step('close the folder', KZQCloseRegFile);
  Step('open a file without entries', KZQOpenRegFileRead(PAnsiChar(empty)));
  Step('read it', KZQGetNextRegFileLine(isKey, keyOrName, data, typeWord, byteCount));
  Step('close it', KZQCloseRegFile);
  Step('close it again', KZQCloseRegFile);
  Step('read after the close', KZQGetNextRegFileLine(isKey, keyOrName, data, typeWord, byteCount));
  Step('host list', KZQGetHostIPList(addresses));
end;

var
  result: TKzqResult;
  isKey: LongInt;
  byteCount, i: LongWord;
begin
  line := '';
  if (ParamCount = 4) and (ParamStr(1) = '--failures') then
  begin
    Failures(AnsiString(ParamStr(2)), AnsiString(ParamStr(3)), AnsiString(ParamStr(4)));
    Halt(0);
  end;
  if ParamCount <> 1 then
  begin
    WriteLn(ErrOutput, 'usage: pascal_host FILE | pascal_host --failures MISSING FOLDER EMPTY');
    Halt(2);
  end;
  result := KZQOpenRegFileRead(PAnsiChar(AnsiString(ParamStr(1))));
  while result = KZQ_SUCCESS do
  begin
    isKey := 0;
    byteCount := KZQ_NO_BYTES; { written only for keys and hex values }
    result := KZQGetNextRegFileLine(isKey, keyOrName, data, typeWord, byteCount);
    if result <> KZQ_SUCCESS then
      Break;
    if isKey <> 0 then
    begin
      line := 'key'#9;
      PutEscaped(keyOrName);
    end
    else
    begin
      line := 'value'#9;
      PutEscaped(keyOrName);
      line := line + #9;
      PutEscaped(typeWord);
      if byteCount <> KZQ_NO_BYTES then
      begin
        line := line + #9'bytes'#9 + AnsiString(IntToStr(byteCount)) + #9;
        if byteCount > 0 then
          for i := 0 to byteCount - 1 do
            line := line + AnsiString(LowerCase(IntToHex(Ord(data[i]), 2)));
      end
      else
      begin
        line := line + #9'text'#9;
        PutEscaped(data);
      end;
    end;
    EndLine;
  end;
  if result = KZQ_END_OF_FILE then
    line := 'end'#9'KZQ_END_OF_FILE'
  else
    line := 'end'#9'0x' + AnsiString(IntToHex(result, 8));
  EndLine;
  KZQCloseRegFile;
  if result <> KZQ_END_OF_FILE then
    Halt(1);
end.
