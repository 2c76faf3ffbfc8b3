#!/usr/bin/env python3
"""A small web server for end-to-end tests, reached as an HTTP proxy.

The browser under test gets http_proxy=http://127.0.0.1:PORT, so every host name arrives here in
absolute form ("GET http://kids.example/page HTTP/1.1"). Pages come from a JSON site map:

    {"http://kids.example/": {"status": 200, "type": "text/html", "body": "<p>hi</p>"},
     "http://kids.example/old": {"status": 302, "headers": {"Location": "http://kids.example/"}}}

A header "X-Test-Body-File" is not sent: the answer's body is then the bytes of the file it names.
An address that is not in the map answers 404. Every request is appended to the log file as one line,
"METHOD URL", flushed at once: that log is the evidence of what the browser fetched. A request to open a
WebSocket ("Upgrade: websocket"), at any address, is logged the same way and then accepted: the server
sends one text message, "hello", and echoes the client's messages until the client closes. A request to
tunnel ("CONNECT host:port") is logged; a tunnel to port 80 leads back to this server, any other is
refused with 405 (no TLS is spoken here). The server listens on 127.0.0.1 only, writes its port to
--port-file once it is ready, and stops on SIGTERM or after --lifetime seconds, whichever comes first.
"""
import argparse
import base64
import hashlib
import json
import os
import signal
import sys
import threading
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import urlsplit

BODY_FILE_HEADER = "X-Test-Body-File"

WEBSOCKET_GUID = "258EAFA5-E914-47DA-95CA-C5AB0DC85B11"


def websocket_frame(opcode, payload=b""):
    """One unmasked, unfragmented frame, as a server sends it."""
    head = bytes([0x80 | opcode])
    if len(payload) < 126:
        head += bytes([len(payload)])
    elif len(payload) < 1 << 16:
        head += bytes([126]) + len(payload).to_bytes(2, "big")
    else:
        head += bytes([127]) + len(payload).to_bytes(8, "big")
    return head + payload


def read_websocket_frame(stream):
    """(opcode, payload) of the client's next frame, or None when the connection ended."""
    head = stream.read(2)
    if len(head) < 2:
        return None
    opcode = head[0] & 0x0F
    size = head[1] & 0x7F
    if size == 126:
        size = int.from_bytes(stream.read(2), "big")
    elif size == 127:
        size = int.from_bytes(stream.read(8), "big")
    mask = stream.read(4) if head[1] & 0x80 else b"\0\0\0\0"
    payload = stream.read(size)
    if len(mask) < 4 or len(payload) < size:
        return None
    return opcode, bytes(b ^ mask[i % 4] for i, b in enumerate(payload))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--site", required=True)
    parser.add_argument("--log", required=True)
    parser.add_argument("--port-file", required=True)
    parser.add_argument("--lifetime", type=float, default=600)
    args = parser.parse_args()

    with open(args.site, encoding="utf-8") as f:
        site = json.load(f)
    log_lock = threading.Lock()
    log = open(args.log, "a", encoding="utf-8")

    class Handler(BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def log_message(self, fmt, *a):
            pass

        def record(self):
            url = self.path
            if url.startswith("/"):
                url = "http://" + self.headers.get("Host", "localhost") + url
            with log_lock:
                log.write(f"{self.command} {url}\n")
                log.flush()
            return url

        def answer(self, with_body):
            url = self.record()
            entry = site.get(url)
            if entry is None:
                parts = urlsplit(url)
                entry = site.get(f"{parts.scheme}://{parts.netloc}{parts.path}")
            if entry is None:
                entry = {"status": 404, "type": "text/plain", "body": "not found"}
            headers = dict(entry.get("headers", {}))
            body_file = headers.pop(BODY_FILE_HEADER, None)
            if body_file is not None:
                with open(body_file, "rb") as served:
                    body = served.read()
            else:
                body = entry.get("body", "").encode("utf-8")
            self.send_response(entry.get("status", 200))
            self.send_header("Content-Type", entry.get("type", "text/html; charset=utf-8"))
            self.send_header("Content-Length", str(len(body)))
            self.send_header("Cache-Control", "no-store")
            for k, v in headers.items():
                self.send_header(k, v)
            self.end_headers()
            if with_body:
                self.wfile.write(body)

        def do_GET(self):
            if "websocket" in self.headers.get("Upgrade", "").lower():
                self.record()
                self.websocket()
            else:
                self.answer(True)

        def websocket(self):
            key = self.headers.get("Sec-WebSocket-Key", "")
            accept = base64.b64encode(hashlib.sha1((key + WEBSOCKET_GUID).encode()).digest()).decode()
            self.send_response(101)
            self.send_header("Upgrade", "websocket")
            self.send_header("Connection", "Upgrade")
            self.send_header("Sec-WebSocket-Accept", accept)
            self.end_headers()
            self.close_connection = True
            try:
                self.wfile.write(websocket_frame(0x1, b"hello"))
                self.wfile.flush()
                while True:
                    frame = read_websocket_frame(self.rfile)
                    if frame is None:
                        return
                    opcode, payload = frame
                    if opcode == 0x8:  # close: answered with the client's code, then the end
                        self.wfile.write(websocket_frame(0x8, payload[:2]))
                        self.wfile.flush()
                        return
                    if opcode == 0x9:  # ping
                        self.wfile.write(websocket_frame(0xA, payload))
                    elif opcode in (0x1, 0x2):  # a message comes back as it was sent
                        self.wfile.write(websocket_frame(opcode, payload))
                    self.wfile.flush()
            except OSError:
                return

        def do_HEAD(self):
            self.answer(False)

        def do_POST(self):
            length = int(self.headers.get("Content-Length", "0") or 0)
            self.rfile.read(length)
            self.answer(True)

        def do_CONNECT(self):
            self.record()
            if self.path.endswith(":80"):
                # A tunnel to a plain-http site leads here: what comes through it is served and logged as
                # any other request (its host taken from the Host header).
                self.send_response(200, "Connection established")
                self.end_headers()
                return
            self.send_response(405)
            self.send_header("Content-Length", "0")
            self.end_headers()

    server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    signal.signal(signal.SIGTERM, lambda *_: threading.Thread(target=server.shutdown).start())
    stopper = threading.Timer(args.lifetime, server.shutdown)
    stopper.daemon = True
    stopper.start()
    with open(args.port_file + ".tmp", "w") as f:
        f.write(str(server.server_address[1]))
    os.replace(args.port_file + ".tmp", args.port_file)
    server.serve_forever()
    log.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
