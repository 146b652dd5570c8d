"""What the command runner leaves behind: velmoExe.txt, write-back, statuses."""

import os
import shutil
import subprocess

import pytest

from velmo_e2e import (FAILURE, VELMO_BIN, expect_file, expect_no_file, expect_status,
                       expect_stdout, make_workspace, tree_snapshot, velmo, write_file)


def executable():
    return os.path.realpath(VELMO_BIN)


def test_success_records_the_executable_without_a_line_feed(scratch):
    make_workspace(scratch)
    run = velmo("printRoot", cwd=scratch)
    expect_status(run, 0)
    expect_file(scratch / ".velmo" / "velmoExe.txt", executable())


def test_a_command_error_still_records_the_executable(scratch):
    make_workspace(scratch)
    write_file(scratch / ".velmo" / "velmoExe.txt", "/old/velmo")
    run = velmo("probgetopt", "nosuch", "problem", "double_precision", cwd=scratch)
    expect_status(run, FAILURE)
    expect_stdout(run, "No such problem\n")
    assert run.stderr == ""
    expect_file(scratch / ".velmo" / "velmoExe.txt", executable())


def test_an_unexpected_failure_records_nothing(scratch):
    make_workspace(scratch, velmo_ini=None)
    run = velmo("getopt", "core", "language", cwd=scratch)
    expect_status(run, 1)
    expect_stdout(run, "")
    assert run.stderr.startswith("velmo: ") and "velmo.ini" in run.stderr, run.describe()
    expect_no_file(scratch / ".velmo" / "velmoExe.txt")


def test_a_read_only_command_leaves_the_configuration_untouched(scratch):
    make_workspace(scratch)
    write_file(scratch / "velmo.ini", "[core]\nlanguage   =  cpp\nfeatures=\n")
    before = tree_snapshot(scratch)
    expect_stdout(velmo("getopt", "core", "language", cwd=scratch), "cpp\n")
    expect_stdout(velmo("getstate", "core", "problem", cwd=scratch), "\n")
    after = tree_snapshot(scratch)
    del after[".velmo/velmoExe.txt"]
    before.pop(".velmo", None)
    after.pop(".velmo", None)
    assert after == before


def test_a_moved_executable_records_its_new_path(scratch):
    make_workspace(scratch / "ws")
    velmo("printRoot", cwd=scratch / "ws")
    moved = scratch / "bin" / "velmo-moved"
    moved.parent.mkdir()
    shutil.copy2(VELMO_BIN, moved)
    run = velmo("probgetstate", "nosuch", "problem", "language", cwd=scratch / "ws", binary=moved)
    expect_status(run, FAILURE)
    expect_file(scratch / "ws" / ".velmo" / "velmoExe.txt", str(moved))


@pytest.mark.parametrize("args", [["getopt", "core", "language"], ["--help"], ["problem", "zz"]])
def test_a_failed_write_to_standard_output_is_an_input_output_failure(scratch, args):
    make_workspace(scratch)
    state = (scratch / ".velmo" / "config").read_bytes()
    with open("/dev/full", "w") as full:
        completed = subprocess.run([VELMO_BIN, *args], cwd=scratch, stdout=full,
                                   stderr=subprocess.PIPE, text=True)
    assert completed.returncode == 1, completed.stderr
    assert completed.stderr == "velmo: <stdout>: write: No space left on device\n"
    # The line reports a problem that is whole and active by then, and a
    # problem in place is never removed; the other commands write nothing.
    if args[0] == "problem":
        assert (scratch / "zz" / "problem.ini").is_file() and (scratch / "zz" / "zz.cpp").is_file()
        assert (scratch / ".velmo" / "config").read_bytes() == b"[core]\nproblem: zz\n\n"
    else:
        assert (scratch / ".velmo" / "config").read_bytes() == state
