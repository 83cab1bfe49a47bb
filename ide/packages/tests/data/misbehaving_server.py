#!/usr/bin/env python3
"""A loopback HTTP server that misbehaves on purpose, for the download tests.

    misbehaving_server.py <root> <log file> [lifetime seconds]

Listens on 127.0.0.1 on a free port, prints the port on the first line of standard output, logs
one line per request ("METHOD path range") to the log file and ends by itself after the lifetime
(default 120 s). Paths:
  /cut/<file>     the file's length announced, half of it sent, then the connection closed; a
                  Range header is ignored (every answer is 200 from the start)
  /stall/<file>   the headers and half the file (at most 16 KiB), then nothing until the client
                  gives up (at most 30 s)
  /huge           Content-Length 10 GiB, zeros sent until the client closes (at most 30 s)
  /endless        no length, zeros sent until the client closes (at most 30 s)
  /hangup/<file>  the connection closed without an answer, every time
  /hangup-N/<file>  the first N requests' connections closed without an answer, then the file
                  as it is (a server closing kept-alive connections as the requests come)
  /.../stall-*    (any file whose name starts with "stall-") as /stall/
  /<file>         the file as it is, with ranges (a well-behaved server)
"""
import http.server
import os
import sys
import threading
import time

root, log_path = sys.argv[1], sys.argv[2]
lifetime = float(sys.argv[3]) if len(sys.argv) > 3 else 120.0
log_lock = threading.Lock()
hung_up = {}


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def log_request_line(self):
        with log_lock, open(log_path, "a") as f:
            f.write(f"{self.command} {self.path} {self.headers.get('Range', '-')}\n")

    def file_bytes(self, name):
        path = os.path.realpath(os.path.join(root, name))
        if not path.startswith(os.path.realpath(root) + os.sep) or not os.path.isfile(path):
            return None
        with open(path, "rb") as f:
            return f.read()

    def stream_zeros(self, seconds):
        deadline = time.time() + seconds
        chunk = b"\0" * 65536
        try:
            while time.time() < deadline:
                self.wfile.write(chunk)
        except (BrokenPipeError, ConnectionResetError):
            pass

    def do_GET(self):
        self.log_request_line()
        path = self.path.split("?", 1)[0]
        if path.startswith("/hangup-") and path[len("/hangup-"):].split("/", 1)[0].isdigit():
            times, path = path[len("/hangup-"):].split("/", 1)
            path = "/" + path
            with log_lock:
                hung_up[self.path] = hung_up.get(self.path, 0) + 1
                closing = hung_up[self.path] <= int(times)
            if closing:
                self.close_connection = True
                return
        if path.startswith("/hangup/"):
            self.close_connection = True
            return
        if path.startswith("/cut/"):
            data = self.file_bytes(path[len("/cut/"):])
            if data is None:
                return self.send_error(404)
            self.send_response(200)
            self.send_header("Content-Length", str(len(data)))
            self.end_headers()
            self.wfile.write(data[: len(data) // 2])
            self.wfile.flush()
            self.close_connection = True
            return
        if path.startswith("/stall/") or os.path.basename(path).startswith("stall-"):
            data = self.file_bytes(path[len("/stall/"):] if path.startswith("/stall/") else path.lstrip("/"))
            if data is None:
                return self.send_error(404)
            self.send_response(200)
            self.send_header("Content-Length", str(len(data)))
            self.end_headers()
            self.wfile.write(data[: min(len(data) // 2, 16384)])
            self.wfile.flush()
            # Nothing more: the client's time-out has to end it.
            self.connection.settimeout(30)
            try:
                self.connection.recv(1)
            except OSError:
                pass
            self.close_connection = True
            return
        if path == "/huge":
            self.send_response(200)
            self.send_header("Content-Length", str(10 << 30))
            self.end_headers()
            self.stream_zeros(30)
            self.close_connection = True
            return
        if path == "/endless":
            self.send_response(200)
            self.send_header("Connection", "close")
            self.end_headers()
            self.stream_zeros(30)
            self.close_connection = True
            return
        data = self.file_bytes(path.lstrip("/"))
        if data is None:
            return self.send_error(404)
        first = 0
        rng = self.headers.get("Range", "")
        if rng.startswith("bytes=") and rng.endswith("-") and rng[6:-1].isdigit():
            first = min(int(rng[6:-1]), len(data))
            self.send_response(206)
            self.send_header("Content-Range", f"bytes {first}-{len(data) - 1}/{len(data)}")
        else:
            self.send_response(200)
        self.send_header("Content-Length", str(len(data) - first))
        self.end_headers()
        self.wfile.write(data[first:])


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
server.daemon_threads = True
print(server.server_address[1], flush=True)
threading.Timer(lifetime, server.shutdown).start()
server.serve_forever()
