// kzqtools for .NET hosts (C#, or any .NET language through these classes): KzqRegFile reads an
// export through the entry API of kzqtools.h and hands out each entry as an object, with strings
// of exactly the export's UTF-16; Kzq declares the four functions of kzqtools.h once, with the
// marshalling that matches the C interface. kzqtools.h is the contract; this file says how it
// reads in .NET. The NuGet package Kzqtools ships it compiled, with its documentation; a host
// may also add the file itself to its project.
//
// What the four functions' declarations settle, each of them easy to get wrong by hand:
// - The calling convention is cdecl. .NET Framework takes StdCall by default, which leaves the
//   arguments on the stack after every call of a 32-bit host.
// - Texts are 8-bit, in the system's ANSI code page (UTF-8 on Linux), never UTF-16. The file
//   name goes as an ANSI string; every text the library writes arrives in a byte[] of the size
//   that the header names, and Kzq.Text() turns its bytes up to the zero byte into a string,
//   decoded from the ANSI code page by the system itself: Encoding.Default is that code page
//   on .NET Framework only, and UTF-8 on .NET Core and .NET 5 and later.
//   A StringBuilder or a short array would let the library write past its end.
// - isKey and byteCount are passed by reference: the library writes them, and leaves them as
//   they were when it does not return KZQ_SUCCESS.
// - The library must match the process: a 32-bit process needs the 32-bit kzqtools.dll, a
//   64-bit one the 64-bit kzqtools.dll, and an AnyCPU host runs as either.
//
// So the library is loaded by its full path, never found by a search that a file planted in
// the current folder or on the PATH could answer: before the first call, the library of the
// process's bitness is taken from the first of these that holds it: beside the assembly that
// holds this class (for a host that compiles this file, beside the program); the application's
// base folder; runtimes/RID/native below the first; runtimes/RID/native below the second (RID:
// win-x86 or win-x64; linux-x86 or linux-x64 for libkzqtools.so on Linux). The base folder
// counts because test runners and web hosts copy assemblies elsewhere before they load them
// (shadow copying), which moves the assembly's own location away from the program's files;
// .NET and the package's build rules put the library in the program's folder or below it in
// runtimes/. A file of the other bitness is passed over. Where no place holds the right one,
// every call throws a DllNotFoundException naming the bitness and every place.
using System;
using System.Collections.Generic;
using System.ComponentModel;
using System.IO;
using System.Runtime.InteropServices;
using System.Text;

/// <summary>
/// The four functions of kzqtools (registry export reading and the host's IPv4 address list),
/// their buffer sizes and result codes. The library of the process's bitness is loaded by its
/// full path before the first call: <c>kzqtools.dll</c> beside the assembly that holds this
/// class, or in the application's base folder, or in <c>runtimes\win-x86\native</c> or
/// <c>runtimes\win-x64\native</c> below either. The three reader functions share one file for
/// the whole process: call them from one thread at a time. <c>KzqRegFile</c> reads every
/// character of an export, of any length, through a handle of its own.
/// </summary>
public static class Kzq
{
    /// <summary>The most bytes that keyOrName and type receive, the zero byte included.</summary>
    public const int KZQ_TEXT_BYTES = 4095;
    /// <summary>The most bytes that data receives: 4096 bytes of a hex value and a zero byte.</summary>
    public const int KZQ_DATA_BYTES = 4097;
    /// <summary>The bytes of one address of the host list: 15 characters and a zero byte.</summary>
    public const int KZQ_ADDRESS_BYTES = 16;

    /// <summary>
    /// Set byteCount to this before each <see cref="KZQGetNextRegFileLine"/>: after a value, a
    /// changed number means that data holds that many bytes, an unchanged one that it holds a
    /// text. No hex value has that many bytes.
    /// </summary>
    public const uint KZQ_NO_BYTES = 0xFFFFFFFFu;

    /// <summary>The call did its work and wrote its results.</summary>
    public const uint KZQ_SUCCESS = 0x00000000u;
    /// <summary>The file cannot be opened for reading; no file is open now.</summary>
    public const uint KZQ_ERR_FILE_OPEN = 0x10000002u;
    /// <summary>A read failed before the end of the file, or no file is open.</summary>
    public const uint KZQ_ERR_FILE_READ = 0x10000005u;
    /// <summary>Windows Sockets did not start.</summary>
    public const uint KZQ_ERR_WINSOCK_STARTUP = 0x10000007u;
    /// <summary>Windows Sockets started with a version other than 1.1.</summary>
    public const uint KZQ_ERR_WINSOCK_VERSION = 0x10000008u;
    /// <summary>The local host's name was not obtained.</summary>
    public const uint KZQ_ERR_HOST_NAME = 0x10000009u;
    /// <summary>The local host's name did not resolve.</summary>
    public const uint KZQ_ERR_HOST_LOOKUP = 0x1000000Au;
    /// <summary>No memory to assemble a hex value.</summary>
    public const uint KZQ_ERR_NO_MEMORY = 0x1000000Cu;
    /// <summary>The file name is null or empty.</summary>
    public const uint KZQ_ERR_NO_FILE_NAME = 0x1000000Du;
    /// <summary>No file is open, or closing it failed.</summary>
    public const uint KZQ_ERR_FILE_CLOSE = 0x1000000Eu;
    /// <summary>The file holds no further entry: the normal end of a read loop.</summary>
    public const uint KZQ_END_OF_FILE = 0x1000000Fu;
    /// <summary>Entry API: the handle is null, closed, or none of this library's.</summary>
    public const uint KZQ_ERR_INVALID_HANDLE = 0x10000010u;
    /// <summary>Entry API: a null pointer, or an entry whose size is too small.</summary>
    public const uint KZQ_ERR_INVALID_ARGUMENT = 0x10000011u;
    /// <summary>Entry API: the file does not start with a registry export's header.</summary>
    public const uint KZQ_ERR_NOT_AN_EXPORT = 0x10000012u;

