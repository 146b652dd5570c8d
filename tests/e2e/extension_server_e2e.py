"""The running `velmo httpServer` that the extension-server tests talk to,
with real clients on 127.0.0.1, and the requests they send."""

import http.client
import json
import socket
import time

import pytest

from velmo_e2e import VELMO_SOURCE_DIR, RunningVelmo, expect_file

PAGES = VELMO_SOURCE_DIR / "tests" / "fixtures" / "pages"
ANNOUNCEMENT = ("Running HTTP server for CHelper and Competitive Companion extensions. "
                "Press Return to terminate.\n")


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def set_ports(root, companion, chelper):
    ini = root / "velmo.ini"
    text = "".join(line for line in ini.read_text().splitlines(keepends=True)
                   if not line.startswith(("companion_port:", "chelper_port:")))
    assert "[core]\n" in text
    ini.write_text(text.replace("[core]\n", f"[core]\ncompanion_port: {companion}\n"
                                           f"chelper_port: {chelper}\n", 1))


class Server:
    """A running `velmo httpServer` and the ports it listens on."""

    def __init__(self, root):
        self.root = root
        self.companion = free_port()
        self.chelper = free_port()
        set_ports(root, self.companion, self.chelper)
        self.process = RunningVelmo("httpServer", cwd=root)
        assert self.process.wait_for_lines(1) == [ANNOUNCEMENT]

    def post(self, body, method="POST", path="/", headers=None, **request_options):
        connection = http.client.HTTPConnection("127.0.0.1", self.companion, timeout=30)
        try:
            data = json.dumps(body) if isinstance(body, (dict, list)) else body
            connection.request(method, path, data, headers or {}, **request_options)
            response = connection.getresponse()
            return response.status, response.read().decode()
        finally:
            connection.close()

    def send_chelper(self, data):
        with socket.create_connection(("127.0.0.1", self.chelper), timeout=30) as client:
            client.sendall(data.encode() if isinstance(data, str) else data)

    def lines(self, count, timeout=30):
        return self.process.wait_for_lines(count, timeout)


@pytest.fixture
def server(init_workspace):
    """A running server, stopped with Return after the test: it must end
    cleanly, with nothing on standard error (where the sanitizers report)."""
    running = Server(init_workspace)
    try:
        yield running
        assert running.process.stop() == 0, running.process.describe()
        assert running.process.stderr_lines == [], running.process.describe()
    finally:
        running.process.kill()


def problem(task_class, name="A. Sum", input_=None, output=None, tests=None):
    return {
        "name": name,
        "group": "Codeforces - Round 1",
        "url": "https://codeforces.com/contest/1/problem/A",
        "interactive": False,
        "memoryLimit": 256,
        "timeLimit": 1000,
        "tests": tests if tests is not None else [{"input": "1 2\n", "output": "3\n"}],
        "testType": "single",
        "input": input_ or {"type": "stdin"},
        "output": output or {"type": "stdout"},
        "languages": {"java": {"mainClass": "Main", "taskClass": task_class}},
    }


def saved_line(problem_id):
    return f"Problem successfully parsed into folder {problem_id}\n"


def expect_active(root, problem_id, wait=False):
    """With wait, gives the server a moment: a CHelper request is answered by
    nothing, and its save line comes before the state file is written."""
    path = root / ".velmo" / "config"
    expected = f"[core]\nproblem: {problem_id}\n\n".encode()
    deadline = time.monotonic() + (10 if wait else 0)
    while wait and path.read_bytes() != expected and time.monotonic() < deadline:
        time.sleep(0.05)
    expect_file(path, expected)
