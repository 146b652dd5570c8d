"""A problem holds at most 1,000 tests, whatever brings it (a page, a contest,
either browser extension): one more is refused before anything is written,
and a problem of 1,000 is saved whole, its files flushed together."""

import time

import pytest

from extension_server_e2e import Server, problem, saved_line
from velmo_e2e import (FakeJudge, Reply, codeforces_contest_page, codeforces_page,
                       expect_nothing_staged, expect_status, problem_url, velmo_via, write_file)

LIMIT = 1000


def many_samples_page(contest, count):
    """Problem A of the contest with `count` samples: "<n>\\n" answered by "<n> ok\\n"."""
    one = codeforces_page(contest, "A", "SAMPLE\n", "ANSWER\n").decode()
    start = one.index('<div class="sample-test">')
    end = one.index("</div></div></div></body>")
    pairs = "".join(f'<div class="input"><div class="title">Input</div><pre>{n}\n</pre></div>'
                    f'<div class="output"><div class="title">Output</div><pre>{n} ok\n</pre></div>'
                    for n in range(1, count + 1))
    return (one[:start] + '<div class="sample-test">' + pairs + "</div>" + one[end:]).encode()


def refusal(problem_id, count):
    return f"Problem {problem_id} has {count} tests; at most {LIMIT} are allowed\n"


def expect_saved_whole(root, problem_id, count):
    folder = root / problem_id
    for n in (1, count // 2, count):
        assert (folder / f"case{n}.in").read_text() == f"{n}\n"
        assert (folder / f"case{n}.out").read_text() == f"{n} ok\n"
    assert not (folder / f"case{count + 1}.in").exists()
    tests = folder / ".velmoproblem" / "test"
    assert len(list(tests.glob("*.in"))) == count
    assert len(list(tests.glob("*.etalon"))) == count
    assert len((tests / "testList.txt").read_text().splitlines()) == count
    expect_nothing_staged(root)


def expect_nothing_written(root, problem_id):
    assert not (root / problem_id).exists()
    expect_nothing_staged(root)
    assert not (root / ".velmo" / "lock").exists()


# Each source gives the output of a save of a problem with `count` tests in
# the workspace, and the problem's identifier.

def from_page(root, scratch, count):
    page = write_file(scratch / f"page{count}.html", many_samples_page(7, count))
    with FakeJudge({}) as judge:
        run = velmo_via(judge, "problem", problem_url(7, "A"), "--from-file", page, cwd=root)
    expect_status(run, 0 if count <= LIMIT else 255)
    return run.stdout, "cf7A"


def from_contest(root, scratch, count):
    contest = f"http://codeforces.com/contest/{count}"
    routes = {contest: Reply(body=codeforces_contest_page(count, "A")),
              problem_url(count, "A"): Reply(body=many_samples_page(count, count))}
    with FakeJudge(routes) as judge:
        run = velmo_via(judge, "contest", contest, cwd=root)
    expect_status(run, 0 if count <= LIMIT else 255)
    return run.stdout, f"cf{count}A"


def from_companion(root, scratch, count):
    tests = [{"input": f"{n}\n", "output": f"{n} ok\n"} for n in range(1, count + 1)]
    server = Server(root)
    try:
        status, body = server.post(problem("Many", tests=tests))
        line = server.lines(1)[0]
        assert server.process.stop() == 0
        if count <= LIMIT:
            assert (status, body) == (200, "OK")
        else:
            assert (status, body) == (500, "Many: " + refusal("Many", count))
    finally:
        server.process.kill()
    assert server.process.stderr_lines == []
    return line, "Many"


def from_chelper(root, scratch, count):
    server = Server(root)
    try:
        server.send_chelper(b"h\n\ncodeforces\n" + many_samples_page(8, count))
        line = server.lines(1, timeout=60)[0]
        assert server.process.stop() == 0
    finally:
        server.process.kill()
    assert server.process.stderr_lines == []
    return line, "cf8A"


SOURCES = {"page": from_page, "contest": from_contest, "Competitive Companion": from_companion,
           "CHelper": from_chelper}


@pytest.mark.parametrize("source", SOURCES.values(), ids=SOURCES.keys())
def test_one_test_more_than_the_limit_is_refused_before_anything_is_written(init_workspace,
                                                                            scratch, source):
    output, problem_id = source(init_workspace, scratch, LIMIT + 1)
    assert refusal(problem_id, LIMIT + 1) in output, output
    expect_nothing_written(init_workspace, problem_id)


@pytest.mark.parametrize("source", SOURCES.values(), ids=SOURCES.keys())
def test_a_problem_of_as_many_tests_as_the_limit_is_saved_whole(init_workspace, scratch, source):
    started = time.monotonic()
    output, problem_id = source(init_workspace, scratch, LIMIT)
    # Its 4,000 files flushed one by one took several seconds; a generous bound.
    assert time.monotonic() - started < 15
    assert saved_line(problem_id) in output, output
    expect_saved_whole(init_workspace, problem_id, LIMIT)


REQUEST_TESTS, REQUEST_PROBLEMS = 2000, 100


def contest_of(counts):
    return {"result": [problem(f"Part{i}", tests=[{"input": f"{n}\n", "output": f"{n} ok\n"}
                                                  for n in range(1, count + 1)])
                       for i, count in enumerate(counts)]}


@pytest.mark.parametrize("counts, refusal", [
    ([667, 667, 667], f"The request holds 2001 tests; at most {REQUEST_TESTS} are allowed in one "
                      "request"),
    ([0] * (REQUEST_PROBLEMS + 1), f"The request holds 101 problems; at most {REQUEST_PROBLEMS} "
                                   "are allowed in one request"),
    ([LIMIT, LIMIT], None),
], ids=["a test too many", "a problem too many", "at the bound"])
def test_one_request_brings_at_most_so_many_tests_and_problems(init_workspace, counts, refusal):
    root = init_workspace
    server = Server(root)
    try:
        status, body = server.post(contest_of(counts))
        if refusal is None:
            assert (status, body) == (200, "OK")
            assert server.lines(len(counts)) == [saved_line(f"Part{i}") for i in range(len(counts))]
        else:
            assert (status, body) == (400, refusal)
            assert server.lines(1) == [refusal + "\n"]
        assert server.process.stop() == 0
    finally:
        server.process.kill()
    assert server.process.stderr_lines == []
    if refusal is None:
        for i, count in enumerate(counts):
            expect_saved_whole(root, f"Part{i}", count)
    else:
        for i in range(len(counts)):
            assert not (root / f"Part{i}").exists()
        expect_nothing_written(root, "Part0")
