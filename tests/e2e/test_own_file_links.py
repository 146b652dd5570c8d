"""The tool's own files and folders and the links a cloned or unpacked
workspace may carry: a symbolic or hard link at one of its own files is
replaced, never written through; a link at any level of its own folders is
refused; and a folder swapped for a link while the test directory is
refreshed leads the refresh nowhere."""

import ctypes
import os
import threading
from pathlib import Path

import pytest

from velmo_e2e import (ACTIVE_P_STATE, MINIMAL_VELMO_INI, call_counts, expect_status,
                       make_workspace, require_strace, traced_calls, velmo, velmo_killed_at,
                       write_file)

VICTIM = b"the user's own bytes\n"
SIMPLE_VELMO_INI = "[core]\nfeatures: \nlanguage: simplec++\n\n"


def link(kind, target, entry):
    entry.parent.mkdir(parents=True, exist_ok=True)
    if entry.exists() or entry.is_symlink():
        entry.unlink()
    if kind == "symbolic":
        os.symlink(target, entry)
    else:
        os.link(target, entry)


def workspace_with_problem(scratch, ini=MINIMAL_VELMO_INI):
    root = make_workspace(scratch / "ws", ini)
    expect_status(velmo("problem", "p", cwd=root), 0)
    write_file(root / "p" / "case1.in", "1\n")
    write_file(root / "p" / "case1.out", "1\n")
    return root


# (own file, the command that writes it, the velmo.ini it needs)
OWN_FILES = [
    (".velmo/config", ["checkout", "q"], MINIMAL_VELMO_INI),
    (".velmo/velmoExe.txt", ["getopt", "core", "language"], MINIMAL_VELMO_INI),
    (".velmo/templates/main_template.cpp", ["problem", "y"], MINIMAL_VELMO_INI),
    ("p/.velmoproblem/config", ["lang", "simplec++"], MINIMAL_VELMO_INI),
    ("p/.velmoproblem/test/testList.txt", ["update_tests"], MINIMAL_VELMO_INI),
    ("p/.velmoproblem/test/velmoExe.txt", ["update_tests"], MINIMAL_VELMO_INI),
    ("p/.velmoproblem/test/case1.in", ["update_tests"], MINIMAL_VELMO_INI),
    ("p/.velmoproblem/test/report.txt", ["eval_tests"], MINIMAL_VELMO_INI),
]


@pytest.mark.parametrize("kind", ["symbolic", "hard"])
@pytest.mark.parametrize("own, command, ini", OWN_FILES, ids=[own for own, _, _ in OWN_FILES])
def test_a_link_at_an_own_file_is_replaced_and_its_target_left_alone(scratch, kind, own,
                                                                      command, ini):
    root = workspace_with_problem(scratch, ini)
    expect_status(velmo("problem", "q", cwd=root), 0)
    write_file(root / ".velmo" / "config", ACTIVE_P_STATE)
    if own.endswith("main_template.cpp"):
        (root / "templates" / "main_template.cpp").unlink()
    if own.endswith("report.txt"):
        write_file(root / "p" / ".velmoproblem" / "test" / "case1.result", "1\n")
    victim = scratch / "victim.txt"
    # A configuration file has to read as one for the command to go on.
    victim.write_bytes((root / own).read_bytes() if own.endswith("config") else VICTIM)
    expected = victim.read_bytes()
    link(kind, victim, root / own)

    run = velmo(*command, cwd=root)

    expect_status(run, 0)
    assert victim.read_bytes() == expected, run.describe()
    entry = root / own
    assert not entry.is_symlink() and os.stat(entry).st_ino != os.stat(victim).st_ino


@pytest.mark.parametrize("kind", ["symbolic", "hard"])
def test_make_replaces_links_at_the_builders_work_files(init_workspace, scratch, kind):
    root = init_workspace
    expect_status(velmo("problem", "p", cwd=root), 0)
    victims = {}
    for name in ("concat.cpp", "inlined.cpp", "optimized.cpp"):
        victims[name] = scratch / f"victim-{name}"
        victims[name].write_bytes(VICTIM)
        link(kind, victims[name], root / "p" / ".velmoproblem" / name)

    run = velmo("make", cwd=root)

    expect_status(run, 0)
    for name, victim in victims.items():
        assert victim.read_bytes() == VICTIM, name
        assert not (root / "p" / ".velmoproblem" / name).is_symlink(), name