    /// <summary>
    /// Opens a registry export file for reading and makes it the file that
    /// <see cref="KZQGetNextRegFileLine"/> reads. A file opened before and not closed stays
    /// open, out of reach, until the process ends. A file that starts with FF FE is read as
    /// UTF-16LE and converted to the ANSI code page; a UTF-8 byte order mark is skipped.
    /// </summary>
    /// <param name="fileName">The file's path, passed in the ANSI code page.</param>
    /// <returns><see cref="KZQ_SUCCESS"/>; <see cref="KZQ_ERR_NO_FILE_NAME"/> for a null or
    /// empty name (an open file stays readable); <see cref="KZQ_ERR_FILE_OPEN"/> when the file
    /// cannot be opened (no file is open afterwards).</returns>
    /// <exception cref="DllNotFoundException">The library of the process's bitness is in
    /// none of the places that it is loaded from, or does not load.</exception>
    public static uint KZQOpenRegFileRead(string fileName)
    {
        return Functions().Open(fileName);
    }

    /// <summary>
    /// Delivers the next key or value of the open file. A line of more than 4094 characters
    /// arrives in pieces of at most 4094, except inside a hex value, which takes its lines whole.
    /// Nothing is written unless the result is <see cref="KZQ_SUCCESS"/>.
    /// </summary>
    /// <param name="isKey">1 for a key, 0 for a value.</param>
    /// <param name="keyOrName">Receives the key's path (a leading HKEY_LOCAL_MACHINE cut off) or
    /// the value's name; at least <see cref="KZQ_TEXT_BYTES"/> bytes.</param>
    /// <param name="data">Receives a string value's text, a dword as signed decimal text, or a
    /// hex value's bytes and a zero byte; at least <see cref="KZQ_DATA_BYTES"/> bytes.</param>
    /// <param name="type">Receives the type word (dword, hex, hex(2), ...), empty for keys and
    /// string values; at least <see cref="KZQ_TEXT_BYTES"/> bytes.</param>
    /// <param name="byteCount">The number of a hex value's bytes (at most 4096), 0 for a key; not
    /// written for any other entry (see <see cref="KZQ_NO_BYTES"/>).</param>
    /// <returns><see cref="KZQ_SUCCESS"/>; <see cref="KZQ_END_OF_FILE"/> at the end (and on
    /// every later call); <see cref="KZQ_ERR_FILE_READ"/> when a read fails or no file is open;
    /// <see cref="KZQ_ERR_NO_MEMORY"/> when a hex value cannot be assembled.</returns>
    /// <exception cref="ArgumentException">A buffer is null or shorter than its size: refused
    /// here, before the library could write past it.</exception>
    /// <exception cref="DllNotFoundException">The library of the process's bitness is in
    /// none of the places that it is loaded from, or does not load.</exception>
    public static uint KZQGetNextRegFileLine(ref int isKey, byte[] keyOrName, byte[] data,
                                             byte[] type, ref uint byteCount)
    {
        Require(keyOrName, KZQ_TEXT_BYTES, "keyOrName");
        Require(data, KZQ_DATA_BYTES, "data");
        Require(type, KZQ_TEXT_BYTES, "type");
        return Functions().Next(ref isKey, keyOrName, data, type, ref byteCount);
    }

    /// <summary>Closes the open file.</summary>
    /// <returns><see cref="KZQ_SUCCESS"/>; <see cref="KZQ_ERR_FILE_CLOSE"/> when no file is
    /// open (never opened, already closed, or the last open failed) or closing failed.</returns>
    /// <exception cref="DllNotFoundException">The library of the process's bitness is in
    /// none of the places that it is loaded from, or does not load.</exception>
    public static uint KZQCloseRegFile()
    {
        return Functions().Close();
    }

    /// <summary>
    /// Writes the host's IPv4 addresses as dotted-decimal texts, each with its zero byte, back
    /// to back, and one more zero byte that ends the list. It keeps no state and may run on any
    /// thread.
    /// </summary>
    /// <param name="ipList">Receives the list: <see cref="KZQ_ADDRESS_BYTES"/> for every address
    /// the machine may have and one byte more (new byte[KZQ_ADDRESS_BYTES * 64 + 1] holds 64
    /// addresses); null runs every step and writes nothing.</param>
    /// <returns><see cref="KZQ_SUCCESS"/> (the list may be empty);
    /// <see cref="KZQ_ERR_WINSOCK_STARTUP"/>, <see cref="KZQ_ERR_WINSOCK_VERSION"/>,
    /// <see cref="KZQ_ERR_HOST_NAME"/> or <see cref="KZQ_ERR_HOST_LOOKUP"/> when that step
    /// fails.</returns>
    /// <exception cref="DllNotFoundException">The library of the process's bitness is in
    /// none of the places that it is loaded from, or does not load.</exception>
    public static uint KZQGetHostIPList(byte[] ipList)
    {
        return Functions().HostList(ipList);
    }

