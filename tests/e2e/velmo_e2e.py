"""Shared helpers of the end-to-end tests: scratch directories, running the
real binary, and checks that show everything the tool printed on failure.

The binary is $VELMO_BIN; the source tree is $VELMO_SOURCE_DIR.
"""

import os
import shutil
import socket
import socketserver
import subprocess
import tempfile
import threading
from dataclasses import dataclass
from pathlib import Path

import pytest

VELMO_BIN = os.environ.get("VELMO_BIN", "velmo")

# The exit status of a command that failed with its message, and of the two
# refusals of start-up.
FAILURE = 255
VELMO_SOURCE_DIR = Path(os.environ.get("VELMO_SOURCE_DIR", Path(__file__).resolve().parents[2]))


@dataclass
class Run:
    """One finished run of the binary."""

    args: list
    cwd: Path
    status: int
    stdout: str
    stderr: str

    def describe(self):
        return (f"velmo {' '.join(map(str, self.args))} in {self.cwd}: status {self.status}\n"
                f"--- stdout ---\n{self.stdout}--- stderr ---\n{self.stderr}")


def velmo(*args, cwd, env=None, unset=(), stdin=None, timeout=120, binary=None, umask=None):
    """Runs the binary (VELMO_BIN unless given) with the arguments in cwd. env
    adds or replaces variables, unset removes them; stdin is empty unless text
    is given; umask, when given, is the binary's file-creation mask."""
    environment = dict(os.environ)
    environment.update(env or {})
    for name in unset:
        environment.pop(name, None)
    completed = subprocess.run([str(binary or VELMO_BIN), *map(str, args)], cwd=cwd, env=environment,
                               input=stdin if stdin is not None else "", capture_output=True,
                               text=True, errors="surrogateescape", timeout=timeout,
                               preexec_fn=None if umask is None else lambda: os.umask(umask))
    return Run(list(args), Path(cwd), completed.returncode, completed.stdout, completed.stderr)


# What a sanitizer build's leak checker prints at exit when its built-in
# suppressions matched: the binary's own output ends before it.
_LEAK_SUPPRESSIONS_REPORT = "-" * 53 + "\nSuppressions used:\n"


def product_stderr(text):
    """The standard error the binary itself printed, without the leak
    checker's report of suppressions (sanitizer builds only)."""
    at = text.find(_LEAK_SUPPRESSIONS_REPORT)
    return text if at < 0 else text[:at]


def expect_status(run, status):
    assert run.status == status, f"expected status {status}\n{run.describe()}"


def expect_stdout(run, text):
    assert run.stdout == text, f"expected stdout {text!r}\n{run.describe()}"


def expect_stderr(run, text):
    assert run.stderr == text, f"expected stderr {text!r}\n{run.describe()}"


def expect_file(path, content):
    """The file holds exactly the content (text as UTF-8, or bytes)."""
    path = Path(path)
    assert path.is_file(), f"missing file {path}"
    expected = content.encode("utf-8") if isinstance(content, str) else content
    actual = path.read_bytes()
    assert actual == expected, f"{path}: expected {expected!r}, found {actual!r}"


def expect_no_file(path):
    assert not os.path.lexists(path), f"unexpected {path}"


def tree_snapshot(directory):
    """Every entry below the directory with its bytes (None for directories)
    and modification time, to show that a command wrote nothing."""
    directory = Path(directory)
    snapshot = {}
    for path in sorted(directory.rglob("*")):
        relative = str(path.relative_to(directory))
        data = None if path.is_dir() else path.read_bytes()
        snapshot[relative] = (data, path.lstat().st_mtime_ns)
    return snapshot


def write_file(path, content):
    """Writes text (as UTF-8) or bytes, creating the parent directories."""
    path = Path(path)
    path.parent.mkdir(parents=True, exist_ok=True)
    if isinstance(content, str):
        content = content.encode("utf-8")
    path.write_bytes(content)
    return path


