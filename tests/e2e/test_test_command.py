"""`test` and `eval_tests` through the real binary on hand-built workspaces:
builders, the results summary, report.txt and exit statuses."""

import os
import shlex

import pytest

from velmo_e2e import (FAILURE, VELMO_BIN, expect_status, expect_stderr, expect_stdout, velmo,
                       write_file as write)


def summary(*rows):
    return ("Results summary\n_______________\nOutcome\tCount\n"
            + "".join(f"{name}\t{count}\n" for name, count in rows) + "\n")


class Workspace:
    """The shared workspace (active problem p) with its problem p and helpers."""

    def __init__(self, root):
        self.root = root
        self.problem = root / "p"
        self.tests = self.problem / ".velmoproblem" / "test"
        self.configure("")
        self.make_problem()

    def make_problem(self, language="c++", problem_type="file,stdin,stdout", precision="0.000001"):
        write(self.problem / "problem.ini",
              f"[problem]\nname = p\ndouble_precision = {precision}\ntype = {problem_type}\n")
        write(self.problem / ".velmoproblem" / "config", f"[problem]\nlanguage = {language}\n")
        self.tests.mkdir(parents=True, exist_ok=True)

    def configure(self, velmo_ini):
        write(self.root / "velmo.ini", velmo_ini)

    def test_files(self, files):
        for name, text in files.items():
            write(self.tests / name, text)

    def report(self):
        return (self.tests / "report.txt").read_text()


@pytest.fixture
def ws(workspace):
    return Workspace(workspace)


def expect(run, status, stdout, stderr=""):
    expect_status(run, status)
    expect_stdout(run, stdout)
    expect_stderr(run, stderr)


# ---- eval_tests ----

def test_eval_tests_summary_failure_lines_and_report(ws):
    ws.test_files({"testList.txt": "case1 Run\ncase2 Run\ncase3 Run\n",
                   "report.txt": "case1 OK\ncase2 OK\n"})
    expect(velmo("eval_tests", cwd=ws.root), FAILURE,
           summary(("Error", 1), ("Success", 2)) + "case3: Test was not run\n\n")
    assert ws.report() == "case1 OK\ncase2 OK\ncase3 error Test was not run\n"


def test_eval_tests_outcomes_of_a_run(ws):
    ws.test_files({
        "testList.txt": "case1 Run\ncase2 Skip\ncase3 Run\ncase4 Run\ncase5 Run\n",
        "report.txt": "case1 ran\ncase2 skipped\ncase3 ran\ncase4 ran\ncase5 failed by checker\n",
        "case1.etalon": "1.5 YES\r\n2\r\n", "case1.out": "1.5000001 YES\n2\n\n",
        "case3.out": "7\n",
        "case4.etalon": "1\n2\n"})
    expect(velmo("eval_tests", cwd=ws.root), FAILURE,
           summary(("Error", 1), ("EtalonUnknown", 1), ("Failed", 1), ("Skipped", 1),
                   ("Success", 1))
           + "case4: Output file is missing\ncase5: failed: by checker\n\n")
    assert ws.report() == ("case1 OK\ncase2 skipped\ncase3 unknown\n"
                           "case4 error Output file is missing\ncase5 failed by checker\n")


def test_failed_results_fail_test_like_errors(ws):
    # The solution threw in a, a checker rejected c: `velmo test && submit`
    # must not submit.
    ws.test_files({"testList.txt": "a Run\nb Run\nc Run\n",
                   "report.txt": "a failed threw\nb OK\nc failed\n"})
    expect(velmo("test", cwd=ws.root), FAILURE,
           "No builder configured. Continuing in assumption that tests have been run by an "
           "external tool\n" + summary(("Failed", 2), ("Success", 1))
           + "a: failed: threw\nc: failed: \n\n")
    assert ws.report() == "a failed threw\nb OK\nc failed \n"


def test_undecodable_output_is_that_tests_error(ws):
    ws.test_files({"testList.txt": "a Run\nb Run\n", "report.txt": "a ran\nb ran\n",
                   "a.etalon": "1\n", "b.etalon": "2\n", "b.out": "2\n"})
    (ws.tests / "a.out").write_bytes(b"1\n\xff\n")
    expect(velmo("eval_tests", cwd=ws.root), FAILURE,
           summary(("Error", 1), ("Success", 1))
           + "a: Output is not valid UTF-8: byte 0xFF at offset 2\n\n")
    assert ws.report() == "a error Output is not valid UTF-8: byte 0xFF at offset 2\nb OK\n"


