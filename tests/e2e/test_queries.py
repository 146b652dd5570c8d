"""The internal queries print one value, or the exact error text."""

import pytest

from velmo_e2e import (FAILURE, expect_status, expect_stdout, make_problem, make_workspace, velmo,
                       write_file)

VELMO_INI = ("[core]\nfeatures: \nlanguage: cpp\nlibrary: %(velmoRoot)s/cpplib\n"
             "notes: first\n    second\nbroken: %(nowhere)s\n\n"
             "[DEFAULT]\nshared: from default\n\n")


@pytest.fixture
def workspace(scratch):
    make_workspace(scratch, velmo_ini=VELMO_INI, state="[core]\nproblem: p\n\n")
    make_problem(scratch, "p", config="[problem]\ndouble_precision: 0.001\n\n",
                 state="[problem]\nlanguage: simplec++\n\n")
    return scratch


@pytest.mark.parametrize("args,output", [
    (["getopt", "core", "language"], "cpp\n"),
    (["getopt", "CORE", "language"], "cpp\n"),
    (["getopt", "core", "features"], "\n"),
    (["getopt", "core", "notes"], "first\nsecond\n"),
    (["getopt", "nosection", "shared"], "from default\n"),
    (["getstate", "core", "problem"], "p\n"),
    (["probgetopt", "p", "problem", "double_precision"], "0.001\n"),
    (["probgetstate", "p", "problem", "language"], "simplec++\n"),
])
def test_value_queries_print_the_value(workspace, args, output):
    run = velmo(*args, cwd=workspace)
    expect_status(run, 0)
    expect_stdout(run, output)
    assert run.stderr == ""


def test_the_root_reference_is_expanded(workspace):
    expect_stdout(velmo("getopt", "core", "library", cwd=workspace), f"{workspace}/cpplib\n")


@pytest.mark.parametrize("args,output", [
    (["getopt", "core", "nokey"], 'Config parser error: (NoOption "nokey","get (core/nokey)")\n'),
    (["getstate", "nosection", "problem"],
     'Config parser error: (NoSection "nosection","get (nosection/problem)")\n'),
    (["probgetopt", "nosuch", "problem", "double_precision"], "No such problem\n"),
    (["probgetstate", "nosuch", "problem", "language"], "No such problem\n"),
    # Identifiers never reach outside the workspace.
    (["probgetopt", "../p", "problem", "double_precision"], "No such problem\n"),
    (["probgetopt", ".", "problem", "double_precision"], "No such problem\n"),
])
def test_value_queries_print_the_error_text(workspace, args, output):
    run = velmo(*args, cwd=workspace)
    expect_status(run, FAILURE)
    expect_stdout(run, output)


def test_a_failed_expansion_is_a_parser_error(workspace):
    run = velmo("getopt", "core", "broken", cwd=workspace)
    expect_status(run, FAILURE)
    assert run.stdout.startswith("Config parser error: (InterpolationError "), run.describe()


def test_an_undecodable_file_stops_the_command(workspace):
    write_file(workspace / "velmo.ini", b"[core]\nlanguage: c\xffpp\n")
    run = velmo("getopt", "core", "language", cwd=workspace)
    expect_status(run, FAILURE)
    assert run.stdout.startswith("Cannot decode byte '\\xff'"), run.describe()


def test_a_missing_problem_file_is_an_unexpected_failure(workspace):
    (workspace / "p" / "problem.ini").unlink()
    run = velmo("probgetopt", "p", "problem", "double_precision", cwd=workspace)
    expect_status(run, 1)
    expect_stdout(run, "")
    assert run.stderr.startswith("velmo: "), run.describe()


def test_print_root_from_a_problem_directory(workspace):
    expect_stdout(velmo("printRoot", cwd=workspace / "p"), f"{workspace}/\n")