    /// <summary>
    /// The text that a buffer holds up to its first zero byte, decoded as the library wrote it:
    /// from the system's ANSI code page on Windows, by the system's own conversion, under .NET
    /// Framework and .NET alike; from UTF-8 on Linux.
    /// </summary>
    /// <param name="buffer">A buffer that the library wrote.</param>
    /// <returns>The text before the first zero byte, or of the whole buffer if it has none.</returns>
    /// <exception cref="ArgumentNullException">buffer is null.</exception>
    public static string Text(byte[] buffer)
    {
        if (buffer == null)
            throw new ArgumentNullException("buffer");
        int length = TextLength(buffer);
        return KzqNative.Windows ? KzqNative.AnsiText(buffer, length)
                                 : Encoding.UTF8.GetString(buffer, 0, length);
    }

    /// <summary>
    /// The text that a buffer holds up to its first zero byte, in the given encoding. Note that
    /// <c>Encoding.Default</c> is the ANSI code page on .NET Framework only: on .NET Core and
    /// .NET 5 and later it is UTF-8, which mangles ANSI texts. <see cref="Text(byte[])"/> decodes
    /// them right on every run-time.
    /// </summary>
    /// <param name="buffer">A buffer that the library wrote.</param>
    /// <param name="encoding">The encoding of its text.</param>
    /// <returns>The text before the first zero byte, or of the whole buffer if it has none.</returns>
    public static string Text(byte[] buffer, Encoding encoding)
    {
        return encoding.GetString(buffer, 0, TextLength(buffer));
    }

    private static int TextLength(byte[] buffer)
    {
        int length = Array.IndexOf(buffer, (byte)0);
        return length < 0 ? buffer.Length : length;
    }

    private static void Require(byte[] buffer, int bytes, string name)
    {
        if (buffer == null || buffer.Length < bytes)
            throw new ArgumentException(name + " needs at least " + bytes + " bytes", name);
    }

    // The four functions as the loaded library has them: cdecl, 8-bit texts.
    [UnmanagedFunctionPointer(CallingConvention.Cdecl, CharSet = CharSet.Ansi,
                              BestFitMapping = false, ThrowOnUnmappableChar = true)]
    private delegate uint OpenFunction([MarshalAs(UnmanagedType.LPStr)] string fileName);

    [UnmanagedFunctionPointer(CallingConvention.Cdecl)]
    private delegate uint NextFunction(ref int isKey, [In, Out] byte[] keyOrName,
                                       [In, Out] byte[] data, [In, Out] byte[] type,
                                       ref uint byteCount);

    [UnmanagedFunctionPointer(CallingConvention.Cdecl)]
    private delegate uint CloseFunction();

    [UnmanagedFunctionPointer(CallingConvention.Cdecl)]
    private delegate uint HostListFunction([In, Out] byte[] ipList);

    private sealed class Library
    {
        public OpenFunction Open;
        public NextFunction Next;
        public CloseFunction Close;
        public HostListFunction HostList;
    }

    private static readonly object loading = new object();
    private static Library library;

    // The four functions, found in the library on the first call. A failed load is not
    // remembered, so a host that puts the library in place afterwards succeeds on its next call.
    private static Library Functions()
    {
        lock (loading)
        {
            if (library == null)
            {
                Library functions = new Library();
                functions.Open = KzqNative.Function<OpenFunction>("KZQOpenRegFileRead");
                functions.Next = KzqNative.Function<NextFunction>("KZQGetNextRegFileLine");
                functions.Close = KzqNative.Function<CloseFunction>("KZQCloseRegFile");
                functions.HostList = KzqNative.Function<HostListFunction>("KZQGetHostIPList");
                library = functions;
            }
            return library;
        }
    }
}

// The library of the process's bitness, loaded once by its full path, and its functions; the
// system's loader on Windows, the C library's dynamic loader elsewhere.
internal static class KzqNative
{
    private static readonly object loading = new object();
    private static IntPtr module;

    // The function of that name in the library, loaded on the first call. A failed load is not
    // remembered.
    public static T Function<T>(string name) where T : class
    {
        IntPtr loaded;
        lock (loading)
        {
            if (module == IntPtr.Zero)
                module = Load(LibraryPath());
            loaded = module;
        }
        IntPtr address = Windows ? GetProcAddress(loaded, name) : dlsym(loaded, name);
        if (address == IntPtr.Zero)
            throw new EntryPointNotFoundException("kzqtools: the library lacks " + name);
        return Marshal.GetDelegateForFunctionPointer(address, typeof(T)) as T;
    }

