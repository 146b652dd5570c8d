"""`velmo httpServer` against what a web page, a busy user and a crowd of
clients do: web origins and foreign host names refused on both listeners, a
problem not saved never answered 200, a held workspace lock waited for,
prompt answers whatever idle clients do, a prompt stop, and outside text
printed with its control characters escaped."""

import http.client
import json
import socket
import subprocess
import time

import pytest

from extension_server_e2e import PAGES, Server, problem, saved_line, server  # noqa: F401
from velmo_e2e import expect_no_file

WEB_PAGE = " (a web page, not a browser extension)"


def raw_post(port, head, body=b""):
    """Sends a request as written and gives the status and body of the reply."""
    with socket.create_connection(("127.0.0.1", port), timeout=30) as client:
        client.sendall(head + body)
        reply = b""
        while chunk := client.recv(65536):
            reply += chunk
    status_line, _, rest = reply.partition(b"\r\n")
    return int(status_line.split()[1]), rest.partition(b"\r\n\r\n")[2].decode()


@pytest.mark.parametrize("headers,refusal", [
    ({"Origin": "https://evil.example", "Content-Type": "text/plain"},
     "Refused a request with Origin: https://evil.example" + WEB_PAGE),
    ({"Origin": "null", "Content-Type": "text/plain"}, "Refused a request with Origin: null" + WEB_PAGE),
    ({"Host": "evil.example:{port}"}, "Refused a request with Host: evil.example:{port} (not this machine)"),
    ({"Origin": "chrome-extension://mkbgemhgnhmdlcfkbpmgjabjfkokddbd", "Host": "localhost:{port}",
      "Content-Type": "application/json"}, None),
    ({"Origin": "moz-extension://3b2c8f9e-1d2a-4c5b-9e8f-0a1b2c3d4e5f", "Host": "localhost:{port}"},
     None),
    ({}, None),
], ids=["web origin", "null origin", "rebound host", "chrome extension", "firefox extension",
        "no origin"])
def test_web_pages_are_refused_and_the_extensions_served(server, headers, refusal):
    headers = {name: value.format(port=server.companion) for name, value in headers.items()}

    status, body = server.post(problem("TaskA"), headers=headers)

    if refusal is None:
        assert (status, body) == (200, "OK")
        assert server.lines(1) == [saved_line("TaskA")]
    else:
        refusal = refusal.format(port=server.companion)
        assert (status, body) == (403, refusal)
        assert server.lines(1) == [refusal + "\n"]
        expect_no_file(server.root / "TaskA")
        expect_no_file(server.root / ".velmo" / "lock")


def test_a_web_page_is_refused_before_its_body_is_read(server):
    head = (b"POST / HTTP/1.1\r\nHost: localhost\r\nOrigin: https://evil.example\r\n"
            b"Content-Type: text/plain\r\nContent-Length: 5000000\r\n\r\n")
    with socket.create_connection(("127.0.0.1", server.companion), timeout=30) as client:
        client.sendall(head)
        assert client.recv(1000).startswith(b"HTTP/1.1 403 Forbidden\r\n")
    assert server.lines(1) == ["Refused a request with Origin: https://evil.example" + WEB_PAGE + "\n"]


def test_chelper_refuses_the_header_blocks_of_web_pages(server):
    page = (PAGES / "timus.html").read_text()
    for head, line in [
        (f"POST / HTTP/1.1\r\nHost: localhost:{server.chelper}\r\nOrigin: https://evil.example\r\n"
         "Content-Type: text/plain;charset=UTF-8\r\n\r\n",
         "Refused a request with Origin: https://evil.example" + WEB_PAGE),
        ("POST / HTTP/1.1\r\nOrigin: null\r\n\r\n", "Refused a request with Origin: null" + WEB_PAGE),
        (f"POST / HTTP/1.1\r\nHost: evil.example:{server.chelper}\r\n\r\n",
         f"Refused a request with Host: evil.example:{server.chelper} (not this machine)"),
    ]:
        server.send_chelper(head + "timus\n" + page)
        assert server.lines(1) == [line + "\n"]
    expect_no_file(server.root / "timus1001")

    # What the browser adds to the extension's own post.
    server.send_chelper(f"POST / HTTP/1.1\r\nHost: localhost:{server.chelper}\r\n"
                        "Origin: chrome-extension://abc\r\n\r\ntimus\n" + page)
    assert server.lines(1) == [saved_line("timus1001")]


def test_control_characters_from_outside_are_printed_escaped(server):
    name = "\x1b]0;owned\x07\x1b[2J"
    shown = "\\x1b]0;owned\\x07\\x1b[2J"
    status, body = server.post(problem(name))
    line = f"Problem ID can't name a problem folder: {shown}"
    assert (status, body) == (500, f"{shown}: {line}\n")
    assert server.lines(1) == [line + "\n"]

    server.send_chelper(f"h\n\n{name}\n<p>")
    assert server.lines(1) == [f"'{shown}' not supported\n"]
    assert not any("\x1b" in text for text in server.process.stdout_lines)


