public class Program
{
    public static void Main(string[] args)
    {
        Solution solution = new Solution();
        string inputFile = VelmoConstants.InputFile;
        string outputFile = VelmoConstants.OutputFile;
        using (System.IO.TextReader input = inputFile == null
                   ? System.Console.In
                   : new System.IO.StreamReader(inputFile))
        {
            using (System.IO.TextWriter output = outputFile == null
                       ? System.Console.Out
                       : new System.IO.StreamWriter(outputFile))
            {
                solution.solve(input, output);
            }
        }
    }
}