def test_eval_tests_succeeds_without_errors(ws):
    ws.test_files({"testList.txt": "a Run\n", "report.txt": "a ran\n",
                   "a.etalon": "1e3\n", "a.out": "1000\n"})
    expect(velmo("eval_tests", cwd=ws.root), 0, summary(("Success", 1)))
    assert ws.report() == "a OK\n"


def test_eval_tests_with_nothing_to_evaluate(ws):
    expect(velmo("eval_tests", cwd=ws.root), 0, summary())
    assert ws.report() == ""


@pytest.mark.parametrize("method, expected, returned, message", [
    ("m:vint", "{1, 2, 3}", "{1,2,4}", 'Elements 3 differ: Expected "3", got "4"'),
    ("m:vvString", '{{"a"}, {"b", "c"}}', '{{"a"},{"b"}}',
     "Elements 2 differ: Different list lengths: expected 2 got 1"),
    ("m:double", "0.05", "0.07", "Expected 5.0e-2, got 7.0e-2"),
    ("m:vdouble", "{1.0}", "", "Couldn't parse returned value: Unexpected end of file"),
    ("m:vlong", "{1,", "{1}", "Couldn't parse expected value: Unexpected end of file"),
])
def test_eval_tests_compares_topcoder_values(ws, method, expected, returned, message):
    ws.make_problem(problem_type=f"topcoder,Solver,{method},a:int", precision="1e-9")
    ws.test_files({"testList.txt": "t Run\n", "report.txt": "t ran\n",
                   "t.etalon": expected, "t.out": returned})
    expect(velmo("eval_tests", cwd=ws.root), FAILURE, summary(("Error", 1)) + f"t: {message}\n\n")
    assert ws.report() == f"t error {message}\n"


def test_eval_tests_corrupted_test_list_is_an_unexpected_failure(ws):
    ws.test_files({"testList.txt": "a Run now\n", "report.txt": "a OK\n"})
    expect(velmo("eval_tests", cwd=ws.root), 1, "", "velmo: Corrupted testList file\n")
    assert ws.report() == "a OK\n"


@pytest.mark.parametrize("problem_ini, message", [
    ("[problem]\ntype = file,stdin,stdout\n", None),
    ("[problem]\ndouble_precision = tiny\ntype = file,stdin,stdout\n",
     "Couldn't parse option tiny\n"),
])
def test_eval_tests_needs_the_comparison_settings(ws, problem_ini, message):
    write(ws.problem / "problem.ini", problem_ini)
    ws.test_files({"testList.txt": "a Run\n", "report.txt": "a OK\n"})
    result = velmo("eval_tests", cwd=ws.root)
    assert result.status == FAILURE
    if message:
        assert result.stdout == message
    else:
        assert result.stdout.startswith("Config parser error: ")
    assert ws.report() == "a OK\n"


# ---- test and its builders ----

def announce(section, command):
    return f"Executing custom test runner: {section}\n{command}\n\n"


NONE_BUILDER = ("No builder configured. Continuing in assumption that tests have been run "
                "by an external tool\n")


@pytest.mark.parametrize("language, velmo_ini", [
    ("c++", ""),
    ("c++", "[c#]\nbuild_and_run_tests = exit 1\n"),
    ("pascal", "[pascal]\nbuild_and_run_tests = exit 1\n"),
])
def test_no_builder_configured_evaluates(ws, language, velmo_ini):
    ws.make_problem(language=language)
    ws.configure(velmo_ini)
    ws.test_files({"testList.txt": "a Run\n", "report.txt": "a OK\n"})
    expect(velmo("test", cwd=ws.root), 0, NONE_BUILDER + summary(("Success", 1)))


@pytest.mark.parametrize("velmo_ini, section", [
    ("[cpp]\nbuild_and_run_tests = echo built\n", "cpp"),
    ("[cpp]\nbuild_and_run_tests = echo built\n[c++]\nbuild_and_run_tests = echo built\n", "c++"),
])
def test_custom_builder_section_follows_the_language_names(ws, velmo_ini, section):
    ws.configure(velmo_ini)
    expect(velmo("test", cwd=ws.root), 0, announce(section, "echo built") + "built\nDone\n")
    assert not (ws.tests / "report.txt").exists()


def test_custom_builder_runs_in_the_problem_directory_with_inherited_streams(ws):
    ws.configure("[cpp]\nbuild_and_run_tests = pwd; echo oops >&2; echo $VELMO_MARK\n")
    result = velmo("test", cwd=ws.problem / ".velmoproblem", env={"VELMO_MARK": "inherited"})
    command = "pwd; echo oops >&2; echo $VELMO_MARK"
    expect(result, 0, announce("cpp", command) + f"{ws.problem}\ninherited\nDone\n", "oops\n")


