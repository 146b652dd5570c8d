"""Problems in a workspace made by init: new problems with their scaffold and
test list, `lang`, `checkout` and `archive`, and the workspace lock around them."""

import datetime
import os
import shutil
import subprocess
from pathlib import Path

import pytest

from velmo_e2e import (FAILURE, VELMO_BIN, expect_file, expect_no_file, expect_status,
                       expect_stderr, expect_stdout, tree_snapshot, velmo, write_file)

STREAM_INI = "[problem]\ndouble_precision: 0.000001\nname: {0}\ntype: file,stdin,stdout\n\n"
ID_MESSAGE = ("{0} is not recognized as a supported URL. To create an empty problem, input a "
              "valid problem ID (a string of alphanumeric characters)\n")
TOPCODER_TYPE = "topcoder,Grid,count:long,rows:vvString,weights:vdouble,limit:long,name:String"


@pytest.fixture
def workspace(scratch):
    expect_status(velmo("init", cwd=scratch), 0)
    return scratch


def files_below(directory):
    return sorted(str(p.relative_to(directory)) for p in Path(directory).rglob("*") if p.is_file())


def state(root):
    return (Path(root) / ".velmo" / "config").read_text()


def new_problem(root, problem_id, *options):
    run = velmo("problem", problem_id, *options, cwd=root)
    expect_status(run, 0)
    return Path(root) / problem_id


def set_velmo_ini(root, core):
    text = (root / "velmo.ini").read_text()
    head, rest = text.split("\n\n", 1)
    write_file(root / "velmo.ini", "[core]\n" + core + "\n\n" + rest)


# --- problem -------------------------------------------------------------------------------

def test_new_problem_gets_its_files_scaffold_and_test_list(workspace):
    run = velmo("problem", "p", cwd=workspace)

    expect_status(run, 0)
    expect_stdout(run, "Problem successfully created in folder p\n")
    assert run.stderr == ""
    problem = workspace / "p"
    assert files_below(problem) == [
        ".velmoproblem/config", ".velmoproblem/test/testList.txt",
        ".velmoproblem/test/velmoExe.txt", "main.cpp", "p.cpp", "p_test.cpp", "problem.ini"]
    expect_file(problem / "problem.ini", STREAM_INI.format("p"))
    expect_file(problem / ".velmoproblem" / "config", "[problem]\nlanguage: c++\n\n")
    expect_file(problem / ".velmoproblem" / "test" / "testList.txt", "")
    expect_file(problem / "p.cpp", (workspace / "templates" / "solution_template.cpp").read_bytes())
    expect_file(problem / "p_test.cpp", (workspace / "templates" / "test_template.cpp").read_bytes())
    assert "#define VELMO_STDIN" in (problem / "main.cpp").read_text()
    assert state(workspace) == "[core]\nproblem: p\n\n"


def test_existing_problem_is_left_alone(workspace):
    problem = new_problem(workspace, "p")
    write_file(problem / "p.cpp", "my work\n")
    new_problem(workspace, "q")
    before = tree_snapshot(problem)

    run = velmo("problem", "p", cwd=workspace)

    expect_status(run, FAILURE)
    expect_stdout(run, f"Problem directory already exists: {problem}\n")
    assert tree_snapshot(problem) == before
    assert state(workspace) == "[core]\nproblem: q\n\n"


@pytest.mark.parametrize("name,options,message", [
    ("x", ["--type", "nope"], "Incorrect problem type: nope\n"),
    ("a.b", ["-t", "nope"], "Incorrect problem type: nope\n"),
    ("a.b", [], ID_MESSAGE.format("a.b")),
    ("../x", [], ID_MESSAGE.format("../x")),
    ("две", [], ID_MESSAGE.format("две")),
    ("a b", ["--type", "file,in.txt,out.txt"], ID_MESSAGE.format("a b")),
])
def test_refused_problem_creates_nothing(workspace, name, options, message):
    before = sorted(os.listdir(workspace))

    run = velmo("problem", name, *options, cwd=workspace)

    expect_status(run, FAILURE)
    expect_stdout(run, message)
    assert sorted(os.listdir(workspace)) == before
    expect_no_file(workspace.parent / "x")
    assert state(workspace) == "[core]\nproblem: \n\n"


