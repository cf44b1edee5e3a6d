// kzqtools for .NET hosts (C#, or any .NET language through this class): the four functions of
// kzqtools.h, declared once with the marshalling that matches the C interface. kzqtools.h is
// the contract; this file says how it reads in .NET. The NuGet package Kzqtools ships it
// compiled, with its documentation; a host may also add the file itself to its project.
//
// What these declarations settle, each of them easy to get wrong by hand:
// - The calling convention is cdecl. .NET Framework takes StdCall by default, which leaves the
//   arguments on the stack after every call of a 32-bit host.
// - Texts are 8-bit, in the system's ANSI code page (UTF-8 on Linux), never UTF-16. The file
//   name goes as an ANSI string; every text the library writes arrives in a byte[] of the size
//   that the header names, and Kzq.Text() turns its bytes up to the zero byte into a string.
//   A StringBuilder or a short array would let the library write past its end.
// - isKey and byteCount are passed by reference: the library writes them, and leaves them as
//   they were when it does not return KZQ_SUCCESS.
// - The library must match the process: a 32-bit process needs the 32-bit kzqtools.dll, a
//   64-bit one the 64-bit kzqtools.dll, and an AnyCPU host runs as either.
//
// So the library is loaded by its full path, never found by a search that a file planted in
// the current folder or on the PATH could answer: before the first call, the library of the
// process's bitness is taken from beside the assembly that holds this class (for a host that
// compiles this file, beside the program), or else from runtimes/RID/native below that folder,
// where .NET and the package's build rules put it (RID: win-x86 or win-x64; linux-x86 or
// linux-x64 for libkzqtools.so on Linux). A file of the other bitness is passed over. Where
// neither place holds the right one, every call throws a DllNotFoundException naming the
// bitness and both paths.
using System;
using System.ComponentModel;
using System.IO;
using System.Runtime.InteropServices;
using System.Text;

/// <summary>
/// The four functions of kzqtools (registry export reading and the host's IPv4 address list),
/// their buffer sizes and result codes. The library of the process's bitness is loaded by its
/// full path before the first call: <c>kzqtools.dll</c> beside the assembly that holds this
/// class, or else in <c>runtimes\win-x86\native</c> or <c>runtimes\win-x64\native</c> below it.
/// The three reader functions share one file for the whole process: call them from one thread
/// at a time.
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
    /// neither place that it is loaded from, or does not load.</exception>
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
    /// neither place that it is loaded from, or does not load.</exception>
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
    /// neither place that it is loaded from, or does not load.</exception>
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
    /// neither place that it is loaded from, or does not load.</exception>
    public static uint KZQGetHostIPList(byte[] ipList)
    {
        return Functions().HostList(ipList);
    }

    /// <summary>
    /// The text that a buffer holds up to its first zero byte, in the given encoding: the ANSI
    /// code page's on Windows (Encoding.Default on .NET Framework), UTF-8 on Linux.
    /// </summary>
    /// <param name="buffer">A buffer that the library wrote.</param>
    /// <param name="encoding">The encoding of its text.</param>
    /// <returns>The text before the first zero byte, or of the whole buffer if it has none.</returns>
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

    // The library's functions, loaded on the first call. A failed load is not remembered, so a
    // host that puts the library in place afterwards succeeds on its next call.
    private static Library Functions()
    {
        lock (loading)
        {
            if (library == null)
            {
                IntPtr module = NativeModule.Load(LibraryPath());
                Library functions = new Library();
                functions.Open = NativeModule.Function<OpenFunction>(module, "KZQOpenRegFileRead");
                functions.Next = NativeModule.Function<NextFunction>(module, "KZQGetNextRegFileLine");
                functions.Close = NativeModule.Function<CloseFunction>(module, "KZQCloseRegFile");
                functions.HostList = NativeModule.Function<HostListFunction>(module, "KZQGetHostIPList");
                library = functions;
            }
            return library;
        }
    }

    // The full path of the library for this process: beside the assembly, else in
    // runtimes/RID/native below it, each taken only when it is of the process's bitness.
    private static string LibraryPath()
    {
        int bits = IntPtr.Size * 8;
        string file = NativeModule.Windows ? "kzqtools.dll" : "libkzqtools.so";
        string rid = (NativeModule.Windows ? "win-" : "linux-") + (bits == 64 ? "x64" : "x86");
        string folder = AssemblyFolder();
        string[] places = {
            Path.Combine(folder, file),
            Path.Combine(Path.Combine(Path.Combine(Path.Combine(folder, "runtimes"), rid), "native"), file),
        };
        string[] found = new string[places.Length];
        for (int i = 0; i < places.Length; ++i)
        {
            int fileBits = NativeModule.Bits(places[i]);
            if (fileBits == bits)
                return places[i];
            found[i] = places[i] + (fileBits < 0 ? " (not present)"
                                    : fileBits == 0 ? " (not an x86 library)"
                                    : " (the " + fileBits + "-bit library)");
        }
        throw new DllNotFoundException("kzqtools: this " + bits + "-bit process needs the " + bits
                                       + "-bit " + file + ", and found it in neither place: "
                                       + string.Join(", ", found));
    }

    // The folder of the assembly that holds this class; where that has no file (an assembly
    // loaded from bytes or bundled into one file), the application's base folder.
    private static string AssemblyFolder()
    {
        string location = typeof(Kzq).Assembly.Location;
        if (string.IsNullOrEmpty(location))
            return AppDomain.CurrentDomain.BaseDirectory;
        return Path.GetDirectoryName(location);
    }

    // Loading a library by its full path and finding its functions: the system's loader on
    // Windows, the C library's dynamic loader elsewhere.
    private static class NativeModule
    {
        public static readonly bool Windows = Environment.OSVersion.Platform == PlatformID.Win32NT;

        // The word size of the x86 library in a file: 32 or 64; 0 for a file of another
        // kind; -1 when there is no such file.
        public static int Bits(string path)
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

        public static IntPtr Load(string path)
        {
            IntPtr module;
            string reason;
            if (Windows)
            {
                module = LoadLibraryW(path);
                reason = module == IntPtr.Zero
                    ? new Win32Exception(Marshal.GetLastWin32Error()).Message : null;
            }
            else
            {
                module = dlopen(path, RTLD_NOW);
                reason = module == IntPtr.Zero ? Marshal.PtrToStringAnsi(dlerror()) : null;
            }
            if (module == IntPtr.Zero)
                throw new DllNotFoundException("kzqtools: " + path + " did not load: " + reason);
            return module;
        }

        public static T Function<T>(IntPtr module, string name) where T : class
        {
            IntPtr address = Windows ? GetProcAddress(module, name) : dlsym(module, name);
            if (address == IntPtr.Zero)
                throw new EntryPointNotFoundException("kzqtools: the library lacks " + name);
            return Marshal.GetDelegateForFunctionPointer(address, typeof(T)) as T;
        }

        // KERNEL32 is a known DLL: Windows maps its own copy, whatever lies beside the program.
        [DllImport("kernel32", CharSet = CharSet.Unicode, SetLastError = true)]
        private static extern IntPtr LoadLibraryW(string path);

        [DllImport("kernel32", CharSet = CharSet.Ansi, BestFitMapping = false)]
        private static extern IntPtr GetProcAddress(IntPtr module, string name);

        private const int RTLD_NOW = 2;

        [DllImport("libdl.so.2")]
        private static extern IntPtr dlopen(string path, int flags);

        [DllImport("libdl.so.2")]
        private static extern IntPtr dlsym(IntPtr module, string name);

        [DllImport("libdl.so.2")]
        private static extern IntPtr dlerror();
    }
}
