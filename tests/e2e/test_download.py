"""Problems and contests fetched over HTTP and HTTPS: `velmo problem URL` and
`velmo contest URL` against a fake judge on 127.0.0.1 that the tool reaches
as its proxy for the judges' host names."""

import gzip
import socket
import ssl
import subprocess
import threading

import pytest

from velmo_e2e import (FakeJudge, Reply, codeforces_contest_page, codeforces_page,
                       expect_file, expect_no_file, expect_status, expect_stdout,
                       make_workspace, problem_url, velmo_via, write_file)

FAILURE = 255


@pytest.fixture
def workspace(scratch):
    return make_workspace(scratch / "ws", velmo_ini="[core]\nfeatures: \nlanguage: simplecpp\n\n")


def expect_parse_error(run, error):
    expect_stdout(run, f"Encountered a problem while parsing:\n{error}\n\n")
    expect_status(run, FAILURE)


def test_problem_url_is_fetched_with_exactly_four_headers_and_saved(workspace):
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


URL = problem_url(1, "A")
BOMB = gzip.compress(b"\0" * (33 << 20))
BROKEN_GZIP = gzip.compress(codeforces_page(1, "A"))[:12] + b"\xff" * 40

# reply to URL, error text
FAILURES = [
    ("not found", Reply(404, b"Not Found", b"gone"), "Not Found"),
    ("empty reason", Reply(500, b""), ""),
    ("no reason", Reply(503, None), ""),
    ("reason not utf-8", Reply(404, b"Gr\xfcn \"x\""), '"Gr\\252n \\"x\\""'),
    ("203 with a body", Reply(203, b"Non-Authoritative Information",
                              codeforces_page(1, "A")), "Non-Authoritative Information"),
    ("body not utf-8", Reply(body=b"<html>\xff</html>"),
     "Cannot decode byte '\\xff': decodeUtf8Safe: Invalid UTF-8 stream"),
    ("redirect loop", Reply(302, b"Found", headers=(("Location", URL),)), "Too many redirects"),
    ("unparseable redirect", Reply(302, b"Found", headers=(("Location", "http://[::1/x"),)),
     "Unparseable redirect"),
    # The target that cannot be used, then the client's reason.
    ("redirect to ftp", Reply(301, b"Moved", headers=(("Location", "ftp://codeforces.com/a"),)),
     'ftp://codeforces.com/a: Protocol "ftp" not supported or disabled in libcurl'),
    ("redirect to a file", Reply(302, b"Found", headers=(("Location", "file:///etc/passwd"),)),
     'file:///etc/passwd: Protocol "file" not supported or disabled in libcurl'),
    ("gzip bomb", Reply(body=BOMB, headers=(("Content-Encoding", "gzip"),)),
     "Page is larger than 32 MiB"),
    ("announced too large", Reply(body=b"", headers=(("Content-Length", str(40 << 20)),)),
     "Page is larger than 32 MiB"),
    ("broken gzip", Reply(body=BROKEN_GZIP, headers=(("Content-Encoding", "gzip"),)),
     "Error while processing content unencoding: invalid code lengths set"),
]


@pytest.mark.parametrize("reply,error", [case[1:] for case in FAILURES],
                         ids=[case[0] for case in FAILURES])
def test_failed_download_is_reported_and_saves_nothing(workspace, reply, error):
    with FakeJudge({URL: reply}) as judge:
        run = velmo_via(judge, "problem", URL, cwd=workspace)
    expect_parse_error(run, error)
    expect_no_file(workspace / "cf1A")
    expect_file(workspace / ".velmo" / "config", "[core]\nproblem: \n\n")


def test_compressed_body_sent_unasked_is_decoded(workspace):
    page = gzip.compress(codeforces_page(1, "A", "5 6\n", "11\n"))
    with FakeJudge({URL: Reply(body=page, headers=(("Content-Encoding", "gzip"),))}) as judge:
        run = velmo_via(judge, "problem", URL, cwd=workspace)
    expect_stdout(run, "Problem successfully parsed into folder cf1A\n")
    expect_file(workspace / "cf1A" / "case1.in", "5 6\n")


def test_redirect_is_followed(workspace):
    moved = problem_url(1, "B")
    with FakeJudge({URL: Reply(301, b"Moved", headers=(("Location", moved),)),
                    moved: Reply(body=codeforces_page(1, "A"))}) as judge:
        run = velmo_via(judge, "problem", URL, cwd=workspace)
    expect_stdout(run, "Problem successfully parsed into folder cf1A\n")
    assert [entry[1] for entry in judge.events("arrive")] == [URL, moved]


