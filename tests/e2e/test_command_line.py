"""Usage errors and help requests: decided before any file is looked at."""

import pytest

from velmo_e2e import (expect_status, expect_stdout, make_workspace, tree_snapshot, velmo)

USAGE_ERRORS = [
    ([], "Missing: COMMAND", "Usage: velmo COMMAND"),
    (["getopt", "core"], "Missing: KEY", "Usage: velmo getopt SECTION KEY"),
    (["lang"], "Missing: LANG", "Usage: velmo lang LANG"),
    (["printRoot", "extra"], "Invalid argument `extra'", "Usage: velmo printRoot"),
    (["--bogus"], "Invalid option `--bogus'", "Usage: velmo COMMAND"),
    (["nosuch"], "Invalid argument `nosuch'", "Usage: velmo COMMAND"),
    (["problem", "X", "--bogus"], "Invalid option `--bogus'", "Usage: velmo problem URL-OR-NAME"),
    (["problem", "X", "--type"], "The option `--type' expects an argument.",
     "Usage: velmo problem URL-OR-NAME"),
]


@pytest.mark.parametrize("inside_workspace", [False, True], ids=["outside", "inside"])
@pytest.mark.parametrize("args,message,usage", USAGE_ERRORS)
def test_usage_error_prints_message_and_help_on_stderr(scratch, inside_workspace, args, message,
                                                       usage):
    if inside_workspace:
        make_workspace(scratch)
    before = tree_snapshot(scratch)
    run = velmo(*args, cwd=scratch)
    expect_status(run, 1)
    expect_stdout(run, "")
    assert run.stderr.startswith(message + "\n"), run.describe()
    assert usage in run.stderr, run.describe()
    assert "Available options:" in run.stderr, run.describe()
    assert tree_snapshot(scratch) == before


@pytest.mark.parametrize("inside_workspace", [False, True], ids=["outside", "inside"])
def test_top_level_help(scratch, inside_workspace):
    if inside_workspace:
        make_workspace(scratch)
    for args in (["-h"], ["--help"], ["--he"]):
        run = velmo(*args, cwd=scratch)
        expect_status(run, 0)
        assert run.stdout.startswith("Velmo -- programming competitions tool\n"), run.describe()
        assert "Additional help is available with 'velmo -h' or 'velmo COMMAND -h'" in run.stdout
        assert "  printRoot " in run.stdout
        assert run.stderr == ""


@pytest.mark.parametrize("inside_workspace", [False, True], ids=["outside", "inside"])
def test_sub_command_help(scratch, inside_workspace):
    if inside_workspace:
        make_workspace(scratch)
    before = tree_snapshot(scratch)
    run = velmo("problem", "-h", cwd=scratch)
    expect_status(run, 0)
    assert run.stdout.startswith("Usage: velmo problem URL-OR-NAME"), run.describe()
    assert "Parse a problem or create an empty problem" in run.stdout
    assert "-f,--from-file PATH-TO-FILE" in run.stdout
    assert run.stderr == ""
    assert tree_snapshot(scratch) == before