def test_topcoder_problem_gets_exact_signatures_and_a_harness_that_compiles(workspace):
    problem = new_problem(workspace, "tc", "--type", TOPCODER_TYPE)

    assert files_below(problem) == [
        ".velmoproblem/config", ".velmoproblem/test/testList.txt",
        ".velmoproblem/test/velmoExe.txt", "problem.ini", "tc.cpp", "tc_test.cpp",
        "topcoder_serialize.h"]
    expect_file(problem / "problem.ini", "[problem]\ndouble_precision: 0.000001\nname: tc\n"
                                         f"type: {TOPCODER_TYPE}\n\n")
    expect_file(problem / "topcoder_serialize.h",
                (workspace / "templates" / "topcoder_serialize.h").read_bytes())
    solution = (problem / "tc.cpp").read_text()
    params = ("vector<vector<string> > rows, vector<double> weights, long long limit, "
              "string name")
    assert "class Grid {" in solution
    assert f"    long long count({params}) {{\n" in solution
    assert "    /// velmo keep\n" in solution
    assert f"long long solve({params}, int) {{\n" in solution
    harness = (problem / "tc_test.cpp").read_text()
    assert harness.startswith(
        "#define VELMO_TOPCODER 1\n#define VELMO_TC_RETURN_TYPE long long\n"
        "#define VELMO_TC_PARAM_LIST \\\n"
        "    VELMO_TC_PARAM(vector<vector<string> >, rows)\\\n"
        "    VELMO_TC_PARAM(vector<double>, weights)\\\n"
        "    VELMO_TC_PARAM(long long, limit)\\\n"
        "    VELMO_TC_PARAM(string, name)\\\n")

    build = subprocess.run(["g++", "-std=c++17", "-Wall", "-o", "tc_test.bin", "tc.cpp",
                            "tc_test.cpp"], cwd=problem, capture_output=True, text=True)
    assert build.returncode == 0, build.stderr


def compile_topcoder_scaffold(problem, problem_id):
    build = subprocess.run(["g++", "-std=c++14", "-o", "t.bin", f"{problem_id}.cpp",
                            f"{problem_id}_test.cpp"], cwd=problem, capture_output=True, text=True)
    assert build.returncode == 0, build.stderr


# Names the generated solution declares give way to the signature's names.
@pytest.mark.parametrize("signature", [
    "topcoder,A,m:int,result:int,sol:vString",
    "topcoder,result,sol:vint,result1:int,sol1:String,main:long,count:double,final:int",
])
def test_topcoder_names_like_the_generated_locals_compile(workspace, signature):
    problem = new_problem(workspace, "tc", "--type", signature)
    compile_topcoder_scaffold(problem, "tc")


# Every name the generated test program declares or calls where the
# parameters live, and names no language reads as a name, are refused
# before anything is written.
@pytest.mark.parametrize("signature, reason", [
    *[(f"topcoder,A,m:int,{name}:int", f'parameter name "{name}" is used by the generated test program')
      for name in ["input", "userOutput", "judgeOutput", "errorMessage", "userResult",
                   "judgeResult", "solve", "tcread", "tcwrite"]],
    *[(f"topcoder,A,m:int,{name}:int", f'parameter name "{name}" is reserved for velmo')
      for name in ["velmo_char", "velmo_result", "VELMO_TC_PARAM"]],
    *[(f"topcoder,A,m:int,{name}:int", f'parameter name "{name}" is a type name of the generated code')
      for name in ["vector", "std"]],
    # Keywords of C#, where they can no more be names than in C++.
    *[(f"topcoder,A,m:int,{name}:int", f'parameter name "{name}" is a keyword')
      for name in ["in", "out", "string", "int"]],
    ("topcoder,A,m:int,a:int,a:long", 'parameter name "a" is given twice'),
    ("topcoder,A,m:int,A:int", 'parameter name "A" is the class name'),
    ("topcoder,A,A:int", 'method name "A" is the class name'),
    ("topcoder,solve,m:int", 'class name "solve" is used by the generated code'),
    ("topcoder,A,m:int,NULL:int", 'parameter name "NULL" is a standard library macro'),
    ('topcoder,A{};int evil(){return 1;}struct B,m:int,x"y:int',
     'class name "A{};int evil(){return 1;}struct B" is not an identifier'),
])
def test_topcoder_names_that_cannot_compile_are_refused(workspace, signature, reason):
    run = velmo("problem", "tc", "--type", signature, cwd=workspace)
    expect_status(run, FAILURE)
    expect_stdout(run, f"Incorrect problem type: {signature} ({reason})\n")
    expect_no_file(workspace / "tc")


def test_make_refuses_a_library_source_that_is_a_named_pipe(workspace):
    new_problem(workspace, "p")
    (workspace / "cpplib").mkdir(exist_ok=True)
    os.mkfifo(workspace / "cpplib" / "x.cpp")
    run = velmo("make", cwd=workspace, timeout=60)
    expect_status(run, FAILURE)
    expect_stdout(run, f"Library source {workspace}/cpplib/x.cpp is not a regular file\n")


