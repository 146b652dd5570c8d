"""`velmo httpServer`: problems from the Competitive Companion extension over
HTTP and from the CHelper extension over plain TCP, both on 127.0.0.1, saved
into the workspace; the real binary on free loopback ports, real clients."""

import json
import socket
import threading
import time

import pytest

from extension_server_e2e import (ANNOUNCEMENT, PAGES, Server, expect_active, free_port,
                                  problem, saved_line, server, set_ports)  # noqa: F401
from velmo_e2e import (RunningVelmo, expect_file, expect_no_file, expect_parsed_problem, expect_status,
                       expect_stdout, velmo, write_file)


@pytest.mark.parametrize("input_,output,type_text", [
    ({"type": "stdin"}, {"type": "stdout"}, "file,stdin,stdout"),
    ({"type": "file", "fileName": "input.txt"}, {"type": "file", "fileName": "output.txt"},
     "file,input.txt,output.txt"),
    ({"type": "regex", "pattern": "^in\\d+\\.txt$"}, {"type": "stdout"}, "file,stdin,stdout"),
], ids=["standard streams", "files", "regex input"])
def test_one_problem_is_saved_and_active(server, input_, output, type_text):
    status, body = server.post(problem("TaskA", input_=input_, output=output,
                                       tests=[{"input": "1 2\r\n", "output": "3\n"},
                                              {"input": "", "output": ""}]))

    assert (status, body) == (200, "OK")
    assert server.lines(1) == [saved_line("TaskA")]
    expect_parsed_problem(server.root, "TaskA", "A. Sum", type_text, [("1 2\r\n", "3\n"), ("", "")])
    expect_active(server.root, "TaskA")


def test_contest_saves_every_problem_and_the_first_is_active(server):
    names = ["TaskA", "TaskB", "TaskC"]
    status, body = server.post({"result": [problem(name, name=name) for name in names]},
                               method="GET", path="/any/path?x=1")

    assert (status, body) == (200, "OK")
    assert server.lines(3) == [saved_line(name) for name in names]
    for name in names:
        expect_parsed_problem(server.root, name, name, "file,stdin,stdout", [("1 2\n", "3\n")])
    expect_active(server.root, "TaskA")


def test_resent_contest_saves_the_problems_that_are_new(server):
    assert server.post(problem("TaskA"))[0] == 200
    server.lines(1)
    expect_active(server.root, "TaskA")
    (server.root / ".velmo" / "config").write_text("[core]\nproblem: \n\n")

    status, body = server.post({"result": [problem("TaskA"), problem("TaskB"), problem("TaskC")]})

    # Not every problem was saved: the answer says which and why.
    exists = f"Problem directory already exists: {server.root}/TaskA"
    assert (status, body) == (500, f"TaskA: {exists}\n")
    assert server.lines(3) == [exists + "\n", saved_line("TaskB"), saved_line("TaskC")]
    expect_active(server.root, "TaskB")


def test_empty_contest(server):
    assert server.post({"result": []}) == (200, "OK")
    assert server.lines(1) == ["The contest is empty\n"]


@pytest.mark.parametrize("body,error", [
    ("[1]", "Error in $: expected a problem or a contest, encountered Array"),
    ('"text"', "Error in $: expected a problem or a contest, encountered String"),
    ({"name": "x"}, 'Error in $: key "result" not present'),
    ({"result": {}}, "Error in $: expected [a], encountered Object"),
    ({"result": [{**problem("A"), "input": {}}]},
     'Error in $[0].input: failed to parse field input: key "type" not present'),
    ({"result": [{**problem("A"), "input": {"type": "file"}}]},
     'Error in $[0].input: failed to parse field input: key "fileName" not present'),
    ({"result": [problem("A"), {**problem("B"), "name": 5}]},
     "Error in $[1].name: failed to parse field name: expected Text, encountered Number"),
    ({"result": [{**problem("A"), "tests": [{"input": "", "output": ""}, 7]}]},
     "Error in $[0].tests[1]: failed to parse field tests: expected test case, encountered "
     "Number"),
    ({"result": [{**problem("A"), "languages": {"java": "Main"}}]},
     "Error in $[0].java: failed to parse field java: expected HashMap Text a, encountered "
     "String"),
    ({"result": [{**problem("A"), "languages": {"java": {"taskClass": None}}}]},
     "Error in $[0].taskClass: failed to parse field taskClass: expected Text, encountered Null"),
])
def test_unreadable_body_is_answered_400_with_its_error(server, body, error):
    before = sorted(path.name for path in server.root.iterdir())

    status, text = server.post(body)

    assert (status, text) == (400, "Could not parse input JSON: " + error)
    assert server.lines(1) == ["Could not parse input JSON: " + error + "\n"]
    assert sorted(path.name for path in server.root.iterdir()) == before
    # The server goes on serving.
    assert server.post(problem("TaskZ")) == (200, "OK")
    assert server.lines(1) == [saved_line("TaskZ")]