MINIMAL_VELMO_INI = "[core]\nfeatures: \nlanguage: cpp\n\n"
EMPTY_VELMO_STATE = "[core]\nproblem: \n\n"
ACTIVE_P_STATE = "[core]\nproblem: p\n\n"


def expect_parsed_problem(root, problem_id, name, type_text, samples):
    """A problem saved from a page or a request: problem.ini with its name and
    type, exactly the samples (input, expected output) and a C++ scaffold."""
    folder = Path(root) / problem_id
    expect_file(folder / "problem.ini",
                f"[problem]\ndouble_precision: 0.000001\nname: {name}\ntype: {type_text}\n\n")
    for number, (given, expected) in enumerate(samples, start=1):
        expect_file(folder / f"case{number}.in", given)
        expect_file(folder / f"case{number}.out", expected)
    expect_no_file(folder / f"case{len(samples) + 1}.in")
    assert (folder / f"{problem_id}.cpp").is_file()


def file_contents(directory):
    """Every file below the directory (links left out) as relative path -> bytes."""
    return {str(p.relative_to(directory)): p.read_bytes()
            for p in Path(directory).rglob("*") if p.is_file() and not p.is_symlink()}


def expect_nothing_staged(root):
    """No folder of an unfinished new problem is left in the workspace."""
    staging = Path(root) / ".velmo" / "staging"
    assert not staging.exists() or not any(staging.iterdir()), list(staging.iterdir())


def make_workspace(directory, velmo_ini=MINIMAL_VELMO_INI, state=EMPTY_VELMO_STATE):
    """A workspace written by hand, for tests that do not exercise init."""
    directory = Path(directory)
    (directory / ".velmo").mkdir(parents=True)
    if velmo_ini is not None:
        write_file(directory / "velmo.ini", velmo_ini)
    if state is not None:
        write_file(directory / ".velmo" / "config", state)
    return directory


def make_problem(root, problem_id, config="[problem]\ndouble_precision: 0.000001\n\n",
                 state="[problem]\nlanguage: c++\n\n"):
    """A problem folder written by hand: problem.ini and .velmoproblem/config."""
    folder = Path(root) / problem_id
    (folder / ".velmoproblem").mkdir(parents=True)
    if config is not None:
        write_file(folder / "problem.ini", config)
    if state is not None:
        write_file(folder / ".velmoproblem" / "config", state)
    return folder


# Faults injected at one exact system call, through strace: a run is killed at
# the N-th call of one system call, never after some amount of time.


def strace_problem():
    """Why strace cannot serve here (missing, or no ptrace), or None when it can."""
    if shutil.which("strace") is None:
        return "strace is not installed"
    probe = subprocess.run(["strace", "-o", "/dev/null", "true"], capture_output=True)
    if probe.returncode != 0:
        return "strace cannot trace here: " + probe.stderr.decode(errors="replace")
    return None


def require_strace():
    """Skips the test where strace is missing or may not trace (no ptrace)."""
    problem = strace_problem()
    if problem:
        pytest.skip(problem)


def traced_calls(calls, *args, cwd, env=None, paths=False):
    """Runs the binary under strace and gives its calls of the listed system
    calls ("write" or "flock,close") in order, one line each as strace shows
    them, with the run. With paths, descriptors are shown with their paths
    ("fsync(3</ws/a.tmp>)"). env adds variables (None removes one)."""
    with tempfile.NamedTemporaryFile(mode="r", suffix=".strace") as log:
        tracer = ["strace", "-f", "-qq", *(["-y"] if paths else []), "-o", log.name,
                  "-e", "trace=" + calls]
        run = _velmo_under(tracer, args, cwd, env)
        lines = [line.split(None, 1)[1] for line in log.read().splitlines() if " " in line]
    return [line for line in lines if not line.startswith(("<...", "+++", "---"))], run


