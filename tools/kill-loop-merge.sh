#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Kills quelmora-cli at random moments of merge (persons of an encrypted sample database made
# one) and copy-to (a branch of the encrypted database pasted into a plain one), then checks
# after every run that both databases open, their trees are sound and each holds exactly the old
# or the new state; at the end no file but the plain target may hold a planted name in the clear.
#   tools/kill-loop-merge.sh [RUNS=200] [PERSONS=2000] [CLI=build/src/cli/quelmora-cli]
set -uo pipefail
runs=${1:-200}
persons=${2:-2000}
cli=$(realpath "${3:-build/src/cli/quelmora-cli}")
work=$(mktemp -d)
export QUELMORA_HOME="$work/home"
mkdir -p "$QUELMORA_HOME" "$work/ref"
trap 'rm -rf "$work"' EXIT
a="$work/甲.edb" # encrypted
b="$work/乙.edb" # plain
pw="$work/pw"
printf '口令' >"$pw"
marker="标记$(od -An -N6 -tx1 /dev/urandom | tr -d ' \n')"

"$cli" sample "$a" "$persons" --password-file "$pw" >/dev/null || exit 1
"$cli" sample "$b" 200 >/dev/null || exit 1
"$cli" rename "$a" 2 "$marker" --password-file "$pw" || exit 1
state() {
    "$cli" tree "$1/甲.edb" --password-file "$pw" && echo "----" && "$cli" tree "$1/乙.edb"
}
groups=$((persons / 100))

bad=0
killed=0
for ((i = 1; i <= runs; i++)); do
    # Person numbers of the sample: group k is 2 + 101k, its persons follow it.
    k=$((RANDOM % groups))
    n1=$((3 + 101 * k + RANDOM % 100))
    n2=$((3 + 101 * k + RANDOM % 100))
    n3=$((3 + 101 * ((k + 1) % groups) + RANDOM % 100))
    modes=(before after child)
    case $((RANDOM % 3)) in
    0) cmd=(merge @A "$n1" "$n2" --password-file "$pw") ;;
    1) cmd=(merge @A "$n1" "$n2" "$n3" --password-file "$pw") ;;
    2) cmd=(copy-to @A $((1 + RANDOM % 5)) @B $((RANDOM % 4)) "${modes[RANDOM % 3]}"
        --password-file "$pw") ;;
    esac
    before=$(state "$work") || { echo "run $i: does not open before"; bad=$((bad + 1)); break; }
    # The state the command leads to, on copies it runs to its end on.
    refcmd=("${cmd[@]//@A/$work/ref/甲.edb}")
    refcmd=("${refcmd[@]//@B/$work/ref/乙.edb}")
    cp "$a" "${a%.edb}.edt" "$b" "${b%.edb}.edt" "$work/ref/"
    "$cli" "${refcmd[@]}" >/dev/null 2>&1
    after=$(state "$work/ref")
    run=("${cmd[@]//@A/$a}")
    run=("${run[@]//@B/$b}")
    "$cli" "${run[@]}" >/dev/null 2>&1 &
    pid=$!
    sleep "0.$(printf '%03d' $((RANDOM % 500)))"
    kill -9 "$pid" 2>/dev/null && killed=$((killed + 1))
    wait "$pid" 2>/dev/null
    now=$(state "$work") || { echo "run $i (${cmd[0]}): does not open after the kill"; bad=$((bad + 1)); continue; }
    if [ "$now" != "$before" ] && [ "$now" != "$after" ]; then
        echo "run $i (${cmd[*]}): neither the old nor the new state"
        bad=$((bad + 1))
    fi
done

# The plain target and its reference copy may hold the name (it was pasted there); nothing else.
plain=$(python3 "$(dirname "$0")/plaintext-files.py" "$marker" --allow "$b" --allow "${b%.edb}.edt" \
    --allow-folder "$work/ref" "$work" /tmp /var/tmp)
echo "runs=$runs killed=$killed unsound=$bad plaintext_files=$plain"
[ "$bad" = 0 ] && [ "$plain" = 0 ]
