// kzqtools for .NET hosts (C#, or any .NET language through this class): the four functions of
// kzqtools.h, declared once with the marshalling that matches the C interface. kzqtools.h is
// the contract; this file says how it reads in .NET. Add the file to the host's project.
//
// What these declarations settle, each of them easy to get wrong by hand:
// - The calling convention is cdecl. DllImport's default on .NET Framework is StdCall, which
//   leaves the arguments on the stack after every call of a 32-bit host.
// - Texts are 8-bit, in the system's ANSI code page (UTF-8 on Linux), never UTF-16. The file
//   name goes as an ANSI string; every text the library writes arrives in a byte[] of the size
//   that the header names, and Kzq.Text() turns its bytes up to the zero byte into a string.
//   A StringBuilder or a short array would let the library write past its end.
// - isKey and byteCount are passed by reference: the library writes them, and leaves them as
//   they were when it does not return KZQ_SUCCESS.
// - A 32-bit host process needs the 32-bit kzqtools.dll, a 64-bit one the 64-bit kzqtools.dll;
//   an AnyCPU host takes the one that matches the process it runs in.
//
// The library is named "kzqtools": kzqtools.dll on Windows, found beside the host's executable
// or on the search path; libkzqtools.so elsewhere (Mono finds it through LD_LIBRARY_PATH).
using System;
using System.Runtime.InteropServices;
using System.Text;

public static class Kzq
{
    public const string Library = "kzqtools";

    // The most bytes that each buffer receives, its zero byte included (see kzqtools.h).
    public const int KZQ_TEXT_BYTES = 4095;    // keyOrName and type
    public const int KZQ_DATA_BYTES = 4097;    // data
    public const int KZQ_ADDRESS_BYTES = 16;   // one address of the host list

    // Set byteCount to this before each KZQGetNextRegFileLine: after a value, a changed number
    // means that data holds that many bytes, an unchanged one that it holds a text.
    public const uint KZQ_NO_BYTES = 0xFFFFFFFFu;

    public const uint KZQ_SUCCESS = 0x00000000u;             // the call did its work and wrote its results
    public const uint KZQ_ERR_FILE_OPEN = 0x10000002u;       // the file cannot be opened; no file is open now
    public const uint KZQ_ERR_FILE_READ = 0x10000005u;       // a read failed before the end, or no file is open
    public const uint KZQ_ERR_WINSOCK_STARTUP = 0x10000007u; // Windows Sockets did not start
    public const uint KZQ_ERR_WINSOCK_VERSION = 0x10000008u; // Windows Sockets started with a version other than 1.1
    public const uint KZQ_ERR_HOST_NAME = 0x10000009u;       // the local host's name was not obtained
    public const uint KZQ_ERR_HOST_LOOKUP = 0x1000000Au;     // the local host's name did not resolve
    public const uint KZQ_ERR_NO_MEMORY = 0x1000000Cu;       // no memory to assemble a hex value
    public const uint KZQ_ERR_NO_FILE_NAME = 0x1000000Du;    // the file name is null or empty
    public const uint KZQ_ERR_FILE_CLOSE = 0x1000000Eu;      // no file is open, or closing it failed
    public const uint KZQ_END_OF_FILE = 0x1000000Fu;         // no further entry: the normal end of a read loop

    // Opens a registry export for reading (the name in the ANSI code page).
    [DllImport(Library, EntryPoint = "KZQOpenRegFileRead", CallingConvention = CallingConvention.Cdecl,
               CharSet = CharSet.Ansi, BestFitMapping = false, ThrowOnUnmappableChar = true)]
    public static extern uint KZQOpenRegFileRead([MarshalAs(UnmanagedType.LPStr)] string fileName);

    [DllImport(Library, EntryPoint = "KZQGetNextRegFileLine", CallingConvention = CallingConvention.Cdecl)]
    private static extern uint GetNextRegFileLine(ref int isKey, [In, Out] byte[] keyOrName,
                                                  [In, Out] byte[] data, [In, Out] byte[] type,
                                                  ref uint byteCount);

    // Delivers the next key or value. keyOrName and type take KZQ_TEXT_BYTES bytes, data
    // KZQ_DATA_BYTES: a shorter array is refused here, before the library could write past it.
    public static uint KZQGetNextRegFileLine(ref int isKey, byte[] keyOrName, byte[] data,
                                             byte[] type, ref uint byteCount)
    {
        Require(keyOrName, KZQ_TEXT_BYTES, "keyOrName");
        Require(data, KZQ_DATA_BYTES, "data");
        Require(type, KZQ_TEXT_BYTES, "type");
        return GetNextRegFileLine(ref isKey, keyOrName, data, type, ref byteCount);
    }

    [DllImport(Library, EntryPoint = "KZQCloseRegFile", CallingConvention = CallingConvention.Cdecl)]
    public static extern uint KZQCloseRegFile();

    // Writes the host's IPv4 addresses, each a zero-terminated text, and one more zero byte.
    // The array needs KZQ_ADDRESS_BYTES for every address the machine may have, and one byte
    // more: new byte[KZQ_ADDRESS_BYTES * 64 + 1] holds 64 addresses.
    [DllImport(Library, EntryPoint = "KZQGetHostIPList", CallingConvention = CallingConvention.Cdecl)]
    public static extern uint KZQGetHostIPList([In, Out] byte[] ipList);

    // The text that a buffer holds up to its first zero byte, in the given encoding: the ANSI
    // code page's on Windows (Encoding.Default on .NET Framework), UTF-8 on Linux.
    public static string Text(byte[] buffer, Encoding encoding)
    {
        int length = Array.IndexOf(buffer, (byte)0);
        return encoding.GetString(buffer, 0, length < 0 ? buffer.Length : length);
    }

    private static void Require(byte[] buffer, int bytes, string name)
    {
        if (buffer == null || buffer.Length < bytes)
            throw new ArgumentException(name + " needs at least " + bytes + " bytes", name);
    }
}
