"""Commands stopped by SIGKILL at one exact system call (injected with strace):
no file is ever left cut, a problem folder is there whole or not at all, init
can run again, and the workspace state is on disk before the workspace lock is
released; and every file is flushed to the disk before it replaces another."""

import re
import shutil
from pathlib import Path

import pytest

from velmo_e2e import (EMPTY_VELMO_STATE, MINIMAL_VELMO_INI, VELMO_SOURCE_DIR, FakeJudge,
                       Reply, call_counts, codeforces_contest_page, codeforces_page,
                       expect_nothing_staged, expect_status, expect_stdout, file_contents,
                       judge_proxy, make_problem, make_workspace, problem_url, require_strace,
                       renamed_paths, traced_calls, velmo, velmo_killed_at, velmo_via)

KILLED = -9


@pytest.fixture(autouse=True)
def strace_available():
    require_strace()


def test_init_stopped_at_any_rename_leaves_no_workspace_or_a_whole_one(scratch):
    reference = scratch / "reference"
    reference.mkdir()
    renames, run = traced_calls("renameat", "init", cwd=reference)
    expect_status(run, 0)
    # Every file goes through a rename; .velmo itself is moved into place by
    # the one renameat2, after every rename but the record of the binary.
    recorded = next(i for i, call in enumerate(renames, 1) if "velmoExe.txt" in call)
    points = [("renameat", 1), ("renameat", 2), ("renameat", recorded // 2),
              ("renameat", recorded - 1), ("renameat2", 1), ("renameat", recorded)]

    for calls, when in points:
        work = scratch / f"{calls}{when}"
        work.mkdir()
        expect_status(velmo_killed_at(calls, when, "init", cwd=work), KILLED)
        complete = (calls, when) == ("renameat", recorded)
        assert (work / ".velmo").exists() == complete, (calls, when)

        again = velmo("init", cwd=work)
        if complete:
            expect_stdout(again, "Velmo directory already initialized\n")
        else:
            expect_status(again, 0)
        option = velmo("getopt", "core", "language", cwd=work)
        expect_status(option, 0)
        expect_stdout(option, "cpp\n")


# The system calls that change the disk: a kill at any of them must leave
# each problem folder absent or whole.
CHANGING_CALLS = "write,fsync,rename,renameat,renameat2,mkdir,mkdirat,unlink,unlinkat,rmdir"
PAGE = VELMO_SOURCE_DIR / "tests" / "fixtures" / "pages" / "codeforces_lines.html"
PAGE_URL = "https://codeforces.com/contest/4/problem/A"
FIRST_STATE = b"[problem]\nlanguage: c++\n\n"


def kill_points(calls):
    """(system call, n) for every call a traced run made of CHANGING_CALLS."""
    return [(name, n) for name, count in sorted(call_counts(calls).items())
            for n in range(1, count + 1)]


def expect_whole(folder, reference):
    """The folder holds the problem's files and samples as the reference run
    wrote them; the scaffold, made after the folder is in place, may be
    missing, and the state file may still name the first language."""
    made = file_contents(folder)
    made_state = made.pop(".velmoproblem/config", None)
    assert made_state in (FIRST_STATE, reference[".velmoproblem/config"]), folder
    for name, content in reference.items():
        if name.startswith("case") or name in ("problem.ini", ".velmoproblem/test/testList.txt"):
            assert made.get(name) == content, f"{folder}/{name}"
    # A kill in the scaffold may leave the temporary file of an atomic write.
    assert {name for name in made if not name.endswith(".tmp")} <= set(reference), folder


def expect_no_cut_file(work, before, after):
    for name, content in file_contents(work).items():
        if name.endswith(".tmp") or name.startswith(".velmo/staging/"):
            continue  # a temporary file, or a problem that never appeared
        assert content in (before.get(name), after.get(name)), f"{name} cut"


def test_problem_stopped_at_any_change_leaves_no_folder_or_a_whole_one(scratch):
    def fresh(name):
        return make_workspace(scratch / name, MINIMAL_VELMO_INI, EMPTY_VELMO_STATE)

    args = ("problem", PAGE_URL, "--from-file", PAGE)
    before = file_contents(fresh("before"))
    reference = fresh("reference")
    calls, run = traced_calls(CHANGING_CALLS, *args, cwd=reference)
    expect_status(run, 0)
    after = file_contents(reference)
    made = file_contents(reference / "cf4A")
    assert made["cf4A.cpp"] and made["case2.out"]

    for call, when in kill_points(calls):
        work = fresh(f"{call}{when}")
        expect_status(velmo_killed_at(call, when, *args, cwd=work), KILLED)
        expect_no_cut_file(work, before, after)
        there = (work / "cf4A").exists()
        if there:
            expect_whole(work / "cf4A", made)

        # A folder in place is the problem's; otherwise the retry makes it whole.
        again = velmo(*args, cwd=work)
        if there:
            expect_status(again, 255)
            expect_stdout(again, f"Problem directory already exists: {work / 'cf4A'}\n")
            expect_whole(work / "cf4A", made)
        else:
            expect_status(again, 0)
            assert file_contents(work / "cf4A") == made, (call, when)
        expect_nothing_staged(work)
        shutil.rmtree(work)


def test_contest_stopped_at_any_change_leaves_no_folder_or_a_whole_one(scratch):
    def fresh(name):
        return make_workspace(scratch / name, MINIMAL_VELMO_INI, EMPTY_VELMO_STATE)

    contest = "http://codeforces.com/contest/5"
    routes = {contest: Reply(body=codeforces_contest_page(5, "AB"))}
    routes.update({problem_url(5, letter): Reply(body=codeforces_page(5, letter, "1 2\n", "3\n"))
                   for letter in "AB"})
    with FakeJudge(routes) as judge:
        proxy = judge_proxy(judge)
        reference = fresh("reference")
        calls, run = traced_calls(CHANGING_CALLS, "contest", contest, cwd=reference, env=proxy)
        expect_status(run, 0)
        made = {letter: file_contents(reference / f"cf5{letter}") for letter in "AB"}

        for call, when in kill_points(calls):
            work = fresh(f"{call}{when}")
            run = velmo_killed_at(call, when, "contest", contest, cwd=work, env=proxy)
            # The downloads run in threads, so a run may make a call fewer than
            # the traced one did and end before the kill.
            assert run.status in (KILLED, 0), run.describe()
            there = [letter for letter in "AB" if (work / f"cf5{letter}").exists()]
            for letter in there:
                expect_whole(work / f"cf5{letter}", made[letter])

            again = velmo_via(judge, "contest", contest, cwd=work)
            expect_status(again, 255 if there else 0)
            for letter in there:
                assert (f"{problem_url(5, letter)}: Problem directory already exists: "
                        f"{work / f'cf5{letter}'}\n") in again.stdout, again.describe()
            for letter in "AB":
                if letter in there:
                    expect_whole(work / f"cf5{letter}", made[letter])
                else:
                    assert file_contents(work / f"cf5{letter}") == made[letter], (call, when)
            expect_nothing_staged(work)
            shutil.rmtree(work)


def test_every_file_reaches_the_disk_before_its_rename_and_its_folder_after(scratch):
    work = make_workspace(scratch / "ws", MINIMAL_VELMO_INI, EMPTY_VELMO_STATE)
    calls, run = traced_calls("openat,fsync,close,rename,renameat,renameat2", "problem", PAGE_URL,
                              "--from-file", PAGE, cwd=work, paths=True)
    expect_status(run, 0)
    renames = [i for i, call in enumerate(calls) if call.startswith(("rename(", "renameat"))]
    assert len(renames) > 10
    synced = [m.group(1) if (m := re.match(r"fsync\(\d+<([^>]*)>", call)) else None
              for call in calls]
    # The problem folder itself appears by the one rename that never replaces.
    moves = [at for at in renames if "RENAME_NOREPLACE" in calls[at]]
    assert len(moves) == 1
    move = moves[0]
    staging = renamed_paths(calls[move])[0] + "/"
    staged = []
    for at in renames:
        source, target = renamed_paths(calls[at])
        flushed_after = set(synced[at + 1:])
        if target.startswith(staging):
            # The staged files are flushed together, after the last of them
            # is written and before their folder moves into place.
            staged.append(at)
            flushed_together = set(synced[at + 1:move])
            assert target in flushed_together, f"{calls[at]}: the file was not flushed"
            assert str(Path(target).parent) in flushed_together, f"{calls[at]}: folder not flushed"
            continue
        if source.endswith(".tmp"):
            assert source in set(synced[:at]), f"{calls[at]}: the file was not flushed first"
        assert str(Path(target).parent) in flushed_after, f"{calls[at]}: its folder not flushed"
    assert len(staged) > 5
    first_wait = next(i for i, path in enumerate(synced) if path and path.startswith(staging))
    assert first_wait > staged[-1], "a staged file was waited for before the others were written"


def test_checkout_writes_the_state_before_it_releases_the_lock(scratch):
    def fresh(name):
        work = make_workspace(scratch / name, MINIMAL_VELMO_INI, "[core]\nproblem: q\n\n")
        make_problem(work, "p")
        make_problem(work, "q")
        return work

    calls, run = traced_calls("flock,close", "checkout", "p", cwd=fresh("reference"))
    expect_status(run, 0)
    lock = next(i for i, call in enumerate(calls) if call.startswith("flock("))
    fd = re.match(r"flock\((\d+),", calls[lock]).group(1)
    release = next(i for i in range(lock, len(calls)) if calls[i].startswith(f"close({fd})"))
    when = sum(1 for call in calls[:release + 1] if call.startswith("close("))

    work = fresh("killed")
    expect_status(velmo_killed_at("close", when, "checkout", "p", cwd=work), KILLED)
    assert (work / ".velmo" / "config").read_text() == "[core]\nproblem: p\n\n"