@pytest.mark.parametrize("body", [b"", b"{", b'{"result": []} x', b'{"name": "\xff"}'])
def test_body_that_is_no_json_value_is_400(server, body):
    status, text = server.post(body)

    assert status == 400
    assert text.startswith("Could not parse input JSON: Error in $: "), text
    assert server.lines(1) == [text + "\n"]


@pytest.mark.parametrize("change,message", [
    ({"languages": {"java": {"taskClass": "../Escaped"}}},
     "Problem ID can't name a problem folder: ../Escaped"),
    ({"languages": {"java": {"taskClass": "a/b"}}}, "Problem ID can't name a problem folder: a/b"),
    ({"input": {"type": "file", "fileName": "../../stolen.txt"}},
     "Input file name can't be used in a problem folder: ../../stolen.txt"),
    ({"output": {"type": "file", "fileName": "out,put.txt"}},
     "Output file name can't be used in a problem folder: out,put.txt"),
    ({"output": {"type": "file", "fileName": "a\\b"}},
     "Output file name can't be used in a problem folder: a\\b"),
    # The solution's run would overwrite the problem's own files.
    ({"output": {"type": "file", "fileName": "Bad.cpp"}},
     "Output file name can't be used in a problem folder: Bad.cpp"),
    ({"input": {"type": "file", "fileName": "problem.ini"}},
     "Input file name can't be used in a problem folder: problem.ini"),
    ({"languages": {"java": {"taskClass": "velmo_archive"}}},
     "Problem ID can't name a problem folder: velmo_archive"),
])
def test_names_that_leave_the_problem_folder_are_refused(server, change, message):
    bad = {**problem("Bad"), **change}
    status, body = server.post({"result": [bad, problem("Good")]})

    assert (status, body) == (500, f"{bad['languages']['java']['taskClass']}: {message}\n")
    assert server.lines(2) == [message + "\n", saved_line("Good")]
    for path in ("Bad", "../Escaped", "a", "../stolen.txt"):
        expect_no_file(server.root / path)
    expect_active(server.root, "Good")


def test_http_framing_chunks_continue_keep_alive_and_limits(server):
    # A chunked body.
    chunks = iter([json.dumps(problem("Chunked"))[:20].encode(),
                   json.dumps(problem("Chunked"))[20:].encode()])
    assert server.post(chunks, encode_chunked=True,
                       headers={"Transfer-Encoding": "chunked"}) == (200, "OK")
    assert server.lines(1) == [saved_line("Chunked")]

    # Expect: 100-continue, then two requests on one kept-alive connection.
    body = json.dumps(problem("Continued")).encode()
    with socket.create_connection(("127.0.0.1", server.companion), timeout=30) as client:
        client.sendall(b"POST / HTTP/1.1\r\nHost: localhost\r\nExpect: 100-continue\r\n"
                       b"Content-Length: %d\r\n\r\n" % len(body))
        assert client.recv(100) == b"HTTP/1.1 100 Continue\r\n\r\n"
        client.sendall(body)
        reply = client.recv(1000)
        assert reply.startswith(b"HTTP/1.1 200 OK\r\n") and reply.endswith(b"\r\n\r\nOK"), reply
        client.sendall(b"PUT /again HTTP/1.1\r\nContent-Length: 14\r\n\r\n{\"result\": []}")
        assert client.recv(1000).endswith(b"\r\n\r\nOK")
    assert server.lines(2) == [saved_line("Continued"), "The contest is empty\n"]

    # A body over the cap is refused before it is read; the server goes on.
    with socket.create_connection(("127.0.0.1", server.companion), timeout=30) as client:
        client.sendall(b"POST / HTTP/1.1\r\nContent-Length: 1000000000\r\n\r\n")
        reply = client.recv(1000)
        assert reply.startswith(b"HTTP/1.1 413 "), reply
    with socket.create_connection(("127.0.0.1", server.companion), timeout=30) as client:
        client.sendall(b"NONSENSE\r\n\r\n")
        assert client.recv(1000).startswith(b"HTTP/1.1 400 ")
    assert server.post(problem("After")) == (200, "OK")
    assert server.lines(1) == [saved_line("After")]


