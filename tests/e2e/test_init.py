"""init creates a complete workspace: configuration, templates, header tree, cpplib."""

import os
import shutil
import stat
import subprocess
from dataclasses import dataclass
from pathlib import Path

import pytest

from velmo_e2e import (FAILURE, VELMO_SOURCE_DIR, expect_file, expect_no_file, expect_status,
                       expect_stdout, product_stderr, require_strace, tree_snapshot, velmo,
                       velmo_failing_at, write_file)

TEMPLATE_NAMES = [
    "codelite_project_template.project", "codelite_workspace_template.workspace",
    "main_template.cs", "solution_template.cpp", "solution_template.cs", "test_template.cs",
    "topcoder_serialize.h", "topcoder_solution_template.cpp", "topcoder_solution_template.cs",
    "vs_common.props", "main_template.cpp", "test_template.cpp",
]
CPPLIB_NAMES = ["README.txt", "dummy.cpp", "example.h"]

MINGW_VELMO_INI = """[core]
features: 
language: cpp

[cpp]
clang_options: -target,
      i386-pc-mingw32,
      -nostdinc,
      -isystem,
      {R}/include/c++,
      -isystem,
      {R}/include/c++/i686-w64-mingw32,
      -isystem,
      {R}/include/crt,
      -I,
      {R}/cpplib,
      -std=c++14,
      -fparse-all-comments,
      -DONLINE_JUDGE
keep_macros: _WIN32,_WIN64,_MSC_VER,__GNUC__,__cplusplus
max_consequent_empty_lines: 2

"""


def velmo_ini_with_options(items):
    return ("[core]\nfeatures: \nlanguage: cpp\n\n[cpp]\nclang_options: "
            + ",\n      ".join(items)
            + "\nkeep_macros: _WIN32,_WIN64,_MSC_VER,__GNUC__,__cplusplus\n"
              "max_consequent_empty_lines: 2\n\n")


SEARCH_LIST = ("ignoring nonexistent directory \"/nowhere\"\n"
               "#include \"...\" search starts here:\n"
               "#include <...> search starts here:\n"
               " /usr/include/c++/7\n"
               " /usr/include\n"
               "End of search list.\n")


def fake_compiler(directory, name="fake-cxx"):
    """A compiler that records its arguments and prints a search list on stderr."""
    directory.mkdir(parents=True, exist_ok=True)
    script = directory / name
    script.write_text("#!/bin/sh\n"
                      "printf '%s\\n' \"$@\" > \"$0.args\"\n"
                      "cat > \"$0.stdin\"\n"
                      f"printf '%s' '{SEARCH_LIST}' >&2\n"
                      "exit 1\n")
    script.chmod(0o755)
    return script


def test_init_in_an_empty_directory_creates_the_whole_workspace(scratch):
    work = scratch / "ws"
    work.mkdir()
    run = velmo("init", cwd=work, env={"CXX": "/nonexistent/cxx"}, umask=0o077)
    expect_status(run, 0)
    expect_stdout(run, f"Initialized velmo directory at {work}\n")
    assert run.stderr == ""

    expect_file(work / "velmo.ini", MINGW_VELMO_INI.format(R=work))
    expect_file(work / ".velmo" / "config", "[core]\nproblem: \n\n")
    expect_file(work / ".velmo" / "velmoExe.txt", os.path.realpath(os.environ["VELMO_BIN"]))

    for folder in (work / "templates", work / ".velmo" / "templates"):
        assert sorted(os.listdir(folder)) == sorted(TEMPLATE_NAMES)
        for name in TEMPLATE_NAMES:
            expect_file(folder / name, (VELMO_SOURCE_DIR / "resources" / "templates" / name)
                        .read_bytes())
    props = (work / "templates" / "vs_common.props").read_bytes()
    assert props.startswith(b"\xef\xbb\xbf") and props.endswith(b"</Project>")

    assert sorted(os.listdir(work / "cpplib")) == CPPLIB_NAMES
    for name in CPPLIB_NAMES:
        expect_file(work / "cpplib" / name,
                    (VELMO_SOURCE_DIR / "resources" / "cpplib" / name).read_bytes())
    assert sorted(os.listdir(work / "include")) == ["c++", "clang-builtins", "crt"]
    for header in ("c++/i686-w64-mingw32/bits/stdc++.h", "c++/vector", "crt/stdio.h",
                   "clang-builtins/stddef.h"):
        assert (work / "include" / header).is_file(), header
    # Unpacked files carry rw-rw-r-- whatever the umask.
    for path in [work / "cpplib" / "example.h", work / "include" / "crt" / "stdio.h"]:
        assert stat.S_IMODE(path.stat().st_mode) == 0o664, path

    assert sorted(os.listdir(work)) == [".velmo", "cpplib", "include", "templates", "velmo.ini"]
    assert sorted(os.listdir(work / ".velmo")) == ["config", "templates", "velmoExe.txt"]


