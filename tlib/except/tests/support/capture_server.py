#!/usr/bin/env python3
"""Loopback HTTP server for the upload tests: stores every request and answers it.

Usage: capture_server.py DIR [--status N] [--delay SECONDS] [--stall]
Each request is written to DIR/req-<n>.head (method, path and headers) and DIR/req-<n>.body
(the exact body bytes). Prints "PORT <n>" once listening. With --stall it accepts and never
answers. It ends by itself after 120 seconds.
"""
import argparse
import http.server
import os
import socket
import sys
import threading
import time


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("dir")
    ap.add_argument("--status", type=int, default=200)
    ap.add_argument("--delay", type=float, default=0.0)
    ap.add_argument("--stall", action="store_true")
    args = ap.parse_args()
    counter = {"n": 0}
    lock = threading.Lock()

    class Handler(http.server.BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def log_message(self, fmt, *a):
            pass

        def do_POST(self):
            length = int(self.headers.get("Content-Length", "0") or "0")
            body = self.rfile.read(length) if length > 0 else b""
            with lock:
                counter["n"] += 1
                n = counter["n"]
            base = os.path.join(args.dir, "req-%d" % n)
            with open(base + ".body.tmp", "wb") as f:
                f.write(body)
            with open(base + ".head", "w") as f:
                f.write("%s %s\n" % (self.command, self.path))
                for k, v in self.headers.items():
                    f.write("%s: %s\n" % (k, v))
            os.rename(base + ".body.tmp", base + ".body")
            if args.delay:
                time.sleep(args.delay)
            payload = b"ok"
            self.send_response(args.status)
            self.send_header("Content-Length", str(len(payload)))
            self.send_header("Connection", "close")
            self.end_headers()
            self.wfile.write(payload)

    if args.stall:
        s = socket.socket()
        s.bind(("127.0.0.1", 0))
        s.listen(16)
        print("PORT %d" % s.getsockname()[1], flush=True)
        held = []
        end = time.time() + 120
        s.settimeout(1)
        while time.time() < end:
            try:
                c, _ = s.accept()
                held.append(c)
            except socket.timeout:
                pass
        return

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    print("PORT %d" % server.server_address[1], flush=True)
    threading.Timer(120, server.shutdown).start()
    server.serve_forever()


if __name__ == "__main__":
    sys.exit(main())
