// A .NET host of the entry API written with the shipped declarations (kzqtools.cs) alone, as a
// host reads an export through KzqRegFile: it prints every entry of the export named on its
// command line in the form of kzqdump --entries, so that the two can be compared, and ends
// with status 0 at the end of the file, 1 on a failure (named on standard error). With
// --failures it makes each failure that a host of the reader can meet and names what each step
// gave instead.
using System;
using System.Collections.Generic;
using System.IO;
using System.Text;
using System.Threading;

public static class CSharpEntryHost
{
    private static readonly Stream output = Console.OpenStandardOutput();

    private static void PrintLine(string text)
    {
        byte[] bytes = Encoding.UTF8.GetBytes(text + "\n");
        output.Write(bytes, 0, bytes.Length);
    }

    // kzqdump's text form: a character below U+0020, from U+007F to U+009F, and '%' as %hh, a
    // surrogate without its partner as %uhhhh; every other character as it is.
    private static string Escaped(string text)
    {
        StringBuilder escaped = new StringBuilder();
        for (int i = 0; i < text.Length; ++i)
        {
            char c = text[i];
            if (char.IsHighSurrogate(c) && i + 1 < text.Length && char.IsLowSurrogate(text[i + 1]))
            {
                escaped.Append(c).Append(text[++i]);
            }
            else if (char.IsSurrogate(c))
            {
                escaped.Append("%u").Append(((int)c).ToString("x4"));
            }
            else if (c < 0x20 || (c >= 0x7F && c < 0xA0) || c == '%')
            {
                escaped.Append('%').Append(((int)c).ToString("x2"));
            }
            else
            {
                escaped.Append(c);
            }
        }
        return escaped.ToString();
    }

    private static readonly KeyValuePair<KzqEntryFlags, string>[] flagNames = {
        new KeyValuePair<KzqEntryFlags, string>(KzqEntryFlags.NoKey, "KZQ_FLAG_NO_KEY"),
        new KeyValuePair<KzqEntryFlags, string>(KzqEntryFlags.EditorStops, "KZQ_FLAG_EDITOR_STOPS"),
        new KeyValuePair<KzqEntryFlags, string>(KzqEntryFlags.EditorOverruns, "KZQ_FLAG_EDITOR_OVERRUNS"),
        new KeyValuePair<KzqEntryFlags, string>(KzqEntryFlags.ZeroCharacter, "KZQ_FLAG_ZERO_CHARACTER"),
        new KeyValuePair<KzqEntryFlags, string>(KzqEntryFlags.FileEnded, "KZQ_FLAG_FILE_ENDED"),
        new KeyValuePair<KzqEntryFlags, string>(KzqEntryFlags.OddText, "KZQ_FLAG_ODD_TEXT"),
    };

    // The flags' names in kzqdump's order, joined by '|', then any other bits as one number.
    private static string Flags(KzqEntryFlags flags)
    {
        List<string> names = new List<string>();
        foreach (KeyValuePair<KzqEntryFlags, string> flag in flagNames)
        {
            if ((flags & flag.Key) != 0)
            {
                names.Add(flag.Value);
                flags &= ~flag.Key;
            }
        }
        if (flags != KzqEntryFlags.None)
            names.Add("0x" + ((uint)flags).ToString("x8"));
        return names.Count == 0 ? "-" : string.Join("|", names.ToArray());
    }

    private static string Kind(KzqEntryKind kind)
    {
        switch (kind)
        {
            case KzqEntryKind.Key: return "KZQ_ENTRY_KEY";
            case KzqEntryKind.KeyDeletion: return "KZQ_ENTRY_KEY_DELETION";
            case KzqEntryKind.Value: return "KZQ_ENTRY_VALUE";
            case KzqEntryKind.ValueDeletion: return "KZQ_ENTRY_VALUE_DELETION";
            case KzqEntryKind.Malformed: return "KZQ_ENTRY_MALFORMED";
            default: return ((uint)kind).ToString();
        }
    }

    private static string Root(KzqRoot root)
    {
        switch (root)
        {
            case KzqRoot.None: return "-";
            case KzqRoot.LocalMachine: return "HKEY_LOCAL_MACHINE";
            case KzqRoot.CurrentUser: return "HKEY_CURRENT_USER";
            case KzqRoot.ClassesRoot: return "HKEY_CLASSES_ROOT";
            case KzqRoot.Users: return "HKEY_USERS";
            case KzqRoot.CurrentConfig: return "HKEY_CURRENT_CONFIG";
            case KzqRoot.DynData: return "HKEY_DYN_DATA";
            default: return ((uint)root).ToString();
        }
    }

