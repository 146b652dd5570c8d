"""What velmo removes it removes in its own folders only: a symbolic link where
one of its folders should be is refused by name, and what the link leads to is
left whole."""

import os

import pytest

from velmo_e2e import expect_status, expect_stderr, expect_stdout, file_contents, velmo, write_file


def contents(root):
    """The workspace's files but the lock file, which taking the lock makes."""
    files = file_contents(root)
    files.pop(".velmo/lock", None)
    return files


def refusal(path, what="a symbolic link"):
    return (f"velmo: {path}: {what} stands where velmo keeps a folder of its own; refused, "
            "and left as it is\n")


@pytest.mark.parametrize("link_text", ["../cpplib", ".."], ids=["sibling folder", "root"])
def test_a_link_in_place_of_the_staging_area_is_refused(init_workspace, link_text):
    root = init_workspace
    write_file(root / "cpplib" / "mylib.h", "#define LIB 1\n")
    staging = root / ".velmo" / "staging"
    os.symlink(link_text, staging)
    before = contents(root)

    run = velmo("problem", "bar", cwd=root)

    expect_status(run, 1)
    expect_stdout(run, "")
    expect_stderr(run, refusal(staging))
    assert contents(root) == before
    assert os.readlink(staging) == link_text
    assert not (root / "bar").exists()


@pytest.mark.parametrize("link_text", ["../../cpplib", "../.."], ids=["sibling folder", "root"])
def test_a_link_in_place_of_the_test_directory_is_refused(init_workspace, link_text):
    root = init_workspace
    expect_status(velmo("problem", "p", cwd=root), 0)
    test_directory = root / "p" / ".velmoproblem" / "test"
    os.rename(test_directory, root / "old-test")
    os.symlink(link_text, test_directory)
    before = contents(root)

    run = velmo("update_tests", cwd=root)

    expect_status(run, 1)
    expect_stderr(run, refusal(test_directory))
    assert contents(root) == before


def test_a_link_in_place_of_the_unfinished_init_is_refused(scratch):
    root = scratch / "ws"
    write_file(scratch / "keep" / "data.txt", "precious\n")
    write_file(root / "notes.txt", "mine\n")
    for link_text in ("../keep", ".."):
        os.symlink(link_text, root / ".velmo.init")

        run = velmo("init", cwd=root)

        expect_status(run, 1)
        expect_stderr(run, refusal(root / ".velmo.init"))
        assert file_contents(scratch / "keep") == {"data.txt": b"precious\n"}
        assert (root / "notes.txt").read_text() == "mine\n"
        assert not (root / ".velmo").exists()
        os.unlink(root / ".velmo.init")

    # What an interrupted init left is a folder, and that goes.
    write_file(root / ".velmo.init" / "templates" / "half.txt", "half\n")
    expect_status(velmo("init", cwd=root), 0)
    assert not (root / ".velmo.init").exists()
    assert (root / ".velmo" / "config").is_file()
