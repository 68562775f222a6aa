#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Kills the real main window (offscreen) at random moments of an add, a paste, a record save,
# a plan added and an import on an encrypted sample database, then checks after every run that the
# database opens, its tree is sound and it holds exactly the old or the new state. What the
# window writes on its own while it works (opened branches and their icons) is left out of
# the comparison.
#   tools/kill-loop-window.sh [RUNS=100] [PERSONS=300] [BUILD=build]
set -uo pipefail
runs=${1:-100}
persons=${2:-300}
build=$(realpath "${3:-build}")
cli="$build/src/cli/quelmora-cli"
edit="$build/src/bench/quelmora-window-edit"
work=$(mktemp -d)
export QUELMORA_HOME="$work/home" QT_QPA_PLATFORM=offscreen
mkdir -p "$QUELMORA_HOME"
trap 'rm -rf "$work"' EXIT
db="$work/窗.edb"
pw="$work/pw"
printf '口令' >"$pw"
csv="$work/通讯簿.csv"
printf '\xEF\xBB\xBF"名","姓","电子邮件地址"\r\n"明","李","l@x.cn"\r\n"芳","王","w@x.cn"\r\n' >"$csv"

"$cli" sample "$db" "$persons" --password-file "$pw" >/dev/null || exit 1
state() {
    "$cli" tree "$1" --password-file "$pw" >/dev/null || return 1
    "$cli" dump "$1" --password-file "$pw" |
        sed -E 's/(^|\t)(展开项目|图片索引|选中图片索引)=[^\t]*//g'
}

bad=0
killed=0
for ((i = 1; i <= runs; i++)); do
    actions=(add paste save plan import)
    action=${actions[$((RANDOM % 5))]}
    before=$(state "$db") || { echo "run $i: does not open before"; bad=$((bad + 1)); break; }
    # The state the edit leads to, on a copy it runs to its end on.
    cp "$db" "$work/ref.edb" && cp "${db%.edb}.edt" "$work/ref.edt"
    "$edit" "$work/ref.edb" "$pw" "$action" "名$i" "$csv" >/dev/null 2>&1 ||
        echo "run $i ($action): the edit did not complete on the copy"
    after=$(state "$work/ref.edb")
    "$edit" "$db" "$pw" "$action" "名$i" "$csv" >/dev/null 2>&1 &
    pid=$!
    sleep "$((RANDOM % 2)).$(printf '%03d' $((RANDOM % 1000)))"
    kill -9 "$pid" 2>/dev/null && killed=$((killed + 1))
    wait "$pid" 2>/dev/null
    now=$(state "$db") || { echo "run $i ($action): does not open after the kill"; bad=$((bad + 1)); continue; }
    if [ "$now" != "$before" ] && [ "$now" != "$after" ]; then
        echo "run $i ($action): neither the old nor the new state"
        bad=$((bad + 1))
    fi
done
echo "runs=$runs killed=$killed unsound=$bad"
[ "$bad" = 0 ]