    // The full path of the library for this process: the first place that holds it with the
    // process's bitness, of the folders in order (the assembly's, then the application's base
    // folder) and then runtimes/RID/native below each.
    private static string LibraryPath()
    {
        int bits = IntPtr.Size * 8;
        string file = Windows ? "kzqtools.dll" : "libkzqtools.so";
        string rid = (Windows ? "win-" : "linux-") + (bits == 64 ? "x64" : "x86");
        string[] folders = Folders();
        string[] places = new string[folders.Length * 2];
        for (int i = 0; i < folders.Length; ++i)
        {
            places[i] = Path.Combine(folders[i], file);
            places[folders.Length + i] = Path.Combine(
                Path.Combine(Path.Combine(Path.Combine(folders[i], "runtimes"), rid), "native"),
                file);
        }
        string[] found = new string[places.Length];
        for (int i = 0; i < places.Length; ++i)
        {
            int fileBits = Bits(places[i]);
            if (fileBits == bits)
                return places[i];
            found[i] = places[i] + (fileBits < 0 ? " (not present)"
                                    : fileBits == 0 ? " (not an x86 library)"
                                    : " (the " + fileBits + "-bit library)");
        }
        throw new DllNotFoundException("kzqtools: this " + bits + "-bit process needs the " + bits
                                       + "-bit " + file + ", and found it in none of these places: "
                                       + string.Join(", ", found));
    }

    // The folder of the assembly that holds this class, and the application's base folder where
    // that is another: an assembly that a test runner or a web host copied away (shadow
    // copying) lies in a cache folder of their own, without the program's other files; one
    // loaded from bytes or bundled into one file has no folder at all, and a host that makes
    // its own application domain may give it no base folder. Each is a full path.
    private static string[] Folders()
    {
        string location = typeof(KzqNative).Assembly.Location;
        string baseFolder = AppDomain.CurrentDomain.BaseDirectory;
        string assembly = string.IsNullOrEmpty(location) ? null : Full(Path.GetDirectoryName(location));
        string application = string.IsNullOrEmpty(baseFolder) ? null : Full(baseFolder);
        // Never the current folder: whoever wrote a file there would be loaded.
        if (assembly == null && application == null)
            throw new DllNotFoundException("kzqtools: neither this assembly nor the application"
                                           + " has a folder to load the library from");
        if (assembly == null || application == null)
            return new string[] { assembly ?? application };
        bool same = string.Equals(assembly, application,
                                  Windows ? StringComparison.OrdinalIgnoreCase : StringComparison.Ordinal);
        return same ? new string[] { assembly } : new string[] { assembly, application };
    }

    // A folder's full path without a separator at its end (other than a root's own).
    private static string Full(string folder)
    {
        string full = Path.GetFullPath(folder);
        string root = Path.GetPathRoot(full);
        while (full.Length > root.Length && (full[full.Length - 1] == Path.DirectorySeparatorChar
                                             || full[full.Length - 1] == Path.AltDirectorySeparatorChar))
            full = full.Substring(0, full.Length - 1);
        return full;
    }

    public static readonly bool Windows = Environment.OSVersion.Platform == PlatformID.Win32NT;

    // The word size of the x86 library in a file: 32 or 64; 0 for a file of another
    // kind; -1 when there is no such file.
    private static int Bits(string path)
    {
        byte[] head = new byte[1024];
        int length;
        try
        {
            using (FileStream stream = File.OpenRead(path))
                length = stream.Read(head, 0, head.Length);
        }
        catch (IOException)
        {
            return -1;
        }
        catch (UnauthorizedAccessException)
        {
            return -1;
        }
        // ELF: the class byte, and the machine (3 for i386, 62 for x86-64).
        if (length >= 20 && head[0] == 0x7F && head[1] == (byte)'E' && head[2] == (byte)'L'
            && head[3] == (byte)'F')
        {
            int machine = head[18] | head[19] << 8;
            return head[4] == 1 && machine == 3 ? 32 : head[4] == 2 && machine == 62 ? 64 : 0;
        }
        // PE: the machine of the file header that the DOS header points to.
        if (length >= 64 && head[0] == (byte)'M' && head[1] == (byte)'Z')
        {
            int pe = BitConverter.ToInt32(head, 0x3C);
            if (pe > 0 && pe <= length - 6 && head[pe] == (byte)'P' && head[pe + 1] == (byte)'E'
                && head[pe + 2] == 0 && head[pe + 3] == 0)
            {
                int machine = head[pe + 4] | head[pe + 5] << 8;
                return machine == 0x014C ? 32 : machine == 0x8664 ? 64 : 0;
            }
        }
        return 0;
    }

    private static IntPtr Load(string path)
    {
        IntPtr loaded;
        string reason;
        if (Windows)
        {
            loaded = LoadLibraryW(path);
            reason = loaded == IntPtr.Zero
                ? new Win32Exception(Marshal.GetLastWin32Error()).Message : null;
        }
        else
        {
            loaded = dlopen(path, RTLD_NOW);
            reason = loaded == IntPtr.Zero ? Marshal.PtrToStringAnsi(dlerror()) : null;
        }
        if (loaded == IntPtr.Zero)
            throw new DllNotFoundException("kzqtools: " + path + " did not load: " + reason);
        return loaded;
    }

