"""The C# language through the real binary, in workspaces made by init: the
scaffold of stream and Topcoder problems compiles with mcs, its test program
runs the samples with mono through the tool's own update_tests and
eval_tests, and make writes submission.cs, which compiles on its own."""

import subprocess

import pytest

from velmo_e2e import expect_file, expect_no_file, expect_status, expect_stdout, velmo, write_file

FAILURE = 255


@pytest.fixture
def workspace(scratch):
    root = scratch / "ws"
    root.mkdir()
    expect_status(velmo("init", cwd=root), 0)
    return root


def new_problem(root, problem_id, *options):
    run = velmo("problem", problem_id, *options, cwd=root)
    expect_status(run, 0)
    return root / problem_id


def edit(path, old, new):
    """Replaces one exact piece of the file, as a user completing it would."""
    text = path.read_text()
    assert old in text, f"{path} lacks {old!r}"
    path.write_text(text.replace(old, new, 1))


def mcs(directory, output, *sources):
    build = subprocess.run(["mcs", f"-out:{output}", *sources], cwd=directory,
                           capture_output=True, text=True)
    assert build.returncode == 0, build.stdout + build.stderr


def mono(directory, program, stdin=""):
    return subprocess.run(["mono", program], cwd=directory, input=stdin, capture_output=True,
                          text=True)


STREAM_SOLVE = ("        long sum = input.ReadToEnd().Split((char[])null, "
                "StringSplitOptions.RemoveEmptyEntries).Select(long.Parse).Sum();\n"
                "        output.WriteLine(sum); // the sum")


def test_lang_names_all_select_csharp(workspace):
    problem = new_problem(workspace, "p")
    for name, files in [("CSharp", ["main.cs", "p.cs", "p_test.cs"]), ("c#", []), ("CS", [])]:
        for file in files:
            expect_no_file(problem / file)
        run = velmo("lang", name, cwd=workspace)
        expect_status(run, 0)
        expect_stdout(run, "")
        expect_file(problem / ".velmoproblem" / "config", "[problem]\nlanguage: c#\n\n")
        for file in files:
            assert (problem / file).is_file()


def test_stream_problem_tests_with_mono_and_makes_a_submission(workspace):
    problem = new_problem(workspace, "sum", "--lang", "csharp")
    assert (problem / "main.cs").read_text().startswith(
        "class VelmoConstants {\n    public const string InputFile = null;\n"
        "    public const string OutputFile = null;\n}\n")
    edit(problem / "sum.cs", "    public void solve(TextReader input, TextWriter output)\n    {\n",
         "    public void solve(TextReader input, TextWriter output)\n    {\n" + STREAM_SOLVE + "\n")
    for name, text in [("case1.in", "1 2\n"), ("case1.out", "3\n"),
                       ("case2.in", "40 2\n"), ("case2.out", "42\n")]:
        write_file(problem / name, text)
    with open(workspace / "velmo.ini", "a") as ini:
        # As the README suggests it, for any problem.
        ini.write("\n[csharp]\nbuild_and_run_tests: p=$(basename \"$PWD\") && "
                  "mcs -out:test.exe \"$p.cs\" \"${p}_test.cs\" && mono test.exe\n")

    run = velmo("test", cwd=workspace)
    expect_status(run, 0)
    expect_file(problem / ".velmoproblem" / "test" / "case2.out", "42\n")
    assert "Success\t2" in run.stdout, run.describe()

    # A wrong expected output: the test program ends with eval_tests' status.
    write_file(problem / "case2.out", "41\n")
    expect_status(velmo("test", cwd=workspace), FAILURE)

    # A sum off by one that rounds to the expected double still differs.
    write_file(problem / "case2.out", "42\n")
    write_file(problem / "case3.in", "120000000000000000 1\n")
    write_file(problem / "case3.out", "120000000000000000\n")
    run = velmo("test", cwd=workspace)
    expect_status(run, FAILURE)
    assert ("case3: Line 1: Token 1: Expected 120000000000000000, found 120000000000000001\n"
            in run.stdout), run.describe()

    run = velmo("make", cwd=workspace)
    expect_status(run, 0)
    expect_stdout(run, "")
    first = (problem / "submission.cs").read_bytes()
    expect_status(velmo("make", cwd=workspace), 0)
    expect_file(problem / "submission.cs", first)
    expect_file(workspace / "submission.cs", first)
    assert first == (problem / "sum.cs").read_bytes() + (problem / "main.cs").read_bytes()

    mcs(problem, "submission.exe", "submission.cs")
    ran = mono(problem, "submission.exe", stdin="20 22\n")
    assert ran.returncode == 0, ran.stderr
    assert ran.stdout == "42\n"


