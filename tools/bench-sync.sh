#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Times `quelmora-cli sync` against Debian's Radicale on 127.0.0.1 with N sample persons:
# the first sync, syncs with nothing changed, and syncs with 10 changes (5 edited here, 5 on
# the server). Per sync: wall time, the CLI's own CPU (user+sys) and the server's CPU.
# With --seed the N cards are written straight into the server's storage before it starts and
# the first sync brings them down into an empty database: Radicale checks each PUT's UID against
# every stored card, so uploading 10,000 takes over an hour on the server alone.
# Usage: tools/bench-sync.sh N [REPEATS] [BUILD_DIR] [--seed]   (not part of ctest)
set -eu
SEED=0
for arg do
    shift
    if [ "$arg" = --seed ]; then SEED=1; else set -- "$@" "$arg"; fi
done
N=${1:?usage: bench-sync.sh N [REPEATS] [BUILD_DIR] [--seed]}
REPEATS=${2:-3}
CLI=$(realpath "${3:-build}")/src/cli/quelmora-cli
WORK=$(mktemp -d)
export QUELMORA_HOME="$WORK/home"
mkdir -p "$QUELMORA_HOME"
PORT=$(/usr/bin/python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
PASSWORD=bench-Passwort-1
printf '%s\n' "$PASSWORD" >"$WORK/password"
. "$(dirname "$0")"/radicale-config.sh
radicale_config "$WORK" "$PORT" "$PASSWORD"
BOOK="$WORK/collections/collection-root/alice/book"
if [ "$SEED" = 1 ]; then
    # The cards as this program writes them (sample persons, exported as 3.0 like a sync to
    # Radicale), one file per card named by its UID, and the props a MKCOL of an address book
    # leaves.
    mkdir -p "$BOOK"
    printf '{"tag": "VADDRESSBOOK"}' >"$BOOK/.Radicale.props"
    "$CLI" sample "$WORK/seed.edb" "$N" >/dev/null
    "$CLI" export-vcard "$WORK/seed.edb" "$WORK/seed.vcf" --scope "0-$((N + N / 50 + 10))" \
        --vcard-version 3.0 >/dev/null
    rm -f "$WORK/seed.edb"
    /usr/bin/python3 - "$WORK/seed.vcf" "$BOOK" "$N" <<'PY'
import os, re, sys
src, book, n = sys.argv[1], sys.argv[2], int(sys.argv[3])
cards = re.findall(rb"BEGIN:VCARD\r?\n.*?END:VCARD\r?\n", open(src, "rb").read(), re.S)
# "我" and the groups are exported as cards without a name; a sync leaves them here.
cards = [c for c in cards if not re.search(rb"^FN:\r?$", c, re.M)]
assert len(cards) == n, (len(cards), n)
for card in cards:
    uid = re.search(rb"^UID:(?:urn:uuid:)?([0-9a-f-]+)\r?$", card, re.M).group(1).decode()
    with open(os.path.join(book, uid + ".vcf"), "wb") as f:
        f.write(card)
PY
    rm -f "$WORK/seed.vcf"
fi
/usr/bin/python3 -m radicale --config "$WORK/config" 2>"$WORK/radicale.log" &
SERVER=$!
trap 'kill $SERVER 2>/dev/null; rm -rf "$WORK"' EXIT INT TERM
URL="http://127.0.0.1:$PORT/alice/book/"

# Makes the address book, or with --seed waits until the server answers: its first answer
# indexes the seeded cards, as each PUT would have, so no timed sync pays for that.
/usr/bin/python3 - "$URL" "$PASSWORD" "$SEED" <<'PY'
import base64, sys, time, urllib.request
url, password, seeded = sys.argv[1], sys.argv[2], sys.argv[3] == "1"
auth = "Basic " + base64.b64encode(f"alice:{password}".encode()).decode()
body = (b'<?xml version="1.0"?><d:mkcol xmlns:d="DAV:" xmlns:c="urn:ietf:params:xml:ns:carddav">'
        b"<d:set><d:prop><d:resourcetype><d:collection/><c:addressbook/></d:resourcetype>"
        b"</d:prop></d:set></d:mkcol>")
for _ in range(100):
    try:
        if seeded:
            req = urllib.request.Request(url, method="PROPFIND",
                                         headers={"Authorization": auth, "Depth": "0"})
        else:
            req = urllib.request.Request(url, data=body, method="MKCOL",
                                         headers={"Authorization": auth})
        urllib.request.urlopen(req).close()
        break
    except OSError:
        time.sleep(0.1)
PY

# The server's CPU time so far, in seconds.
server_cpu() {
    awk -v hz="$(getconf CLK_TCK)" '{ printf "%.2f", ($14 + $15) / hz }' "/proc/$SERVER/stat"
}

# One sync: prints "wall cli-cpu server-cpu" and the summary's first line.
timed_sync() {
    before=$(server_cpu)
    /usr/bin/time -f '%e %U %S' -o "$WORK/time" \
        "$CLI" sync "$WORK/bench.edb" --url "$URL" --user alice --password-file "$WORK/password" \
        >"$WORK/out" 2>"$WORK/err" || { cat "$WORK/err" >&2; exit 1; }
    after=$(server_cpu)
    read -r wall user sys <"$WORK/time"
    printf '%s\t%s\t%s\t%s\t%s\n' "$1" "$wall" "$(echo "$user $sys" | awk '{ print $1 + $2 }')" \
        "$(echo "$after $before" | awk '{ printf "%.2f", $1 - $2 }')" \
        "$(head -4 "$WORK/out" | tr '\n' ' ')"
}

# Five cards changed on the server: their first phone gets a new number.
server_edits() {
    /usr/bin/python3 - "$URL" "$PASSWORD" "$1" <<'PY'
import base64, re, sys, urllib.request, xml.etree.ElementTree as ET
url, password, round_ = sys.argv[1], sys.argv[2], sys.argv[3]
auth = {"Authorization": "Basic " + base64.b64encode(f"alice:{password}".encode()).decode()}
def call(method, href, body=None, headers=None):
    req = urllib.request.Request(urllib.parse.urljoin(url, href), data=body, method=method,
                                 headers={**auth, **(headers or {})})
    with urllib.request.urlopen(req) as r:
        return r.headers, r.read()
_, xml = call("PROPFIND", url, b'<d:propfind xmlns:d="DAV:"><d:prop><d:getetag/></d:prop>'
              b"</d:propfind>", {"Depth": "1"})
hrefs = sorted(h.text for h in ET.fromstring(xml).iter("{DAV:}href") if h.text.endswith(".vcf"))
for k, href in enumerate(hrefs[-5:]):
    headers, card = call("GET", href)
    card = re.sub(rb"^(TEL[^:\r\n]*:)[^\r\n]*", rb"\g<1>1390%03d%04d" % (int(round_), k),
                  card, count=1, flags=re.M)
    call("PUT", href, card, {"If-Match": headers["ETag"], "Content-Type": "text/vcard"})
PY
}

if [ "$SEED" = 1 ]; then
    "$CLI" new "$WORK/bench.edb" </dev/null >/dev/null
else
    "$CLI" sample "$WORK/bench.edb" "$N" >/dev/null
fi
uptime
printf 'persons %s%s\nkind\twall_s\tcli_cpu_s\tserver_cpu_s\tsummary\n' "$N" \
    "$([ "$SEED" = 1 ] && echo ' (seeded on the server)')"
timed_sync first
EDITS="2 3 4 5 6"
if [ "$SEED" = 1 ]; then
    # The first five persons the sync brought down, so the local edits touch synced cards.
    EDITS=$("$CLI" tree "$WORK/bench.edb" | awk '
        found && NF >= 4 { print $1; if (++n == 5) exit }
        $4 == "同步新增" { found = 1 }' | tr '\n' ' ')
    [ -n "$EDITS" ] || { echo "no synced persons in the tree" >&2; exit 1; }
fi
r=1
while [ "$r" -le "$REPEATS" ]; do
    timed_sync unchanged
    r=$((r + 1))
done
r=1
while [ "$r" -le "$REPEATS" ]; do
    for i in $EDITS; do
        "$CLI" set "$WORK/bench.edb" "$i" 移动电话1 "1380$r$i" >/dev/null
    done
    server_edits "$r"
    timed_sync changed10
    r=$((r + 1))
done
uptime