def test_idle_and_vanished_clients_block_nothing(server):
    idle_http = socket.create_connection(("127.0.0.1", server.companion))
    idle_http.sendall(b"POST / HTTP/1.1\r\nContent-Length: 100\r\n\r\n{")
    idle_chelper = socket.create_connection(("127.0.0.1", server.chelper))
    idle_chelper.sendall(b"header\n")
    # A client that sends a request and leaves before the reply: no SIGPIPE.
    with socket.create_connection(("127.0.0.1", server.companion)) as leaving:
        body = json.dumps(problem("Left")).encode()
        leaving.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, b"\1\0\0\0\0\0\0\0")
        leaving.sendall(b"POST / HTTP/1.1\r\nContent-Length: %d\r\n\r\n%s" % (len(body), body))
    assert server.lines(1) == [saved_line("Left")]

    started = time.monotonic()
    assert server.post(problem("Served")) == (200, "OK")
    server.send_chelper((PAGES / "timus.html").read_text().join(["h\n\ntimus\n", ""]))
    assert server.lines(2) == [saved_line("Served"), saved_line("timus1001")]
    assert time.monotonic() - started < 5
    idle_http.close()
    idle_chelper.close()
    assert server.process.process.poll() is None


def test_chelper_pages_and_refusals(server):
    page = (PAGES / "codeforces_lines.html").read_text()
    server.send_chelper("POST / HTTP/1.1\r\nHost: localhost\r\n\r\ncodeforces\n" + page)
    assert server.lines(1) == [saved_line("cf4A")]
    expect_parsed_problem(server.root, "cf4A", "A. Watermelon", "file,stdin,stdout",
                   [("8\n1 2 <3> &\u00a0x\n\n", "YES\n"), ("3\n", "NO\n")])
    expect_active(server.root, "cf4A", wait=True)

    server.send_chelper("h\n\n json \n{}")
    server.process.no_more_lines()
    for request, line in [
        ("h\n\nfoo\n" + page, "'foo' not supported"),
        ("h\n\nCodeforces\n" + page, "'Codeforces' not supported"),
        ("one line only\n", "Invalid request!"),
        ("", "Invalid request!"),
        ("h\n\ncodeforces\n" + (PAGES / "not_a_problem.html").read_text(),
         "Error while parsing the problem: Couldn't parse problem statement"),
        (b"h\xff\n\ncodeforces\n",
         "Invalid request: Cannot decode byte '\\xff': decodeUtf8Safe: Invalid UTF-8 stream"),
        ("h\n\ncodeforces\n" + page, f"Problem directory already exists: {server.root}/cf4A"),
    ]:
        server.send_chelper(request)
        assert server.lines(1) == [line + "\n"], request[:40]


def test_back_to_back_and_concurrent_requests_all_save(server):
    # A contest as the extension sends it: one request per problem, back to back.
    names = [f"Task{chr(ord('A') + i)}" for i in range(26)]
    threads = [threading.Thread(target=lambda name=name: results.append(server.post(problem(name))))
               for name in names]
    results = []
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    assert results == [(200, "OK")] * 26
    assert sorted(server.lines(26)) == sorted(saved_line(name) for name in names)

    # Then 8 clients at once, HTTP and CHelper mixed.
    page = (PAGES / "timus.html").read_text()
    clients = [threading.Thread(target=lambda i=i: results.append(server.post(problem(f"Load{i}"))))
               for i in range(7)]
    clients.append(threading.Thread(target=lambda: server.send_chelper("h\n\ntimus\n" + page)))
    results.clear()
    for client in clients:
        client.start()
    for client in clients:
        client.join()
    lines = server.lines(8)
    assert sorted(lines) == sorted([saved_line(f"Load{i}") for i in range(7)] +
                                   [saved_line("timus1001")])
    for name in names + [f"Load{i}" for i in range(7)] + ["timus1001"]:
        assert (server.root / name / f"{name}.cpp").is_file(), name
    assert not any("lock" in line for line in server.process.stdout_lines)


@pytest.mark.parametrize("line", ["\n", "stop now\n", None], ids=["Return", "a line", "end of input"])
def test_a_line_or_the_end_of_input_stops_the_server(init_workspace, line):
    running = Server(init_workspace)
    try:
        assert running.process.stop(line) == 0
        for port in (running.companion, running.chelper):
            with pytest.raises(ConnectionRefusedError):
                socket.create_connection(("127.0.0.1", port)).close()
        assert running.process.stderr_lines == []
    finally:
        running.process.kill()


