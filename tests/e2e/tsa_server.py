#!/usr/bin/env python3
"""An RFC 3161 time-stamp server on loopback, for the signing test.

    tsa_server.py CONFIG PORTFILE COUNTFILE

Answers every POST with `openssl ts -reply -config CONFIG` on the request's
body, listens on 127.0.0.1 at a port of the system's choosing (written to
PORTFILE once it listens) and rewrites COUNTFILE with the number of requests
answered. Runs until it is killed.
"""
import http.server
import os
import subprocess
import sys


def main():
    config, port_file, count_file = sys.argv[1:4]
    answered = 0

    class Handler(http.server.BaseHTTPRequestHandler):
        def do_POST(self):
            nonlocal answered
            query = self.rfile.read(int(self.headers.get("Content-Length", "0")))
            reply = subprocess.run(
                ["openssl", "ts", "-reply", "-config", config, "-queryfile", "/dev/stdin",
                 "-out", "/dev/stdout"], input=query, capture_output=True)
            if reply.returncode != 0 or not reply.stdout:
                sys.stderr.write(reply.stderr.decode(errors="replace"))
                self.send_error(500)
                return
            answered += 1
            with open(count_file + ".tmp", "w") as f:
                f.write(f"{answered}\n")
            os.replace(count_file + ".tmp", count_file)
            self.send_response(200)
            self.send_header("Content-Type", "application/timestamp-reply")
            self.send_header("Content-Length", str(len(reply.stdout)))
            self.end_headers()
            self.wfile.write(reply.stdout)

        def log_message(self, *args):
            pass

    server = http.server.HTTPServer(("127.0.0.1", 0), Handler)
    with open(port_file + ".tmp", "w") as f:
        f.write(f"{server.server_address[1]}\n")
    os.replace(port_file + ".tmp", port_file)
    server.serve_forever()


if __name__ == "__main__":
    main()
