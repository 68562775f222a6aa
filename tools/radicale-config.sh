# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the tools that measure against Debian's Radicale on 127.0.0.1 (not a test):
#   radicale_config FOLDER PORT PASSWORD
# writes into FOLDER the server's users file (alice, with PASSWORD) and its config, which serves
# FOLDER/collections on PORT with plain-password logins and every user on their own collections.
radicale_config() {
    printf 'alice:%s\n' "$3" >"$1/users"
    cat >"$1/config" <<CONF
[server]
hosts = 127.0.0.1:$2
[auth]
type = htpasswd
htpasswd_filename = $1/users
htpasswd_encryption = plain
delay = 0
[storage]
filesystem_folder = $1/collections
[rights]
type = owner_only
[web]
type = none
[logging]
level = warning
CONF
}