    // Bytes of the system's ANSI code page as the system itself converts them to UTF-16, which
    // is what the library's 8-bit texts are on Windows under every .NET.
    public static string AnsiText(byte[] bytes, int length)
    {
        if (length == 0)
            return "";
        int units = MultiByteToWideChar(CP_ACP, 0, bytes, length, null, 0);
        if (units <= 0)
            throw new Win32Exception(Marshal.GetLastWin32Error());
        char[] text = new char[units];
        units = MultiByteToWideChar(CP_ACP, 0, bytes, length, text, units);
        if (units <= 0)
            throw new Win32Exception(Marshal.GetLastWin32Error());
        return new string(text, 0, units);
    }

    // KERNEL32 is a known DLL: Windows maps its own copy, whatever lies beside the program.
    [DllImport("kernel32", CharSet = CharSet.Unicode, SetLastError = true)]
    private static extern IntPtr LoadLibraryW(string path);

    [DllImport("kernel32", CharSet = CharSet.Ansi, BestFitMapping = false)]
    private static extern IntPtr GetProcAddress(IntPtr module, string name);

    private const uint CP_ACP = 0;

    [DllImport("kernel32", CharSet = CharSet.Unicode, SetLastError = true)]
    private static extern int MultiByteToWideChar(uint codePage, uint flags, byte[] bytes,
                                                  int byteCount, [Out] char[] text, int textCount);

    private const int RTLD_NOW = 2;

    [DllImport("libdl.so.2")]
    private static extern IntPtr dlopen(string path, int flags);

    [DllImport("libdl.so.2")]
    private static extern IntPtr dlsym(IntPtr module, string name);

    [DllImport("libdl.so.2")]
    private static extern IntPtr dlerror();
}

/// <summary>What an entry of an export asks for (KZQ_ENTRY_... of kzqtools.h).</summary>
public enum KzqEntryKind : uint
{
    /// <summary>[root\path]: create (or open) the key; values follow.</summary>
    Key = 1,
    /// <summary>[-root\path]: delete the key with all below it.</summary>
    KeyDeletion = 2,
    /// <summary>Set the value <see cref="KzqRegEntry.Name"/> of the key.</summary>
    Value = 3,
    /// <summary>"name"=-: delete the value <see cref="KzqRegEntry.Name"/> of the key.</summary>
    ValueDeletion = 4,
    /// <summary>A line that the registry editor does not act on.</summary>
    Malformed = 5,
}

/// <summary>The root key of an entry (KZQ_ROOT_... of kzqtools.h).</summary>
public enum KzqRoot : uint
{
    /// <summary>The entry names no root: a malformed line.</summary>
    None = 0,
    /// <summary>HKEY_LOCAL_MACHINE.</summary>
    LocalMachine = 1,
    /// <summary>HKEY_CURRENT_USER.</summary>
    CurrentUser = 2,
    /// <summary>HKEY_CLASSES_ROOT.</summary>
    ClassesRoot = 3,
    /// <summary>HKEY_USERS.</summary>
    Users = 4,
    /// <summary>HKEY_CURRENT_CONFIG.</summary>
    CurrentConfig = 5,
    /// <summary>HKEY_DYN_DATA.</summary>
    DynData = 6,
}

/// <summary>
/// The registry type of a value, by the registry's own numbers (REG_...), which are also those
/// of Microsoft.Win32.RegistryValueKind: <c>(RegistryValueKind)(int)entry.Type</c> converts it
/// where that type is at hand (REG_NONE, 0, is its Unknown). hex(N): gives any number N, named
/// here or not.
/// </summary>
public enum KzqValueType : uint
{
    /// <summary>REG_NONE (hex(0):); also the type of every entry that is no value.</summary>
    None = 0,
    /// <summary>REG_SZ: a string, "text" or hex(1):.</summary>
    String = 1,
    /// <summary>REG_EXPAND_SZ: hex(2):.</summary>
    ExpandString = 2,
    /// <summary>REG_BINARY: hex:.</summary>
    Binary = 3,
    /// <summary>REG_DWORD: dword:, 4 bytes little-endian.</summary>
    DWord = 4,
    /// <summary>REG_DWORD_BIG_ENDIAN: hex(5):.</summary>
    DWordBigEndian = 5,
    /// <summary>REG_LINK: hex(6):.</summary>
    Link = 6,
    /// <summary>REG_MULTI_SZ: hex(7):.</summary>
    MultiString = 7,
    /// <summary>REG_RESOURCE_LIST: hex(8):.</summary>
    ResourceList = 8,
    /// <summary>REG_FULL_RESOURCE_DESCRIPTOR: hex(9):.</summary>
    FullResourceDescriptor = 9,
    /// <summary>REG_RESOURCE_REQUIREMENTS_LIST: hex(a):.</summary>
    ResourceRequirementsList = 10,
    /// <summary>REG_QWORD: hex(b):.</summary>
    QWord = 11,
}

