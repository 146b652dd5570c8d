"""The order of a command's writes, traced with strace: every write happens
while the command holds the workspace lock, a success line follows the writes
it reports, what killed writers leave is removed and never archived, and an
archive moves a problem by one rename."""

import datetime
import fcntl
import re
from pathlib import Path

import pytest

from velmo_e2e import (EMPTY_VELMO_STATE, MINIMAL_VELMO_INI, call_counts, expect_file,
                       expect_status, expect_stderr, expect_stdout, file_contents, make_workspace,
                       require_strace, renamed_paths, traced_calls, velmo, velmo_failing_at, velmo_killed_at,
                       write_file)

KILLED = -9
TEMPORARY = re.compile(r"\.velmo-\d{9}\.tmp$")


@pytest.fixture(autouse=True)
def strace_available():
    require_strace()


def fresh(scratch, name, problems=("p",), active="p"):
    root = make_workspace(scratch / name, MINIMAL_VELMO_INI, EMPTY_VELMO_STATE)
    for problem_id in problems:
        expect_status(velmo("problem", problem_id, cwd=root), 0)
    write_file(root / ".velmo" / "config", f"[core]\nproblem: {active}\n\n")
    return root


def nth_call(calls, name, matches):
    """The when-th call of `name` (as strace counts for inject) that matches."""
    of_name = [call for call in calls if call.startswith(name + "(")]
    return next(n for n, call in enumerate(of_name, 1) if matches(call))


def lock_release(calls):
    """The when-th close, counted as strace counts, that releases the workspace lock."""
    lock = next(i for i, call in enumerate(calls) if "LOCK_EX|LOCK_NB" in call)
    fd = re.match(r"flock\((\d+),", calls[lock]).group(1)
    release = next(i for i in range(lock, len(calls)) if calls[i].startswith(f"close({fd})"))
    return sum(1 for call in calls[:release + 1] if call.startswith("close("))


def temporaries(root):
    return sorted(name for name in file_contents(root) if TEMPORARY.search(name))


@pytest.mark.parametrize("active,args", [("p", ("lang", "simplecpp")),
                                         ("q", ("checkout", "p", "--lang", "simplecpp"))])
def test_the_language_is_on_disk_before_the_lock_is_released(scratch, active, args):
    calls, run = traced_calls("flock,close", *args, cwd=fresh(scratch, "reference", "pq", active))
    expect_status(run, 0)

    work = fresh(scratch, "killed", "pq", active)
    expect_status(velmo_killed_at("close", lock_release(calls), *args, cwd=work), KILLED)
    expect_file(work / "p" / ".velmoproblem" / "config", "[problem]\nlanguage: simplec++\n\n")
    expect_file(work / ".velmo" / "config", "[core]\nproblem: p\n\n")


def test_no_success_line_before_the_activation_is_written(scratch):
    root = make_workspace(scratch / "reference", MINIMAL_VELMO_INI, EMPTY_VELMO_STATE)
    calls, run = traced_calls("renameat", "problem", "newp", cwd=root, paths=True)
    expect_status(run, 0)
    activation = nth_call(calls, "renameat",
                          lambda call: renamed_paths(call)[1].endswith("/.velmo/config"))

    work = make_workspace(scratch / "failing", MINIMAL_VELMO_INI, EMPTY_VELMO_STATE)
    run = velmo_failing_at("renameat", "EACCES", "problem", "newp", cwd=work, when=activation)
    expect_status(run, 1)
    expect_stdout(run, "")
    expect_stderr(run, f"velmo: {work}/.velmo/config: rename: Permission denied\n")
    expect_file(work / ".velmo" / "config", EMPTY_VELMO_STATE)
    assert (work / "newp" / "newp.cpp").is_file()


