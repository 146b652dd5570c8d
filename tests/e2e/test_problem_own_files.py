"""No page may name, as the solution's input or output file, an entry that the
tool keeps in a problem's folder, or the solution's run overwrites it: the
folders of a stream and a Topcoder problem, scaffolded in both languages with
the Codelite feature and made into a submission in each, are listed, and a page
naming any of their entries is refused."""

import pytest

from velmo_e2e import FAILURE, expect_status, expect_stdout, velmo, write_file

REFUSED = "Encountered a problem while parsing:\nCouldn't parse problem statement\n\n"


def page_url(root, letter, output):
    """A Codeforces page of problem cf7<letter> whose output file is `output`."""
    page = write_file(root.parent / f"{letter}.html", (
        "<div id=sidebar><table class=rtable><tr><td><a href=/contest/7>r</a></td></tr>"
        "</table></div><div class=problem-statement>"
        f"<div class=title>{letter}. Sum</div>"
        "<div class=input-file><div>in</div>standard input</div>"
        f"<div class=output-file><div>out</div>{output}</div>"
        "<div class=input><pre>1 2\n</pre></div><div class=output><pre>3\n</pre></div></div>"))
    return "https://codeforces.com/contest/7/problem/" + letter, page


def parse(root, letter, output):
    url, page = page_url(root, letter, output)
    return velmo("problem", url, "--from-file", page, cwd=root)


def run_ok(root, *args):
    run = velmo(*args, cwd=root)
    expect_status(run, 0)
    return run


@pytest.fixture
def workspace(init_workspace):
    ini = init_workspace / "velmo.ini"
    text = ini.read_text()
    assert "\nfeatures: \n" in text or "\nfeatures:\n" in text, text
    ini.write_text(text.replace("\nfeatures:", "\nfeatures: codelite", 1))
    return init_workspace


def scaffold_everything(root):
    """Both languages' scaffold and submission for the active problem."""
    for language in ("cs", "simplecpp"):
        run_ok(root, "lang", language)
        run_ok(root, "make")


def test_no_page_may_name_an_entry_of_the_problem_folder(workspace):
    expect_status(parse(workspace, "A", "output.txt"), 0)
    scaffold_everything(workspace)
    run_ok(workspace, "problem", "cf7B", "--type", "topcoder,Sum,add:long,a:vint")
    scaffold_everything(workspace)

    for letter, own in [("A", {"main.cpp", "main.cs", "cf7A.cpp", "cf7A_test.cs", "case1.in",
                               "cf7A.project", "Debug", "submission.cs", "submission.cpp"}),
                        ("B", {"topcoder_serialize.h", "cf7B_test.cpp", "problem.ini",
                               ".velmoproblem"})]:
        folder = workspace / f"cf7{letter}"
        entries = sorted(path.name for path in folder.iterdir())
        assert own <= set(entries), entries
        for entry in entries:
            run = parse(workspace, letter, entry)
            expect_status(run, FAILURE)
            expect_stdout(run, REFUSED)
        # Any other name passes the rule: the folder is what stops the page then.
        run = parse(workspace, letter, "answer.txt")
        expect_status(run, FAILURE)
        expect_stdout(run, f"Problem directory already exists: {folder}\n")
