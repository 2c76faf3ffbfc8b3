#!/usr/bin/env python3
"""A small web server for end-to-end tests, reached as an HTTP proxy.

The browser under test gets http_proxy=http://127.0.0.1:PORT, so every host name arrives here in
absolute form ("GET http://kids.example/page HTTP/1.1"). Pages come from a JSON site map:

    {"http://kids.example/": {"status": 200, "type": "text/html", "body": "<p>hi</p>"},
     "http://kids.example/old": {"status": 302, "headers": {"Location": "http://kids.example/"}}}

An address that is not in the map answers 404. Every request is appended to the log file as one line,
"METHOD URL", flushed at once: that log is the evidence of what the browser fetched. The server listens
on 127.0.0.1 only, writes its port to --port-file once it is ready, and stops on SIGTERM or after
--lifetime seconds, whichever comes first.
"""
import argparse
import json
import os
import signal
import sys
import threading
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import urlsplit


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
            body = entry.get("body", "").encode("utf-8")
            self.send_response(entry.get("status", 200))
            self.send_header("Content-Type", entry.get("type", "text/html; charset=utf-8"))
            self.send_header("Content-Length", str(len(body)))
            self.send_header("Cache-Control", "no-store")
            for k, v in entry.get("headers", {}).items():
                self.send_header(k, v)
            self.end_headers()
            if with_body:
                self.wfile.write(body)

        def do_GET(self):
            self.answer(True)

        def do_HEAD(self):
            self.answer(False)

        def do_POST(self):
            length = int(self.headers.get("Content-Length", "0") or 0)
            self.rfile.read(length)
            self.answer(True)

        def do_CONNECT(self):
            self.record()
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