/// <summary>What was irregular about an entry (KZQ_FLAG_... of kzqtools.h).</summary>
[Flags]
public enum KzqEntryFlags : uint
{
    /// <summary>Nothing.</summary>
    None = 0,
    /// <summary>A value line where no key is open: kind Malformed, nothing to write.</summary>
    NoKey = 0x0001,
    /// <summary>The registry editor ends its import at this entry, without acting on it.</summary>
    EditorStops = 0x0002,
    /// <summary>A zero character ended the text of one of the entry's lines; the rest of that
    /// line was not read.</summary>
    ZeroCharacter = 0x0004,
    /// <summary>The file ended where a hex value's next line was due; the value holds the bytes
    /// before.</summary>
    FileEnded = 0x0008,
    /// <summary>hex(1), hex(2) or hex(7) bytes of a UTF-16LE file that hold no whole number of
    /// code units: delivered as written, with no terminating zero added.</summary>
    OddText = 0x0010,
    /// <summary>String data that holds \0 or ends its line in a backslash (malformed): the
    /// registry editor reads on past its line's end; the 64-bit one ends its import there, the
    /// 32-bit one reads on with the next line.</summary>
    EditorOverruns = 0x0020,
}

/// <summary>
/// One entry of an export, as the registry editor imports it: every text exactly as the
/// export holds it, in UTF-16 (a surrogate without its partner included), of any length.
/// </summary>
public sealed class KzqRegEntry
{
    internal KzqRegEntry(KzqEntryKind kind, KzqRoot root, string path, string name,
                         KzqValueType type, byte[] data, uint line, KzqEntryFlags flags)
    {
        Kind = kind;
        Root = root;
        Path = path;
        Name = name;
        Type = type;
        this.data = data;
        Line = line;
        Flags = flags;
    }

    private readonly byte[] data;

    /// <summary>What the entry asks for.</summary>
    public KzqEntryKind Kind { get; private set; }
    /// <summary>The key's root, for a key, a key deletion, a value and a value deletion;
    /// <see cref="KzqRoot.None"/> for a malformed line.</summary>
    public KzqRoot Root { get; private set; }
    /// <summary>The key below the root ("" for the root itself), as RegCreateKeyExW and
    /// RegistryKey.CreateSubKey take it; for a value, its key's.</summary>
    public string Path { get; private set; }
    /// <summary>The value's name; "" for the default value and for keys.</summary>
    public string Name { get; private set; }
    /// <summary>The registry type: String for a string, DWord for dword:, Binary for hex:, N for
    /// hex(N):; None for entries that are no value.</summary>
    public KzqValueType Type { get; private set; }
    /// <summary>The line of the file where the entry starts, counted from 1.</summary>
    public uint Line { get; private set; }
    /// <summary>What was irregular about the entry.</summary>
    public KzqEntryFlags Flags { get; private set; }

    /// <summary>
    /// The value's bytes as RegSetValueExW takes them: a string in UTF-16LE with its terminating
    /// zero, a dword as 4 little-endian bytes, hex bytes as written (an 8-bit export's hex(1),
    /// hex(2) and hex(7) widened from the ANSI code page to UTF-16); empty for other entries.
    /// Each call gives a copy of its own.
    /// </summary>
    public byte[] GetData()
    {
        return (byte[])data.Clone();
    }

    /// <summary>The number of the value's bytes.</summary>
    public int DataLength
    {
        get { return data.Length; }
    }

    /// <summary>
    /// The text of a string type's data (String, ExpandString, MultiString) whose bytes are whole
    /// UTF-16 code units ending in a zero unit, that zero left out (a MultiString's texts stay
    /// joined by their zeros); null for any other data, which is to be taken as bytes.
    /// </summary>
    public string GetText()
    {
        bool stringType = Type == KzqValueType.String || Type == KzqValueType.ExpandString
                          || Type == KzqValueType.MultiString;
        int length = data.Length;
        if (!stringType || length < 2 || length % 2 != 0 || data[length - 2] != 0
            || data[length - 1] != 0)
            return null;
        char[] units = new char[length / 2 - 1];
        for (int i = 0; i < units.Length; ++i)
            units[i] = (char)(data[2 * i] | data[2 * i + 1] << 8);
        return new string(units);
    }
}

/// <summary>
/// A failure that the library reported, by its result code (<see cref="Kzq"/>'s KZQ_ERR_...
/// constants): the file could not be opened or read, is no registry export, or an entry did not
/// fit in memory.
/// </summary>
public class KzqException : IOException
{
    /// <summary>Makes the exception of a result code for a file.</summary>
    /// <param name="result">The library's result code.</param>
    /// <param name="path">The file's path.</param>
    public KzqException(uint result, string path)
        : base("kzqtools: " + path + ": " + ResultName(result))
    {
        Result = result;
        HResult = unchecked((int)result);
    }

    /// <summary>The library's result code, such as <see cref="Kzq.KZQ_ERR_FILE_OPEN"/>.</summary>
    public uint Result { get; private set; }

