"""Two runs that make the same problem at once, over and over: the command
line against itself and against the extension server. Every time exactly one
of them makes it, the other is refused without touching it, and the folder
holds every file of the problem."""

import subprocess

from test_http_server import Server, problem, saved_line
from velmo_e2e import (EMPTY_VELMO_STATE, MINIMAL_VELMO_INI, VELMO_BIN, VELMO_SOURCE_DIR,
                       codeforces_page, expect_nothing_staged, file_contents, make_workspace,
                       velmo, write_file)

ROUNDS = 100
PAGE = VELMO_SOURCE_DIR / "tests" / "fixtures" / "pages" / "codeforces_lines.html"
PAGE_URL = "https://codeforces.com/contest/4/problem/A"


def start_import(root, url, page):
    return subprocess.Popen([str(VELMO_BIN), "problem", url, "--from-file", str(page)], cwd=root,
                            stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, text=True)


def finish(process):
    stdout, stderr = process.communicate(timeout=120)
    return process.returncode, stdout, stderr


def refusals(root, problem_id):
    """The two ways the run that comes second is refused."""
    return (f"Problem directory already exists: {root / problem_id}\n",
            f"Couldn't lock file {root / '.velmo' / 'lock'}. Make sure that another instance "
            "of velmo is not running.\n")


def test_two_imports_of_one_page_make_it_once_and_whole(scratch):
    reference = make_workspace(scratch / "reference", MINIMAL_VELMO_INI, EMPTY_VELMO_STATE)
    assert velmo("problem", PAGE_URL, "--from-file", PAGE, cwd=reference).status == 0
    whole = file_contents(reference / "cf4A")

    for round_ in range(ROUNDS):
        root = make_workspace(scratch / f"r{round_}", MINIMAL_VELMO_INI, EMPTY_VELMO_STATE)
        runs = [start_import(root, PAGE_URL, PAGE) for _ in range(2)]
        outcomes = sorted((finish(run) for run in runs), key=lambda outcome: outcome[0])
        (status, stdout, stderr), (other_status, other_stdout, other_stderr) = outcomes
        assert (status, stdout, stderr) == (0, "Problem successfully parsed into folder cf4A\n",
                                            ""), outcomes
        assert other_status == 255 and other_stderr == "", outcomes
        assert other_stdout in refusals(root, "cf4A"), outcomes
        assert file_contents(root / "cf4A") == whole, round_
        expect_nothing_staged(root)


def test_the_server_and_the_command_line_make_one_problem_once_and_whole(scratch):
    root = make_workspace(scratch / "ws", MINIMAL_VELMO_INI, EMPTY_VELMO_STATE)
    server = Server(root)
    try:
        for round_ in range(ROUNDS):
            problem_id = f"cf{round_}A"
            page = write_file(scratch / f"page{round_}.html", codeforces_page(round_, "A"))
            run = start_import(root, f"https://codeforces.com/contest/{round_}/problem/A", page)
            request = problem(problem_id, tests=[{"input": "1\n", "output": "2\n"}])
            server.post(request)
            status, stdout, stderr = finish(run)
            [line] = server.lines(1)

            made_here = status == 0
            made_there = line == saved_line(problem_id)
            assert made_here != made_there, (status, stdout, stderr, line)
            if made_here:
                assert stdout == saved_line(problem_id), stdout
                assert line in refusals(root, problem_id), line
            else:
                assert status == 255 and stdout in refusals(root, problem_id), (stdout, stderr)
            folder = root / problem_id
            assert sorted(file_contents(folder)) == sorted([
                ".velmoproblem/config", ".velmoproblem/test/case1.etalon",
                ".velmoproblem/test/case1.in", ".velmoproblem/test/testList.txt",
                ".velmoproblem/test/velmoExe.txt", f"{problem_id}.cpp", f"{problem_id}_test.cpp",
                "case1.in", "case1.out", "main.cpp", "problem.ini"]), round_
            assert (folder / "case1.in").read_bytes() == b"1\n"
            assert (folder / "case1.out").read_bytes() == b"2\n"
            expect_nothing_staged(root)
        assert server.process.stop() == 0, server.process.describe()
    finally:
        server.process.kill()
