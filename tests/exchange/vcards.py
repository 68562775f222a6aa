#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
# Reads a .vcf file with python3-vobject (an independent reader) and prints its cards as JSON.
import base64
import io
import json
import sys

import vobject


def params(line):
    types = []
    for value in line.params.get("TYPE", []):
        types += [t.strip().lower() for t in value.split(",")]
    return sorted(types)


def values(card, name):
    return [line.value for line in card.contents.get(name, [])]


def photo(line):
    value = line.value
    if isinstance(value, bytes):
        return len(value)
    return len(base64.b64decode(value))


# vobject 0.9.6 cuts a 4.0 data: URI at its comma, so those are taken from vobject's own
# unfolded lines, in file order.
def data_uris(text):
    uris = []
    for line, _ in vobject.base.getLogicalLines(io.StringIO(text)):
        head, _, value = line.partition(":")
        if head.split(";")[0].upper() == "PHOTO" and value.startswith("data:"):
            uris.append(len(base64.b64decode(value.split(",", 1)[1])))
    return uris


cards = []
with open(sys.argv[1], encoding="utf-8") as f:
    text = f.read()
uris = data_uris(text)
for card in vobject.readComponents(text):
    n = card.contents["n"][0].value
    cards.append({
        "version": card.version.value,
        "uid": card.uid.value,
        "fn": card.fn.value,
        "n": [n.family, n.given],
        "nickname": values(card, "nickname"),
        "tel": sorted([line.value, params(line)] for line in card.contents.get("tel", [])),
        "email": sorted([line.value, params(line)] for line in card.contents.get("email", [])),
        "url": sorted([line.value, params(line)] for line in card.contents.get("url", [])),
        "impp": sorted(values(card, "impp")),
        "adr": sorted([a.value.street, a.value.code, a.value.country, params(a)]
                      for a in card.contents.get("adr", [])),
        "bday": [[line.value, line.params.get("CALSCALE", [""])[0]]
                 for line in card.contents.get("bday", [])],
        "lunar": values(card, "x-quelmora-lunar-birthday"),
        "photo": [uris.pop(0) if card.version.value == "4.0" else photo(line)
                  for line in card.contents.get("photo", [])],
        "org": [list(v) if isinstance(v, list) else [v] for v in values(card, "org")],
        "title": values(card, "title"),
        "role": values(card, "role"),
        "note": values(card, "note"),
        "gender": values(card, "gender") + values(card, "x-gender"),
    })
print(json.dumps(cards, ensure_ascii=False))
