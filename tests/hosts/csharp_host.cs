// A .NET host written with the shipped declarations (kzqtools.cs) alone: it reads the export
// named on its command line and prints every entry in kzqdump's text form, so that its output
// can be compared with kzqdump's expected dumps. Exit status 0 at the end of the file, 1 on any
// other result. With --failures it makes each failure that a host can meet and names each
// call's result instead.
using System;
using System.IO;
using System.Text;

public static class CSharpHost
{
    private static readonly Stream output = Console.OpenStandardOutput();
    private static readonly StringBuilder line = new StringBuilder();

    // Control bytes, bytes from 0x7F and '%' become %hh, as kzqdump writes them.
    private static void PutEscaped(byte[] text)
    {
        for (int i = 0; i < text.Length && text[i] != 0; ++i)
        {
            byte b = text[i];
            if (b < 0x20 || b >= 0x7F || b == (byte)'%')
                line.Append('%').Append(b.ToString("x2"));
            else
                line.Append((char)b);
        }
    }

    private static void EndLine()
    {
        line.Append('\n');
        byte[] bytes = Encoding.ASCII.GetBytes(line.ToString());
        output.Write(bytes, 0, bytes.Length);
        line.Length = 0;
    }

    private static void Step(string what, uint result)
    {
        line.Append(what).Append('\t').Append(KzqException.ResultName(result));
        EndLine();
    }

    // Every failure that a host can meet here, each named (see failure_codes.sh).
    private static void Failures(string missing, string folder, string empty)
    {
        byte[] keyOrName = new byte[Kzq.KZQ_TEXT_BYTES];
        byte[] type = new byte[Kzq.KZQ_TEXT_BYTES];
        byte[] data = new byte[Kzq.KZQ_DATA_BYTES];
        byte[] addresses = new byte[Kzq.KZQ_ADDRESS_BYTES * 64 + 1];
        int isKey = 0;
        uint byteCount = Kzq.KZQ_NO_BYTES;
        Step("close before any open", Kzq.KZQCloseRegFile());
        Step("read before any open",
             Kzq.KZQGetNextRegFileLine(ref isKey, keyOrName, data, type, ref byteCount));
        Step("open with an empty name", Kzq.KZQOpenRegFileRead(""));
        Step("open with no name", Kzq.KZQOpenRegFileRead(null));
        Step("open a missing file", Kzq.KZQOpenRegFileRead(missing));
        Step("read after the failed open",
             Kzq.KZQGetNextRegFileLine(ref isKey, keyOrName, data, type, ref byteCount));
        Step("close after the failed open", Kzq.KZQCloseRegFile());
        Step("open a folder", Kzq.KZQOpenRegFileRead(folder));
        Step("read the folder",
             Kzq.KZQGetNextRegFileLine(ref isKey, keyOrName, data, type, ref byteCount));
        Step("close the folder", Kzq.KZQCloseRegFile());
        Step("open a file without entries", Kzq.KZQOpenRegFileRead(empty));
        Step("read it", Kzq.KZQGetNextRegFileLine(ref isKey, keyOrName, data, type, ref byteCount));
        Step("close it", Kzq.KZQCloseRegFile());
        Step("close it again", Kzq.KZQCloseRegFile());
        Step("read after the close",
             Kzq.KZQGetNextRegFileLine(ref isKey, keyOrName, data, type, ref byteCount));
        Step("host list", Kzq.KZQGetHostIPList(addresses));
        output.Flush();
    }

    public static int Main(string[] args)
    {
        if (args.Length == 4 && args[0] == "--failures")
        {
            Failures(args[1], args[2], args[3]);
            return 0;
        }
        if (args.Length != 1)
        {
            Console.Error.WriteLine(
                "usage: csharp_host FILE | csharp_host --failures MISSING FOLDER EMPTY");
            return 2;
        }
        byte[] keyOrName = new byte[Kzq.KZQ_TEXT_BYTES];
        byte[] type = new byte[Kzq.KZQ_TEXT_BYTES];
        byte[] data = new byte[Kzq.KZQ_DATA_BYTES];
        uint result = Kzq.KZQOpenRegFileRead(args[0]);
        while (result == Kzq.KZQ_SUCCESS)
        {
            int isKey = 0;
            uint byteCount = Kzq.KZQ_NO_BYTES; // written only for keys and hex values
            result = Kzq.KZQGetNextRegFileLine(ref isKey, keyOrName, data, type, ref byteCount);
            if (result != Kzq.KZQ_SUCCESS)
                break;
            if (isKey != 0)
            {
                line.Append("key\t");
                PutEscaped(keyOrName);
            }
            else
            {
                line.Append("value\t");
                PutEscaped(keyOrName);
                line.Append('\t');
                PutEscaped(type);
                if (byteCount != Kzq.KZQ_NO_BYTES)
                {
                    line.Append("\tbytes\t").Append(byteCount).Append('\t');
                    for (uint i = 0; i < byteCount; ++i)
                        line.Append(data[i].ToString("x2"));
                }
                else
                {
                    line.Append("\ttext\t");
                    PutEscaped(data);
                }
            }
            EndLine();
        }
        line.Append("end\t");
        line.Append(result == Kzq.KZQ_END_OF_FILE ? "KZQ_END_OF_FILE" : "0x" + result.ToString("X8"));
        EndLine();
        Kzq.KZQCloseRegFile();
        output.Flush();
        return result == Kzq.KZQ_END_OF_FILE ? 0 : 1;
    }
}
