#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Checks the desktop files as the desktop reads them: the launcher entry and the AppStream
# description pass their validators, and the file type tells our databases (encrypted by name,
# plain by content, even renamed) from another program's SQLite file.
# Usage: check-desktop-files.sh DESKTOP-FOLDER QUELMORA-CLI
set -euo pipefail
here=$1
cli=$2
desktop-file-validate "$here/org.quelmora.Quelmora.desktop"
appstreamcli validate --no-net "$here/org.quelmora.Quelmora.metainfo.xml"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/data/mime/packages" "$work/home"
cp "$here/quelmora-mime.xml" "$work/data/mime/packages/quelmora.xml"
export XDG_DATA_HOME="$work/data" QUELMORA_HOME="$work/home"
update-mime-database "$work/data/mime"

"$cli" new "$work/plain.edb" >/dev/null
printf 'secret' | "$cli" new "$work/locked.edb" --password-file - >/dev/null
cp "$work/plain.edb" "$work/renamed.bin"
python3 -c 'import sqlite3, sys; sqlite3.connect(sys.argv[1]).execute("CREATE TABLE t(x)")' \
    "$work/other.sqlite3"

status=0
expect() { # file, type
    local found
    found=$(gio info -a standard::content-type "$1" | sed -n 's/^ *standard::content-type: //p')
    if [ "$found" != "$2" ]; then
        echo "$(basename "$1"): $found, expected $2" >&2
        status=1
    fi
}
expect "$work/plain.edb" application/x-quelmora-database
expect "$work/locked.edb" application/x-quelmora-database
expect "$work/renamed.bin" application/x-quelmora-database
expect "$work/other.sqlite3" application/vnd.sqlite3
exit $status
