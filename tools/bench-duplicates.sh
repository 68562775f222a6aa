#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A sample database of PERSONS persons, then an address book of DUPLICATES of them imported as
# the program imports one (the names written with blanks and full-width letters, mobile numbers
# with +86 or 0086, e-mail addresses in upper case), then quelmora-cli duplicates: prints how
# long the search took and checks that every planted person is found together with its original.
#   tools/bench-duplicates.sh [PERSONS=10000] [DUPLICATES=500] [CLI=build/src/cli/quelmora-cli]
set -uo pipefail
persons=${1:-10000}
planted=${2:-500}
cli=$(realpath "${3:-build/src/cli/quelmora-cli}")
work=$(mktemp -d)
export QUELMORA_HOME="$work/home"
mkdir -p "$QUELMORA_HOME"
trap 'rm -rf "$work"' EXIT
db="$work/样本.edb"

"$cli" sample "$db" "$persons" >/dev/null || exit 1
# The originals, one per line: 项目编号, 姓名, 移动电话1, 个人电邮1.
"$cli" dump "$db" | /usr/bin/python3 -c '
import sys
for line in sys.stdin:
    f = dict(p.split("=", 1) for p in line.rstrip("\n").split("\t"))
    if f["图片索引"] in ("0", "2") and f["项目名称"] != "我":
        print(f["项目编号"], f["姓名"], f["移动电话1"], f["个人电邮1"], sep="\t")
' >"$work/originals"
/usr/bin/python3 - "$work/originals" "$planted" "$work/book.csv" "$work/planted" <<'PY'
import csv, sys
rows = [l.rstrip("\n").split("\t") for l in open(sys.argv[1], encoding="utf-8")]
count = int(sys.argv[2])
step = max(1, len(rows) // count)
chosen = rows[::step][:count]
full = {c: chr(ord(c) + 0xFEE0) for c in "0123456789"}
with open(sys.argv[3], "w", encoding="utf-8", newline="") as out, open(sys.argv[4], "w") as keys:
    w = csv.writer(out)
    w.writerow(["姓名", "手机", "电子邮件"])
    for k, (number, name, mobile, mail) in enumerate(chosen):
        kind = k % 4
        if kind == 0:   # the same name with a full-width blank in it
            row = [name[0] + "\u3000" + name[1:], "", ""]
        elif kind == 1:  # another name, the mobile number with +86 and blanks
            row = ["另名%d" % k, "+86 " + mobile[:3] + " " + mobile[3:7] + " " + mobile[7:], ""]
        elif kind == 2:  # another name, the mobile number with 0086 in full-width digits
            row = ["别名%d" % k, "".join(full[c] for c in "0086" + mobile), ""]
        else:            # another name, the e-mail address in upper case
            row = ["外号%d" % k, "", mail.upper()]
        w.writerow(row)
        keys.write(number + "\n")
PY
"$cli" import-csv "$db" "$work/book.csv" >/dev/null || exit 1
start=$(date +%s%N)
"$cli" duplicates "$db" --timing >"$work/found" 2>"$work/timing" || exit 1
end=$(date +%s%N)
# Every planted original stands in a group with a person of the imported book (numbers above
# every original).
/usr/bin/python3 - "$work/found" "$work/planted" "$work/originals" <<'PY'
import sys
groups = {}
for line in open(sys.argv[1], encoding="utf-8"):
    g, number, name, reason = line.rstrip("\n").split("\t")
    groups.setdefault(g, []).append(int(number))
top = max(int(l.split("\t")[0]) for l in open(sys.argv[3], encoding="utf-8"))
group_of = {n: g for g, ns in groups.items() for n in ns}
missed = [n for n in map(int, open(sys.argv[2])) if n not in group_of
          or not any(m > top for m in groups[group_of[n]])]
print("groups=%d planted=%d missed=%d" % (len(groups), sum(1 for _ in open(sys.argv[2])), len(missed)))
sys.exit(1 if missed else 0)
PY
ok=$?
echo "persons=$persons search=$(cat "$work/timing") whole_command_ms=$(((end - start) / 1000000))"
exit $ok
