"""The Codelite feature through the real binary: the projects of problems, of
the library folder and of the submission, and the workspace file that lists
them, read back with an XML parser and checked with xmllint."""

import os
import shutil
import subprocess
import xml.etree.ElementTree as ElementTree
from pathlib import Path

import pytest

from velmo_e2e import VELMO_BIN, expect_file, expect_status, expect_stdout, velmo, write_file

TOPCODER_TYPE = "topcoder,Sum,add:long,a:vint,b:int"
FEATURE_LINES = ("Generating {0}.project for Codelite\n"
                 "submission.project already exists. Not overwriting\n")


def set_core(root, **options):
    """Replaces options of section core of velmo.ini."""
    lines = (root / "velmo.ini").read_text().split("\n")
    for name, value in options.items():
        lines = [f"{name}: {value}" if line.startswith(f"{name}:") else line for line in lines]
    write_file(root / "velmo.ini", "\n".join(lines))


@pytest.fixture
def workspace(scratch):
    """A workspace made by init with the Codelite feature enabled."""
    expect_status(velmo("init", cwd=scratch), 0)
    set_core(scratch, features="codelite")
    return scratch


def run_ok(root, *args, binary=None):
    run = velmo(*args, cwd=root, binary=binary)
    expect_status(run, 0)
    return run


def xml_files(root):
    return sorted(p for p in Path(root).rglob("*")
                  if p.suffix in (".project", ".workspace") and p.is_file())


def expect_well_formed(root):
    for path in xml_files(root):
        lint = subprocess.run(["xmllint", "--noout", str(path)], capture_output=True, text=True)
        assert lint.returncode == 0, f"{path}: {lint.stderr}"


def values(element, path, attribute):
    return [child.get(attribute) for child in element.findall(path)]


def source_files(project):
    return values(project, "VirtualDirectory[@Name='src']/File", "Name")


def post_build_commands(project):
    return [(command.get("Enabled"), command.text)
            for command in project.findall("Settings/Configuration/PostBuild/Command")]


def executable_path():
    return os.path.realpath(VELMO_BIN)


def check_problem_project(root, problem_id, with_library, executable=None):
    project = ElementTree.parse(root / problem_id / f"{problem_id}.project").getroot()
    assert project.tag == "CodeLite_Project"
    assert project.get("Name") == problem_id
    assert source_files(project) == [f"{problem_id}.cpp", f"{problem_id}_test.cpp"]
    assert project.find("Settings").get("Type") == "Executable"
    configurations = project.findall("Settings/Configuration")
    assert [(c.get("Name"), c.get("Type")) for c in configurations] == [
        ("Debug", "Executable"), ("Release", "Executable")]
    compiler = project.find("Settings/GlobalSettings/Compiler")
    linker = project.find("Settings/GlobalSettings/Linker")
    if with_library:
        assert values(compiler, "IncludePath", "Value") == [".", "../cpplib"]
        assert values(linker, "LibraryPath", "Value") == ["../cpplib/$(ConfigurationName)"]
        assert values(linker, "Library", "Value") == ["cpplib"]
        assert values(project, "Dependencies/Project", "Name") == ["cpplib"]
    else:
        assert values(compiler, "IncludePath", "Value") == ["."]
        assert linker.findall("*") == [] and project.findall("Dependencies/*") == []
    command = f"{executable or executable_path()} make"
    assert post_build_commands(project) == [("yes", command), ("yes", command)]
    assert (root / problem_id / "Release").is_dir() and (root / problem_id / "Debug").is_dir()


def workspace_lists(root):
    """The root's projects as (name, path, active) and each configuration's list."""
    workspace = ElementTree.parse(root / "velmo.workspace").getroot()
    assert workspace.tag == "CodeLite_Workspace"
    assert workspace.get("Name") == "velmo"
    projects = [(p.get("Name"), p.get("Path"), p.get("Active")) for p in workspace.findall("Project")]
    configurations = [(c.get("Name"), c.get("Selected"),
                       [(p.get("Name"), p.get("ConfigName")) for p in c.findall("Project")])
                      for c in workspace.findall("BuildMatrix/WorkspaceConfiguration")]
    return projects, configurations


def expect_workspace(root, names, active):
    projects, configurations = workspace_lists(root)
    assert projects == [(n, f"{n}/{n}.project", "Yes" if n == active else None) for n in names]
    assert configurations == [(c, "yes", [(n, c) for n in names]) for c in ("Debug", "Release")]