def renamed_paths(call):
    """(source, target) of a rename, renameat or renameat2 call as traced_calls
    shows it with paths: a name relative to a folder's descriptor is joined
    to that folder's path."""
    import re
    arguments = call.split("(", 1)[1]
    parts = re.findall(r'(?:\d+|AT_FDCWD)(?:<([^>]*)>)?, "([^"]*)"', arguments)
    if not call.startswith("renameat"):
        return tuple(re.findall(r'"([^"]*)"', arguments)[:2])
    return tuple(name if name.startswith("/") or not folder else f"{folder}/{name}"
                 for folder, name in parts[:2])


def call_counts(calls):
    """How many times each system call stands in a list from traced_calls."""
    counts = {}
    for call in calls:
        name = call.split("(", 1)[0]
        counts[name] = counts.get(name, 0) + 1
    return counts


def velmo_killed_at(calls, when, *args, cwd, env=None):
    """Runs the binary under strace, killed by SIGKILL as it makes the when-th
    call of the system call (strace counts each one apart); the call itself
    never takes effect. env as for traced_calls."""
    return _velmo_under(["strace", "-f", "-qq", "-o", "/dev/null",
                         "-e", f"inject={calls}:error=EIO:signal=SIGKILL:when={when}"], args, cwd,
                        env)


def velmo_failing_at(calls, error, *args, cwd, env=None, when=None):
    """Runs the binary under strace with the system call failing with the
    error ("EEXIST") without taking effect: every call of it, or with when
    (strace's step expression, "3" or "2+") only the calls it selects. env as
    for traced_calls."""
    inject = f"inject={calls}:error={error}" + (f":when={when}" if when is not None else "")
    return _velmo_under(["strace", "-f", "-qq", "-o", "/dev/null", "-e", inject], args, cwd, env)


def _velmo_under(tracer, args, cwd, env=None):
    environment = dict(os.environ)
    for name, value in (env or {}).items():
        if value is None:
            environment.pop(name, None)
        else:
            environment[name] = value
    # The leak checker of a sanitizer build stops the process's threads with
    # ptrace, which a process that strace traces already cannot do.
    asan = environment.get("ASAN_OPTIONS", "")
    environment["ASAN_OPTIONS"] = (asan + ":" if asan else "") + "detect_leaks=0"
    completed = subprocess.run([*tracer, str(VELMO_BIN), *map(str, args)], cwd=cwd,
                               env=environment, input="", capture_output=True, text=True,
                               errors="surrogateescape", timeout=120)
    return Run(list(args), Path(cwd), completed.returncode, completed.stdout, completed.stderr)


# pytest plumbing: the `scratch`, `workspace`, `initialized` and
# `init_workspace` fixtures and the hook that tells `scratch` whether the test
# failed. The e2e conftest.py imports them.

@pytest.hookimpl(hookwrapper=True, tryfirst=True)
def pytest_runtest_makereport(item, call):
    outcome = yield
    report = outcome.get_result()
    setattr(item, "velmo_report_" + report.when, report)


@pytest.fixture
def scratch(request):
    """A fresh directory, removed after a pass and kept (and printed) after a failure."""
    directory = Path(tempfile.mkdtemp(prefix="velmo-e2e-")).resolve()
    yield directory
    failed = any(getattr(getattr(request.node, "velmo_report_" + when, None), "failed", False)
                 for when in ("setup", "call"))
    if failed:
        print(f"\nkept scratch directory {directory}")
    else:
        for path in directory.rglob("*"):
            if path.is_dir() and not path.is_symlink():
                path.chmod(0o755)
        shutil.rmtree(directory, ignore_errors=True)


@pytest.fixture
def workspace(scratch):
    """A workspace written by hand in the scratch directory whose active problem
    is p (make_workspace's velmo.ini; the problem's folder is not made). A test
    file whose workspace is made another way (by init) defines its own."""
    return make_workspace(scratch, state=ACTIVE_P_STATE)


