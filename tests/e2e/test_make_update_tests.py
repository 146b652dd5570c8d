"""make and update_tests on a hand-built workspace: the test directory refresh
and the simple C++ submission, driven through the real binary."""

import os

import pytest

from velmo_e2e import FAILURE, VELMO_BIN, make_problem, velmo, write_file as write


def make_p(root, language="simplec++", problem_type="file,stdin,stdout"):
    return make_problem(root, "p", config=f"[problem]\nname: p\ntype: {problem_type}\n",
                        state=f"[problem]\nlanguage: {language}\n")


def test_update_tests_rebuilds_the_test_directory(workspace):
    problem = make_p(workspace)
    for name, text in [("case1.in", "1 2\n"), ("case1.out", "3\n"), ("case2.in", "4\n"),
                       ("x.skip", ""), ("a.b.in", "a\n"), ("a.b.out", "b\n")]:
        write(problem / name, text)
    tests = problem / ".velmoproblem" / "test"
    write(tests / "stale.etalon", "old")
    write(tests / "case1.out", "output of the last run")
    write(tests / "report.txt", "case2 failed Expected 7\ncase1 OK\n")

    result = velmo("update_tests", cwd=workspace)

    assert (result.status, result.stdout, result.stderr) == (0, "", "")
    assert sorted(p.name for p in tests.iterdir()) == [
        "a.b.etalon", "a.b.in", "case1.etalon", "case1.in", "case2.in",
        "report.txt", "testList.txt", "velmoExe.txt"]
    assert (tests / "testList.txt").read_text() == "case2 Run\na Run\ncase1 Run\n"
    assert (tests / "case1.etalon").read_text() == "3\n"
    assert (tests / "a.b.etalon").read_text() == "b\n"
    assert (tests / "report.txt").read_text() == "case2 failed Expected 7\ncase1 OK\n"
    assert (tests / "velmoExe.txt").read_text() == os.path.realpath(VELMO_BIN)


def test_make_writes_the_simple_submission_in_both_places(workspace):
    problem = make_p(workspace, language="SimpleCpp")
    write(problem / "p.cpp", "int solution;")
    write(problem / "main.cpp", "int main() {}\n")
    write(workspace / "submission.cpp", "an older and much longer submission\n" * 20)

    result = velmo("make", cwd=workspace)

    assert (result.status, result.stdout, result.stderr) == (0, "", "")
    assert (problem / "submission.cpp").read_text() == "int solution;int main() {}\n"
    assert (workspace / "submission.cpp").read_text() == "int solution;int main() {}\n"
    assert (problem / ".velmoproblem" / "test" / "testList.txt").exists()


@pytest.mark.parametrize("state, language, message", [
    ("[core]\nproblem: \n", "simplec++",
     "No active problem. Switch to an existing problem with `velmo checkout <problemID>`"),
    ("[core]\nproblem: abc\n", "simplec++", "Problem abc doesn't exist"),
    ("[core]\nproblem: p\n", "pascal", "Unsupported programming language pascal"),
])
def test_make_failures_are_messages(workspace, state, language, message):
    problem = make_p(workspace, language=language)
    write(problem / "case1.in", "")
    write(workspace / ".velmo" / "config", state)

    result = velmo("make", cwd=workspace)

    assert (result.status, result.stdout) == (FAILURE, message + "\n")
    # The refresh happens before the language is looked up, and stays.
    refreshed = (problem / ".velmoproblem" / "test" / "case1.in").exists()
    assert refreshed == (language == "pascal")
    assert not (workspace / "submission.cpp").exists()


def test_refresh_failure_is_unexpected_and_stops_make(workspace):
    problem = make_p(workspace)
    write(problem / "p.cpp", "int solution;")
    write(problem / "main.cpp", "")
    (problem / ".velmoproblem" / "test" / "sub").mkdir(parents=True)

    result = velmo("make", cwd=workspace)

    assert result.status == 1
    assert result.stderr.startswith("velmo: ")
    assert not (problem / "submission.cpp").exists()


# A named pipe is never opened as a file: every command that would read it
# ends at once, naming it.
@pytest.mark.parametrize("command, fifo, status, message", [
    ("update_tests", "p/case9.in", 1, "case9.in: copy: not a regular file"),
    ("make", "p/case9.out", 1, "case9.out: copy: not a regular file"),
    ("eval_tests", "p/.velmoproblem/test/a.out", 1, "a.out: read: not a regular file"),
])
def test_named_pipes_are_refused_without_waiting(workspace, command, fifo, status, message):
    problem = make_p(workspace)
    write(problem / "p.cpp", "int solution;")
    write(problem / "problem.ini", "[problem]\nname: p\ntype: file,stdin,stdout\n"
                                   "double_precision: 0.000001\n")
    tests = problem / ".velmoproblem" / "test"
    write(tests / "testList.txt", "a Run\n")
    write(tests / "report.txt", "a ran\n")
    write(tests / "a.etalon", "1\n")
    (workspace / fifo).parent.mkdir(parents=True, exist_ok=True)
    os.mkfifo(workspace / fifo)

    result = velmo(command, cwd=workspace)

    assert result.status == status, result
    assert message in result.stderr, result


def test_update_tests_leaves_out_names_it_could_not_read_back(workspace):
    problem = make_p(workspace)
    with open(os.fsencode(problem) + b"/caf\xe9.in", "wb") as raw_name:
        raw_name.write(b"1")
    write(problem / "two words.in", "1")
    write(problem / "ok.in", "1")
    write(problem / "p.cpp", "int solution;")
    write(problem / "main.cpp", "int main() {}\n")
    # Names that fit the folder, but not once the copy's temporary name
    # lengthens them by 20 bytes; the longest that still fits is kept.
    long_input, long_output, longest = "x" * 233 + ".in", "y" * 229 + ".out", "z" * 228
    for name in (long_input, long_output, longest + ".in", longest + ".out"):
        write(problem / name, "1")

    # Nothing the refresh writes keeps a later run from reading it.
    for command in ("update_tests", "update_tests", "make"):
        result = velmo(command, cwd=workspace)
        assert result.status == 0, result
        assert sorted(result.stderr.splitlines()) == [
            'Warning: leaving out test file "caf\\233.in": its name is not valid UTF-8',
            'Warning: leaving out test file "two words.in": its test name holds white space',
            f'Warning: leaving out test file "{long_input}": '
            "the names of its test's files would be too long",
            f'Warning: leaving out test file "{long_output}": '
            "the name of its copy as expected output would be too long"]
        tests = problem / ".velmoproblem" / "test"
        assert (tests / "testList.txt").read_text() == f"ok Run\n{longest} Run\n"
        assert (tests / f"{longest}.etalon").read_text() == "1"