    private static string Data(KzqRegEntry entry)
    {
        string text = entry.GetText();
        if (text != null)
            return "text:" + Escaped(text);
        StringBuilder hex = new StringBuilder("hex:");
        foreach (byte b in entry.GetData())
            hex.Append(b.ToString("x2"));
        return hex.ToString();
    }

    private static int Dump(string path)
    {
        KzqRegFile file;
        try
        {
            file = new KzqRegFile(path);
        }
        catch (KzqException e)
        {
            Console.Error.WriteLine(e.Message);
            return 1;
        }
        using (file)
        {
            try
            {
                foreach (KzqRegEntry entry in file.Entries())
                {
                    PrintLine(Kind(entry.Kind) + "\t" + entry.Line + "\t" + Root(entry.Root) + "\t"
                              + Escaped(entry.Path) + "\t" + Escaped(entry.Name) + "\t"
                              + (uint)entry.Type + "\t" + Data(entry) + "\t" + Flags(entry.Flags));
                }
            }
            catch (KzqException e)
            {
                PrintLine("end\t" + KzqException.ResultName(e.Result));
                Console.Error.WriteLine(e.Message);
                return 1;
            }
        }
        PrintLine("end\tKZQ_END_OF_FILE");
        return 0;
    }

    // What a step gave: "ok", or the exception's type and, for the library's failures, its
    // result's name.
    private delegate void Action();

    private static void Step(string what, Action step)
    {
        string outcome = "ok";
        try
        {
            step();
        }
        catch (KzqException e)
        {
            outcome = "KzqException " + KzqException.ResultName(e.Result);
        }
        catch (Exception e)
        {
            outcome = e.GetType().Name;
        }
        PrintLine(what + "\t" + outcome);
    }

    // The files this process holds open.
    private static int OpenFiles()
    {
        return Directory.GetFiles("/proc/self/fd").Length;
    }

    // Opens count files and counts them while they are referenced, then opens count more and
    // drops them, leaving all to the garbage collector.
    private static void OpenAndDrop(string path, int count, int before)
    {
        List<KzqRegFile> held = new List<KzqRegFile>();
        for (int i = 0; i < count; ++i)
            held.Add(new KzqRegFile(path));
        PrintLine("files open while referenced\t" + (OpenFiles() - before));
        held.Clear();
        for (int i = 0; i < count; ++i)
            new KzqRegFile(path).Next();
    }

    private static void Failures(string missing, string folder, string notAnExport, string export)
    {
        Step("open no path", delegate { new KzqRegFile(null); });
        Step("open an empty path", delegate { new KzqRegFile(""); });
        Step("open a path cut short by a zero character",
             delegate { new KzqRegFile(export + "\0.missing"); });
        Step("open a missing file", delegate { new KzqRegFile(missing); });
        Step("open a folder", delegate { new KzqRegFile(folder); });
        Step("open a file that is no export", delegate { new KzqRegFile(notAnExport); });

        KzqRegFile file = new KzqRegFile(export);
        Step("read to the end, then twice more", delegate {
            int entries = 0;
            while (file.Next() != null)
                ++entries;
            if (entries == 0 || file.Next() != null || file.Next() != null)
                throw new InvalidDataException("entries after the end");
        });
        Step("dispose", delegate { file.Dispose(); });
        Step("dispose again", delegate { file.Dispose(); });
        Step("read after dispose", delegate { file.Next(); });

        // A file that is not disposed is closed by its finalizer: none is left open. The files
        // are opened on a thread of their own, whose stack is gone once it has ended: Mono scans
        // stacks conservatively, and a stale slot could keep a file reachable.
        int before = OpenFiles();
        Thread opener = new Thread(delegate() { OpenAndDrop(export, 200, before); });
        opener.Start();
        opener.Join();
        GC.Collect();
        GC.WaitForPendingFinalizers();
        PrintLine("files open after the finalizers ran\t" + (OpenFiles() - before));
    }

    public static int Main(string[] args)
    {
        if (args.Length == 5 && args[0] == "--failures")
        {
            Failures(args[1], args[2], args[3], args[4]);
            output.Flush();
            return 0;
        }
        if (args.Length != 1)
        {
            Console.Error.WriteLine("usage: csharp_entry_host FILE | csharp_entry_host --failures "
                                    + "MISSING FOLDER NOT_AN_EXPORT EXPORT");
            return 2;
        }
        int status = Dump(args[0]);
        output.Flush();
        return status;
    }
}