@pytest.mark.parametrize("command, evaluates, stdout_tail, status", [
    ("exit 1", "", "Builder exit code 1\nBuild failed\n", FAILURE),
    ("exit 1", "evaluates_tests = no\n", "Builder exit code 1\nBuild failed\n", FAILURE),
    ("exit 255", "", "Builder exit code 255\nTests failed\n", FAILURE),
    ("exit 255", "evaluates_tests = off\n", "Builder exit code 255\nBuild failed\n", FAILURE),
    ("kill -9 $$", "", "Builder exit code -9\nBuild failed\n", FAILURE),
])
def test_custom_builder_failures(ws, command, evaluates, stdout_tail, status):
    ws.configure(f"[cpp]\nbuild_and_run_tests = {command}\n{evaluates}")
    ws.test_files({"testList.txt": "a Run\n", "report.txt": "a OK\n", "a.out": "1\n"})
    expect(velmo("test", cwd=ws.root), status, announce("cpp", command) + stdout_tail)
    # The last run's report and output are not left to pass for this run's.
    assert not (ws.tests / "report.txt").exists() and not (ws.tests / "a.out").exists()
    assert (ws.tests / "previousReport.txt").read_text() == "a OK\n"


def test_custom_builder_without_evaluation_hands_over(ws):
    command = "cd .velmoproblem/test && echo a ran > report.txt && echo 2 > a.out"
    ws.configure(f"[cpp]\nbuild_and_run_tests = {command}\nevaluates_tests = No\n")
    ws.test_files({"testList.txt": "a Run\n", "a.etalon": "1"})
    expect(velmo("test", cwd=ws.root), FAILURE,
           announce("cpp", command) + "Done\n" + summary(("Error", 1))
           + "a: Line 1: Token 1: Expected 1, found 2\n\n")

    # A builder that leaves no report this time: nothing of the last run is read.
    ws.configure("[cpp]\nbuild_and_run_tests = true\nevaluates_tests = No\n")
    expect(velmo("test", cwd=ws.root), FAILURE,
           announce("cpp", "true") + "Done\n" + summary(("Error", 1))
           + "a: Test was not run\n\n")


def test_broken_later_section_stops_before_any_builder(ws):
    ws.configure("[c++]\nbuild_and_run_tests = touch ran\n[cpp]\nbuild_and_run_tests = %(missing)s\n")
    result = velmo("test", cwd=ws.root)
    assert result.status == FAILURE
    assert "InterpolationError" in result.stdout
    assert not (ws.problem / "ran").exists()


def test_custom_builder_rejects_a_bad_evaluates_tests(ws):
    ws.configure("[cpp]\nbuild_and_run_tests = touch ran\nevaluates_tests = maybe\n")
    expect(velmo("test", cwd=ws.root), FAILURE, "Couldn't parse option maybe\n")
    assert not (ws.problem / "ran").exists()


def test_test_needs_the_language(ws):
    write(ws.problem / ".velmoproblem" / "config", "[problem]\n")
    result = velmo("test", cwd=ws.root)
    assert result.status == FAILURE
    assert result.stdout.startswith("Config parser error: ")


# ---- the whole loop with a real compiler ----

SOLUTION = """#include <iostream>
int main() { long a, b; std::cin >> a >> b; std::cout << a + b %s << "\\n"; }
"""

SAMPLES = {"case1": ("1 2\n", "3\n"), "case2": ("10 20\n", "30\n"), "case3": ("5 5\n", "10\n")}


def runner_script(velmo):
    # What a generated test program does: refresh the test directory, run every
    # listed test, report "ran", and end with the status of eval_tests.
    velmo = shlex.quote(velmo)
    return f"""set -e
{velmo} update_tests
g++ -O2 -o /tmp/velmo_e2e_$$ p.cpp
cd .velmoproblem/test
: > report.txt
while read name state; do
  /tmp/velmo_e2e_$$ < $name.in > $name.out
  echo "$name ran" >> report.txt
done < testList.txt
rm -f /tmp/velmo_e2e_$$
exec {velmo} eval_tests
"""


