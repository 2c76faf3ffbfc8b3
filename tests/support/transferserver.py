#!/usr/bin/env python3
"""An HTTP server and an anonymous FTP server on 127.0.0.1 for the file-transfer tests.

HTTP addresses (a request in absolute form, as a proxy gets it, is answered the same by its path):
    /file/N        N bytes of the test pattern (byte i is (7 * i + 3) % 256), type "video/mpeg"
    /slow/N        the same, sent in pieces of 4096 bytes every 20 ms
    /drop/N        announces N bytes, sends half of them and closes the connection
    /final         150 bytes of the pattern, type "video/quicktime"
    /redirect      302 to /final (with headers of its own: "text/html", 12 bytes)
    /redirect-file 302 to /file/20000
    /nolength      "video/x-ms-asf" with no Content-Length (the body ends with the connection)
    /badlength     "video/x-ms-asf" with the Content-Length "abc"
Anything else answers 404. The FTP server serves --ftp-root, read only, to the user "anonymous" with any
password. Once both listen, "HTTP_PORT FTP_PORT" is written to --port-file. The servers stop on SIGTERM
or after --lifetime seconds.
"""
import argparse
import logging
import os
import re
import signal
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import urlsplit

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import ThreadedFTPServer


PERIOD = bytes((7 * i + 3) % 256 for i in range(256))


def pattern(size):
    """The first size bytes of the test pattern, which repeats every 256 bytes."""
    return (PERIOD * (size // 256 + 1))[:size]


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.0"

    def log_message(self, format, *args):
        pass

    def do_GET(self):
        self.answer(body=True)

    def do_HEAD(self):
        self.answer(body=False)

    def head(self, status, headers):
        self.send_response(status)
        for name, value in headers:
            self.send_header(name, value)
        self.end_headers()

    def answer(self, body):
        path = urlsplit(self.path).path
        sized = re.fullmatch(r"/(file|slow|drop)/(\d+)", path)
        try:
            if sized:
                kind, size = sized.group(1), int(sized.group(2))
                self.head(200, [("Content-Type", "video/mpeg"), ("Content-Length", str(size))])
                if not body:
                    return
                if kind == "file":
                    self.wfile.write(pattern(size))
                elif kind == "drop":
                    self.wfile.write(pattern(size // 2))
                    self.wfile.flush()
                    self.connection.shutdown(2)
                else:
                    piece = pattern(4096)  # every piece starts at a multiple of the period
                    for start in range(0, size, 4096):
                        self.wfile.write(piece[: size - start])
                        self.wfile.flush()
                        time.sleep(0.02)
            elif path == "/final":
                self.head(200, [("Content-Type", "video/quicktime"), ("Content-Length", "150")])
                if body:
                    self.wfile.write(pattern(150))
            elif path in ("/redirect", "/redirect-file"):
                target = "/final" if path == "/redirect" else "/file/20000"
                self.head(302, [("Location", target), ("Content-Type", "text/html"), ("Content-Length", "12")])
                if body:
                    self.wfile.write(b"moved here!\n")
            elif path in ("/nolength", "/badlength"):
                headers = [("Content-Type", "video/x-ms-asf")]
                if path == "/badlength":
                    headers.append(("Content-Length", "abc"))
                self.head(200, headers)
                if body:
                    self.wfile.write(b"<asx></asx>\n")
            else:
                self.head(404, [("Content-Type", "text/html"), ("Content-Length", "10")])
                if body:
                    self.wfile.write(b"not here!\n")
        except (BrokenPipeError, ConnectionResetError):
            pass  # the client went away (a cancelled transfer)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--ftp-root", required=True)
    parser.add_argument("--port-file", required=True)
    parser.add_argument("--lifetime", type=float, default=600)
    args = parser.parse_args()

    ftp_log = logging.getLogger("pyftpdlib")  # a logger with a handler is left as it is by the server
    ftp_log.addHandler(logging.StreamHandler())
    ftp_log.setLevel(logging.ERROR)
    authorizer = DummyAuthorizer()
    authorizer.add_anonymous(args.ftp_root)
    FTPHandler.authorizer = authorizer
    ftp = ThreadedFTPServer(("127.0.0.1", 0), FTPHandler)
    http = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    http.daemon_threads = True

    threading.Thread(target=http.serve_forever, daemon=True).start()
    threading.Thread(target=ftp.serve_forever, kwargs={"handle_exit": False}, daemon=True).start()

    temporary = args.port_file + ".new"
    with open(temporary, "w") as out:
        out.write("%d %d\n" % (http.server_address[1], ftp.address[1]))
    os.replace(temporary, args.port_file)

    stop = threading.Event()
    signal.signal(signal.SIGTERM, lambda *_: stop.set())
    stop.wait(args.lifetime)
    os._exit(0)


if __name__ == "__main__":
    main()
