"""Problem names from every source: a browser request, a saved page, the
command line, a contest's links and the folders that checkout and archive
meet. What a terminal reads as a control, what shows as nothing, what the root
keeps and what does not fit in a file name is refused before anything is
written, and what is printed of it is escaped; a name the state file would not
give back as it is is never made active."""

import datetime
import os
import shutil

import pytest

from extension_server_e2e import problem, saved_line, server  # noqa: F401
from velmo_e2e import (FAILURE, FakeJudge, Reply, codeforces_contest_page, expect_file,
                       expect_no_file, expect_nothing_staged, expect_status, expect_stdout, velmo,
                       velmo_via, write_file)

LONG = "x" * 250

# The identifier a request gives, and how the server shows it.
REFUSED_IDS = [
    ("E\u009b2J\u009b31mRED", "E\\u009b2J\\u009b31mRED"),
    ("a\u0085b", "a\\u0085b"),
    ("a\u200bb", "a\\u200bb"),
    ("\ufeffa", "\\ufeffa"),
    ("a\u00adb", "a\\u00adb"),
    ("x\u2060y", "x\\u2060y"),
    ("abc\u202egpj.exe", "abc\\u202egpj.exe"),
    ("a\u2066b", "a\\u2066b"),
    ("a\U000e0041b", "a\\U000e0041b"),
    (LONG, LONG),
    ("submission.cpp", "submission.cpp"),
    ("SUBMISSION.CPP", "SUBMISSION.CPP"),
    ("velmo.workspace", "velmo.workspace"),
    ("Cpplib", "Cpplib"),
    (".git", ".git"),
    (".velmo.init", ".velmo.init"),
    ("-rf", "-rf"),
]


def root_entries(root):
    return sorted(os.listdir(root))


def test_request_names_that_cannot_be_shown_or_stored_are_refused(server):
    before = root_entries(server.root)
    bad = [problem(task_class) for task_class, _ in REFUSED_IDS]
    bad.append(problem("BadFile", input_={"type": "file", "fileName": "in\u009b2J.txt"}))
    bad.append(problem("BadFile2", output={"type": "file", "fileName": "\u200bout.txt"}))
    messages = [f"Problem ID can't name a problem folder: {shown}" for _, shown in REFUSED_IDS]
    messages.append("Input file name can't be used in a problem folder: in\\u009b2J.txt")
    messages.append("Output file name can't be used in a problem folder: \\u200bout.txt")
    shown_ids = [shown for _, shown in REFUSED_IDS] + ["BadFile", "BadFile2"]

    status, body = server.post({"result": bad})

    assert status == 500
    assert body == "".join(f"{shown}: {message}\n" for shown, message in zip(shown_ids, messages))
    assert server.lines(len(messages)) == [message + "\n" for message in messages]
    assert root_entries(server.root) == before
    expect_nothing_staged(server.root)

    # Ordinary names, non-ASCII letters among them, are saved as they came.
    status, body = server.post({"result": [problem("Задача"), problem("a-b.c")]})
    assert (status, body) == (200, "OK")
    assert server.lines(2) == [saved_line("Задача"), saved_line("a-b.c")]
    assert root_entries(server.root) == sorted(before + ["Задача", "a-b.c"])


def codeforces_page(title):
    return ("<div id=sidebar><table class=rtable><tr><td><a href=/contest/7>r</a></td></tr>"
            "</table></div><div class=problem-statement>"
            f"<div class=title>{title}</div>"
            "<div class=input-file><div>in</div>standard input</div>"
            "<div class=output-file><div>out</div>standard output</div>"
            "<div class=input><pre>1 2\n</pre></div><div class=output><pre>3\n</pre></div></div>")


def timus_page(title):
    return (f"<h2 class=problem_title>{title}</h2><table class=sample><tr><td><pre>1\n</pre>"
            "</td><td><pre>2\n</pre></td></tr></table>")


CODEFORCES = "https://codeforces.com/contest/7/problem/A"
TIMUS = "https://acm.timus.ru/problem.aspx?num=1000"