@pytest.mark.parametrize("evaluates", [True, False])
def test_full_loop_with_a_compiled_solution(ws, evaluates):
    write(ws.problem / "run_tests.sh", runner_script(os.path.realpath(VELMO_BIN)))
    command = "sh run_tests.sh" if evaluates else "sh run_tests.sh >/dev/null || true"
    ws.configure(f"[cpp]\nbuild_and_run_tests = {command}\n"
                 + ("" if evaluates else "evaluates_tests = false\n"))
    for name, (given, expected) in SAMPLES.items():
        write(ws.problem / f"{name}.in", given)
        write(ws.problem / f"{name}.out", expected)

    write(ws.problem / "p.cpp", SOLUTION % "+ (a == 10)")
    wrong = summary(("Error", 1), ("Success", 2)) + "case2: Line 1: Token 1: Expected 30, found 31\n\n"
    if evaluates:
        stdout = announce("cpp", command) + wrong + "Builder exit code 255\nTests failed\n"
    else:
        stdout = announce("cpp", command) + "Done\n" + wrong
    expect(velmo("test", cwd=ws.root), FAILURE, stdout)
    assert ws.report() == "case1 OK\ncase2 error Line 1: Token 1: Expected 30, found 31\ncase3 OK\n"

    # The failed test now comes first in the list that update_tests writes.
    write(ws.problem / "p.cpp", SOLUTION % "")
    fixed = summary(("Success", 3))
    stdout = announce("cpp", command) + (fixed + "Done\n" if evaluates else "Done\n" + fixed)
    expect(velmo("test", cwd=ws.root), 0, stdout)
    assert ws.report() == "case2 OK\ncase1 OK\ncase3 OK\n"


# ---- a scaffolded problem, built and run as the README suggests ----

ECHO_SOLUTION = """#include <iostream>
#include <string>
using namespace std;

void solve(istream& in, ostream& out) {
    string line;
    getline(in, line);
    out << line << "\\n";
}
"""

ECHO_BUILD = ("\n[c++]\nbuild_and_run_tests: g++ -O2 -o echo_test echo.cpp echo_test.cpp"
              " && ./echo_test\n")


def echo_problem(root):
    """A workspace made by init whose active problem echo copies its input line."""
    expect_status(velmo("init", cwd=root), 0)
    expect_status(velmo("problem", "echo", cwd=root), 0)
    problem = root / "echo"
    write(problem / "echo.cpp", ECHO_SOLUTION)
    with open(root / "velmo.ini", "a") as ini:
        ini.write(ECHO_BUILD)
    return problem


def test_numbers_past_the_double_precision_still_differ(scratch):
    problem = echo_problem(scratch)
    # Each pair rounds to one double; only the second pair is one value.
    for name, given, expected in [("case1", "123456789012345679", "123456789012345678"),
                                  ("case2", "9007199254740993", "9007199254740993.000")]:
        write(problem / f"{name}.in", given + "\n")
        write(problem / f"{name}.out", expected + "\n")

    run = velmo("test", cwd=scratch)
    expect_status(run, FAILURE)
    assert summary(("Error", 1), ("Success", 1)) in run.stdout, run.describe()
    assert ("case1: Line 1: Token 1: Expected 123456789012345678, found 123456789012345679\n"
            in run.stdout), run.describe()


def test_a_run_that_stops_leaves_no_report_of_the_last_one(scratch):
    problem = echo_problem(scratch)
    for name, given, expected in [("case1", "1", "1"), ("case2", "2", "3")]:
        write(problem / f"{name}.in", given + "\n")
        write(problem / f"{name}.out", expected + "\n")
    run = velmo("test", cwd=scratch)
    assert "case2: Line 1: Token 1: Expected 3, found 2\n" in run.stdout, run.describe()

    # The solution now dies on case2: the test program writes no report.
    write(problem / "echo.cpp", ECHO_SOLUTION.replace(
        "    getline(in, line);\n",
        "    getline(in, line);\n    if (line == \"2\") *(volatile int*)nullptr = 0;\n"))
    run = velmo("test", cwd=scratch)
    expect_status(run, FAILURE)
    assert "Build failed\n" in run.stdout, run.describe()
    # The report set aside still put the failed test first.
    tests = problem / ".velmoproblem" / "test"
    assert (tests / "testList.txt").read_text() == "case2 Run\ncase1 Run\n"
    run = velmo("eval_tests", cwd=scratch)
    expect_status(run, FAILURE)
    assert "case2: Test was not run\ncase1: Test was not run\n" in run.stdout, run.describe()

    write(problem / "echo.cpp", ECHO_SOLUTION)
    write(problem / "case2.out", "2\n")
    run = velmo("test", cwd=scratch)
    expect_status(run, 0)
    assert (tests / "report.txt").read_text() == "case1 OK\ncase2 OK\n"