def test_temporary_files_of_killed_writes_are_removed_and_never_archived(scratch):
    reference = make_workspace(scratch / "reference", MINIMAL_VELMO_INI, EMPTY_VELMO_STATE)
    calls, run = traced_calls("renameat", "problem", "e85", cwd=reference, paths=True)
    expect_status(run, 0)
    main = nth_call(calls, "renameat",
                    lambda call: renamed_paths(call)[1].endswith("/e85/main.cpp"))

    root = make_workspace(scratch / "ws", MINIMAL_VELMO_INI, EMPTY_VELMO_STATE)
    expect_status(velmo_killed_at("renameat", main, "problem", "e85", cwd=root), KILLED)
    [left] = temporaries(root / "e85")
    assert left.startswith("main.cpp.velmo-"), left
    # A run killed elsewhere, a writer that is still at work, and files of
    # the user's that only look alike.
    write_file(root / ".velmo" / "config.velmo-000000001.tmp", "[core]\n")
    write_file(root / "templates" / "cpp.template.velmo-000000002.tmp", "half")
    write_file(root / "e85" / ".velmoproblem" / "config.velmo-000000003.tmp", "half")
    live = write_file(root / ".velmo" / "velmoExe.txt.velmo-000000004.tmp", "live")
    mine = [write_file(root / "notes.velmo-1.tmp", "mine"), write_file(root / "e85" / "a.tmp", "a")]
    with open(live) as writer:
        fcntl.flock(writer, fcntl.LOCK_EX)

        run = velmo("archive", "e85", cwd=root)

        expect_status(run, 0)
        assert temporaries(root) == [".velmo/velmoExe.txt.velmo-000000004.tmp"]
    archived = root / "velmo_archive" / datetime.date.today().isoformat() / "e85"
    assert temporaries(archived) == []
    assert (archived / "a.tmp").read_text() == "a" and mine[0].read_text() == "mine"
    assert (archived / "problem.ini").is_file()


def test_archive_moves_the_folder_by_one_rename_and_a_kill_leaves_it_whole(scratch):
    changing = "write,fsync,rename,renameat,renameat2,mkdir,mkdirat,unlink,unlinkat,rmdir"
    reference = fresh(scratch, "reference", "pq")
    made = file_contents(reference / "p")
    calls, run = traced_calls(changing, "archive", "p", cwd=reference)
    expect_status(run, 0)
    archived = Path("velmo_archive") / datetime.date.today().isoformat() / "p"
    assert file_contents(reference / archived) == made
    moves = [call for call in calls if call.startswith("renameat2(") and '/p"' in call]
    assert len(moves) == 1 and "RENAME_NOREPLACE" in moves[0], moves
    assert not [call for call in calls if call.startswith(("unlink", "rmdir")) and "/p/" in call]

    for name, count in sorted(call_counts(calls).items()):
        for when in range(1, count + 1):
            work = fresh(scratch, f"{name}{when}", "pq")
            expect_status(velmo_killed_at(name, when, "archive", "p", cwd=work), KILLED)
            places = [folder for folder in (work / "p", work / archived) if folder.exists()]
            assert len(places) == 1, (name, when, places)
            assert file_contents(places[0]) == made, (name, when)


def test_a_killed_make_leaves_a_temporary_file_that_archive_removes(scratch):
    def made_workspace(name):
        root = scratch / name
        root.mkdir()
        expect_status(velmo("init", "--cpp-use-system-headers", cwd=root), 0)
        expect_status(velmo("problem", "p", cwd=root), 0)
        return root

    reference = made_workspace("reference")
    calls, run = traced_calls("renameat", "make", cwd=reference, paths=True)
    expect_status(run, 0)
    submission = nth_call(calls, "renameat",
                          lambda call: renamed_paths(call)[1].endswith("/p/submission.cpp"))

    root = made_workspace("ws")
    expect_status(velmo_killed_at("renameat", submission, "make", cwd=root), KILLED)
    [left] = temporaries(root / "p")
    assert left.startswith("submission.cpp.velmo-"), left

    expect_status(velmo("archive", "p", cwd=root), 0)
    archived = root / "velmo_archive" / datetime.date.today().isoformat() / "p"
    assert temporaries(archived) == [] and (archived / "p.cpp").is_file()