    /// <summary>The name of a result code as kzqtools.h has it, or its number in hex.</summary>
    /// <param name="result">A result code.</param>
    public static string ResultName(uint result)
    {
        switch (result)
        {
            case Kzq.KZQ_SUCCESS: return "KZQ_SUCCESS";
            case Kzq.KZQ_ERR_FILE_OPEN: return "KZQ_ERR_FILE_OPEN";
            case Kzq.KZQ_ERR_FILE_READ: return "KZQ_ERR_FILE_READ";
            case Kzq.KZQ_ERR_WINSOCK_STARTUP: return "KZQ_ERR_WINSOCK_STARTUP";
            case Kzq.KZQ_ERR_WINSOCK_VERSION: return "KZQ_ERR_WINSOCK_VERSION";
            case Kzq.KZQ_ERR_HOST_NAME: return "KZQ_ERR_HOST_NAME";
            case Kzq.KZQ_ERR_HOST_LOOKUP: return "KZQ_ERR_HOST_LOOKUP";
            case Kzq.KZQ_ERR_NO_MEMORY: return "KZQ_ERR_NO_MEMORY";
            case Kzq.KZQ_ERR_NO_FILE_NAME: return "KZQ_ERR_NO_FILE_NAME";
            case Kzq.KZQ_ERR_FILE_CLOSE: return "KZQ_ERR_FILE_CLOSE";
            case Kzq.KZQ_END_OF_FILE: return "KZQ_END_OF_FILE";
            case Kzq.KZQ_ERR_INVALID_HANDLE: return "KZQ_ERR_INVALID_HANDLE";
            case Kzq.KZQ_ERR_INVALID_ARGUMENT: return "KZQ_ERR_INVALID_ARGUMENT";
            case Kzq.KZQ_ERR_NOT_AN_EXPORT: return "KZQ_ERR_NOT_AN_EXPORT";
            default: return "0x" + result.ToString("X8");
        }
    }
}

/// <summary>
/// Reads a registry export through the library's entry API (KZQRegFileOpenW, KZQRegFileNext,
/// KZQRegFileClose): each key, deletion, value or malformed line as the registry editor imports
/// it, every character whole, of any length. Any number of files may be open at once; an
/// instance is used by one thread at a time.
/// </summary>
/// <remarks>
/// Failures are exceptions: a wrong argument an ArgumentException before the library is called,
/// a failure that the library reports a <see cref="KzqException"/> with its result code, and a
/// library that is missing a DllNotFoundException. The end of the file is no failure:
/// <see cref="Next"/> returns null there. The library's handle is held by a SafeHandle, so it
/// is closed exactly once: by <see cref="Dispose"/>, or by the finalizer of an instance that
/// was not disposed.
/// </remarks>
public sealed class KzqRegFile : IDisposable
{
    private readonly FileHandle handle;
    private readonly string path;

    /// <summary>
    /// Opens an export by its path, of any characters (handed to the library in UTF-16, which it
    /// converts to UTF-8 on Linux), and reads its header.
    /// </summary>
    /// <param name="path">The file's path.</param>
    /// <exception cref="ArgumentNullException">path is null.</exception>
    /// <exception cref="ArgumentException">path is empty or holds a zero character, which would
    /// cut it short and name another file.</exception>
    /// <exception cref="KzqException">The library did not open it: Result is
    /// <see cref="Kzq.KZQ_ERR_FILE_OPEN"/> (missing, no access, or a path that is no valid
    /// UTF-16 on Linux), <see cref="Kzq.KZQ_ERR_FILE_READ"/> (its header could not be read),
    /// <see cref="Kzq.KZQ_ERR_NOT_AN_EXPORT"/> (the registry editor would import nothing from it) or
    /// <see cref="Kzq.KZQ_ERR_NO_MEMORY"/>.</exception>
    /// <exception cref="DllNotFoundException">The library of the process's bitness is in none of
    /// the places that it is loaded from, or does not load.</exception>
    /// <exception cref="EntryPointNotFoundException">The library is of a version before the
    /// entry API.</exception>
    public KzqRegFile(string path)
    {
        if (path == null)
            throw new ArgumentNullException("path");
        if (path.Length == 0 || path.IndexOf('\0') >= 0)
            throw new ArgumentException("the path is empty or holds a zero character", "path");
        Library functions = Functions();
        this.path = path;
        // Made before the call, so that nothing between the library's open and the handle's
        // owner can fail and lose it; a finally block is not interrupted by Thread.Abort.
        handle = new FileHandle(functions.Close);
        uint result = 0;
        try
        {
        }
        finally
        {
            IntPtr file;
            result = functions.Open(path, out file);
            if (result == Kzq.KZQ_SUCCESS)
                handle.Own(file);
        }
        if (result != Kzq.KZQ_SUCCESS)
        {
            handle.Dispose();
            throw new KzqException(result, path);
        }
        next = functions.Next;
    }

    private readonly NextFunction next;
    private NativeEntry entry;

    /// <summary>The path that the file was opened by.</summary>
    public string Path
    {
        get { return path; }
    }

