// A .NET host written with the shipped declarations (kzqtools.cs) alone: it reads the export
// named on its command line and prints every entry in kzqdump's text form, so that its output
// can be compared with kzqdump's expected dumps. Exit status 0 at the end of the file, 1 on any
// other result.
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

    public static int Main(string[] args)
    {
        if (args.Length != 1)
        {
            Console.Error.WriteLine("usage: csharp_host FILE");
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