def test_a_failed_language_step_leaves_the_active_problem_as_it_was(workspace):
    problem = new_problem(workspace, "p", "--lang", "SimpleCpp")
    expect_file(problem / ".velmoproblem" / "config", "[problem]\nlanguage: simplec++\n\n")

    run = velmo("problem", "q", "-l", "nosuch", cwd=workspace)

    expect_status(run, FAILURE)
    expect_stdout(run, "Problem successfully created in folder q\n"
                       "Unknown or unsupported language: nosuch\n")
    # q was made, as its line says, before the language failed; the command
    # failed, so the active problem stays p, as `checkout --lang` leaves it.
    assert (workspace / "q" / "q.cpp").is_file()
    expect_file(workspace / "q" / ".velmoproblem" / "config", "[problem]\nlanguage: c++\n\n")
    assert state(workspace) == "[core]\nproblem: p\n\n"
    expect_stdout(velmo("getstate", "core", "problem", cwd=workspace), "p\n")

    run = velmo("checkout", "q", "--lang", "bogus", cwd=workspace)

    expect_status(run, FAILURE)
    expect_stdout(run, "Unknown or unsupported language: bogus\n")
    assert state(workspace) == "[core]\nproblem: p\n\n"


def test_test_list_follows_the_problem_files(workspace):
    problem = new_problem(workspace, "p")
    for name, text in [("case1.in", "1\n"), ("case1.out", "2\n"), ("case2.in", "3\n"),
                       ("x.skip", ""), ("a.b.in", "4\n"), ("a.b.out", "5\n")]:
        write_file(problem / name, text)
    tests = problem / ".velmoproblem" / "test"
    write_file(tests / "stale.etalon", "old")
    write_file(tests / "report.txt", "case2 failed Expected 7\n")

    run = velmo("update_tests", cwd=workspace)

    expect_status(run, 0)
    assert sorted(os.listdir(tests)) == ["a.b.etalon", "a.b.in", "case1.etalon", "case1.in",
                                         "case2.in", "report.txt", "testList.txt", "velmoExe.txt"]
    expect_file(tests / "testList.txt", "case2 Run\na Run\ncase1 Run\n")
    expect_file(tests / "case1.etalon", "2\n")


# --- lang ----------------------------------------------------------------------------------

def test_lang_writes_only_missing_files(workspace):
    problem = new_problem(workspace, "p")
    write_file(problem / "p.cpp", "my solution\n")
    main = (problem / "main.cpp").read_bytes()
    (problem / "main.cpp").unlink()

    run = velmo("lang", "SIMPLECPP", cwd=workspace)

    expect_status(run, 0)
    expect_stdout(run, "")
    expect_file(problem / "p.cpp", "my solution\n")
    expect_file(problem / "main.cpp", main)
    expect_file(problem / ".velmoproblem" / "config", "[problem]\nlanguage: simplec++\n\n")

    expect_status(velmo("lang", "cpp", cwd=workspace), 0)
    expect_file(problem / ".velmoproblem" / "config", "[problem]\nlanguage: c++\n\n")


def test_lang_refuses_an_unknown_language_before_anything(workspace):
    problem = new_problem(workspace, "p")
    (workspace / ".velmo" / "lock").unlink()
    before = tree_snapshot(problem)

    run = velmo("lang", "nosuch", cwd=workspace)

    expect_status(run, FAILURE)
    expect_stdout(run, "Unknown or unsupported language: nosuch\n")
    assert tree_snapshot(problem) == before
    expect_no_file(workspace / ".velmo" / "lock")


def test_lang_needs_an_active_problem(workspace):
    run = velmo("lang", "cpp", cwd=workspace)
    expect_status(run, FAILURE)
    expect_stdout(run, "No active problem. Switch to an existing problem with "
                       "`velmo checkout <problemID>`\n")


def test_unknown_default_language_leaves_the_whole_problem_for_a_retry_to_report(workspace):
    new_problem(workspace, "p")
    set_velmo_ini(workspace, "features: \nlanguage: cobol")

    run = velmo("problem", "p1", cwd=workspace)

    expect_status(run, FAILURE)
    expect_stdout(run, "Unknown or unsupported language: cobol\n")
    problem = workspace / "p1"
    assert files_below(problem) == [".velmoproblem/config", ".velmoproblem/test/testList.txt",
                                    ".velmoproblem/test/velmoExe.txt", "problem.ini"]
    expect_file(problem / "problem.ini", STREAM_INI.format("p1"))
    expect_file(problem / ".velmoproblem" / "config", "[problem]\nlanguage: c++\n\n")
    assert state(workspace) == "[core]\nproblem: p\n\n"

    run = velmo("problem", "p1", cwd=workspace)
    expect_status(run, FAILURE)
    expect_stdout(run, f"Problem directory already exists: {problem}\n")


