using System;
using System.Collections.Generic;
using System.Diagnostics;
using System.IO;
using System.Linq;
using System.Reflection;
using System.Text;

// IS_TOPCODER_PROBLEM is a constant, so one branch that tests it is always
// unreachable (warning 162).
#pragma warning disable 162

static partial class VelmoTester
{
    public static bool ENABLE_CUSTOM_CHECKER = false;

    public static bool CustomCheck(TextReader input, TextReader output)
    {
        ReadIfTopcoderProblem(input, output);
        // Implement the custom checker here.
        // For a Topcoder problem, use the static variables of this class that are
        // named after the parameters of the solution method, and result.
        // For a stream problem, read the input and the output from the two readers.
        return true;
    }
}

namespace VelmoTestProgram
{
    // Imported here as well: inside the namespace these come before the
    // classes of the global namespace, so a solution class named like one
    // of them (Path, File, Console, ...) cannot hide it.
    using System;
    using System.Diagnostics;
    using System.IO;
    using System.Reflection;

    public class Test
    {
        private static string RunTest(string inputFile, string outputFile)
        {
            string result;
            using (StreamReader input = new StreamReader(inputFile))
            {
                StringWriter output = new StringWriter();
                if (VelmoTester.IS_TOPCODER_PROBLEM)
                {
                    VelmoTester.TopcoderSolve(input, output);
                }
                else
                {
                    // Looked up at run time, so that this program compiles whatever
                    // the solution declares.
                    Type solutionType = Type.GetType("Solution");
                    ConstructorInfo constructor = solutionType.GetConstructor(Type.EmptyTypes);
                    MethodInfo solve = solutionType.GetMethod(
                        "solve", new Type[] { typeof(StreamReader), typeof(StreamWriter) });
                    object solution = constructor.Invoke(new object[0]);
                    solve.Invoke(solution, new object[] { input, output });
                }
                result = output.ToString();
            }
            File.WriteAllText(outputFile, result);
            return result;
        }

        private static Process StartProcess(string executable, string arguments)
        {
            ProcessStartInfo startInfo = new ProcessStartInfo(executable, arguments);
            startInfo.UseShellExecute = false;
            startInfo.WorkingDirectory = Directory.GetCurrentDirectory();
            return Process.Start(startInfo);
        }

        public static void Main(string[] args)
        {
            string testDir = ".";
            string velmoExeFile = Path.Combine(testDir, "velmoExe.txt");
            if (!File.Exists(velmoExeFile))
            {
                testDir = Path.Combine(".velmoproblem", "test");
                velmoExeFile = Path.Combine(testDir, "velmoExe.txt");
                if (!File.Exists(velmoExeFile))
                {
                    throw new InvalidOperationException("Test musts be run from problem directory");
                }
            }
            string velmoExe = File.ReadAllText(velmoExeFile).Trim();

            using (Process update = StartProcess(velmoExe, "update_tests"))
            {
                update.WaitForExit();
                if (update.ExitCode != 0)
                {
                    Console.Error.WriteLine("velmo update_tests returned non-zero error code " + update.ExitCode);
                }
            }

            StringWriter report = new StringWriter();
            string testListFile = Path.Combine(testDir, "testList.txt");
            string[] testLines = File.Exists(testListFile) ? File.ReadAllLines(testListFile) : new string[0];
            foreach (string line in testLines)
            {
                if (line.Length == 0)
                {
                    continue;
                }
                string[] fields = line.Split(' ');
                string testName = fields[0];
                string testState = fields.Length > 1 ? fields[1] : "";
                if (testState == "Skip")
                {
                    Console.Error.WriteLine("Skipping test " + testName);
                    report.WriteLine(testName + " skipped");
                }
                else if (testState == "Run")
                {
                    Console.Error.WriteLine("Running test " + testName);
                    string inputFile = Path.Combine(testDir, testName + ".in");
                    string output;
                    try
                    {
                        output = RunTest(inputFile, Path.Combine(testDir, testName + ".out"));
                    }
                    catch
                    {
                        Console.Error.WriteLine("Test " + testName + " threw an exception");
                        report.WriteLine(testName + " failed");
                        continue;
                    }
                    if (VelmoTester.ENABLE_CUSTOM_CHECKER)
                    {
                        try
                        {
                            bool correct;
                            using (StreamReader input = new StreamReader(inputFile))
                            {
                                correct = VelmoTester.CustomCheck(input, new StringReader(output));
                            }
                            if (correct)
                            {
                                report.WriteLine(testName + " OK");
                            }
                            else
                            {
                                Console.Error.WriteLine("Test " + testName + " failed!");
                                report.WriteLine(testName + " failed");
                            }
                        }
                        catch (Exception e)
                        {
                            Console.Error.WriteLine("Checker for test " + testName + " threw an exception: " + e.Message);
                            report.WriteLine(testName + " error");
                        }
                    }
                    else
                    {
                        report.WriteLine(testName + " ran");
                    }
                    if (output.Length > 200)
                    {
                        output = output.Substring(0, 200) + " [...] (output truncated)\n";
                    }
                    Console.Error.WriteLine(output);
                }
                else
                {
                    report.WriteLine(testName + " error unknown test status");
                }
            }
            File.WriteAllText(Path.Combine(testDir, "report.txt"), report.ToString());

            using (Process eval = StartProcess(velmoExe, "eval_tests"))
            {
                eval.WaitForExit();
                if (eval.ExitCode != 0)
                {
                    Console.Error.WriteLine("Tests failed!");
                    Environment.Exit(eval.ExitCode);
                }
            }
        }
    }
}

