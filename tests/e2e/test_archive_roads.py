"""archive where one rename cannot move the problem: an archive on another
file system, where a kill at any change leaves the problem whole in one
place (the next command that takes the lock gives back one moved aside),
and a problem folder without write permission, which is copied, its
deletion refused with "permission denied", and the command a success."""

import datetime
import os
import shutil
import stat
import subprocess
import tempfile
from pathlib import Path

import pytest

from velmo_e2e import (MINIMAL_VELMO_INI, EMPTY_VELMO_STATE, VELMO_BIN, call_counts,
                       expect_status, file_contents, make_workspace, require_strace,
                       traced_calls, velmo, velmo_killed_at)

KILLED = -9
CHANGING = "write,fsync,rename,renameat,renameat2,mkdir,mkdirat,unlink,unlinkat,rmdir"


def _mounted_tmpfs(scratch):
    """A tmpfs mounted below the scratch folder, where the machine lets root
    mount one; None elsewhere."""
    if os.geteuid() != 0 or shutil.which("mount") is None:
        return None
    folder = Path(tempfile.mkdtemp(prefix="tmpfs-", dir=scratch))
    done = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=64m", "tmpfs", str(folder)],
                          capture_output=True)
    return folder if done.returncode == 0 else None


@pytest.fixture
def other_file_system(scratch):
    """A fresh folder on another file system than the scratch folder: below
    /dev/shm, or else a tmpfs of its own."""
    mounted = None
    folder = None
    if os.path.isdir("/dev/shm"):
        folder = Path(tempfile.mkdtemp(prefix="velmo-e2e-", dir="/dev/shm"))
        if os.stat(folder).st_dev == os.stat(scratch).st_dev:
            shutil.rmtree(folder, ignore_errors=True)
            folder = None
    if folder is None:
        mounted = folder = _mounted_tmpfs(scratch)
    if folder is None:
        pytest.skip("no other file system to archive to")
    try:
        yield folder
    finally:
        if mounted is not None:
            subprocess.run(["umount", str(mounted)], capture_output=True)
        shutil.rmtree(folder, ignore_errors=True)


def archived_in(root):
    return root / "velmo_archive" / datetime.date.today().isoformat() / "p"


def workspace_archiving_to(scratch, name, elsewhere):
    root = make_workspace(scratch / name, MINIMAL_VELMO_INI, EMPTY_VELMO_STATE)
    expect_status(velmo("problem", "p", cwd=root), 0)
    (elsewhere / name).mkdir()
    os.symlink(elsewhere / name, root / "velmo_archive")
    return root


def test_a_killed_archive_across_file_systems_leaves_the_problem_whole_in_one_place(
        scratch, other_file_system):
    require_strace()
    reference = workspace_archiving_to(scratch, "reference", other_file_system)
    made = file_contents(reference / "p")
    calls, run = traced_calls(CHANGING, "archive", "p", cwd=reference)
    expect_status(run, 0)
    assert file_contents(archived_in(reference)) == made
    assert not (reference / "p").exists()
    assert os.listdir(reference / ".velmo" / "archiving") == []

    points = [(name, n) for name, count in sorted(call_counts(calls).items())
              for n in range(1, count + 1)]
    for name, when in points:
        work = workspace_archiving_to(scratch, f"{name}{when}", other_file_system)
        expect_status(velmo_killed_at(name, when, "archive", "p", cwd=work), KILLED)
        # Any command that takes the lock settles what the kill left.
        settled = velmo("problem", "other", cwd=work)
        in_place = (work / "p").exists()
        if in_place:
            expect_status(settled, 0)
            assert file_contents(work / "p") == made, (name, when)
        else:
            assert file_contents(archived_in(work)) == made, (name, when)
        assert not (work / ".velmo" / "archiving").exists() or \
            os.listdir(work / ".velmo" / "archiving") == [], (name, when)


def test_a_problem_moved_aside_whose_folder_is_taken_stays_aside_and_is_named(
        scratch, other_file_system):
    require_strace()
    work = workspace_archiving_to(scratch, "ws", other_file_system)
    # The first rename records the problem's name, the second puts the first
    # copied file in the archive: killed there, the problem is aside.
    expect_status(velmo_killed_at("renameat", 2, "archive", "p", cwd=work), KILLED)
    assert not (work / "p").exists()
    (work / "p").mkdir()

    run = velmo("problem", "other", cwd=work)

    assert "an interrupted archive left problem p in" in run.stderr, run.describe()
    [aside] = os.listdir(work / ".velmo" / "archiving")
    assert (work / ".velmo" / "archiving" / aside / "problem" / "problem.ini").is_file()


def run_as_ordinary_user(args, cwd, binary):
    """Runs the binary with the arguments as the user nobody when this runs as
    root (permissions bind no root), else as this user."""
    command = [str(binary), *args]
    if os.geteuid() == 0:
        setpriv = shutil.which("setpriv")
        if setpriv is None:
            pytest.fail("setpriv (util-linux) is needed to drop root's privileges")
        command = [setpriv, "--reuid=65534", "--regid=65534", "--clear-groups", *command]
    return subprocess.run(command, cwd=cwd, capture_output=True, text=True, timeout=120)


def test_archive_of_a_folder_without_write_permission_copies_it_and_succeeds(scratch):
    root = make_workspace(scratch / "ws", MINIMAL_VELMO_INI, EMPTY_VELMO_STATE)
    expect_status(velmo("problem", "A", cwd=root), 0)
    expect_status(velmo("problem", "B", cwd=root), 0)
    binary = scratch / "bin" / "velmo"
    binary.parent.mkdir()
    shutil.copy2(VELMO_BIN if os.path.isabs(VELMO_BIN) else shutil.which(VELMO_BIN), binary)
    if os.geteuid() == 0:
        for path in [scratch, *scratch.rglob("*")]:
            os.lchown(path, 65534, 65534)
    made = file_contents(root / "A")
    problem = root / "A"
    problem.chmod(stat.S_IRUSR | stat.S_IXUSR | stat.S_IRGRP | stat.S_IXGRP)
    try:
        run = run_as_ordinary_user(["archive", "A"], root, binary)
    finally:
        problem.chmod(0o755)

    assert run.returncode == 0, (run.stdout, run.stderr)
    assert run.stdout == "permission denied\n", (run.stdout, run.stderr)
    archived = root / "velmo_archive" / datetime.date.today().isoformat() / "A"
    assert file_contents(archived) == made
    assert file_contents(problem) == made