def test_stream_problem_gets_its_project_the_library_the_submission_and_the_workspace(workspace):
    for name in ("a.cpp", "Z.h", "b.hpp", "c.CPP", "notes.txt", "util/x.cpp"):
        write_file(workspace / "cpplib" / name, "")
    init_sources = sorted(p.name for p in (workspace / "cpplib").iterdir()
                          if p.suffix in (".cpp", ".h") and p.is_file())

    run = run_ok(workspace, "problem", "p")

    expect_stdout(run, "cpplib.project for Codelite successfully generated.\n"
                       "Generating p.project for Codelite\n"
                       "Generating submission.project for Codelite\n"
                       "Problem successfully created in folder p\n")
    check_problem_project(workspace, "p", with_library=True)

    library = ElementTree.parse(workspace / "cpplib" / "cpplib.project").getroot()
    assert library.get("Name") == "cpplib"
    assert source_files(library) == sorted(init_sources)
    assert "Z.h" in init_sources and "a.cpp" in init_sources and "b.hpp" not in init_sources
    assert library.find("Settings").get("Type") == "Static Library"
    assert [(c.get("Type"), c.find("General").get("OutputFile"))
            for c in library.findall("Settings/Configuration")] == [
        ("Static Library", "$(IntermediateDirectory)/lib$(ProjectName).a")] * 2
    assert values(library, "Settings/GlobalSettings/Compiler/IncludePath", "Value") == ["."]
    assert library.findall("Dependencies/*") == [] and post_build_commands(library) == []

    submission = ElementTree.parse(workspace / "submission" / "submission.project").getroot()
    assert submission.get("Name") == "submission"
    assert source_files(submission) == ["../submission.cpp"]
    assert values(submission, "Settings/GlobalSettings/Compiler/IncludePath", "Value") == ["."]
    assert submission.findall("Dependencies/*") == [] and post_build_commands(submission) == []

    expect_workspace(workspace, ["cpplib", "p", "submission"], active="p")
    expect_well_formed(workspace)


def test_topcoder_problem_and_a_second_problem_share_the_submission_project(workspace):
    run_ok(workspace, "problem", "p")
    submission = (workspace / "submission" / "submission.project").read_bytes()
    library_file = workspace / "cpplib" / "cpplib.project"
    write_file(workspace / "cpplib" / "new.h", "")

    run = run_ok(workspace, "problem", "tc", "--type", TOPCODER_TYPE)

    expect_stdout(run, FEATURE_LINES.format("tc") + "Problem successfully created in folder tc\n")
    check_problem_project(workspace, "tc", with_library=True)
    assert (workspace / "submission" / "submission.project").read_bytes() == submission
    assert "new.h" in source_files(ElementTree.parse(library_file).getroot())
    expect_workspace(workspace, ["cpplib", "p", "submission", "tc"], active="tc")
    expect_well_formed(workspace)


def test_simple_cpp_problems_get_projects_without_the_library(workspace):
    set_core(workspace, language="simplecpp")

    run = run_ok(workspace, "problem", "s")

    expect_stdout(run, "Generating s.project for Codelite\n"
                       "Generating submission.project for Codelite\n"
                       "Problem successfully created in folder s\n")
    check_problem_project(workspace, "s", with_library=False)
    assert not (workspace / "cpplib" / "cpplib.project").exists()
    expect_workspace(workspace, ["s", "submission"], active="s")
    expect_well_formed(workspace)


def test_rewriting_and_checking_out_leave_the_workspace_file_as_it_was(workspace):
    run_ok(workspace, "problem", "q")
    run_ok(workspace, "problem", "p")
    first = (workspace / "velmo.workspace").read_bytes()
    project = (workspace / "p" / "p.project").read_bytes()

    # lang runs the hooks again on the same problem: nothing may grow.
    run = run_ok(workspace, "lang", "c++")
    assert "p.project already exists. Not overwriting\n" in run.stdout
    assert (workspace / "velmo.workspace").read_bytes() == first
    assert (workspace / "p" / "p.project").read_bytes() == project

    run_ok(workspace, "checkout", "q")
    expect_workspace(workspace, ["cpplib", "p", "q", "submission"], active="q")
    run_ok(workspace, "checkout", "p")
    assert (workspace / "velmo.workspace").read_bytes() == first
    run_ok(workspace, "checkout", "q")
    run_ok(workspace, "checkout", "p")
    assert (workspace / "velmo.workspace").read_bytes() == first
    expect_well_formed(workspace)


def test_archive_removes_the_problem_from_the_workspace(workspace):
    run_ok(workspace, "problem", "p")
    run_ok(workspace, "problem", "q")

    run = run_ok(workspace, "archive", "q")

    assert "Checked out problem p\n" in run.stdout
    expect_workspace(workspace, ["cpplib", "p", "submission"], active="p")
    run_ok(workspace, "archive", "p")
    expect_workspace(workspace, ["cpplib", "submission"], active=None)
    expect_well_formed(workspace)


def test_archive_without_an_active_problem_succeeds_and_marks_none(workspace):
    run_ok(workspace, "problem", "p")
    run_ok(workspace, "problem", "q")
    write_file(workspace / ".velmo" / "config", "[core]\nproblem: \n\n")

    run_ok(workspace, "archive", "q")

    expect_workspace(workspace, ["cpplib", "p", "submission"], active=None)
    expect_well_formed(workspace)


