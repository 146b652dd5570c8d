"""The Competitive Companion listener keeps at most 64 MiB of request bodies
at once, whatever the number of connections: a body for which no room is left
is answered 503 at once, naming the bound, and its connection closed; the room
of a request comes back once it is answered."""

import json
import socket

from extension_server_e2e import problem, saved_line, server  # noqa: F401

BODY = 8_000_000  # eight of these fit in 64 MiB, a ninth does not
NO_ROOM = ("Service Unavailable: the requests being served hold the most body bytes that this "
           "server keeps at once (64 MiB); try again\n")


def head(port, length):
    return (f"POST / HTTP/1.1\r\nHost: 127.0.0.1:{port}\r\nContent-Type: application/json\r\n"
            f"Expect: 100-continue\r\nContent-Length: {length}\r\n\r\n").encode()


def read_reply(client):
    """The status and body of one reply."""
    reply = b""
    while b"\r\n\r\n" not in reply:
        reply += client.recv(65536)
    fields, _, body = reply.partition(b"\r\n\r\n")
    length = int(fields.lower().partition(b"content-length: ")[2].split(b"\r\n")[0])
    while len(body) < length:
        body += client.recv(65536)
    return int(fields.split()[1]), body.decode()


def begin_body(port):
    """A connection whose request has announced an 8 MB body and was told to
    send it: its room is taken."""
    client = socket.create_connection(("127.0.0.1", port), timeout=30)
    client.sendall(head(port, BODY))
    assert client.recv(1000) == b"HTTP/1.1 100 Continue\r\n\r\n"
    return client


def padded_problem(task_class):
    text = json.dumps(problem(task_class)).encode()
    return text + b" " * (BODY - len(text))


def test_bodies_beyond_the_bound_are_refused_until_room_comes_back(server):
    port = server.companion
    held = []
    try:
        held = [begin_body(port) for _ in range(8)]

        # A ninth large body finds no room: refused before it is sent.
        with socket.create_connection(("127.0.0.1", port), timeout=30) as client:
            client.sendall(head(port, BODY))
            assert read_reply(client) == (503, NO_ROOM)
        # A small request still has room beside them.
        assert server.post(problem("Small")) == (200, "OK")
        assert server.lines(1) == [saved_line("Small")]

        # One held body is sent and answered: its room is free again.
        held[0].sendall(padded_problem("Large"))
        assert read_reply(held[0]) == (200, "OK")
        assert server.lines(1) == [saved_line("Large")]
        held[0].close()
        held[0] = begin_body(port)
    finally:
        for client in held:
            client.close()
