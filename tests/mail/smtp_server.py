#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""A real SMTP server on 127.0.0.1 for the mail tests (aiosmtpd).

Prints "READY <port>" once it listens. Every accepted message is written to OUT/<n>.json with
what the tests look at (decoded subject, names, body, attachments and their digests, the
connection it came on); the raw bytes go to OUT/<n>.eml. Every MAIL, RCPT, RSET, DATA and
login attempt is appended to OUT/commands.log as it arrives, one line each.
"""
import argparse
import email
import email.policy
from email.header import decode_header, make_header
import hashlib
import json
import os
import socket
import ssl
import sys
import time

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult, LoginPassword


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Handler:
    def __init__(self, out, refuse, refuse_once):
        self.out = out
        self.refuse = set(refuse)
        self.refuse_once = set(refuse_once)
        self.count = 0
        self.sessions = {}

    def record(self, line):
        with open(os.path.join(self.out, "commands.log"), "a", encoding="utf-8") as f:
            f.write(line + "\n")

    async def handle_MAIL(self, server, session, envelope, address, mail_options):
        self.record("MAIL " + address)
        envelope.mail_from = address
        envelope.mail_options.extend(mail_options)
        return "250 OK"

    async def handle_RSET(self, server, session, envelope):
        self.record("RSET")
        return "250 OK"

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        self.record("RCPT " + address)
        if address in self.refuse:
            return "550 5.1.1 mailbox unavailable"
        if address in self.refuse_once:
            self.refuse_once.discard(address)
            return "450 4.2.1 mailbox busy, try again later"
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        self.record("DATA")
        self.count += 1
        connection = self.sessions.setdefault(id(session), len(self.sessions) + 1)
        raw = envelope.original_content or envelope.content
        with open(os.path.join(self.out, "%d.eml" % self.count), "wb") as f:
            f.write(raw)
        msg = email.message_from_bytes(raw, policy=email.policy.default)
        body = msg.get_body(preferencelist=("plain",))
        summary = {
            "connection": connection,
            "from": str(msg["From"]),
            # RFC 2047 decoding of the raw value: adjacent encoded words join without a space
            "from_decoded": str(make_header(decode_header(
                email.message_from_bytes(raw, policy=email.policy.compat32)["From"]))),
            "to": str(msg["To"]),
            "to_name": msg["To"].addresses[0].display_name,
            "subject": str(msg["Subject"]),
            "has_date": msg["Date"] is not None,
            "has_message_id": msg["Message-ID"] is not None,
            "body": body.get_content() if body is not None else "",
            "body_bare_lf": body is not None
            and b"\n" in body.get_payload(decode=True).replace(b"\r\n", b""),
            "rcpt": envelope.rcpt_tos,
            "attachments": [
                {"name": part.get_filename(),
                 "sha256": hashlib.sha256(part.get_payload(decode=True)).hexdigest()}
                for part in msg.iter_attachments()
            ],
        }
        with open(os.path.join(self.out, "%d.json" % self.count), "w", encoding="utf-8") as f:
            json.dump(summary, f, ensure_ascii=False)
        return "250 Message accepted"


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--out", required=True)
    p.add_argument("--user", default="user")
    p.add_argument("--password", default="secret")
    p.add_argument("--cert")
    p.add_argument("--key")
    p.add_argument("--refuse", action="append", default=[])
    p.add_argument("--refuse-once", action="append", default=[])
    args = p.parse_args()

    def authenticate(server, session, envelope, mechanism, auth_data):
        with open(os.path.join(args.out, "commands.log"), "a", encoding="utf-8") as f:
            f.write("AUTH\n")
        ok = (isinstance(auth_data, LoginPassword)
              and auth_data.login == args.user.encode()
              and auth_data.password == args.password.encode())
        # handled=False: aiosmtpd answers 535 itself (otherwise the client waits for a reply)
        return AuthResult(success=ok, handled=False)

    tls = None
    if args.cert:
        tls = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        tls.load_cert_chain(args.cert, args.key)
    port = free_port()
    controller = Controller(
        Handler(args.out, args.refuse, args.refuse_once), hostname="127.0.0.1", port=port,
        tls_context=tls, require_starttls=tls is not None,
        auth_require_tls=tls is not None, authenticator=authenticate, auth_required=True)
    controller.start()
    print("READY %d" % port, flush=True)
    try:
        sys.stdin.read()  # runs until the test closes its end
    finally:
        controller.stop()


if __name__ == "__main__":
    main()
