#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Answers every request on 127.0.0.1 with a redirect to LOCATION ({port} is its own port)
and prints "READY port" once listening; a request it did not redirect ends nothing."""
import http.server
import sys


class Redirect(http.server.BaseHTTPRequestHandler):
    def answer(self):
        self.send_response(int(sys.argv[2]))
        self.send_header("Location", sys.argv[1].format(port=self.server.server_port))
        self.send_header("Content-Length", "0")
        self.end_headers()

    do_GET = do_PUT = do_DELETE = do_PROPFIND = do_REPORT = answer

    def log_message(self, *args):
        pass


server = http.server.HTTPServer(("127.0.0.1", 0), Redirect)
print(f"READY {server.server_port}", flush=True)
server.serve_forever()
