{
  A Delphi / Free Pascal host written with the shipped unit (kzqtools.pas) alone: it reads the
  export named on its command line and prints every entry in kzqdump's text form, so that its
  output can be compared with kzqdump's expected dumps. Exit status 0 at the end of the file, 1
  on any other result.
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

var
  result: TKzqResult;
  isKey: LongInt;
  byteCount, i: LongWord;
begin
  if ParamCount <> 1 then
  begin
    WriteLn(ErrOutput, 'usage: pascal_host FILE');
    Halt(2);
  end;
  line := '';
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
