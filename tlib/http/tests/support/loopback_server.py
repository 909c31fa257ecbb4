#!/usr/bin/env python3
"""Loopback HTTPS and HTTP servers for the client tests.

Prints one line "PORTS <https> <http> <stall>" once all listeners are up. The stall port
accepts connections and never answers (for connect and handshake time-outs).
"""
import argparse
import gzip
import hashlib
import http.server
import json
import os
import socket
import ssl
import sys
import threading
import time
import urllib.parse
import zlib

DROP_COUNTS = {}
DROP_LOCK = threading.Lock()


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    files_dir = "."

    def log_message(self, fmt, *args):
        pass

    def setup(self):
        if isinstance(self.request, ssl.SSLSocket):
            self.request.settimeout(30)
            self.request.do_handshake()
        super().setup()

    def send_body(self, code, body, content_type="application/octet-stream", extra=()):
        self.send_response(code)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Connection", "close")
        for name, value in extra:
            self.send_header(name, value)
        self.end_headers()
        self.wfile.write(body)
        self.close_connection = True

    def read_body(self):
        length = int(self.headers.get("Content-Length", "0") or "0")
        return self.rfile.read(length) if length > 0 else b""

    def handle_any(self):
        body = self.read_body()
        url = urllib.parse.urlsplit(self.path)
        parts = [p for p in url.path.split("/") if p]
        query = urllib.parse.parse_qs(url.query)
        route = parts[0] if parts else ""
        if route in ("echo", "init", ""):
            answer = {
                "method": self.command,
                "path": self.path,
                "headers": [[k, v] for k, v in self.headers.items()],
                "body_length": len(body),
                "body_sha256": hashlib.sha256(body).hexdigest(),
            }
            self.send_body(200, json.dumps(answer).encode(), "application/json")
        elif route == "status":
            self.send_body(int(parts[1]), b"status body")
        elif route == "bytes":
            self.send_bytes(int(parts[1]), "chunked" in query)
        elif route == "sleep":
            time.sleep(int(parts[1]) / 1000.0)
            self.send_body(200, b"late")
        elif route == "gzip":
            self.send_body(200, gzip.compress(b"hello, gzip"), "text/plain", [("Content-Encoding", "gzip")])
        elif route == "deflate":
            self.send_body(200, zlib.compress(b"hello, deflate"), "text/plain", [("Content-Encoding", "deflate")])
        elif route == "redirect":
            self.send_body(int(query.get("code", ["302"])[0]), b"", extra=[("Location", query["to"][0])])
        elif route == "cut-head":
            # An answer that stops after this many bytes of a full one and closes.
            full = b"HTTP/1.1 200 OK\r\nContent-Length: 0\r\nConnection: close\r\n\r\n"
            self.wfile.write(full[: int(parts[1])])
            self.wfile.flush()
            self.close_connection = True
        elif route == "file":
            name = os.path.basename(parts[1])
            with open(os.path.join(self.files_dir, name), "rb") as f:
                self.send_body(200, f.read(), "application/json")
        elif route == "flaky":
            # Answers the status code this many times, then 200 with the echo of the request.
            key, times, code = parts[1], int(parts[2]), int(parts[3])
            with DROP_LOCK:
                seen = DROP_COUNTS.get(key, 0)
                DROP_COUNTS[key] = seen + 1
            if seen < times:
                self.send_body(code, b"busy")
                return
            answer = {"path": self.path, "headers": [[k, v] for k, v in self.headers.items()], "attempt": seen + 1}
            self.send_body(200, json.dumps(answer).encode(), "application/json")
        elif route == "drop":
            key, times = parts[1], int(parts[2])
            with DROP_LOCK:
                seen = DROP_COUNTS.get(key, 0)
                DROP_COUNTS[key] = seen + 1
            if seen < times:
                self.close_connection = True
                self.connection.shutdown(socket.SHUT_RDWR)
                return
            self.send_body(200, ("ok after %d" % seen).encode())
        else:
            self.send_body(404, b"no such route")

    def send_bytes(self, n, chunked):
        self.send_response(200)
        self.send_header("Connection", "close")
        if chunked:
            self.send_header("Transfer-Encoding", "chunked")
        else:
            self.send_header("Content-Length", str(n))
        self.end_headers()
        piece = b"x" * 65536
        left = n
        try:
            while left > 0:
                chunk = piece[: min(left, len(piece))]
                if chunked:
                    self.wfile.write(b"%x\r\n" % len(chunk) + chunk + b"\r\n")
                else:
                    self.wfile.write(chunk)
                left -= len(chunk)
            if chunked:
                self.wfile.write(b"0\r\n\r\n")
        except (BrokenPipeError, ConnectionResetError, ssl.SSLError):
            pass
        self.close_connection = True

    do_GET = handle_any
    do_POST = handle_any


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = False

    def handle_error(self, request, client_address):
        pass


def stall(listener):
    held = []
    while True:
        conn, _ = listener.accept()
        held.append(conn)  # never answered, never closed


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--cert", required=True)
    ap.add_argument("--key", required=True)
    ap.add_argument("--files", default=".")
    args = ap.parse_args()
    Handler.files_dir = args.files

    tls = Server(("127.0.0.1", 0), Handler)
    ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    ctx.load_cert_chain(args.cert, args.key)
    # The handshake happens in the handler thread, so a stalled client blocks nobody else.
    tls.socket = ctx.wrap_socket(tls.socket, server_side=True, do_handshake_on_connect=False)
    plain = Server(("127.0.0.1", 0), Handler)
    stall_socket = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    stall_socket.bind(("127.0.0.1", 0))
    stall_socket.listen(16)

    for target, arg in ((tls.serve_forever, None), (plain.serve_forever, None), (stall, stall_socket)):
        threading.Thread(target=target, args=(() if arg is None else (arg,)), daemon=True).start()
    print("PORTS %d %d %d" % (tls.server_address[1], plain.server_address[1], stall_socket.getsockname()[1]), flush=True)
    # Runs until the test kills it or closes our standard input.
    sys.stdin.read()


if __name__ == "__main__":
    main()
