#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Kills quelmora-cli at random moments of add, rename, delete and cut-paste on an encrypted
# sample database, and runs two writers at once, then checks after every run that the database
# opens, its tree is sound and it holds exactly the old or the new state; then kills it while it
# upgrades a copy written in the first table layout, which must open afterwards with the same
# tree; at the end no file under the program folder or the temporary folders may hold a planted
# name in the clear.
#   tools/kill-loop.sh [RUNS=300] [PERSONS=2000] [CLI=build/src/cli/quelmora-cli]
#                      [FORMAT_ONE=build/tests/store/store_format_one]
set -uo pipefail
runs=${1:-300}
persons=${2:-2000}
cli=$(realpath "${3:-build/src/cli/quelmora-cli}")
formatone=$(realpath "${4:-build/tests/store/store_format_one}")
work=$(mktemp -d)
export QUELMORA_HOME="$work/home"
mkdir -p "$QUELMORA_HOME"
trap 'rm -rf "$work"' EXIT
db="$work/死.edb"
pw="$work/pw"
printf '口令' >"$pw"
# Made at run time, so that no file (this script included) holds it but the database.
marker="标记$(od -An -N6 -tx1 /dev/urandom | tr -d ' \n')"

"$cli" sample "$db" "$persons" --password-file "$pw" >/dev/null || exit 1
"$cli" rename "$db" 2 "$marker" --password-file "$pw" || exit 1
tree() { "$cli" tree "$1" --password-file "$pw"; }

count=$(tree "$db" | wc -l)
bad=0
killed=0
for ((i = 1; i <= runs; i++)); do
    case $((RANDOM % 4)) in
    0) cmd=(add "$db" $((RANDOM % 20)) male "新$i") ;;
    1) cmd=(rename "$db" $((1 + RANDOM % (count - 1))) "名$i") ;;
    2) cmd=(delete "$db" $((3 + RANDOM % (count - 3)))) ;;
    3) cmd=(cut-paste "$db" $((1 + RANDOM % 5)) $((RANDOM % 3)) after) ;;
    esac
    before=$(tree "$db") || { echo "run $i: does not open before"; bad=$((bad + 1)); break; }
    # The state the command leads to, on a copy it runs to its end on.
    cp "$db" "$work/ref.edb" && cp "${db%.edb}.edt" "$work/ref.edt"
    refcmd=("${cmd[@]}")
    refcmd[1]="$work/ref.edb"
    "$cli" "${refcmd[@]}" --password-file "$pw" >/dev/null 2>&1
    after=$(tree "$work/ref.edb")
    "$cli" "${cmd[@]}" --password-file "$pw" >/dev/null 2>&1 &
    pid=$!
    sleep "0.$(printf '%03d' $((RANDOM % 400)))"
    kill -9 "$pid" 2>/dev/null && killed=$((killed + 1))
    wait "$pid" 2>/dev/null
    now=$(tree "$db") || { echo "run $i (${cmd[0]}): does not open after the kill"; bad=$((bad + 1)); continue; }
    if [ "$now" != "$before" ] && [ "$now" != "$after" ]; then
        echo "run $i (${cmd[0]}): neither the old nor the new state"
        bad=$((bad + 1))
    fi
    count=$(printf '%s\n' "$now" | wc -l)
done

# Two writers at once: every command either did its work or said it could not.
ok=0
for w in A B; do
    (for k in $(seq 1 25); do
        "$cli" add "$db" 0 male "并$w$k" --password-file "$pw" >/dev/null 2>&1 && echo "并$w$k"
    done) >"$work/writer$w" &
done
wait
final=$(tree "$db") || { echo "two writers: does not open"; bad=$((bad + 1)); }
for name in $(cat "$work/writerA" "$work/writerB"); do
    n=$(printf '%s\n' "$final" | grep -c " $name\$")
    [ "$n" = 1 ] || { echo "two writers: $name appears $n times"; bad=$((bad + 1)); }
    ok=$((ok + 1))
done

# Kills during the upgrade of a first-layout pair: the old pair until the new one is in place.
upgraded=0
reference=$(tree "$db")
cp "$db" "$work/v1.edb" && cp "${db%.edb}.edt" "$work/v1.edt"
"$formatone" "$work/v1.edb" "$(cat "$pw")" || { echo "cannot write the first layout"; exit 1; }
for ((i = 1; i <= runs / 5; i++)); do
    cp "$work/v1.edb" "$work/up.edb" && cp "$work/v1.edt" "$work/up.edt"
    "$cli" tree "$work/up.edb" --password-file "$pw" >/dev/null 2>&1 &
    pid=$!
    sleep "0.$(printf '%03d' $((RANDOM % 300)))"
    kill -9 "$pid" 2>/dev/null && upgraded=$((upgraded + 1))
    wait "$pid" 2>/dev/null
    now=$(tree "$work/up.edb") || { echo "upgrade run $i: does not open after the kill"; bad=$((bad + 1)); continue; }
    [ "$now" = "$reference" ] || { echo "upgrade run $i: another tree"; bad=$((bad + 1)); }
done

# No planted name in the clear anywhere (UTF-8, UTF-16LE, GB18030).
plain=$(python3 "$(dirname "$0")/plaintext-files.py" "$marker" "$work" /tmp /var/tmp)
echo "runs=$runs killed=$killed two_writer_successes=$ok upgrades_killed=$upgraded unsound=$bad plaintext_files=$plain"
[ "$bad" = 0 ] && [ "$plain" = 0 ]