# --- checkout ------------------------------------------------------------------------------

def test_checkout_switches_and_reports(workspace):
    new_problem(workspace, "p")
    new_problem(workspace, "q")

    run = velmo("checkout", "p/", cwd=workspace)
    expect_status(run, 0)
    expect_stdout(run, "Checked out problem p\n")
    assert state(workspace) == "[core]\nproblem: p\n\n"

    run = velmo("checkout", "\\p", cwd=workspace)
    expect_status(run, 0)
    expect_stdout(run, "p: already checked out\n")


@pytest.mark.parametrize("features", ["", "codelite"])
def test_checkout_says_the_switch_once_it_is_written(workspace, features):
    # A reader that has gone (`velmo checkout q | head -1`) ends the process at
    # its first line: by then the switch must be on disk, also when the
    # Codelite hooks have lines of their own to say.
    settings = workspace / "velmo.ini"
    text = settings.read_text()
    assert "\nfeatures: \n" in text, text
    settings.write_text(text.replace("\nfeatures: \n", f"\nfeatures: {features}\n"))
    new_problem(workspace, "q")
    new_problem(workspace, "p")
    read_end, write_end = os.pipe()
    os.close(read_end)
    try:
        checkout = subprocess.run([VELMO_BIN, "checkout", "q"], cwd=workspace,
                                  stdin=subprocess.DEVNULL, stdout=write_end,
                                  stderr=subprocess.PIPE)
    finally:
        os.close(write_end)
    assert checkout.returncode == -13, checkout  # SIGPIPE, at the line
    assert state(workspace) == "[core]\nproblem: q\n\n"


@pytest.mark.parametrize("features,language,stored,said", [
    ("", "csharp", "c#", ""),
    ("codelite", "cpp", "c++", "cpplib.project for Codelite successfully generated.\n"
                               "Generating p.project for Codelite\n"
                               "Generating submission.project for Codelite\n"),
], ids=["csharp", "cpp-with-codelite"])
def test_checkout_of_the_active_problem_with_lang_says_what_the_switch_did(
        workspace, features, language, stored, said):
    # The switch is done, so "already checked out" would say the opposite:
    # only the switch's own lines are printed, as `velmo lang` prints them.
    new_problem(workspace, "p", "--lang", "simplecpp")
    set_velmo_ini(workspace, f"features: {features}\nlanguage: cpp")

    run = velmo("checkout", "p", "--lang", language, cwd=workspace)

    expect_status(run, 0)
    expect_stdout(run, said)
    expect_file(workspace / "p" / ".velmoproblem" / "config", f"[problem]\nlanguage: {stored}\n\n")
    assert state(workspace) == "[core]\nproblem: p\n\n"


@pytest.mark.parametrize("args", [["q", "--lang", "simplecpp"], ["-l", "simplecpp", "q"]])
def test_checkout_with_lang_before_or_after_the_problem(workspace, args):
    problem = new_problem(workspace, "q")
    new_problem(workspace, "p")
    (problem / "main.cpp").unlink()

    run = velmo("checkout", *args, cwd=workspace)

    expect_status(run, 0)
    expect_stdout(run, "Checked out problem q\n")
    assert (problem / "main.cpp").is_file()
    expect_file(problem / ".velmoproblem" / "config", "[problem]\nlanguage: simplec++\n\n")


def test_checkout_refuses_what_is_no_problem_of_the_workspace(workspace):
    new_problem(workspace, "p")
    outside = workspace.parent / (workspace.name + "-outside")
    write_file(outside / "problem.ini", STREAM_INI.format("outside"))
    try:
        (workspace / "link").symlink_to(outside)
        for argument, shown in [("nosuch", "nosuch"), ("/", ""), ("..", ".."),
                                (f"../{outside.name}", f"../{outside.name}"),
                                (str(outside), str(outside).lstrip("/")), ("link", "link"),
                                ("p/../p", "p/../p"), ("./p", "./p")]:
            run = velmo("checkout", argument, cwd=workspace)
            expect_status(run, FAILURE)
            expect_stdout(run, f"Problem {shown} doesn't exist\n")
        assert state(workspace) == "[core]\nproblem: p\n\n"
    finally:
        shutil.rmtree(outside)


# --- archive -------------------------------------------------------------------------------