def test_started_with_no_input_stops_at_once(init_workspace):
    set_ports(init_workspace, free_port(), free_port())
    run = velmo("httpServer", cwd=init_workspace, timeout=20)

    expect_status(run, 0)
    expect_stdout(run, ANNOUNCEMENT)


@pytest.mark.parametrize("companion,chelper,output,status", [
    (0, -1, "Both CHelper and Competitive Companion servers are disabled. Exiting now.\n", 0),
    ("abc", 4243, "Couldn't parse option abc\n", 255),
    (8080, 70000, "Couldn't parse option 70000\n", 255),
])
def test_settings_that_start_nothing(init_workspace, companion, chelper, output, status):
    set_ports(init_workspace, companion, chelper)

    run = velmo("httpServer", cwd=init_workspace)

    expect_status(run, status)
    expect_stdout(run, output)


@pytest.mark.parametrize("off", ["companion", "chelper"])
def test_one_listener_alone(init_workspace, off):
    companion, chelper = free_port(), free_port()
    set_ports(init_workspace, 0 if off == "companion" else companion, 0 if off == "chelper" else chelper)
    running = RunningVelmo("httpServer", cwd=init_workspace)
    try:
        served = "CHelper extension" if off == "companion" else "Competitive Companion extension"
        assert running.wait_for_lines(1) == [
            f"Running HTTP server for {served}. Press Return to terminate.\n"]
        assert running.stop() == 0
    finally:
        running.kill()


def test_a_port_in_use_is_reported_and_left_out(init_workspace):
    with socket.socket() as taken:
        taken.bind(("127.0.0.1", 0))
        taken.listen()
        busy = taken.getsockname()[1]
        chelper = free_port()
        set_ports(init_workspace, busy, chelper)
        running = RunningVelmo("httpServer", cwd=init_workspace)
        try:
            running.wait_for_lines(2)
            assert running.stderr_lines == [
                f"velmo: Competitive Companion listener on 127.0.0.1:{busy}: bind: "
                "Address already in use\n"]
            assert running.stdout_lines == [
                "Running HTTP server for CHelper extension. Press Return to terminate.\n"]
            assert running.stop() == 0
        finally:
            running.kill()

        set_ports(init_workspace, busy, busy)
        run = velmo("httpServer", cwd=init_workspace)
        expect_status(run, 255)
        expect_stdout(run, "No extension server could be started\n")


def test_a_save_that_fails_on_disk_is_reported_and_the_rest_saved(server):
    write_file(server.root / "TaskA", "a file where the folder would go\n")

    failure = f"{server.root}/TaskA: mkdir: File exists"
    assert server.post({"result": [problem("TaskA"), problem("TaskB")]}) == (500,
                                                                             f"TaskA: {failure}\n")

    lines = server.lines(2)
    assert sorted(lines) == sorted([f"velmo: {failure}\n", saved_line("TaskB")]), lines
    expect_active(server.root, "TaskB")
    server.process.stderr_lines.clear()


def test_an_unknown_default_language_keeps_the_saved_folder(server):
    ini = server.root / "velmo.ini"
    text = ini.read_text()
    assert "\nlanguage: cpp\n" in text
    ini.write_text(text.replace("\nlanguage: cpp\n", "\nlanguage: cobol\n", 1))

    server.post(problem("TaskA"))

    assert server.lines(1) == ["Unknown or unsupported language: cobol\n"]
    folder = server.root / "TaskA"
    expect_file(folder / "problem.ini",
                "[problem]\ndouble_precision: 0.000001\nname: A. Sum\ntype: file,stdin,stdout\n\n")
    expect_file(folder / ".velmoproblem" / "config", "[problem]\nlanguage: c++\n\n")
    expect_file(folder / "case1.in", "1 2\n")
    expect_file(folder / "case1.out", "3\n")
    expect_no_file(folder / "TaskA.cpp")
    expect_file(server.root / ".velmo" / "config", "[core]\nproblem: \n\n")


def test_stalled_requests_time_out(server):
    # Both stall at once, so the test waits for the idle time-out (10 s) once.
    with socket.create_connection(("127.0.0.1", server.companion), timeout=40) as http_client, \
            socket.create_connection(("127.0.0.1", server.chelper), timeout=40) as chelper_client:
        http_client.sendall(b"POST / HTTP/1.1\r\nContent-Length: 10\r\n\r\n{")
        chelper_client.sendall(b"header\n\ncodeforces\n")
        assert http_client.recv(1000).startswith(b"HTTP/1.1 408 ")
        assert server.lines(1, timeout=40) == ["Invalid request: the connection timed out\n"]
