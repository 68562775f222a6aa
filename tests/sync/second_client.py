#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Another CardDAV client on the same address book, written apart from ours: plain HTTP and
vobject. The login password comes on standard input.

  second_client.py read URL USER       every card as JSON: {FN: {"tel", "bday", "lunar": [...]}}
  second_client.py change URL USER EDIT_FN PHONE DELETE_FN NEW_FN NEW_PHONE
      gives EDIT_FN's first cell phone the value PHONE, deletes DELETE_FN's card and adds a
      vCard 3.0 card with a small picture for NEW_FN, each write guarded by the card's ETag.
"""
import base64
import json
import sys
import urllib.error
import urllib.parse
import urllib.request
import uuid
import xml.etree.ElementTree as ET

import vobject

DAV = "{DAV:}"
# A 1×1 PNG.
PIXEL = ("iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5"
         "ErkJggg==")


def request(method, url, auth, body=None, headers=None):
    req = urllib.request.Request(url, data=body, method=method)
    req.add_header("Authorization", auth)
    for name, value in (headers or {}).items():
        req.add_header(name, value)
    with urllib.request.urlopen(req, timeout=60) as answer:
        return answer.status, answer.headers, answer.read()


def cards(url, auth):
    """(href, etag, parsed card) of every card in the collection."""
    body = (b'<?xml version="1.0"?><d:propfind xmlns:d="DAV:"><d:prop><d:getetag/>'
            b"</d:prop></d:propfind>")
    _, _, xml = request("PROPFIND", url, auth, body,
                        {"Depth": "1", "Content-Type": "application/xml"})
    found = []
    for response in ET.fromstring(xml).iter(DAV + "response"):
        href = response.findtext(DAV + "href")
        etag = response.findtext(".//" + DAV + "getetag")
        if not href.endswith(".vcf"):
            continue
        full = urllib.parse.urljoin(url, href)
        _, headers, text = request("GET", full, auth)
        found.append((full, headers.get("ETag", etag), vobject.readOne(text.decode("utf-8"))))
    return found


def by_name(found, name):
    matches = [f for f in found if f[2].fn.value == name]
    if len(matches) != 1:
        sys.exit(f"{len(matches)} cards named {name}")
    return matches[0]


def main():
    command, url, user = sys.argv[1:4]
    password = sys.stdin.readline().rstrip("\n")
    auth = "Basic " + base64.b64encode(f"{user}:{password}".encode()).decode()
    found = cards(url, auth)
    if command == "read":
        out = {}
        for _, _, card in found:
            out[card.fn.value] = {
                "tel": [t.value for t in card.contents.get("tel", [])],
                "bday": [b.value for b in card.contents.get("bday", [])],
                "lunar": [b.value for b in card.contents.get("x-quelmora-lunar-birthday", [])],
            }
        json.dump(out, sys.stdout, ensure_ascii=False)
        return
    edit_fn, phone, delete_fn, new_fn, new_phone = sys.argv[4:9]
    href, etag, card = by_name(found, edit_fn)
    cell = [t for t in card.contents["tel"] if "cell" in str(t.params.get("TYPE", "")).lower()]
    cell[0].value = phone
    request("PUT", href, auth, card.serialize().encode("utf-8"),
            {"Content-Type": "text/vcard; charset=utf-8", "If-Match": etag})
    href, etag, _ = by_name(found, delete_fn)
    request("DELETE", href, auth, headers={"If-Match": etag})
    uid = str(uuid.uuid4())
    # 3.0: Radicale 3.1 keeps a 4.0 data URI only up to its comma, so the picture would be lost.
    new = (f"BEGIN:VCARD\r\nVERSION:3.0\r\nUID:{uid}\r\nFN:{new_fn}\r\nN:{new_fn[0]};"
           f"{new_fn[1:]};;;\r\nTEL;TYPE=CELL:{new_phone}\r\n"
           f"PHOTO;ENCODING=b;TYPE=PNG:{PIXEL}\r\nEND:VCARD\r\n")
    request("PUT", urllib.parse.urljoin(url, uid + ".vcf"), auth, new.encode("utf-8"),
            {"Content-Type": "text/vcard; charset=utf-8", "If-None-Match": "*"})


if __name__ == "__main__":
    main()