def hold_lock(root, seconds=None):
    """flock(1) holding the workspace lock, for the seconds or until its input ends."""
    command = f"echo held; sleep {seconds}" if seconds else "echo held; cat >/dev/null"
    holder = subprocess.Popen(["flock", "--exclusive", str(root / ".velmo" / "lock"),
                               "sh", "-c", command],
                              stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
    assert holder.stdout.readline() == "held\n"
    return holder


def test_a_save_waits_for_a_lock_that_the_user_holds_for_a_while(server):
    holder = hold_lock(server.root, seconds=2)
    try:
        assert server.post(problem("TaskA")) == (200, "OK")
        assert server.lines(1) == [saved_line("TaskA")]
    finally:
        holder.kill()
        holder.wait()

    # A lock that stays held past the wait: the answer says so.
    holder = hold_lock(server.root)
    try:
        status, body = server.post(problem("TaskB"))
    finally:
        holder.stdin.close()
        holder.wait()
    refusal = (f"Couldn't lock file {server.root}/.velmo/lock. "
               "Make sure that another instance of velmo is not running.")
    assert (status, body) == (500, f"TaskB: {refusal}\n")
    assert server.lines(1) == [refusal + "\n"]
    expect_no_file(server.root / "TaskB")


def test_idle_and_dripping_clients_do_not_delay_a_valid_request(server):
    crowd = []
    try:
        for i in range(500):
            client = socket.create_connection(("127.0.0.1", server.companion), timeout=30)
            if i % 10 == 0:  # a request begun and then left dripping
                client.sendall(b"POST / HTTP/1.1\r\nHost: local")
            crowd.append(client)
        for _ in range(40):
            client = socket.create_connection(("127.0.0.1", server.chelper), timeout=30)
            crowd.append(client)

        # The extension gives up after half a second; a second is the bound.
        started = time.monotonic()
        connection = http.client.HTTPConnection("127.0.0.1", server.companion, timeout=1)
        connection.request("POST", "/", json.dumps(problem("Prompt")),
                           {"Content-Type": "application/json"})
        response = connection.getresponse()
        assert (response.status, response.read()) == (200, b"OK")
        assert time.monotonic() - started < 1
        connection.close()
        assert server.lines(1) == [saved_line("Prompt")]

        server.send_chelper("h\n\ntimus\n" + (PAGES / "timus.html").read_text())
        assert server.lines(1) == [saved_line("timus1001")]
    finally:
        for client in crowd:
            client.close()


def seconds_to_stop(running, timeout):
    """Presses Return and gives the time the server took to end (status 0)."""
    started = time.monotonic()
    running.process.process.stdin.write("\n")
    running.process.process.stdin.flush()
    assert running.process.process.wait(timeout=timeout) == 0
    return time.monotonic() - started


def test_return_stops_at_once_with_large_chelper_requests_waiting(init_workspace):
    running = Server(init_workspace)
    try:
        # Pages of many tags: each takes the parser a while.
        page = (PAGES / "timus.html").read_text() + "<p>x</p>" * (2 * 1024 * 1024 // 8)
        request = ("h\n\ntimus\n" + page).encode()
        running.send_chelper(request)
        assert running.lines(1) == [saved_line("timus1001")]
        for _ in range(99):
            running.send_chelper(request)

        assert seconds_to_stop(running, timeout=1) < 1
    finally:
        running.process.kill()

    # Each request is saved, refused or counted as not handled; a few may
    # still have been on their way in.
    lines = running.process.stdout_lines[2:]
    kinds = {"refused": ["Request refused: too many requests are waiting\n",
                         "Invalid request: closed to make room for other connections\n"],
             "handled": [f"Problem directory already exists: {running.root}/timus1001\n"]}
    counts = {kind: sum(lines.count(line) for line in texts) for kind, texts in kinds.items()}
    dropped = [int(line.split()[0]) for line in lines if "were not handled" in line]
    assert counts["refused"] > 0 and len(dropped) <= 1, lines
    assert counts["refused"] + counts["handled"] + sum(dropped) <= 99, lines
    assert len(lines) == counts["refused"] + counts["handled"] + len(dropped), lines
    assert running.process.stderr_lines == []


def many_objects_body(size):
    """A contest of empty descriptions, `size` bytes or just under."""
    count = (size - len('{"result":[]}') + 1) // 3
    return '{"result":[' + ",".join(["{}"] * count) + "]}"


NOT_A_PROBLEM = 'Could not parse input JSON: Error in $[0]: key "input" not present'


def test_a_body_of_many_values_is_answered_at_once(server):
    # Each value costs the decoder the same, however many came before: what
    # took it half a minute is answered at once (a generous bound here).
    body = many_objects_body(900_000)
    started = time.monotonic()
    assert server.post(body) == (400, NOT_A_PROBLEM)
    assert time.monotonic() - started < 10
    assert server.lines(1) == [NOT_A_PROBLEM + "\n"]


def test_return_ends_the_server_while_a_large_body_is_decoded(init_workspace):
    running = Server(init_workspace)
    body = many_objects_body(8 * 1024 * 1024).encode()
    head = (f"POST / HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: {len(body)}\r\n"
            "Connection: close\r\n\r\n").encode()
    try:
        with socket.create_connection(("127.0.0.1", running.companion), timeout=30) as client:
            client.sendall(head + body)
            time.sleep(1)  # the body read whole: the decoder has it
            assert seconds_to_stop(running, timeout=30) < 10
    finally:
        running.process.kill()
    # Decoded before the stop, or stopped on the way.
    assert running.process.stdout_lines[1:] in ([NOT_A_PROBLEM + "\n"],
                                                ["The server is stopping\n"], [])
    assert running.process.stderr_lines == []
