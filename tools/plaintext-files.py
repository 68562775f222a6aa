#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
# Counts the files under the given folders that hold MARKER in the clear (UTF-8, UTF-16LE,
# GB18030), naming each on standard error.
#   plaintext-files.py MARKER [--allow PATH]... [--allow-folder DIR]... FOLDER...
import os
import stat
import sys

args = sys.argv[1:]
marker = args.pop(0)
allowed, allowed_folders, tops = set(), set(), []
while args:
    arg = args.pop(0)
    if arg == "--allow":
        allowed.add(args.pop(0))
    elif arg == "--allow-folder":
        allowed_folders.add(args.pop(0))
    else:
        tops.append(arg)
needles = [marker.encode(e) for e in ("utf-8", "utf-16-le", "gb18030")]
found = 0
for top in tops:
    for root, dirs, files in os.walk(top):
        for name in files:
            path = os.path.join(root, name)
            if path in allowed or root in allowed_folders:
                continue
            try:
                # Regular files only: opening a pipe left by a killed run would block.
                if not stat.S_ISREG(os.lstat(path).st_mode) or os.path.getsize(path) > 64 << 20:
                    continue
                with open(path, "rb") as f:
                    data = f.read()
            except OSError:
                continue
            if any(n in data for n in needles):
                print("plaintext in", path, file=sys.stderr)
                found += 1
print(found)
