#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Times `quelmora-cli sync` against Debian's Radicale on 127.0.0.1 with N sample persons:
# the first sync, syncs with nothing changed, and syncs with 10 changes (5 edited here, 5 on
# the server). Per sync: wall time, the CLI's own CPU (user+sys) and the server's CPU.
# Usage: tools/bench-sync.sh N [REPEATS] [BUILD_DIR]   (not part of ctest)
set -eu
N=${1:?usage: bench-sync.sh N [REPEATS] [BUILD_DIR]}
REPEATS=${2:-3}
CLI=$(realpath "${3:-build}")/src/cli/quelmora-cli
WORK=$(mktemp -d)
export QUELMORA_HOME="$WORK/home"
mkdir -p "$QUELMORA_HOME"
PORT=$(/usr/bin/python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
PASSWORD=bench-Passwort-1
printf 'alice:%s\n' "$PASSWORD" >"$WORK/users"
printf '%s\n' "$PASSWORD" >"$WORK/password"
cat >"$WORK/config" <<CONF
[server]
hosts = 127.0.0.1:$PORT
[auth]
type = htpasswd
htpasswd_filename = $WORK/users
htpasswd_encryption = plain
delay = 0
[storage]
filesystem_folder = $WORK/collections
[rights]
type = owner_only
[web]
type = none
[logging]
level = warning
CONF
/usr/bin/python3 -m radicale --config "$WORK/config" 2>"$WORK/radicale.log" &
SERVER=$!
trap 'kill $SERVER 2>/dev/null; rm -rf "$WORK"' EXIT INT TERM
URL="http://127.0.0.1:$PORT/alice/book/"

/usr/bin/python3 - "$URL" "$PASSWORD" mkcol <<'PY'
import base64, sys, time, urllib.request
url, password = sys.argv[1], sys.argv[2]
auth = "Basic " + base64.b64encode(f"alice:{password}".encode()).decode()
body = (b'<?xml version="1.0"?><d:mkcol xmlns:d="DAV:" xmlns:c="urn:ietf:params:xml:ns:carddav">'
        b"<d:set><d:prop><d:resourcetype><d:collection/><c:addressbook/></d:resourcetype>"
        b"</d:prop></d:set></d:mkcol>")
for _ in range(100):
    try:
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

"$CLI" sample "$WORK/bench.edb" "$N" >/dev/null
uptime
printf 'persons %s\nkind\twall_s\tcli_cpu_s\tserver_cpu_s\tsummary\n' "$N"
timed_sync first
r=1
while [ "$r" -le "$REPEATS" ]; do
    timed_sync unchanged
    r=$((r + 1))
done
r=1
while [ "$r" -le "$REPEATS" ]; do
    for i in 2 3 4 5 6; do
        "$CLI" set "$WORK/bench.edb" "$i" 移动电话1 "1380$r$i" >/dev/null
    done
    server_edits "$r"
    timed_sync changed10
    r=$((r + 1))
done
uptime