@pytest.mark.parametrize("switch", ["--cpp-use-system-headers", "--cpp"])
def test_the_switch_takes_the_probe_s_include_directories(scratch, switch):
    compiler = fake_compiler(scratch / "bin")
    work = scratch / "ws"
    work.mkdir()
    run = velmo("init", switch, cwd=work,
                env={"CXX": "fake-cxx", "PATH": f"{compiler.parent}:{os.environ['PATH']}"})
    expect_status(run, 0)
    expect_stdout(run, f"Initialized velmo directory at {work}\n")
    expect_file(work / "velmo.ini", velmo_ini_with_options([
        "-target", "x86_64-linux", "-nostdinc", "-isystem", "/usr/include/c++/7", "-isystem",
        "/usr/include", "-isystem", f"{work}/include/clang-builtins", "-I", f"{work}/cpplib",
        "-fparse-all-comments", "-DONLINE_JUDGE"]))
    expect_file(compiler.parent / "fake-cxx.args", "-x\nc++\n-E\n-v\n-\n")
    expect_file(compiler.parent / "fake-cxx.stdin", "")


def test_the_probe_runs_without_the_switch_too(scratch):
    compiler = fake_compiler(scratch / "bin")
    work = scratch / "ws"
    work.mkdir()
    expect_status(velmo("init", cwd=work, env={"CXX": str(compiler)}), 0)
    assert (compiler.parent / "fake-cxx.args").is_file()
    expect_file(work / "velmo.ini", MINGW_VELMO_INI.format(R=work))


@pytest.mark.parametrize("cxx", ["/nonexistent/cxx", "", "sh -c true"])
def test_a_compiler_that_cannot_run_leaves_no_system_directories(scratch, cxx):
    work = scratch / "ws"
    work.mkdir()
    run = velmo("init", "--cpp", cwd=work, env={"CXX": cxx})
    expect_status(run, 0)
    expect_file(work / "velmo.ini", velmo_ini_with_options([
        "-target", "x86_64-linux", "-isystem", f"{work}/include/clang-builtins", "-I",
        f"{work}/cpplib", "-fparse-all-comments", "-DONLINE_JUDGE"]))


def test_init_replaces_files_of_the_same_names_and_keeps_others(scratch):
    work = scratch / "ws"
    write_file(work / "cpplib" / "example.h", "mine\n")
    write_file(work / "cpplib" / "mine.h", "mine\n")
    write_file(work / "templates" / "main_template.cpp", "edited\n")
    write_file(work / "velmo.ini", "[core]\nlanguage: c#\n")
    expect_status(velmo("init", cwd=work, env={"CXX": "/nonexistent/cxx"}), 0)
    expect_file(work / "cpplib" / "example.h",
                (VELMO_SOURCE_DIR / "resources" / "cpplib" / "example.h").read_bytes())
    expect_file(work / "cpplib" / "mine.h", "mine\n")
    expect_file(work / "templates" / "main_template.cpp",
                (VELMO_SOURCE_DIR / "resources" / "templates" / "main_template.cpp").read_bytes())
    expect_file(work / "velmo.ini", MINGW_VELMO_INI.format(R=work))


