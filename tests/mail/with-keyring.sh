#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a command inside a private D-Bus session with an unlocked GNOME keyring of its own.
exec dbus-run-session -- sh -c '
    HOME=$(mktemp -d) XDG_RUNTIME_DIR=$(mktemp -d)
    export HOME XDG_RUNTIME_DIR
    chmod 700 "$XDG_RUNTIME_DIR"
    eval "$(printf test | gnome-keyring-daemon --unlock --components=secrets)"
    export GNOME_KEYRING_CONTROL
    "$@"
    status=$?
    rm -rf "$HOME" "$XDG_RUNTIME_DIR"
    exit $status' sh "$@"
