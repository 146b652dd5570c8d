#!/usr/bin/env bash
# Peak memory of `velmo httpServer` when many Competitive Companion clients
# send large bodies at once: 128 connections (the listener's most) each send
# the header fields and all but the last byte of a body of about 8 MiB (the
# largest one allowed), wait until every one has done so, then send the last
# byte and read the answer. The bodies decode as problems whose identifier is
# refused, so nothing is written. Prints the server's resident memory when
# idle and while the bodies are held, its peak (VmHWM, also as a share of the
# bytes sent at once) and how the requests were answered.
# Usage: bench/server_memory_bench.sh [path to velmo] [connections] [body MiB]
# (default: build/release/src/velmo, 128, 8)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
velmo=$(realpath "${1:-$top/build/release/src/velmo}")
[[ -x $velmo ]] || { echo "no velmo binary at $velmo (build first or pass its path)" >&2; exit 1; }
connections=${2:-128}
body_mib=${3:-8}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
CXX=true "$velmo" init >/dev/null

python3 - "$velmo" "$connections" "$body_mib" <<'EOF'
import collections, json, socket, subprocess, sys, threading, time

velmo, connections, body_mib = sys.argv[1], int(sys.argv[2]), float(sys.argv[3])

with socket.socket() as probe:
    probe.bind(("127.0.0.1", 0))
    port = probe.getsockname()[1]
ini = open("velmo.ini").read().replace("[core]\n", f"[core]\ncompanion_port: {port}\nchelper_port: 0\n", 1)
open("velmo.ini", "w").write(ini)

# One test whose input fills the body; the identifier is refused before any save.
shell = {"name": "A", "group": "g", "url": "u", "interactive": False, "memoryLimit": 256,
         "timeLimit": 1000, "tests": [{"input": "", "output": "1\n"}], "testType": "single",
         "input": {"type": "stdin"}, "output": {"type": "stdout"},
         "languages": {"java": {"mainClass": "Main", "taskClass": "bad/id"}}}
size = int(body_mib * 1024 * 1024) - 64 * 1024
shell["tests"][0]["input"] = "x" * (size - len(json.dumps(shell)))
body = json.dumps(shell).encode()
head = (f"POST / HTTP/1.1\r\nHost: 127.0.0.1:{port}\r\nContent-Type: application/json\r\n"
        f"Content-Length: {len(body)}\r\n\r\n").encode()

server = subprocess.Popen([velmo, "httpServer"], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                          stderr=subprocess.DEVNULL, text=True)
server.stdout.readline()
threading.Thread(target=lambda: [None for _ in server.stdout], daemon=True).start()

def memory(field):
    for line in open(f"/proc/{server.pid}/status"):
        if line.startswith(field + ":"):
            return int(line.split()[1]) / 1024
    return 0.0

statuses = collections.Counter()
all_sent = threading.Barrier(connections + 1)
lock = threading.Lock()

def client():
    status = "reset"
    waited = False
    try:
        with socket.create_connection(("127.0.0.1", port), timeout=120) as sock:
            try:
                sock.sendall(head + body[:-1])
            except OSError:
                pass  # answered and closed before the body was read
            waited = True
            all_sent.wait()
            try:
                sock.sendall(body[-1:])
            except OSError:
                pass
            reply = b""
            while b"\r\n" not in reply:
                chunk = sock.recv(4096)
                if not chunk:
                    break
                reply += chunk
            if reply:
                status = reply.split(b"\r\n", 1)[0].split()[1].decode()
    except OSError:
        pass
    finally:
        if not waited:
            all_sent.wait()
    with lock:
        statuses[status] += 1

idle = memory("VmRSS")
threads = [threading.Thread(target=client) for _ in range(connections)]
start = time.monotonic()
for thread in threads:
    thread.start()
all_sent.wait()
time.sleep(1)  # the server reads what is still in the sockets' buffers
held = memory("VmRSS")
for thread in threads:
    thread.join()
elapsed = time.monotonic() - start
peak = memory("VmHWM")
server.stdin.write("\n")
server.stdin.flush()
server.wait(timeout=60)
sent = connections * len(body) / 2**20
print(f"{connections} connections x {len(body) / 2**20:.1f} MiB bodies ({sent:.0f} MiB at once)")
print(f"resident when idle:  {idle:8.1f} MiB")
print(f"resident while held: {held:8.1f} MiB")
print(f"peak resident:       {peak:8.1f} MiB ({peak / sent:.2f} of the bytes sent at once)")
print(f"answers: {dict(sorted(statuses.items()))} in {elapsed:.1f} s")
EOF