def test_a_second_init_is_refused_and_changes_nothing(scratch):
    work = scratch / "ws"
    work.mkdir()
    expect_status(velmo("init", cwd=work, env={"CXX": "/nonexistent/cxx"}), 0)
    (work / "p").mkdir()
    before = tree_snapshot(work)
    for cwd in (work, work / "p"):
        run = velmo("init", cwd=cwd)
        expect_status(run, FAILURE)
        expect_stdout(run, "Velmo directory already initialized\n")
    assert tree_snapshot(work) == before


def test_a_file_in_place_of_templates_fails_before_dot_velmo_exists(scratch):
    work = scratch / "ws"
    write_file(work / "templates", "a file\n")
    run = velmo("init", cwd=work, env={"CXX": "/nonexistent/cxx"})
    expect_status(run, 1)
    expect_stdout(run, "")
    assert run.stderr.startswith("velmo: "), run.describe()
    assert (work / "cpplib" / "example.h").is_file()
    expect_no_file(work / ".velmo")
    expect_no_file(work / ".velmo.init")
    expect_no_file(work / "velmo.ini")
    # Nothing marks the directory as a workspace: init can simply run again.
    (work / "templates").unlink()
    expect_status(velmo("init", cwd=work, env={"CXX": "/nonexistent/cxx"}), 0)


NO_CXX = {"CXX": "/nonexistent/cxx"}
UNPACKED = ["cpplib", "include", "templates"]


def plain_init(work):
    return velmo("init", cwd=work, env=NO_CXX)


def init_meeting_another_dot_velmo(work):
    # As when another init puts its .velmo in place first: the move of this
    # one's is refused.
    require_strace()
    return velmo_failing_at("renameat2", "EEXIST", "init", cwd=work, env=NO_CXX)


# What a test puts in the way of init, made and removed by kind.
MAKE = {"file": lambda path: write_file(path, ""), "link": lambda path: path.symlink_to("nowhere"),
        "folder": lambda path: path.mkdir()}
REMOVE = {"file": Path.unlink, "link": Path.unlink, "folder": Path.rmdir}
IS_KIND = {"file": Path.is_file, "link": Path.is_symlink, "folder": Path.is_dir}


@dataclass
class FailedInit:
    """A cause of failure: what stands in the way (a kind of entry at a name
    of the root, or none), how init runs, the failure it reports and what it
    unpacked before failing."""

    at: str
    kind: str
    run: object
    failure: str
    unpacked: list


FAILED_INITS = {
    "file-at-dot-velmo": FailedInit(".velmo", "file", plain_init, "rename: File exists", []),
    "link-at-dot-velmo": FailedInit(".velmo", "link", plain_init, "rename: File exists", []),
    "another-init-first": FailedInit(None, None, init_meeting_another_dot_velmo,
                                     "rename: File exists", UNPACKED),
    "folder-at-velmo-ini": FailedInit("velmo.ini", "folder", plain_init, "rename: Is a directory",
                                      UNPACKED),
}
EARLIER_VELMO_INI = "[core]\nlanguage: c#\n"


@pytest.mark.parametrize("cause,earlier", [
    ("file-at-dot-velmo", None), ("file-at-dot-velmo", EARLIER_VELMO_INI),
    ("link-at-dot-velmo", None),
    ("another-init-first", None), ("another-init-first", EARLIER_VELMO_INI),
    ("folder-at-velmo-ini", None),
])
def test_a_failed_init_leaves_no_velmo_ini_and_init_runs_again_once_the_cause_is_gone(
        scratch, cause, earlier):
    case = FAILED_INITS[cause]
    work = scratch / "ws"
    work.mkdir()
    if earlier is not None:
        write_file(work / "velmo.ini", earlier)
        (work / "velmo.ini").chmod(0o600)
    in_the_way = [case.at] if case.at else []
    if case.at:
        MAKE[case.kind](work / case.at)

    run = case.run(work)

    expect_status(run, 1)
    expect_stdout(run, "")
    failed_at = work / (case.at or ".velmo")
    assert product_stderr(run.stderr) == f"velmo: {failed_at}: {case.failure}\n", run.describe()
    # Nothing of this run's own at .velmo, .velmo.init or velmo.ini, no
    # temporary file: what it unpacked, and what was there before as it was.
    before = ["velmo.ini"] if earlier is not None else []
    assert sorted(os.listdir(work)) == sorted(case.unpacked + before + in_the_way), run.describe()
    if earlier is not None:
        expect_file(work / "velmo.ini", earlier)
        assert stat.S_IMODE((work / "velmo.ini").stat().st_mode) == 0o600
    if case.at:
        assert IS_KIND[case.kind](work / case.at), run.describe()
        REMOVE[case.kind](work / case.at)

    again = plain_init(work)
    expect_status(again, 0)
    expect_stdout(again, f"Initialized velmo directory at {work}\n")
    expect_file(work / "velmo.ini", MINGW_VELMO_INI.format(R=work))
    expect_file(work / ".velmo" / "config", "[core]\nproblem: \n\n")


