#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Kills `quelmora-cli sync` against Debian's Radicale on 127.0.0.1 at random moments of a first
# sync (a database that never synced, a new address book), of an incremental sync (changes on
# both sides: a person added and one edited here, a card added, one edited and one deleted on
# the server) and of a password change with a state present. After every kill: the state pair
# is never in the clear, the database opens under the old or the new password, the next sync
# succeeds, and every person is there once on each side, the same persons on both.
#   tools/kill-loop-sync.sh [RUNS=200] [PERSONS=30] [CLI=build/src/cli/quelmora-cli]
set -uo pipefail
runs=${1:-200}
persons=${2:-30}
cli=$(realpath "${3:-build/src/cli/quelmora-cli}")
work=$(mktemp -d)
export QUELMORA_HOME="$work/home"
mkdir -p "$QUELMORA_HOME"
port=$(/usr/bin/python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
secret=kill-Passwort-1
printf '%s\n' "$secret" >"$work/server-password"
. "$(dirname "${BASH_SOURCE[0]}")"/radicale-config.sh
radicale_config "$work" "$port" "$secret"
/usr/bin/python3 -m radicale --config "$work/config" 2>"$work/radicale.log" &
server=$!
trap 'kill $server 2>/dev/null; wait $server 2>/dev/null; rm -rf "$work"' EXIT
trap 'exit 1' INT TERM
base="http://127.0.0.1:$port/alice"

# The server side: make a book, list its persons, change its cards.
cat >"$work/dav.py" <<'PY'
import base64, re, sys, urllib.parse, urllib.request, uuid, time
import xml.etree.ElementTree as ET
url, password, command = sys.argv[1], sys.argv[2], sys.argv[3]
auth = {"Authorization": "Basic " + base64.b64encode(f"alice:{password}".encode()).decode()}
def call(method, href, body=None, headers=None):
    req = urllib.request.Request(urllib.parse.urljoin(url, href), data=body, method=method,
                                 headers={**auth, **(headers or {})})
    with urllib.request.urlopen(req) as r:
        return r.headers, r.read()
def hrefs():
    _, xml = call("PROPFIND", url, b'<d:propfind xmlns:d="DAV:"><d:prop><d:getetag/></d:prop>'
                  b"</d:propfind>", {"Depth": "1"})
    return sorted(h.text for h in ET.fromstring(xml).iter("{DAV:}href") if h.text.endswith(".vcf"))
def fn(card):
    m = re.search(rb"^FN:([^\r\n]*)", card, re.M)
    return m.group(1).decode() if m else ""
if command == "mkcol":
    body = (b'<?xml version="1.0"?><d:mkcol xmlns:d="DAV:" '
            b'xmlns:c="urn:ietf:params:xml:ns:carddav"><d:set><d:prop><d:resourcetype>'
            b"<d:collection/><c:addressbook/></d:resourcetype></d:prop></d:set></d:mkcol>")
    for _ in range(100):
        try:
            call("MKCOL", url, body)
            break
        except OSError:
            time.sleep(0.1)
elif command == "names":  # the persons on the server, one name a line
    for h in hrefs():
        name = fn(call("GET", h)[1])
        if name:
            print(name)
elif command == "change":  # one card added, one edited, one deleted
    tag = sys.argv[4]
    all_ = hrefs()
    uid = str(uuid.uuid4())
    call("PUT", url + uid + ".vcf",
         f"BEGIN:VCARD\r\nVERSION:3.0\r\nUID:{uid}\r\nFN:服务器{tag}\r\nN:服务器{tag};;;;\r\n"
         f"TEL;TYPE=CELL:1380000{tag}\r\nEND:VCARD\r\n".encode(),
         {"If-None-Match": "*", "Content-Type": "text/vcard"})
    if len(all_) > 2:
        headers, card = call("GET", all_[0])
        card = re.sub(rb"^(TEL[^:\r\n]*:)[^\r\n]*", rb"\g<1>1391" + tag.encode(), card,
                      count=1, flags=re.M)
        call("PUT", all_[0], card, {"If-Match": headers["ETag"], "Content-Type": "text/vcard"})
    if len(all_) > 20:
        headers, _ = call("GET", all_[-1])
        call("DELETE", all_[-1], None, {"If-Match": headers["ETag"]})
PY
dav() { /usr/bin/python3 "$work/dav.py" "$1" "$secret" "${@:2}"; }

printf '旧口令' >"$work/pw-a"
printf '新口令' >"$work/pw-b"
"$cli" sample "$work/template.edb" "$persons" --password-file "$work/pw-a" >/dev/null || exit 1

# The persons of a database, one name a line (groups and 我 carry no name on their cards).
local_names() {
    "$cli" export-vcard "$1" "$work/local.vcf" --scope 0-1000000 --password-file "$2" \
        >/dev/null 2>&1 || return 1
    tr -d '\r' <"$work/local.vcf" | sed -n 's/^FN://p' | grep -v '^$'
}
# The password the database opens with now.
current_password() {
    for pw in "$work/pw-a" "$work/pw-b"; do
        "$cli" tree "$1" --password-file "$pw" >/dev/null 2>&1 && { echo "$pw"; return 0; }
    done
    return 1
}
sync_command() { # database, book url, database password: the command in `command`
    command=("$cli" sync "$1" --url "$2" --user alice --password-file "$work/server-password"
        --db-password-file "$3")
}
sync_db() {
    sync_command "$@"
    "${command[@]}"
}
# Kills the command at a random moment within `window` milliseconds.
killed=0
run_killed() {
    local window=$1
    shift
    "$@" >/dev/null 2>&1 &
    local pid=$!
    local ms=$((RANDOM % window))
    sleep "$((ms / 1000)).$(printf '%03d' $((ms % 1000)))"
    if kill -9 "$pid" 2>/dev/null; then
        killed=$((killed + 1))
        cut[kind]=$((cut[kind] + 1))
    fi
    wait "$pid" 2>/dev/null
}
# How long a command takes, in milliseconds (at least 1).
duration() {
    local start end
    start=$(date +%s%N)
    "$@" >/dev/null 2>&1
    end=$(date +%s%N)
    echo $(((end - start) / 1000000 + 1))
}

bad=0
rebuilt=0
check() { # database, book url, label
    local db=$1 url=$2 label=$3 pw
    local state="${db%.edb}-同步.edb"
    if [ -f "$state" ] && head -c 16 "$state" | cmp -s - <(printf 'SQLite format 3\0'); then
        echo "$label: the sync state is in the clear"
        bad=$((bad + 1))
    fi
    pw=$(current_password "$db") || { echo "$label: the database opens with neither password: $("$cli" tree "$db" --password-file "$work/pw-a" 2>&1 | tail -1)"; bad=$((bad + 1)); return; }
    if ! sync_db "$db" "$url" "$pw" >"$work/out" 2>"$work/err"; then
        echo "$label: the next sync fails: $(cat "$work/err")"
        bad=$((bad + 1))
        return
    fi
    local here there
    here=$(local_names "$db" "$pw" | sort) || { echo "$label: no export"; bad=$((bad + 1)); return; }
    there=$(dav "$url" names | sort)
    if [ -n "$(printf '%s\n' "$here" | uniq -d)" ] || [ -n "$(printf '%s\n' "$there" | uniq -d)" ]; then
        echo "$label: a person twice ($(printf '%s\n' "$here" "$there" | uniq -d | head -3 | tr '\n' ' '))"
        bad=$((bad + 1))
    elif [ "$here" != "$there" ]; then
        echo "$label: the two sides differ: $(diff <(echo "$here") <(echo "$there") | grep '^[<>]' | head -4 | tr '\n' ' ')"
        bad=$((bad + 1))
    fi
    rebuilt=$((rebuilt + $(grep -c '^同步状态已重建' "$work/out")))
}

# The database that keeps syncing with one book, and how long its syncs take.
main="$work/常.edb"
cp "$work/template.edb" "$main" && cp "$work/template.edt" "${main%.edb}.edt"
dav "$base/main/" mkcol
first_ms=$(duration sync_db "$main" "$base/main/" "$work/pw-a")
dav "$base/main/" change 0
sync_ms=$(duration sync_db "$main" "$base/main/" "$work/pw-a")
pw_ms=$(duration "$cli" password "$main" --password-file "$work/pw-a" --new-password-file "$work/pw-b")
"$cli" password "$main" --password-file "$work/pw-b" --new-password-file "$work/pw-a" >/dev/null
check "$main" "$base/main/" "setup"
echo "first sync ${first_ms} ms, incremental ${sync_ms} ms, password change ${pw_ms} ms"

counts=(0 0 0)
cut=(0 0 0)
for ((i = 1; i <= runs; i++)); do
    kind=$((i % 3))
    counts[kind]=$((counts[kind] + 1))
    case $kind in
    0) # a first sync: a database that never synced, a new book
        db="$work/新$i.edb"
        cp "$work/template.edb" "$db" && cp "$work/template.edt" "${db%.edb}.edt"
        dav "$base/b$i/" mkcol
        sync_command "$db" "$base/b$i/" "$work/pw-a"
        run_killed "$first_ms" "${command[@]}"
        check "$db" "$base/b$i/" "run $i (first sync)"
        rm -f "$work/新$i".* "$work/新$i-同步".*
        ;;
    1) # an incremental sync with changes on both sides
        pw=$(current_password "$main")
        "$cli" add "$main" 0 male "本机$i" --password-file "$pw" >/dev/null
        at=$("$cli" tree "$main" --password-file "$pw" | awk -v n="本机$i" '$NF == n { print $1 }')
        [ -n "$at" ] && "$cli" set "$main" "$at" 姓名 "本机$i" --password-file "$pw" >/dev/null
        "$cli" set "$main" $((3 + RANDOM % 10)) 移动电话1 "1370000$i" --password-file "$pw" >/dev/null 2>&1
        dav "$base/main/" change "$i"
        sync_command "$main" "$base/main/" "$pw"
        run_killed $((sync_ms + sync_ms / 4)) "${command[@]}"
        check "$main" "$base/main/" "run $i (incremental sync)"
        ;;
    2) # a password change with a state present
        pw=$(current_password "$main")
        other="$work/pw-a"
        [ "$pw" = "$work/pw-a" ] && other="$work/pw-b"
        run_killed "$pw_ms" "$cli" password "$main" --password-file "$pw" \
            --new-password-file "$other"
        check "$main" "$base/main/" "run $i (password change)"
        ;;
    esac
done
echo "runs $runs (first sync ${counts[0]}, incremental ${counts[1]}, password ${counts[2]}), killed $killed (${cut[0]}, ${cut[1]}, ${cut[2]}), states rebuilt $rebuilt, unsound $bad"
[ "$bad" = 0 ]
