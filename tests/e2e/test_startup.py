"""Workspace discovery and the two refusals of start-up."""

import os
import subprocess

import pytest

from velmo_e2e import (FAILURE, VELMO_BIN, expect_status, expect_stdout, make_problem,
                       make_workspace, tree_snapshot, velmo, write_file)


@pytest.mark.parametrize("args", [["printRoot"], ["getopt", "core", "language"], ["make"],
                                  ["httpServer"], ["checkout", "p"]])
def test_outside_a_workspace_every_command_is_refused(scratch, args):
    work = scratch / "a" / "b"
    work.mkdir(parents=True)
    before = tree_snapshot(scratch)
    run = velmo(*args, cwd=work)
    expect_status(run, FAILURE)
    expect_stdout(run, f"{work} is not a valid velmo directory\n")
    assert run.stderr == ""
    assert tree_snapshot(scratch) == before


def test_a_plain_file_named_dot_velmo_is_no_workspace(scratch):
    write_file(scratch / ".velmo", "")
    run = velmo("printRoot", cwd=scratch)
    expect_status(run, FAILURE)
    expect_stdout(run, f"{scratch} is not a valid velmo directory\n")


@pytest.mark.parametrize("subdirectory", ["", "p", "p/deeper"])
def test_init_inside_a_workspace_is_refused(scratch, subdirectory):
    make_workspace(scratch)
    (scratch / subdirectory).mkdir(parents=True, exist_ok=True)
    before = tree_snapshot(scratch)
    run = velmo("init", cwd=scratch / subdirectory)
    expect_status(run, FAILURE)
    expect_stdout(run, "Velmo directory already initialized\n")
    assert tree_snapshot(scratch) == before


def test_the_root_is_the_working_directory_or_the_nearest_ancestor(scratch):
    make_workspace(scratch)
    make_problem(scratch, "p")
    (scratch / "p" / "sub").mkdir()
    expect_stdout(velmo("printRoot", cwd=scratch), f"{scratch}\n")
    # An ancestor comes back with a final "/", which names the same directory.
    expect_stdout(velmo("printRoot", cwd=scratch / "p"), f"{scratch}/\n")
    expect_stdout(velmo("printRoot", cwd=scratch / "p" / "sub"), f"{scratch}/\n")


def test_the_innermost_workspace_wins(scratch):
    make_workspace(scratch)
    make_workspace(scratch / "inner")
    (scratch / "inner" / "x").mkdir()
    expect_stdout(velmo("printRoot", cwd=scratch / "inner" / "x"), f"{scratch}/inner/\n")


def test_a_removed_working_directory_is_an_unexpected_failure(scratch):
    gone = scratch / "gone"
    gone.mkdir()
    completed = subprocess.run(["sh", "-c", 'cd "$1" && rmdir "$1" && exec "$2" printRoot', "sh",
                                str(gone), VELMO_BIN], capture_output=True, text=True)
    assert completed.returncode == 1, completed
    assert completed.stdout == ""
    assert completed.stderr.startswith("velmo: "), completed.stderr
    assert completed.stderr.endswith("\n")
    assert not os.path.exists(gone)
