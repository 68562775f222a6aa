#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""An address book on 127.0.0.1 whose sync-collection REPORT misbehaves, by MODE:
  trickle    the answer comes one byte every 0.9 s, without end;
  truncated  every answer is truncated (507 on the collection) with a new sync-token;
  stuck      every answer is truncated and gives the same sync-token again.
Every PROPFIND names the requested path an address book offering sync-collection; GET /count
gives the number of REPORTs answered. Prints "READY port" once listening."""
import http.server
import sys
import threading
import time

MODE = sys.argv[1]
reports = 0
lock = threading.Lock()


class Book(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    disable_nagle_algorithm = True  # one page per round trip, not per delayed ACK

    def send(self, status, body, content_type="application/xml; charset=utf-8"):
        data = body.encode()
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def body(self):
        return self.rfile.read(int(self.headers.get("Content-Length", 0)))

    def do_PROPFIND(self):
        self.body()
        if self.path.startswith("/.well-known/"):
            self.send(404, "")
            return
        self.send(207, f"""<?xml version="1.0"?>
<d:multistatus xmlns:d="DAV:" xmlns:c="urn:ietf:params:xml:ns:carddav">
<d:response><d:href>{self.path}</d:href><d:propstat><d:prop>
<d:resourcetype><d:collection/><c:addressbook/></d:resourcetype>
<d:supported-report-set><d:supported-report><d:report><d:sync-collection/></d:report>
</d:supported-report></d:supported-report-set>
</d:prop><d:status>HTTP/1.1 200 OK</d:status></d:propstat></d:response>
</d:multistatus>""")

    def do_REPORT(self):
        global reports
        self.body()
        with lock:
            reports += 1
            page = reports
        if MODE == "trickle":
            self.send_response(207)
            self.send_header("Content-Type", "application/xml; charset=utf-8")
            self.send_header("Content-Length", "1000000")
            self.end_headers()
            while True:
                self.wfile.write(b" ")
                self.wfile.flush()
                time.sleep(0.9)
        token = page if MODE == "truncated" else 1
        self.send(207, f"""<?xml version="1.0"?>
<d:multistatus xmlns:d="DAV:">
<d:response><d:href>{self.path}</d:href><d:status>HTTP/1.1 507 Insufficient Storage</d:status>
</d:response><d:sync-token>http://127.0.0.1/sync/{token}</d:sync-token></d:multistatus>""")

    def do_GET(self):
        with lock:
            count = reports
        self.send(200, str(count), "text/plain")

    def log_message(self, *args):
        pass


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Book)
server.daemon_threads = True
print(f"READY {server.server_port}", flush=True)
server.serve_forever()
