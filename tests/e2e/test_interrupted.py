"""Commands stopped by SIGKILL at one exact system call (injected with strace):
no file is ever left cut, init can run again, and the workspace state is on
disk before the workspace lock is released."""

import re
import shutil
from pathlib import Path

import pytest

from velmo_e2e import (EMPTY_VELMO_STATE, MINIMAL_VELMO_INI, expect_status,
                       expect_stdout, make_problem, make_workspace, require_strace,
                       traced_calls, velmo, velmo_killed_at)

KILLED = -9


@pytest.fixture(autouse=True)
def strace_available():
    require_strace()


def file_contents(directory):
    return {str(p.relative_to(directory)): p.read_bytes()
            for p in Path(directory).rglob("*") if p.is_file() and not p.is_symlink()}


def test_init_stopped_at_any_rename_leaves_no_workspace_or_a_whole_one(scratch):
    reference = scratch / "reference"
    reference.mkdir()
    renames, run = traced_calls("rename", "init", cwd=reference)
    expect_status(run, 0)
    # Every file goes through a rename; .velmo itself is moved into place by
    # the one renameat2, after every rename but the record of the binary.
    recorded = next(i for i, call in enumerate(renames, 1) if "velmoExe.txt" in call)
    points = [("rename", 1), ("rename", 2), ("rename", recorded // 2),
              ("rename", recorded - 1), ("renameat2", 1), ("rename", recorded)]

    for calls, when in points:
        work = scratch / f"{calls}{when}"
        work.mkdir()
        expect_status(velmo_killed_at(calls, when, "init", cwd=work), KILLED)
        complete = (calls, when) == ("rename", recorded)
        assert (work / ".velmo").exists() == complete, (calls, when)

        again = velmo("init", cwd=work)
        if complete:
            expect_stdout(again, "Velmo directory already initialized\n")
        else:
            expect_status(again, 0)
        option = velmo("getopt", "core", "language", cwd=work)
        expect_status(option, 0)
        expect_stdout(option, "cpp\n")


def test_problem_stopped_at_any_write_leaves_every_file_whole_and_can_be_retried(scratch):
    def fresh(name):
        return make_workspace(scratch / name, MINIMAL_VELMO_INI, EMPTY_VELMO_STATE)

    before = file_contents(fresh("before"))
    reference = fresh("reference")
    writes, run = traced_calls("write", "problem", "a", cwd=reference)
    expect_status(run, 0)
    after = file_contents(reference)
    assert after["a/main.cpp"] and after["a/a.cpp"]

    for when in range(1, len(writes) + 1):
        work = fresh(f"at{when}")
        expect_status(velmo_killed_at("write", when, "problem", "a", cwd=work), KILLED)
        for name, content in file_contents(work).items():
            if name.endswith(".tmp") or name == "a/.velmo-incomplete":
                continue  # a temporary file, or the mark of an unfinished problem
            assert content in (before.get(name), after.get(name)), f"{name} cut at write {when}"

        # A folder the kill left unfinished goes on the retry, which makes the
        # whole problem; one that was finished is reported as existing.
        finished = (work / "a").is_dir() and not (work / "a" / ".velmo-incomplete").exists()
        again = velmo("problem", "a", cwd=work)
        if finished:
            expect_status(again, 255)
            expect_stdout(again, f"Problem directory already exists: {work / 'a'}\n")
        else:
            expect_status(again, 0)
        assert file_contents(work / "a") == file_contents(reference / "a"), when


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
