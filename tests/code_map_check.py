#!/usr/bin/env python3
"""docs/code-map.md against the tree: every source file and every folder that
holds one is named there, and everything it names exists.

A source file is a file of the program's folders, of tests/, bench/, fuzz/
(not its seed corpus), scripts/ or resources/ whose name ends in .cpp, .h,
.c, .py, .sh, .rc or .in, or a file of scripts/ without an extension (the
commands); CMakeLists.txt and README files are not. A file is named when a
path in backticks matches it: the path itself (`mainwindow/formmein.cpp`), or
a pattern with * (`watch/FullScreen.*`, `tests/wine/*_test.cpp`). A
folder is named as `folder/`. Bare file names (`formmein_menu.cpp`) do not
count: a reader cannot tell the folder.

Usage: code_map_check.py ROOT
"""
import fnmatch
import os
import re
import subprocess
import sys

PROGRAM = ["app", "clockface", "correction", "info", "mainwindow", "placement", "settings", "texts",
           "timesync", "tray", "watch", "win32"]
OTHERS = ["tests", "bench", "fuzz", "scripts", "resources"]
EXTENSIONS = (".cpp", ".h", ".c", ".py", ".sh", ".rc", ".in")
NOT_SOURCE = {"CMakeLists.txt", "README.md"}


def tree_files(root):
    try:
        out = subprocess.run(
            ["git", "-C", root, "ls-files", "--cached", "--others", "--exclude-standard"],
            check=True, capture_output=True, text=True).stdout
        files = [f for f in out.splitlines() if os.path.isfile(os.path.join(root, f))]
    except (OSError, subprocess.CalledProcessError):
        files = []
        for top in PROGRAM + OTHERS:
            for folder, _, names in os.walk(os.path.join(root, top)):
                files += [os.path.relpath(os.path.join(folder, n), root) for n in names]
    return sorted(f.replace(os.sep, "/") for f in files)


def is_source(path):
    parts = path.split("/")
    name = parts[-1]
    if parts[0] not in PROGRAM + OTHERS or len(parts) < 2 or name in NOT_SOURCE:
        return False
    if parts[0] == "fuzz" and len(parts) > 2 and parts[1] == "corpus":
        return False
    if parts[0] == "scripts" and "." not in name:
        return True
    return name.endswith(EXTENSIONS)


def named_paths(text):
    """The paths and patterns in backticks that name files or folders."""
    found = set()
    for token in re.findall(r"`([^`\s]+)`", text):
        if not re.fullmatch(r"[A-Za-z0-9_.*/-]+", token) or "/" not in token:
            continue
        if token.split("/")[0] not in PROGRAM + OTHERS:
            continue
        found.add(token)
    return found


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else "."
    with open(os.path.join(root, "docs", "code-map.md"), encoding="utf-8") as f:
        named = named_paths(f.read())
    files = tree_files(root)
    sources = [f for f in files if is_source(f)]
    folders = sorted({f.rsplit("/", 1)[0] + "/" for f in sources})
    every_folder = {p + "/" for f in files for p in (f.rsplit("/", 1)[0],) if "/" in f}
    every_folder |= {"/".join(f.split("/")[:i]) + "/" for f in files for i in range(1, f.count("/") + 1)}

    patterns = [n for n in named if not n.endswith("/")]
    failed = False
    for source in sources:
        if not any(fnmatch.fnmatchcase(source, p) for p in patterns):
            print(f"not in docs/code-map.md: {source}")
            failed = True
    for folder in folders:
        if folder not in named:
            print(f"folder not in docs/code-map.md: `{folder}`")
            failed = True
    for name in sorted(named):
        if name.endswith("/"):
            exists = name in every_folder
        else:
            exists = any(fnmatch.fnmatchcase(f, name) for f in files)
        if not exists:
            print(f"docs/code-map.md names what does not exist: {name}")
            failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