def archive_dates():
    """Today's local date, and tomorrow's in case the run crosses midnight."""
    today = datetime.date.today()
    return [today.isoformat(), (today + datetime.timedelta(days=1)).isoformat()]


def archived(root, name):
    for date in archive_dates():
        candidate = root / "velmo_archive" / date / name
        if candidate.exists():
            return candidate
    return root / "velmo_archive" / archive_dates()[0] / name


def test_archive_moves_the_whole_problem_under_a_free_name(workspace):
    problem = new_problem(workspace, "p")
    write_file(problem / "a.b.in", "1\n")
    write_file(problem / ".notes", "hidden\n")
    write_file(problem / "build" / "p.o", "object")
    new_problem(workspace, "q")
    files = files_below(problem)

    run = velmo("archive", "p", cwd=workspace)

    expect_status(run, 0)
    expect_stdout(run, "")
    expect_no_file(problem)
    assert files_below(archived(workspace, "p")) == files
    expect_file(archived(workspace, "p") / "a.b.in", "1\n")
    assert state(workspace) == "[core]\nproblem: q\n\n"

    new_problem(workspace, "p")
    write_file(archived(workspace, "p~2") / "keep", "")
    expect_status(velmo("archive", "/p\\", cwd=workspace), 0)
    assert (archived(workspace, "p~1") / "problem.ini").is_file()


def test_archiving_the_active_problem_checks_out_the_next_in_order(workspace):
    for name in ["c", "A1", "A", "B"]:
        new_problem(workspace, name)

    run = velmo("archive", "B", cwd=workspace)

    expect_status(run, 0)
    expect_stdout(run, "Checked out problem A\n")
    assert state(workspace) == "[core]\nproblem: A\n\n"

    for name in ["A", "A1"]:
        expect_status(velmo("archive", name, cwd=workspace), 0)
    run = velmo("archive", "c", cwd=workspace)
    expect_status(run, 0)
    expect_stdout(run, "")
    assert state(workspace) == "[core]\nproblem: c\n\n"


def test_archive_without_active_problem_still_moves(workspace):
    new_problem(workspace, "p")
    write_file(workspace / ".velmo" / "config", "[core]\nproblem: \n\n")

    run = velmo("archive", "p", cwd=workspace)

    expect_status(run, 0)
    assert (archived(workspace, "p") / "problem.ini").is_file()


@pytest.mark.parametrize("argument,shown", [
    ("nosuch", "nosuch"), ("//", ""), ("p/..", "p/.."), (".\\p", ".\\p"), ("..", ".."),
])
def test_archive_refuses_what_is_no_problem_of_the_workspace(workspace, argument, shown):
    new_problem(workspace, "p")

    run = velmo("archive", argument, cwd=workspace)

    expect_status(run, FAILURE)
    expect_stdout(run, f"Problem {shown} doesn't exist\n")
    assert (workspace / "p" / "problem.ini").is_file()
    expect_no_file(workspace / "velmo_archive")


# --- workspace lock ------------------------------------------------------------------------

@pytest.fixture
def held_lock(workspace):
    """Another process holding .velmo/lock with flock(1) until the test ends."""
    holder = subprocess.Popen(["flock", str(workspace / ".velmo" / "lock"), "-c",
                               "echo held; exec sleep 60"], stdout=subprocess.PIPE, text=True)
    assert holder.stdout.readline() == "held\n"
    yield workspace / ".velmo" / "lock"
    holder.kill()
    holder.wait()


def lock_message(lock):
    return (f"Couldn't lock file {lock}. Make sure that another instance of velmo is not "
            "running.\n")


def test_lock_held_elsewhere(workspace, held_lock):
    set_velmo_ini(workspace, "features: \nlanguage: cpp\nuse_lock: no")
    new_problem(workspace, "p")
    new_problem(workspace, "q")
    set_velmo_ini(workspace, "features: \nlanguage: cpp")

    for args in [["checkout", "p"], ["archive", "q"], ["lang", "cpp"]]:
        run = velmo(*args, cwd=workspace)
        expect_status(run, FAILURE)
        expect_stdout(run, lock_message(held_lock))
    assert state(workspace) == "[core]\nproblem: q\n\n"
    expect_no_file(workspace / "velmo_archive")

    # The refused problem leaves nothing behind, so it can be retried.
    run = velmo("problem", "r", cwd=workspace)
    expect_status(run, FAILURE)
    expect_stdout(run, lock_message(held_lock))
    expect_no_file(workspace / "r")

    set_velmo_ini(workspace, "features: \nlanguage: cpp\nuse_lock: no")
    run = velmo("checkout", "p", cwd=workspace)
    expect_status(run, 0)
    expect_stdout(run, "Checked out problem p\n")