@pytest.fixture(scope="module")
def initialized(tmp_path_factory):
    """One workspace made by init, copied for every test (init is the slow part)."""
    root = tmp_path_factory.mktemp("ws")
    expect_status(velmo("init", cwd=root), 0)
    return root


@pytest.fixture
def init_workspace(initialized, scratch):
    """A fresh copy of the workspace made by init."""
    root = scratch / "ws"
    shutil.copytree(initialized, root, symlinks=True)
    return root


class RunningVelmo:
    """The binary running in the background (a server): its standard input is
    a pipe, and its output lines are collected as they come."""

    def __init__(self, *args, cwd, stdin=subprocess.PIPE, binary=None):
        import queue
        import threading
        self.args = list(args)
        self.cwd = Path(cwd)
        self.process = subprocess.Popen([str(binary or VELMO_BIN), *map(str, args)], cwd=cwd,
                                        stdin=stdin, stdout=subprocess.PIPE,
                                        stderr=subprocess.PIPE, text=True,
                                        errors="surrogateescape")
        self.lines = queue.Queue()
        self.stdout_lines = []
        self.stderr_lines = []
        for stream, kept in ((self.process.stdout, self.stdout_lines),
                             (self.process.stderr, self.stderr_lines)):
            threading.Thread(target=self._collect, args=(stream, kept), daemon=True).start()

    def _collect(self, stream, kept):
        for line in stream:
            kept.append(line)
            self.lines.put(line)

    def wait_for_lines(self, count, timeout=30):
        """The next count lines of either stream, in the order they came."""
        import queue
        lines = []
        try:
            while len(lines) < count:
                lines.append(self.lines.get(timeout=timeout))
        except queue.Empty:
            raise AssertionError(f"waited for {count} lines, got {lines!r}\n{self.describe()}")
        return lines

    def no_more_lines(self, wait=0.3):
        """Nothing printed within the wait."""
        import time
        time.sleep(wait)
        assert self.lines.empty(), f"unexpected output\n{self.describe()}"

    def stop(self, line="\n", timeout=30):
        """Sends the line (None: closes standard input only) and waits for the end."""
        if self.process.stdin:
            if line is not None:
                self.process.stdin.write(line)
            self.process.stdin.close()
        return self.process.wait(timeout=timeout)

    def kill(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()

    def describe(self):
        return (f"velmo {' '.join(map(str, self.args))} in {self.cwd}: "
                f"status {self.process.poll()}\n--- stdout ---\n{''.join(self.stdout_lines)}"
                f"--- stderr ---\n{''.join(self.stderr_lines)}")
# Codeforces pages as the fake judge serves them, and their URLs.

def codeforces_page(contest, letter, sample="1\n", answer="2\n"):
    """A problem page of the contest with one sample; its problem is cf<contest><letter>."""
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


# A judge on loopback: the download tests reach it directly, or as the forward
# proxy of the judges' host names (http_proxy / https_proxy), so that nothing
# leaves the machine.

@dataclass
class Reply:
    """One response, sent byte for byte: the reason phrase and the body may be
    any bytes. stall keeps the connection open without answering."""

    status: int = 200
    reason: bytes = b"OK"
    body: bytes = b""
    headers: tuple = ()
    stall: bool = False

    def encode(self):
        head = b"HTTP/1.1 %d" % self.status + (b" " + self.reason if self.reason is not None else b"")
        lines = [head, *(f"{name}: {value}".encode() for name, value in self.headers)]
        if not any(name.lower() == "content-length" for name, _ in self.headers):
            lines.append(b"Content-Length: %d" % len(self.body))
        lines.append(b"Connection: close")
        return b"\r\n".join(lines) + b"\r\n\r\n" + self.body


class FakeJudge:
    """An HTTP/1.1 server on 127.0.0.1 in threads of its own. routes maps a
    request target (the absolute URL when it serves as a proxy, else the path)
    to a Reply; other targets get 404 "Not Found". A CONNECT request is
    tunnelled to tunnel_to (host, port). Each request is logged as
    ("arrive", target, headers) and, just before its answer goes out, as
    ("answer", target). With waves, answers to targets holding "/problem"
    wait until the wave's number of such requests has arrived, so the log
    shows which requests were in flight together; a wave that never fills is
    logged as ("unfilled", size) after a while and then answered."""

    def __init__(self, routes=None, tunnel_to=None, waves=()):
        self.routes = dict(routes or {})
        self.tunnel_to = tunnel_to
        self.log = []
        self._waves = list(waves)
        self._arrived = 0
        self._generation = 0
        self._lock = threading.Condition()
        self._stop = threading.Event()
        judge = self

        class Handler(socketserver.BaseRequestHandler):
            def handle(self):
                judge._handle(self.request)

        class Server(socketserver.ThreadingTCPServer):
            daemon_threads = True
            allow_reuse_address = True

        self._server = Server(("127.0.0.1", 0), Handler)
        self.port = self._server.server_address[1]
        self._thread = threading.Thread(target=self._server.serve_forever, daemon=True)
        self._thread.start()

    @property
    def address(self):
        return f"http://127.0.0.1:{self.port}"

    def close(self):
        self._stop.set()
        self._server.shutdown()
        self._server.server_close()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def events(self, kind):
        return [entry for entry in self.log if entry[0] == kind]

    def _record(self, *entry):
        with self._lock:
            self.log.append(entry)

    def _handle(self, sock):
        head = b""
        while b"\r\n\r\n" not in head:
            chunk = sock.recv(65536)
            if not chunk:
                return
            head += chunk
        lines = head.split(b"\r\n\r\n", 1)[0].decode("latin-1").split("\r\n")
        method, target, _ = lines[0].split(" ", 2)
        headers = [tuple(line.split(": ", 1)) for line in lines[1:]]
        self._record("arrive", target, headers)
        if method == "CONNECT":
            self._tunnel(sock)
            return
        reply = self.routes.get(target, Reply(404, b"Not Found", b"no such page"))
        if "/problem" in target:
            self._wait_for_wave()
        if reply.stall:
            self._stop.wait(60)
            return
        self._record("answer", target)
        sock.sendall(reply.encode())

    def _wait_for_wave(self):
        with self._lock:
            if not self._waves:
                return
            self._arrived += 1
            if self._arrived == self._waves[0]:
                self._waves.pop(0)
                self._arrived = 0
                self._generation += 1
                self._lock.notify_all()
                return
            generation = self._generation
            if not self._lock.wait_for(lambda: self._generation != generation, timeout=20):
                self.log.append(("unfilled", self._waves[0]))

    def _tunnel(self, client):
        upstream = socket.create_connection(self.tunnel_to)
        client.sendall(b"HTTP/1.1 200 Connection established\r\n\r\n")

        def pump(source, target):
            try:
                while data := source.recv(65536):
                    target.sendall(data)
            except OSError:
                pass
            finally:
                for end in (source, target):
                    try:
                        end.shutdown(socket.SHUT_RDWR)
                    except OSError:
                        pass

        other = threading.Thread(target=pump, args=(upstream, client), daemon=True)
        other.start()
        pump(client, upstream)
        other.join()
        upstream.close()


PROXY_VARIABLES = ("http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY",
                   "no_proxy", "NO_PROXY")


def judge_proxy(judge):
    """Variables that make the fake judge the binary's only proxy (None: unset)."""
    env = {name: None for name in PROXY_VARIABLES}
    env.update({"http_proxy": judge.address, "https_proxy": judge.address})
    return env


def velmo_via(judge, *args, cwd):
    """Runs the binary with the fake judge as its only proxy."""
    proxy = judge_proxy(judge)
    return velmo(*args, cwd=cwd, env={name: value for name, value in proxy.items() if value},
                 unset=[name for name, value in proxy.items() if value is None])
