#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Refuses an #include that points up a layer. The layers, lowest first:
#   platform <- store <- ui <- tree <- editor <- feature folders <- sync <- app <- bench
# A folder includes only itself and the layers below it; feature folders do not include each
# other. The sync (CardDAV/CalDAV) uses the feature folders' logic and no widgets. The window
# benchmark drives the real main window, so it sits on top of app. The command-line tool
# sits beside app and includes no ui or app code; the benchmark may use its sample database.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../src"

# One pass: grep lists every include of a folder's header, awk judges them all.
folders=$(find . -mindepth 1 -maxdepth 1 -type d -printf '%f\n')
status=0
find . -type f \( -name '*.h' -o -name '*.cpp' -o -name '*.inc' \) -print0 |
    { xargs -0 grep -n -H -E '^#include "[^/"]+/' || true; } |
    awk -v folders="$folders" '
    function rank(f) {
        if (f == "platform") return 0
        if (f == "store") return 1
        if (f == "ui") return 2
        if (f == "tree") return 3
        if (f == "editor") return 4
        if (f ~ /^(planning|customers|reminders|search|mail|exchange|printing|reference)$/) return 5
        if (f == "sync") return 6
        if (f == "app") return 7
        if (f == "bench") return 8
        return -1
    }
    function allowed(from, to) {
        if (from == to) return 1
        if (from == "cli" && rank(to) >= 0 && rank(to) != 2 && to != "app") return 1
        if (from == "bench" && to == "cli") return 1 # the sample database and the raw scan it measures against
        if (from == "sync" && to == "ui") return 0
        return rank(from) >= 0 && rank(to) >= 0 && rank(to) < rank(from)
    }
    BEGIN {
        n = split(folders, list, "\n")
        for (i = 1; i <= n; i++) folder[list[i]] = 1
        status = 0
    }
    {
        # ./FOLDER/FILE:LINE:#include "TO/..."
        file = $0; sub(/:[0-9]+:#include .*/, "", file)
        rest = substr($0, length(file) + 2)
        number = rest; sub(/:.*/, "", number)
        to = rest; sub(/^[0-9]+:#include "/, "", to); sub(/\/.*/, "", to)
        if (!(to in folder)) next
        from = substr(file, 3); sub(/\/.*/, "", from)
        if (!allowed(from, to)) {
            printf "src/%s:%s: %s must not include %s (layers point down only)\n", substr(file, 3), number, from, to > "/dev/stderr"
            status = 1
        }
    }
    END { exit status }' || status=$?
exit $status