def test_a_percent_in_the_root_is_stored_so_that_it_reads_back(scratch):
    work = scratch / "50%(x)s off"
    work.mkdir()
    expect_status(velmo("init", cwd=work, env={"CXX": "/nonexistent/cxx"}), 0)
    assert f"{work}/cpplib".replace("%", "%%") in (work / "velmo.ini").read_text()
    run = velmo("getopt", "cpp", "clang_options", cwd=work)
    expect_status(run, 0)
    assert f"-I,\n{work}/cpplib,\n" in run.stdout, run.describe()


@pytest.mark.parametrize("name,reason", [
    ("a,b", 'its path holds ",", which separates the clang options'),
    (b"caf\xe9", "its path is not valid UTF-8"),
])
def test_a_root_that_velmo_ini_could_not_hold_is_refused_with_nothing_written(scratch, name,
                                                                               reason):
    work = Path(os.fsdecode(os.fsencode(scratch) + b"/" + os.fsencode(name)))
    work.mkdir()
    run = velmo("init", cwd=work, env={"CXX": "/nonexistent/cxx"})
    expect_status(run, 255)
    shown = os.fsencode(work).decode("latin-1") if isinstance(name, bytes) else str(work)
    expect_stdout(run, f"Can't initialize velmo directory at {shown}: {reason}\n")
    assert os.listdir(work) == []


def default_workspace_options(scratch):
    """A workspace made by plain init, and its clang options as getopt reads them back."""
    work = scratch / "ws"
    work.mkdir()
    expect_status(velmo("init", cwd=work, env={"CXX": "/nonexistent/cxx"}), 0)
    options = velmo("getopt", "cpp", "clang_options", cwd=work)
    expect_status(options, 0)
    return work, [item.strip() for item in options.stdout.split(",")]


@pytest.mark.skipif(shutil.which("clang++-16") is None, reason="needs clang++-16")
def test_clang_parses_a_solution_with_the_default_options(scratch):
    work, items = default_workspace_options(scratch)
    source = write_file(work / "sol.cpp",
                        '#include <bits/stdc++.h>\n#include "example.h"\n'
                        "using namespace std;\n"
                        "int main() { vector<int> v(3); cout << SZ(v) << endl; }\n")
    completed = subprocess.run(["clang++-16", "-fsyntax-only", *items, str(source)],
                               capture_output=True, text=True)
    assert completed.returncode == 0, completed.stderr
    assert completed.stderr == ""


RUNTIME_HEADERS = ["unistd.h", "sys/time.h", "sys/types.h", "sys/stat.h", "fcntl.h", "io.h",
                   "process.h", "direct.h", "conio.h", "sys/timeb.h", "sec_api/stdio_s.h",
                   "x86intrin.h", "immintrin.h"]


@pytest.mark.skipif(shutil.which("clang++-16") is None, reason="needs clang++-16")
def test_the_runtime_headers_parse_with_the_default_options(scratch):
    work, items = default_workspace_options(scratch)
    failures = {}
    for header in RUNTIME_HEADERS:
        source = write_file(work / "sol.cpp", f"#include <{header}>\nint main() {{}}\n")
        completed = subprocess.run(["clang++-16", "-fsyntax-only", *items, str(source)],
                                   capture_output=True, text=True)
        if completed.returncode != 0 or completed.stderr:
            failures[header] = completed.stderr
    assert failures == {}
