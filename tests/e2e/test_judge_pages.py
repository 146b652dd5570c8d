"""Problems read from saved judge pages with `velmo problem URL --from-file`:
the identifier, name, type and sample files of each judge's page, and the
errors of the road."""

import pytest

from velmo_e2e import (FAILURE, VELMO_SOURCE_DIR, expect_file, expect_no_file, expect_status,
                       expect_stdout, tree_snapshot, velmo, write_file)

PAGES = VELMO_SOURCE_DIR / "tests" / "fixtures" / "pages"
STDIO = "file,stdin,stdout"


@pytest.fixture
def workspace(init_workspace):
    """A copy of a workspace made by init (the shared fixture)."""
    return init_workspace


def snapshot(root):
    """The workspace's files, less what every run rewrites (velmoExe.txt)."""
    files = tree_snapshot(root)
    for rewritten in (".velmo", ".velmo/velmoExe.txt"):
        files.pop(rewritten, None)
    return files


def parse(root, url, page):
    return velmo("problem", url, "--from-file", PAGES / page, cwd=root)


# page, URL, identifier, name, type text, samples (input, expected output)
JUDGE_PAGES = [
    ("codeforces_lines.html", "https://codeforces.com/contest/4/problem/A", "cf4A",
     "A. Watermelon", STDIO,
     [("8\n1 2 <3> &\u00a0x\n\n", "YES\n"), ("3\n", "NO\n")]),
    ("codeforces_classic.html", "http://www.codeforces.ru/problemset/problem/1/B", "cfproblemB",
     "B. Sum & Difference", STDIO,
     [("2\n5 &nbsp;7\n-1\u00a00\n", "12 -2\n-1 -1\n")]),
    ("codeforces_files.html", "https://codeforces.com/gym/100120/problem/C", "cf0120C",
     "C. Файлы", "file,input.txt,Output.TXT", [("4\n1 2 3 4\n", "10\n")]),
    ("codeforces_russian.html", "https://codeforces.ru/contest/7/problem/D", "cf7D",
     "D. Палиндромы", STDIO, [("абба\n", "ДА\n")]),
    ("codechef_complete.html", "https://www.codechef.com/problems/CHEFSTR", "chefCHEFSTR",
     "CHEFSTR", STDIO, [("2\nab\nba", "1\n1")]),
    ("codechef_plain.html", "https://codechef.com/problems/FLOW006", "chefFLOW006", "FLOW006",
     STDIO, [("3\n12\n\n78", "3\n15")]),
    ("gcj.html", "https://code.google.com/codejam/contest/32016/dashboard#s=p1", "gcjB. Sum",
     "B. Sum", STDIO, [("2\n1 2\n3 4", "Case #1: 3\nCase #2: 7")]),
    ("hackerrank.html", "https://www.hackerrank.com/challenges/solve-me-first/problem",
     "hrSolveMeFirst", "Solve Me First", STDIO, [("2\n3\n", "5\n")]),
    ("poj.html", "http://poj.org/problem?id=1000", "poj1000", "A+B Problem", STDIO,
     [("1 2", "3")]),
    ("rcc.html", "http://www.russiancodecup.ru/en/championship/round/1/problem/A/", "rccЗ",
     "Задача A. Скобки", STDIO, [("3\n(()", "2")]),
    ("timus.html", "https://acm.timus.ru/problem.aspx?space=1&num=1001", "timus1001",
     "1001. Reverse Root", STDIO,
     [("1427  0   \n   876652098643267843 \n5276538",
       "2297.0716\n936297014.1164\n0.0000\n37.7757")]),
    ("yandex.html", "https://official.contest.yandex.ru/contest/3/problems/B/", "yandexB",
     "B. Второй", STDIO, [("1\n2", "3"), ("5 5", "10")]),
]


@pytest.mark.parametrize("page,url,problem_id,name,type_text,samples", JUDGE_PAGES,
                         ids=[case[0] for case in JUDGE_PAGES])
def test_saved_page_becomes_the_active_problem(workspace, page, url, problem_id, name, type_text,
                                               samples):
    run = parse(workspace, url, page)

    expect_status(run, 0)
    expect_stdout(run, f"Problem successfully parsed into folder {problem_id}\n")
    folder = workspace / problem_id
    expect_file(folder / "problem.ini",
                f"[problem]\ndouble_precision: 0.000001\nname: {name}\ntype: {type_text}\n\n")
    for number, (given, expected) in enumerate(samples, start=1):
        expect_file(folder / f"case{number}.in", given)
        expect_file(folder / f"case{number}.out", expected)
    expect_no_file(folder / f"case{len(samples) + 1}.in")
    test_list = (folder / ".velmoproblem" / "test" / "testList.txt").read_text()
    assert test_list.count("case") == len(samples), test_list
    assert (folder / f"{problem_id}.cpp").is_file()
    expect_file(workspace / ".velmo" / "config", f"[core]\nproblem: {problem_id}\n\n")