def test_the_simple_submission_is_written_once(scratch):
    root = workspace_with_problem(scratch, SIMPLE_VELMO_INI)
    write_file(root / ".velmo" / "config", ACTIVE_P_STATE)
    solution = (root / "p" / "p.cpp").read_text()
    main = (root / "p" / "main.cpp").read_text()

    expect_status(velmo("make", cwd=root), 0)

    assert (root / "p" / "submission.cpp").read_text() == solution + main
    assert (root / "submission.cpp").read_text() == solution + main


def test_a_killed_simple_make_leaves_the_old_submission_or_the_new_one(scratch):
    require_strace()
    changing = "write,fsync,rename,renameat,renameat2,unlink,unlinkat"

    def fresh(name):
        root = make_workspace(scratch / name, SIMPLE_VELMO_INI, ACTIVE_P_STATE)
        expect_status(velmo("problem", "p", cwd=root), 0)
        write_file(root / ".velmo" / "config", ACTIVE_P_STATE)
        write_file(root / "p" / "submission.cpp", "old\n")
        return root

    reference = fresh("reference")
    calls, run = traced_calls(changing, "make", cwd=reference)
    expect_status(run, 0)
    made = (reference / "p" / "submission.cpp").read_text()
    assert made.count("main") >= 1
    for name, count in sorted(call_counts(calls).items()):
        for when in range(1, count + 1):
            work = fresh(f"{name}{when}")
            expect_status(velmo_killed_at(name, when, "make", cwd=work), -9)
            assert (work / "p" / "submission.cpp").read_text() in ("old\n", made), (name, when)


def refusal_of(path):
    return f"{path}: a symbolic link stands where velmo keeps a folder of its own"


# (own folder, the command that writes below it)
OWN_FOLDERS = [
    (".velmo", ["problem", "bar"]),
    (".velmo/templates", ["problem", "bar"]),
    (".velmo/staging", ["problem", "bar"]),
    ("p/.velmoproblem", ["update_tests"]),
    ("p/.velmoproblem/test", ["update_tests"]),
]


@pytest.mark.parametrize("own, command", OWN_FOLDERS, ids=[own for own, _ in OWN_FOLDERS])
def test_a_link_at_any_level_of_an_own_folder_is_refused(scratch, own, command):
    root = workspace_with_problem(scratch)
    write_file(root / ".velmo" / "config", ACTIVE_P_STATE)
    (root / "templates" / "main_template.cpp").unlink()
    folder = root / own
    elsewhere = scratch / "elsewhere"
    folder.mkdir(exist_ok=True)
    os.rename(folder, elsewhere)
    # What a cleanup or a write there would reach through the link.
    write_file(elsewhere / "staging" / "k" / "kept", "kept\n")
    write_file(elsewhere / "main_template.cpp", "mine\n")
    write_file(elsewhere / "kept.in", "kept\n")
    before = {path: path.read_bytes() for path in elsewhere.rglob("*") if path.is_file()}
    os.symlink(elsewhere, folder)

    run = velmo(*command, cwd=root)

    assert run.status != 0, run.describe()
    assert refusal_of(folder) in run.stdout + run.stderr, run.describe()
    after = {path: path.read_bytes() for path in elsewhere.rglob("*") if path.is_file()}
    assert after == before
    # The templates are read for the scaffold, once the problem folder is in
    # place; every other refusal comes before it.
    assert (root / "bar").exists() == (own == ".velmo/templates")


RENAME_EXCHANGE = 2
AT_FDCWD = -100


def test_a_folder_swapped_for_a_link_during_refreshes_loses_no_outside_file(scratch):
    libc = ctypes.CDLL(None, use_errno=True)
    root = workspace_with_problem(scratch)
    write_file(root / ".velmo" / "config", ACTIVE_P_STATE)
    outside = scratch / "outside"
    names = [f"file{i}.in" for i in range(51)]
    for name in names:
        write_file(outside / name, name)
    hidden = root / "p" / ".velmoproblem"
    swaps = [(hidden / "test", hidden / "swap-test"), (hidden, root / "p" / "swap-hidden")]
    for _, link_path in swaps:
        os.symlink(outside, link_path)
    stop = threading.Event()

    def swapper():
        while not stop.is_set():
            for folder, link_path in swaps:
                for _ in range(2):
                    libc.renameat2(AT_FDCWD, bytes(folder), AT_FDCWD, bytes(link_path),
                                   RENAME_EXCHANGE)

    thread = threading.Thread(target=swapper)
    thread.start()
    try:
        for _ in range(300):
            velmo("update_tests", cwd=root)
    finally:
        stop.set()
        thread.join()

    assert sorted(os.listdir(outside)) == sorted(names)
    for name in names:
        assert (outside / name).read_text() == name