def test_stream_submission_reads_the_files_the_problem_names(workspace):
    problem = new_problem(workspace, "files", "--type", "file,in put.txt,out\\put.txt",
                          "--lang", "cs")
    edit(problem / "files.cs", "    public void solve(TextReader input, TextWriter output)\n    {\n",
         "    public void solve(TextReader input, TextWriter output)\n    {\n" + STREAM_SOLVE + "\n")
    # Ending inside a comment: make puts main.cs on a line of its own.
    with open(problem / "files.cs", "a") as solution:
        solution.write("// no line feed at the end")
    expect_status(velmo("make", cwd=workspace), 0)

    mcs(problem, "submission.exe", "submission.cs")
    write_file(problem / "in put.txt", "5 6\n")
    ran = mono(problem, "submission.exe")
    assert ran.returncode == 0, ran.stderr
    expect_file(problem / "out\\put.txt", "11\n")


TOPCODER_TYPE = "topcoder,Mixed,combine:vvString,n:long,x:double,s:String,grid:vvint"


def test_topcoder_problem_tests_with_mono_and_makes_a_submission(workspace):
    problem = new_problem(workspace, "tc", "--type", TOPCODER_TYPE, "--lang", "c#")
    expect_no_file(problem / "main.cs")
    edit(problem / "tc.cs", "string[][] result = default(string[][]);",
         "string[][] result = new string[][] { new string[] { s + n, (x * 2).ToString() }, "
         "new string[grid[1][0]] };")
    assert "result = new Mixed().combine(n, x, s, grid);" in (problem / "tc_test.cs").read_text()
    write_file(problem / "case1.in", "{12345678901, 0.25, \"a b\", {{1,2},{0}}}\n")
    write_file(problem / "case1.out", "{{\"a b12345678901\", \"0.5\"}, {}}\n")
    write_file(problem / "case2.in", "{-1, 1.5, \"\", {{}, {2}}}\n")
    write_file(problem / "case2.out", "{{\"-1\",\"3\"},{\"\",\"\"}}\n")
    # Too few parameters: the test program reports that test as failed.
    write_file(problem / "case3.in", "{1, 1.5}\n")

    mcs(problem, "tc_test.exe", "tc.cs", "tc_test.cs")
    ran = mono(problem, "tc_test.exe")
    test_dir = problem / ".velmoproblem" / "test"
    expect_file(test_dir / "case1.out", "{{\"a b12345678901\",\"0.5\"},{}}")
    assert (test_dir / "report.txt").read_text().startswith("case1 OK\ncase2 OK\ncase3 failed")
    assert "Test case3 threw an exception" in ran.stderr, ran.stderr

    # A wrong expected output: the test program ends with eval_tests' status.
    (problem / "case3.in").unlink()
    write_file(problem / "case2.out", "{{\"-1\",\"3\"},{\"\"}}\n")
    ran = mono(problem, "tc_test.exe")
    assert ran.returncode == FAILURE, ran.stderr
    assert "Tests failed!" in ran.stderr, ran.stderr
    run = velmo("eval_tests", cwd=workspace)
    expect_status(run, FAILURE)
    assert "case2" in run.stdout, run.describe()

    write_file(problem / "main.cs", "not part of a Topcoder submission")
    expect_status(velmo("make", cwd=workspace), 0)
    expect_file(problem / "submission.cs", (problem / "tc.cs").read_bytes())
    expect_file(workspace / "submission.cs", (problem / "tc.cs").read_bytes())
    mcs(problem, "submission.dll", "-target:library", "submission.cs")


def test_make_of_a_stream_problem_without_main_keeps_the_old_submissions(workspace):
    problem = new_problem(workspace, "p", "--lang", "csharp")
    expect_status(velmo("make", cwd=workspace), 0)
    before = (problem / "submission.cs").read_bytes()
    (problem / "main.cs").unlink()

    run = velmo("make", cwd=workspace)

    expect_status(run, 1)
    assert "main.cs" in run.stderr, run.describe()
    expect_file(problem / "submission.cs", before)
    expect_file(workspace / "submission.cs", before)