#region Topcoder (de)serialization
namespace Velmo
{
    using System;
    using System.Collections.Generic;
    using System.IO;
    using System.Text;

    public interface TCSerializer<T>
    {
        T Deserialize(TextReader input);
        void Serialize(TextWriter output, T val);
    }

    public static class S
    {
        public static ArraySerializer<T> v<T>(TCSerializer<T> ser)
        {
            return new ArraySerializer<T>(ser);
        }
    }

    public static class TCSerializeUtil
    {
        public static char PeekChar(this TextReader input)
        {
            int c = input.Peek();
            if (c < 0)
            {
                throw new IOException("Unexpected end of file");
            }
            return (char)c;
        }

        public static char ReadChar(this TextReader input)
        {
            int c = input.Read();
            if (c < 0)
            {
                throw new IOException("Unexpected end of file");
            }
            return (char)c;
        }

        public static string SkipNumber(this TextReader input)
        {
            return input.SkipWhile(c => "0123456789-.eE".IndexOf(c) >= 0);
        }

        public static void Consume(this TextReader input, char expected)
        {
            char c = input.ReadChar();
            if (c != expected)
            {
                throw new IOException("Expected char '" + expected + "'");
            }
        }

        public static string SkipWhile(this TextReader input, Func<char, bool> predicate)
        {
            StringBuilder taken = new StringBuilder();
            while (input.Peek() >= 0 && predicate((char)input.Peek()))
            {
                taken.Append((char)input.Read());
            }
            return taken.ToString();
        }

        public static string SkipUpTo(this TextReader input, Func<char, bool> predicate)
        {
            StringBuilder taken = new StringBuilder();
            while (true)
            {
                char c = input.ReadChar();
                taken.Append(c);
                if (predicate(c))
                {
                    return taken.ToString();
                }
            }
        }
    }

    // Numbers are read and written in the invariant culture: the tool reads
    // them with a "." whatever the user's locale.
    public class IntSerializer : TCSerializer<int>
    {
        public int Deserialize(TextReader input)
        {
            input.SkipWhile(char.IsWhiteSpace);
            return int.Parse(input.SkipNumber(), System.Globalization.CultureInfo.InvariantCulture);
        }

        public void Serialize(TextWriter output, int val)
        {
            output.Write(val.ToString(System.Globalization.CultureInfo.InvariantCulture));
        }
    }

    public class LongSerializer : TCSerializer<long>
    {
        public long Deserialize(TextReader input)
        {
            input.SkipWhile(char.IsWhiteSpace);
            return long.Parse(input.SkipNumber(), System.Globalization.CultureInfo.InvariantCulture);
        }

        public void Serialize(TextWriter output, long val)
        {
            output.Write(val.ToString(System.Globalization.CultureInfo.InvariantCulture));
        }
    }

    public class DoubleSerializer : TCSerializer<double>
    {
        public double Deserialize(TextReader input)
        {
            input.SkipWhile(char.IsWhiteSpace);
            return double.Parse(input.SkipNumber(), System.Globalization.CultureInfo.InvariantCulture);
        }

        public void Serialize(TextWriter output, double val)
        {
            output.Write(val.ToString(System.Globalization.CultureInfo.InvariantCulture));
        }
    }

    public class StringSerializer : TCSerializer<string>
    {
        public string Deserialize(TextReader input)
        {
            input.SkipWhile(char.IsWhiteSpace);
            input.Consume('"');
            string val = input.SkipWhile(c => c != '"');
            input.Consume('"');
            return val;
        }

        public void Serialize(TextWriter output, string val)
        {
            output.Write('"');
            output.Write(val);
            output.Write('"');
        }
    }

    public class ArraySerializer<T> : TCSerializer<T[]>
    {
        private readonly TCSerializer<T> elementSerializer;

        public ArraySerializer(TCSerializer<T> elementSerializer)
        {
            this.elementSerializer = elementSerializer;
        }

        public T[] Deserialize(TextReader input)
        {
            input.SkipWhile(char.IsWhiteSpace);
            input.Consume('{');
            List<T> elements = new List<T>();
            while (true)
            {
                input.SkipWhile(char.IsWhiteSpace);
                char c = input.PeekChar();
                if (c == '}')
                {
                    input.Read();
                    return elements.ToArray();
                }
                if (elements.Count > 0)
                {
                    if (c != ',')
                    {
                        throw new IOException("A comma is expected");
                    }
                    input.Read();
                }
                input.SkipWhile(char.IsWhiteSpace);
                elements.Add(elementSerializer.Deserialize(input));
            }
        }

        public void Serialize(TextWriter output, T[] val)
        {
            output.Write('{');
            for (int i = 0; i < val.Length; i++)
            {
                if (i > 0)
                {
                    output.Write(',');
                }
                elementSerializer.Serialize(output, val[i]);
            }
            output.Write('}');
        }
    }
}
#endregion