def test_a_malformed_workspace_file_is_reported_and_kept(workspace):
    broken = "<CodeLite_Workspace Name=\"mine\">\n  <BuildMatrix>\n</CodeLite_Workspace>\n"
    write_file(workspace / "velmo.workspace", broken)

    run = run_ok(workspace, "problem", "p")

    assert (f"Couldn't generate Codelite workspace: Couldn't parse {workspace}/velmo.workspace: "
            "Start-end tags mismatch at line 3, column 3\n") in run.stdout
    assert run.stdout.endswith("Problem successfully created in folder p\n")
    assert (workspace / "velmo.workspace").read_text() == broken
    check_problem_project(workspace, "p", with_library=True)


DEEP = "<Deep>" * 200_000 + "&amp;" + "</Deep>" * 200_000


def nest_deeply(path):
    """Puts 200,000 nested elements first in the file's root element."""
    text = path.read_text()
    head = text.index(">", text.index("<CodeLite_")) + 1
    write_file(path, text[:head] + DEEP + text[head:])


def test_files_nested_deeply_are_rewritten_with_their_depth(workspace):
    run_ok(workspace, "problem", "p")
    files = (workspace / "velmo.workspace", workspace / "cpplib" / "cpplib.project")
    for path in files:
        nest_deeply(path)
    write_file(workspace / "cpplib" / "new.h", "")

    run_ok(workspace, "problem", "q")
    run_ok(workspace, "checkout", "p")
    run = run_ok(workspace, "archive", "p")

    assert "Checked out problem q\n" in run.stdout
    expect_file(workspace / ".velmo" / "config", "[core]\nproblem: q\n\n")
    assert [path.parent.name for path in (workspace / "velmo_archive").glob("*/p")] == [
        path.name for path in (workspace / "velmo_archive").iterdir()]
    assert not (workspace / "p").exists()
    for path in files:
        assert path.read_text().count(DEEP) == 1, path
    expect_workspace(workspace, ["cpplib", "q", "submission"], active="q")
    library = ElementTree.parse(files[1]).getroot()
    assert source_files(library) == ["dummy.cpp", "example.h", "new.h"]


def test_a_library_project_keeps_its_references_and_white_space(workspace):
    def library_text(files, options):
        return ('<?xml version="1.0" encoding="UTF-8" ?>\n'
                '<!DOCTYPE CodeLite_Project [\n<!ENTITY inc "/opt/mylib">\n'
                '<!ENTITY copy "(c)">\n]>\n'
                '<CodeLite_Project Name="cpplib" InternalType="Console">\n'
                '  <Description>&copy; me, &inc; is not &amp;inc;</Description>\n'
                '  <VirtualDirectory Name="src">'
                + "".join(f'<File Name="{name}" />' for name in files) + '</VirtualDirectory>\n'
                '  <Settings Type="Static Library"><GlobalSettings>'
                f'<Compiler Options="{options}" C_Options="&copy;&#10;" />'
                '</GlobalSettings></Settings>\n'
                '</CodeLite_Project>\n')

    library = workspace / "cpplib" / "cpplib.project"
    write_file(library, library_text(["dummy.cpp", "example.h"], "-I&inc;\t-g\n-Wall"))
    write_file(workspace / "cpplib" / "new.h", "")

    run_ok(workspace, "problem", "p")

    # Only the new file's entry is added; the literal tab and line feed are
    # written as references, so they read back as they were.
    assert library.read_text() == library_text(["dummy.cpp", "example.h", "new.h"],
                                               "-I&inc;&#9;-g&#10;-Wall")
    expect_well_formed(workspace)


def test_a_library_template_that_cannot_be_used_stops_the_command(workspace):
    write_file(workspace / "templates" / "codelite_project_template.project",
               "<?xml version=\"1.0\"?>\n<Project/>\n")

    run = velmo("problem", "p", cwd=workspace)

    expect_status(run, 255)
    expect_stdout(run, "Couldn't create cpplib.project: Couldn't find CodeLite_Project\n")
    assert not (workspace / "p" / "p.project").exists()
    assert not (workspace / "velmo.workspace").exists()


def test_an_executable_path_with_a_blank_is_quoted_in_the_post_build_command(workspace, scratch):
    tools = scratch.parent / (scratch.name + " tools & more")
    tools.mkdir()
    try:
        binary = tools / "velmo"
        shutil.copy2(VELMO_BIN, binary)

        run_ok(workspace, "problem", "p", binary=binary)

        quoted = "'" + str(binary) + "'"
        check_problem_project(workspace, "p", with_library=True, executable=quoted)
        expect_well_formed(workspace)
    finally:
        shutil.rmtree(tools)