def test_samples_keep_carriage_returns_and_are_utf8_whatever_the_locale(workspace):
    page = write_file(workspace / "page.html", (
        "<div class=problem-statement><div class=title>A. Б</div>"
        "<div class=input-file><div>in</div>standard input</div>"
        "<div class=output-file><div>out</div>standard output</div>"
        "<div class=input><pre>1\r\n2\r\n</pre></div><div class=output><pre>\u00e9\r\n</pre></div>"
        "</div>"))
    run = velmo("problem", "https://codeforces.com/problemset/problem/9/A", "--from-file", page,
                cwd=workspace, env={"LC_ALL": "C", "LANG": "C"})

    expect_status(run, 0)
    expect_file(workspace / "cfproblemA" / "case1.in", b"1\r\n2\r\n")
    expect_file(workspace / "cfproblemA" / "case1.out", "\u00e9\r\n".encode("utf-8"))


@pytest.mark.parametrize("url,page,message", [
    ("https://example.com/problem/1", "codeforces_lines.html",
     "File parser for URL https://example.com/problem/1 not found\n"),
    ("https://CODEFORCES.com/contest/4/problem/A", "codeforces_lines.html",
     "File parser for URL https://CODEFORCES.com/contest/4/problem/A not found\n"),
    ("codeforces.com/contest/4/problem/A", "codeforces_lines.html",
     "File parser for URL codeforces.com/contest/4/problem/A not found\n"),
    ("https://code.google.com/codejam/", "gcj.html",
     "File parser for URL https://code.google.com/codejam/ not found\n"),
    ("https://codeforces.com/contest/4/problem/A", "not_a_problem.html",
     "Encountered a problem while parsing:\nCouldn't parse problem statement\n\n"),
    ("https://codeforces.com/contest/4/problem/A", "codeforces_unsafe_file.html",
     "Encountered a problem while parsing:\nCouldn't parse problem statement\n\n"),
    ("https://acm.timus.ru/problem.aspx?num=1001", "not_a_problem.html",
     "Encountered a problem while parsing:\nCouldn't parse problem\n\n"),
    ("https://acm.timus.ru/problem.aspx?num=1000", "timus_broken_title.html",
     "Problem ID can't name a problem folder: \"timus1000\\n\"\n"),
])
def test_refused_pages_change_nothing(workspace, url, page, message):
    before = snapshot(workspace)

    run = parse(workspace, url, page)

    expect_status(run, FAILURE)
    expect_stdout(run, message)
    assert snapshot(workspace) == before


def test_a_page_that_is_not_utf8_is_refused(workspace):
    page = write_file(workspace.parent / "latin1.html", b"<div class=title>\xff</div>")

    run = velmo("problem", "https://codeforces.com/contest/4/problem/A", "--from-file", page,
                cwd=workspace)

    expect_status(run, FAILURE)
    expect_stdout(run, "Cannot decode byte '\\xff': decodeUtf8Safe: Invalid UTF-8 stream\n")


def test_a_saved_page_past_the_download_limit_is_refused_unread(workspace):
    # A sparse file: the limit is decided by its size, before any byte is read.
    page = workspace.parent / "huge.html"
    with open(page, "wb") as file:
        file.truncate((32 << 20) + 1)
    before = snapshot(workspace)

    run = velmo("problem", "https://codeforces.com/contest/4/problem/A", "--from-file", page,
                cwd=workspace)

    expect_status(run, FAILURE)
    expect_stdout(run, f"Page file {page} is larger than 32 MiB\n")
    assert snapshot(workspace) == before


def test_an_existing_problem_folder_is_left_alone(workspace):
    expect_status(parse(workspace, "https://codeforces.com/contest/4/problem/A",
                        "codeforces_lines.html"), 0)
    write_file(workspace / "cf4A" / "cf4A.cpp", "my work\n")
    before = tree_snapshot(workspace / "cf4A")

    run = parse(workspace, "https://codeforces.com/contest/4/problem/A", "codeforces_lines.html")

    expect_status(run, FAILURE)
    expect_stdout(run, f"Problem directory already exists: {workspace}/cf4A\n")
    assert tree_snapshot(workspace / "cf4A") == before