def test_url_the_client_cannot_fetch_is_refused_without_a_connection(workspace):
    with FakeJudge() as judge:
        run = velmo_via(judge, "problem", "ftp://codeforces.com/contest/1/problem/A",
                        cwd=workspace)
    expect_parse_error(run, "URL not supported")
    assert judge.log == []


def test_stalled_server_ends_in_the_time_out(workspace):
    with FakeJudge({URL: Reply(stall=True)}) as judge:
        run = velmo_via(judge, "problem", URL, cwd=workspace)
    expect_status(run, FAILURE)
    assert run.stdout.startswith("Encountered a problem while parsing:\nOperation too slow."), \
        run.describe()
    assert "15 seconds" in run.stdout
    expect_no_file(workspace / "cf1A")


@pytest.fixture
def self_signed_server(scratch):
    """An HTTPS server on 127.0.0.1 whose certificate for codeforces.com is
    signed by itself; it answers every request with a problem page."""
    cert, key = scratch / "cert.pem", scratch / "key.pem"
    subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2",
                    "-subj", "/CN=codeforces.com", "-addext", "subjectAltName=DNS:codeforces.com",
                    "-keyout", str(key), "-out", str(cert)], check=True, capture_output=True)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert, key)
    listener = socket.create_server(("127.0.0.1", 0))
    handshakes = []

    def serve():
        while True:
            try:
                connection, _ = listener.accept()
            except OSError:
                return
            try:
                with context.wrap_socket(connection, server_side=True) as tls:
                    tls.recv(65536)
                    tls.sendall(Reply(body=codeforces_page(1, "A")).encode())
                    handshakes.append("completed")
            except (ssl.SSLError, OSError) as error:
                handshakes.append(f"refused: {error}")

    thread = threading.Thread(target=serve, daemon=True)
    thread.start()
    yield listener.getsockname(), handshakes
    listener.close()


def test_https_certificate_that_does_not_validate_is_refused(workspace, self_signed_server):
    address, handshakes = self_signed_server
    url = "https://codeforces.com/contest/1/problem/A"
    with FakeJudge(tunnel_to=address) as judge:
        run = velmo_via(judge, "problem", url, cwd=workspace)
    expect_status(run, FAILURE)
    assert run.stdout.startswith(
        "Encountered a problem while parsing:\nSSL certificate problem: self-signed certificate"), \
        run.describe()
    assert [entry[1] for entry in judge.events("arrive")] == ["codeforces.com:443"]
    assert handshakes and not handshakes[0].startswith("completed")
    expect_no_file(workspace / "cf1A")


CONTEST = "http://codeforces.com/contest/9"


def contest_judge(letters, missing=(), waves=()):
    routes = {CONTEST: Reply(body=codeforces_contest_page(9, letters))}
    for letter in letters:
        if letter not in missing:
            routes[problem_url(9, letter)] = Reply(body=codeforces_page(9, letter))
    return FakeJudge(routes, waves=waves)


def problem_traffic(judge):
    """The log without the contest page: (kind, letter), and any wave that
    did not fill."""
    return [entry if entry[0] == "unfilled" else (entry[0], entry[1].rsplit("/", 1)[1])
            for entry in judge.log if entry[0] == "unfilled" or "/problem/" in entry[1]]


def test_contest_is_fetched_three_at_a_time_and_saved_last_to_first(workspace):
    with contest_judge("ABCD", waves=(3, 1)) as judge:
        run = velmo_via(judge, "contest", CONTEST, cwd=workspace)
    expect_stdout(run, "".join(f"Problem successfully parsed into folder cf9{letter}\n"
                               for letter in "DCBA"))
    expect_status(run, 0)
    assert judge.log[:2] == [("arrive", CONTEST, judge.log[0][2]), ("answer", CONTEST)]
    traffic = problem_traffic(judge)
    assert [kind for kind, _ in traffic] == ["arrive"] * 3 + ["answer"] * 3 + ["arrive", "answer"]
    assert sorted(letter for _, letter in traffic[:3]) == ["A", "B", "C"]
    assert traffic[6:] == [("arrive", "D"), ("answer", "D")]
    expect_file(workspace / ".velmo" / "config", "[core]\nproblem: cf9A\n\n")
    expect_file(workspace / "cf9D" / "case1.in", "1\n")