@pytest.mark.parametrize("url,page,shown", [
    (CODEFORCES, codeforces_page("\u009bA. Sum"), '"cf7\\155"'),
    (CODEFORCES, codeforces_page("\u0085A. Sum"), '"cf7\\133"'),
    (CODEFORCES, codeforces_page("\u200bA. Sum"), '"cf7\\8203"'),
    (CODEFORCES, codeforces_page("\ufeffA. Sum"), '"cf7\\65279"'),
    (CODEFORCES, codeforces_page("\u00adA. Sum"), '"cf7\\173"'),
    (TIMUS, timus_page(LONG), f'"timus{LONG}"'),
], ids=["csi", "next line", "zero-width space", "byte-order mark", "soft hyphen", "too long"])
def test_page_names_that_cannot_be_shown_or_stored_are_refused(init_workspace, url, page, shown):
    saved = write_file(init_workspace.parent / "page.html", page)
    before = root_entries(init_workspace)

    run = velmo("problem", url, "--from-file", saved, cwd=init_workspace)

    expect_stdout(run, f"Problem ID can't name a problem folder: {shown}\n")
    expect_status(run, FAILURE)
    assert root_entries(init_workspace) == before
    expect_nothing_staged(init_workspace)


ID_MESSAGE = ("{0} is not recognized as a supported URL. To create an empty problem, input a "
              "valid problem ID (a string of alphanumeric characters)\n")


@pytest.mark.parametrize("name,message", [
    ("cpplib", "Problem ID cpplib is reserved: velmo keeps its own cpplib in the workspace root\n"),
    ("INCLUDE",
     "Problem ID INCLUDE is reserved: velmo keeps its own include in the workspace root\n"),
    ("Templates",
     "Problem ID Templates is reserved: velmo keeps its own templates in the workspace root\n"),
    ("Velmo_Archive",
     "Problem ID Velmo_Archive is reserved: velmo keeps archived problems in velmo_archive\n"),
    ("Main", "Problem ID Main is reserved: velmo writes its own main.cpp\n"),
    ("-rf", 'Problem ID -rf can\'t be used: it begins with "-", which commands read as an option\n'),
    ("x" * 227, f"Problem ID {'x' * 227} can't be used: it is longer than 226 bytes, too long for "
                "the file names made from it\n"),
    # What the command line never took keeps its message.
    (".x", ID_MESSAGE.format(".x")),
    (LONG + ".", ID_MESSAGE.format(LONG + ".")),
])
def test_command_line_names_that_take_the_roots_files_or_do_not_fit_are_refused(
        init_workspace, name, message):
    before = root_entries(init_workspace)

    run = velmo("problem", "--", name, cwd=init_workspace)

    expect_stdout(run, message)
    expect_status(run, FAILURE)
    assert root_entries(init_workspace) == before
    expect_file(init_workspace / ".velmo" / "config", "[core]\nproblem: \n\n")


def test_a_contest_link_is_shown_with_its_controls_escaped(init_workspace):
    contest = "http://codeforces.com/contest/666"
    link = "/contest/666/problem/A&#27;[31mRED&#27;]0;title&#7;&#x202e;&#x2066;&#x200b;"
    page = codeforces_contest_page(666, "B").replace(b"/contest/666/problem/B", link.encode())
    with FakeJudge({contest: Reply(body=page)}) as judge:
        run = velmo_via(judge, "contest", contest, cwd=init_workspace)

    shown = ("http://codeforces.com/contest/666/problem/A\\x1b[31mRED\\x1b]0;title\\x07"
             "\\u202e\\u2066\\u200b")
    expect_stdout(run, f"Some problems failed to parse.\n"
                       f"{shown}: Couldn't find problem parser for URL: {shown}\n\n")
    expect_status(run, FAILURE)


# --- checkout and archive ----------------------------------------------------------------

def run_ok(root, *args):
    run = velmo(*args, cwd=root)
    expect_status(run, 0)
    return run


def active(root):
    return (root / ".velmo" / "config").read_text()


@pytest.fixture
def problems(init_workspace):
    """Problems H and Z, Z active."""
    for name in ("H", "Z"):
        run_ok(init_workspace, "problem", name)
    return init_workspace