    /// <summary>
    /// The file's next entry; null at its end, and on every later call. Blank lines and comments
    /// give none.
    /// </summary>
    /// <exception cref="ObjectDisposedException">The file was closed.</exception>
    /// <exception cref="KzqException">Result is <see cref="Kzq.KZQ_ERR_FILE_READ"/> when a read
    /// failed (the entry being read and the rest of the file are lost), or
    /// <see cref="Kzq.KZQ_ERR_NO_MEMORY"/> when the entry does not fit in memory (the next call
    /// goes on after it).</exception>
    public KzqRegEntry Next()
    {
        bool added = false;
        try
        {
            // Holds the handle open while the library reads, whatever another thread disposes.
            handle.DangerousAddRef(ref added);
            entry.size = (uint)Marshal.SizeOf(typeof(NativeEntry));
            uint result = next(handle.DangerousGetHandle(), ref entry);
            if (result == Kzq.KZQ_END_OF_FILE)
                return null;
            if (result != Kzq.KZQ_SUCCESS)
                throw new KzqException(result, path);
            // The library's memory stays valid until the next call with this handle: copied now.
            if (entry.dataBytes > int.MaxValue)
                throw new KzqException(Kzq.KZQ_ERR_NO_MEMORY, path);
            byte[] data = new byte[entry.dataBytes];
            if (data.Length > 0)
                Marshal.Copy(entry.data, data, 0, data.Length);
            return new KzqRegEntry((KzqEntryKind)entry.kind, (KzqRoot)entry.root,
                                   Units(entry.path, entry.pathLength),
                                   Units(entry.name, entry.nameLength), (KzqValueType)entry.type,
                                   data, entry.line, (KzqEntryFlags)entry.flags);
        }
        catch (ObjectDisposedException)
        {
            throw new ObjectDisposedException("KzqRegFile", "kzqtools: " + path + " is closed");
        }
        finally
        {
            if (added)
                handle.DangerousRelease();
        }
    }

    /// <summary>Every entry from here to the file's end, read as the enumeration goes on.</summary>
    /// <exception cref="ObjectDisposedException">The file was closed.</exception>
    /// <exception cref="KzqException">As <see cref="Next"/>.</exception>
    public IEnumerable<KzqRegEntry> Entries()
    {
        for (KzqRegEntry read = Next(); read != null; read = Next())
            yield return read;
    }

    /// <summary>
    /// Closes the file and frees what the library holds for it. A second call does nothing. The
    /// library reports no failure to close that a reader could act on, so none is thrown.
    /// </summary>
    public void Dispose()
    {
        handle.Dispose();
    }

    // Exactly length UTF-16 units, whatever they are: zeros and lone surrogates are kept.
    private static string Units(IntPtr text, uint length)
    {
        if (length == 0)
            return "";
        if (length > int.MaxValue)
            throw new OutOfMemoryException("kzqtools: a text of " + length + " UTF-16 units");
        return Marshal.PtrToStringUni(text, (int)length);
    }

    // KZQRegEntry of kzqtools.h, field for field: sequential layout pads it as C does, on
    // 32-bit and 64-bit processes alike.
    [StructLayout(LayoutKind.Sequential)]
    private struct NativeEntry
    {
        public uint size;
        public uint kind;
        public uint root;
        public IntPtr path;
        public uint pathLength;
        public IntPtr name;
        public uint nameLength;
        public uint type;
        public IntPtr data;
        public uint dataBytes;
        public uint line;
        public uint flags;
    }

    // The library's handle of an open file, closed once, when disposed or finalized.
    private sealed class FileHandle : SafeHandle
    {
        private readonly CloseFunction close;

        public FileHandle(CloseFunction close)
            : base(IntPtr.Zero, true)
        {
            this.close = close;
        }

        public override bool IsInvalid
        {
            get { return handle == IntPtr.Zero; }
        }

        public void Own(IntPtr file)
        {
            SetHandle(file);
        }

        // KZQ_ERR_FILE_CLOSE still frees the handle: it is gone either way.
        protected override bool ReleaseHandle()
        {
            uint result = close(handle);
            return result == Kzq.KZQ_SUCCESS || result == Kzq.KZQ_ERR_FILE_CLOSE;
        }
    }

    // The entry API's functions as the loaded library has them: cdecl, paths in UTF-16.
    [UnmanagedFunctionPointer(CallingConvention.Cdecl)]
    private delegate uint OpenFunction([MarshalAs(UnmanagedType.LPWStr)] string path,
                                       out IntPtr file);

    [UnmanagedFunctionPointer(CallingConvention.Cdecl)]
    private delegate uint NextFunction(IntPtr file, ref NativeEntry entry);

    [UnmanagedFunctionPointer(CallingConvention.Cdecl)]
    private delegate uint CloseFunction(IntPtr file);

    private sealed class Library
    {
        public OpenFunction Open;
        public NextFunction Next;
        public CloseFunction Close;
    }

    private static readonly object loading = new object();
    private static Library library;

    // The functions, found in the library on the first open; a failed load is not remembered.
    private static Library Functions()
    {
        lock (loading)
        {
            if (library == null)
            {
                Library functions = new Library();
                functions.Open = KzqNative.Function<OpenFunction>("KZQRegFileOpenW");
                functions.Next = KzqNative.Function<NextFunction>("KZQRegFileNext");
                functions.Close = KzqNative.Function<CloseFunction>("KZQRegFileClose");
                library = functions;
            }
            return library;
        }
    }
}