def test_contest_failures_are_reported_together_and_saved_problems_stay(workspace):
    (workspace / "cf9A").mkdir()
    active_before = (workspace / ".velmo" / "config").read_text()
    with contest_judge("ABC", missing="B") as judge:
        run = velmo_via(judge, "contest", CONTEST, cwd=workspace)
    expect_stdout(run, "Problem successfully parsed into folder cf9C\n"
                       "Some problems failed to parse.\n"
                       f"{problem_url(9, 'B')}: Not Found\n"
                       f"{problem_url(9, 'A')}: Problem directory already exists: "
                       f"{workspace}/cf9A\n\n")
    expect_status(run, FAILURE)
    # The command failed: the saved problem stays, the active problem too.
    expect_file(workspace / ".velmo" / "config", active_before)
    # Written at once, with the language of its scaffold, whatever came after.
    expect_file(workspace / "cf9C" / ".velmoproblem" / "config",
                "[problem]\nlanguage: simplec++\n\n")
    expect_file(workspace / "cf9C" / "problem.ini",
                "[problem]\ndouble_precision: 0.000001\nname: C. Problem C\n"
                "type: file,stdin,stdout\n\n")


def test_contest_with_an_unknown_default_language_keeps_every_problem_folder(workspace):
    write_file(workspace / "velmo.ini", "[core]\nfeatures: \nlanguage: cobol\n\n")
    with contest_judge("AB") as judge:
        run = velmo_via(judge, "contest", CONTEST, cwd=workspace)
    expect_stdout(run, "Some problems failed to parse.\n"
                       f"{problem_url(9, 'B')}: Unknown or unsupported language: cobol\n"
                       f"{problem_url(9, 'A')}: Unknown or unsupported language: cobol\n\n")
    expect_status(run, FAILURE)
    expect_file(workspace / ".velmo" / "config", "[core]\nproblem: \n\n")
    for letter in "AB":
        folder = workspace / f"cf9{letter}"
        expect_file(folder / "problem.ini", "[problem]\ndouble_precision: 0.000001\n"
                                            f"name: {letter}. Problem {letter}\n"
                                            "type: file,stdin,stdout\n\n")
        expect_file(folder / ".velmoproblem" / "config", "[problem]\nlanguage: c++\n\n")
        expect_file(folder / "case1.in", "1\n")
        expect_file(folder / ".velmoproblem" / "test" / "testList.txt", "case1 Run\n")
        expect_no_file(folder / f"cf9{letter}.cpp")


def test_codechef_contest_is_fetched_one_at_a_time(workspace):
    contest = "http://www.codechef.com/COOK01"
    blocks = "".join(f'<div class="problemname"><a href="/problems/P{n}">P{n}</a></div>'
                     for n in range(3))
    routes = {contest: Reply(body=f"<html><body>{blocks}</body></html>".encode())}
    with FakeJudge(routes) as judge:
        run = velmo_via(judge, "contest", contest, cwd=workspace)
    expect_status(run, FAILURE)
    lines = [f"http://codechef.com/problems/P{n}: Not Found" for n in (2, 1, 0)]
    expect_stdout(run, "Some problems failed to parse.\n" + "\n".join(lines) + "\n\n")
    traffic = [(entry[0], entry[1]) for entry in judge.log[2:]]
    assert traffic == [(kind, f"http://codechef.com/problems/P{n}")
                       for n in range(3) for kind in ("arrive", "answer")]


@pytest.mark.parametrize("reply,message", [
    (Reply(404, b"Not Found"), "Not Found"),
    (Reply(body=b"<html><body>no table</body></html>"), "Couldn't parse contest"),
])
def test_contest_page_failure_ends_the_command_with_its_text(workspace, reply, message):
    with FakeJudge({CONTEST: reply}) as judge:
        run = velmo_via(judge, "contest", CONTEST, cwd=workspace)
    expect_stdout(run, message + "\n")
    expect_status(run, FAILURE)
    assert len(judge.events("arrive")) == 1


def test_unsupported_contest_url_downloads_nothing(workspace):
    with FakeJudge() as judge:
        run = velmo_via(judge, "contest", "http://example.com/contest/1", cwd=workspace)
    expect_stdout(run, "http://example.com/contest/1 is not recognized as a supported contest URL\n")
    expect_status(run, FAILURE)
    assert judge.log == []