@pytest.mark.parametrize("folder,message", [
    (" lead", "Problem  lead can't be named in .velmo/config: the file would not give its name "
              "back as it is (white space at either end, a line break)"),
    ("trail ", "Problem trail  can't be named in .velmo/config: the file would not give its name "
               "back as it is (white space at either end, a line break)"),
    ("\tlead", "Problem \\x09lead can't be named in .velmo/config: the file would not give its "
               "name back as it is (white space at either end, a line break)"),
    ("cpplib", "cpplib is not a problem: velmo keeps its own cpplib in the workspace root"),
    ("templates", "templates is not a problem: velmo keeps its own templates in the workspace root"),
    ("A\\", "Problem A doesn't exist"),
])
def test_checkout_refuses_a_folder_it_cannot_name_and_says_why(problems, folder, message):
    shutil.copytree(problems / "H", problems / folder, symlinks=True, dirs_exist_ok=True)
    before = active(problems)

    run = velmo("checkout", "--", folder, cwd=problems)

    expect_stdout(run, message + "\n")
    expect_status(run, FAILURE)
    assert active(problems) == before
    expect_stdout(velmo("archive", "--", folder, cwd=problems), message + "\n")
    assert (problems / folder / "problem.ini").is_file()


# Folders a workspace made before names were held to the rules for new ones:
# the state file gives each back as it is, and none is the root's own entry
# (the file system keeps letter case apart: Include is not include).
EXISTING = [("-x", "-x"), (".hid", ".hid"), ("Include", "Include"), ("Templates", "Templates"),
            ("CppLib", "CppLib"), ("VELMO.INI", "VELMO.INI"), ("a\tb", "a\\x09b"),
            ("x\u2060y", "x\\u2060y")]


@pytest.mark.parametrize("folder,shown", EXISTING)
def test_an_existing_folder_the_state_file_names_stays_reachable(problems, folder, shown):
    shutil.copytree(problems / "H", problems / folder, symlinks=True)

    run = run_ok(problems, "checkout", "--", folder)

    expect_stdout(run, f"Checked out problem {shown}\n")
    expect_stdout(run_ok(problems, "getstate", "core", "problem"), folder + "\n")
    run_ok(problems, "lang", "cs")
    assert (problems / folder / f"{folder}.cs").is_file()
    run_ok(problems, "update_tests")
    expect_stdout(run_ok(problems, "probgetopt", "--", folder, "problem", "name"), "H\n")

    run = run_ok(problems, "archive", "--", folder)

    expect_stdout(run, "Checked out problem H\n")
    assert (archived(problems, folder) / "problem.ini").is_file()
    expect_no_file(problems / folder)


@pytest.mark.parametrize("folder", ["a b", "a%b", "%(velmoRoot)s", "#a", "a=b", "café", "a\\b"])
def test_checked_out_name_is_the_one_the_next_command_reads(problems, folder):
    shutil.copytree(problems / "H", problems / folder, symlinks=True)

    run = run_ok(problems, "checkout", folder)

    expect_stdout(run, f"Checked out problem {folder}\n")
    expect_stdout(run_ok(problems, "getstate", "core", "problem"), folder + "\n")
    run_ok(problems, "lang", "cs")
    assert (problems / folder / f"{folder}.cs").is_file()
    expect_no_file(problems / "H" / "H.cs")


def archived(root, name):
    today = datetime.date.today()
    for date in (today, today + datetime.timedelta(days=1)):
        candidate = root / "velmo_archive" / date.isoformat() / name
        if candidate.exists():
            return candidate
    return None


def test_archive_checks_out_only_a_next_problem_that_checkout_takes_as_named(problems):
    for folder in (" lead", "A\\", "\\B", "\tx", "cpplib"):
        shutil.copytree(problems / "Z", problems / folder, symlinks=True, dirs_exist_ok=True)

    run = velmo("archive", "Z", cwd=problems)

    expect_stdout(run, "Checked out problem H\n")
    expect_status(run, 0)
    assert (archived(problems, "Z") / "problem.ini").is_file()
    expect_no_file(problems / "Z")
    assert active(problems) == "[core]\nproblem: H\n\n"
