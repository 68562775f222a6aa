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

rank() {
    case "$1" in
        platform) echo 0 ;;
        store) echo 1 ;;
        ui) echo 2 ;;
        tree) echo 3 ;;
        editor) echo 4 ;;
        planning | customers | reminders | search | mail | exchange | printing | reference) echo 5 ;;
        sync) echo 6 ;;
        app) echo 7 ;;
        bench) echo 8 ;;
        *) echo -1 ;;
    esac
}

allowed() { # folder of the including file, folder of the included file
    local from=$1 to=$2
    [ "$from" = "$to" ] && return 0
    case "$from" in
        cli) [ "$(rank "$to")" -ge 0 ] && [ "$(rank "$to")" -ne 2 ] && [ "$to" != app ] && return 0 ;;
        bench) [ "$to" = cli ] && return 0 ;; # the sample database and the raw scan it measures against
        sync) [ "$to" = ui ] && return 1 ;;
    esac
    local a b
    a=$(rank "$from")
    b=$(rank "$to")
    [ "$a" -ge 0 ] && [ "$b" -ge 0 ] && [ "$b" -lt "$a" ]
}

status=0
while IFS= read -r -d '' file; do
    from=${file#./}
    from=${from%%/*}
    while IFS= read -r line; do
        number=${line%%:*}
        to=$(sed -E 's/^[0-9]+:#include "([^/"]+)\/.*/\1/' <<<"$line")
        [ -d "$to" ] || continue
        if ! allowed "$from" "$to"; then
            echo "src/${file#./}:$number: $from must not include $to (layers point down only)" >&2
            status=1
        fi
    done < <(grep -n -E '^#include "[^/"]+/' "$file" || true)
done < <(find . -type f \( -name '*.h' -o -name '*.cpp' -o -name '*.inc' \) -print0)
exit $status
