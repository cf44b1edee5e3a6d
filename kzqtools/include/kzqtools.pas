{
  kzqtools for Delphi and Free Pascal hosts: the four functions of kzqtools.h, declared once with
  the types and the calling convention of the C interface. kzqtools.h is the contract; this unit
  says how it reads in Pascal. Add the unit to the host's project and use it: uses kzqtools;

  What these declarations settle, each of them easy to get wrong by hand:
  - The calling convention is cdecl. Delphi's default, register, passes arguments in registers
    that the library never reads.
  - Texts are 8-bit (AnsiChar), in the system's ANSI code page (UTF-8 on Linux), never the
    UTF-16 of Delphi 2009's string. Each buffer that the library writes is a fixed array of the
    size that the header names, passed by reference: a smaller buffer does not compile.
  - isKey and byteCount are passed by reference (var): the library writes them, and leaves them
    as they were when it does not return KZQ_SUCCESS.
  - A 32-bit host needs the 32-bit kzqtools.dll, a 64-bit host the 64-bit one.

  The library is kzqtools.dll on Windows, loaded when the host starts; libkzqtools.so elsewhere.
}
unit kzqtools;

{$IFDEF FPC}
  {$MODE DELPHI}
{$ENDIF}

interface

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
  KZQ_ERR_NO_MEMORY = LongWord($1000000C);       { no memory to assemble a hex value }
  KZQ_ERR_NO_FILE_NAME = LongWord($1000000D);    { the file name is null or empty }
  KZQ_ERR_FILE_CLOSE = LongWord($1000000E);      { no file is open, or closing it failed }
  KZQ_END_OF_FILE = LongWord($1000000F);         { no further entry: the normal end of a read loop }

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

implementation

end.
