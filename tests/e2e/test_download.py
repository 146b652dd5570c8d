"""Problems and contests fetched over HTTP and HTTPS: `velmo problem URL` and
`velmo contest URL` against a fake judge on 127.0.0.1 that the tool reaches
as its proxy for the judges' host names."""

import gzip
import shutil
import ssl
import subprocess
import threading

import pytest

from velmo_e2e import (FakeJudge, Reply, expect_file, expect_no_file,
                       expect_status, expect_stdout, make_workspace, velmo, velmo_via)

FAILURE = 255


def codeforces_page(contest, letter, sample="1\n", answer="2\n"):
    return (f'<html><head><title>{contest}{letter}</title></head><body>'
            f'<div id="sidebar"><table class="rtable"><tr><th><a href="/contest/{contest}">'
            f'Round {contest}</a></th></tr></table></div>'
            f'<div class="problem-statement"><div class="header"><div class="title">{letter}. '
            f'Problem {letter}</div><div class="input-file"><div class="property-title">input'
            f'</div>standard input</div><div class="output-file"><div class="property-title">'
            f'output</div>standard output</div></div><div class="sample-tests">'
            f'<div class="sample-test"><div class="input"><div class="title">Input</div><pre>'
            f'{sample}</pre></div><div class="output"><div class="title">Output</div><pre>'
            f'{answer}</pre></div></div></div></div></body></html>').encode()


def codeforces_contest_page(contest, letters):
    rows = "".join(f'<tr><td class="id"><a href="/contest/{contest}/problem/{letter}">{letter}'
                   f'</a></td><td><a href="/x">name</a></td></tr>' for letter in letters)
    return (f'<html><body><table class="problems"><tr><th>#</th><th>Name</th></tr>{rows}'
            f'</table></body></html>').encode()


def problem_url(contest, letter):
    return f"http://codeforces.com/contest/{contest}/problem/{letter}"


@pytest.fixture
def workspace(scratch):
    return make_workspace(scratch / "ws", velmo_ini="[core]\nfeatures: \nlanguage: simplecpp\n\n")


def expect_parse_error(run, error):
    expect_stdout(run, f"Encountered a problem while parsing:\n{error}\n\n")
    expect_status(run, FAILURE)


def test_problem_url_is_fetched_with_exactly_the_part_headers_and_saved(workspace):
    url = problem_url(7, "D")
    with FakeJudge({url: Reply(body=codeforces_page(7, "D", "абба\n", "ДА\n"))}) as judge:
        run = velmo_via(judge, "problem", url, cwd=workspace)
    expect_stdout(run, "Problem successfully parsed into folder cf7D\n")
    expect_status(run, 0)
    expect_file(workspace / "cf7D" / "case1.in", "абба\n")
    expect_file(workspace / "cf7D" / "case1.out", "ДА\n")
    expect_file(workspace / ".velmo" / "config", "[core]\nproblem: cf7D\n\n")
    [(_, target, headers)] = judge.events("arrive")
    assert target == url
    assert sorted(headers) == [("Accept", "*/*"), ("Connection", "Keep-Alive"),
                               ("Host", "codeforces.com"), ("User-Agent", "wget")]
