"""The workspace lock is taken on a regular file only: a named pipe or a link
put at `.velmo/lock` is refused at once by every command that locks, naming
the path, and is left as it is, with nothing created where a link leads."""

import os

import pytest

from velmo_e2e import expect_status, expect_stdout, velmo, write_file

# Every run below ends at once; this only keeps a hang from stalling the suite.
GUARD_SECONDS = 20


def refusal(lock, what):
    return f"velmo: {lock}: lock: not a regular file ({what}); refused, and left as it is\n"


# Each makes the entry at the lock's place and says what the refusal calls it;
# descriptors to close afterwards go to `opened`.

def named_pipe(lock, outside, opened):
    os.mkfifo(lock)
    return "a named pipe"


def named_pipe_with_reader(lock, outside, opened):
    # A pipe that some process reads opens at once: it is refused as well.
    os.mkfifo(lock)
    opened.append(os.open(lock, os.O_RDONLY | os.O_NONBLOCK))
    return "a named pipe"


def link_to_a_file(lock, outside, opened):
    write_file(outside, "mine\n")
    os.symlink(outside, lock)
    return "a symbolic link"


def dangling_link(lock, outside, opened):
    os.symlink(outside, lock)
    return "a symbolic link"


def folder(lock, outside, opened):
    lock.mkdir()
    return "a folder"


KINDS = {"named pipe": named_pipe, "named pipe with a reader": named_pipe_with_reader,
         "link to a file": link_to_a_file, "dangling link": dangling_link, "folder": folder}


@pytest.mark.parametrize("make_entry", KINDS.values(), ids=KINDS.keys())
@pytest.mark.parametrize("command", [["problem", "q"], ["checkout", "p"], ["archive", "p"]],
                         ids=["problem", "checkout", "archive"])
def test_a_lock_that_is_not_a_regular_file_is_refused_at_once(init_workspace, scratch, command,
                                                               make_entry):
    root = init_workspace
    for problem_id in ("p", "r"):
        expect_status(velmo("problem", problem_id, cwd=root), 0)
    lock = root / ".velmo" / "lock"
    lock.unlink()
    outside = scratch / "outside.txt"
    opened = []
    try:
        what = make_entry(lock, outside, opened)

        run = velmo(*command, cwd=root, timeout=GUARD_SECONDS)
    finally:
        for descriptor in opened:
            os.close(descriptor)

    expect_status(run, 1)
    expect_stdout(run, "")
    assert run.stderr == refusal(lock, what), run.describe()
    assert (root / "p" / "p.cpp").exists()
    assert not (root / "q").exists()
    assert "problem: r\n" in (root / ".velmo" / "config").read_text()
    if what == "a symbolic link":
        assert os.readlink(lock) == str(outside)
        # Nothing made where the link leads, and nothing changed there.
        assert (outside.read_text() if outside.exists() else None) == \
            ("mine\n" if make_entry is link_to_a_file else None)
    else:
        assert not lock.is_symlink() and not lock.is_file()
