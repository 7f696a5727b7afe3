#!/usr/bin/env python3
"""The folders are the layers: a file includes only its own folder's files and
those of layers below its own, and a build target links only targets of its
own folder and of layers below. Layers of one rank know nothing of each
other. A new folder gets its rank here, after reading docs/code-map.md.

Usage: layers_check.py ROOT
"""
import os
import re
import sys

# Lower first. resources/ holds the resource script and the headers it shares
# (it names the main icon of win32/).
RANKS = {
    "texts": 0,
    "clockface": 1,
    "win32": 2,
    "placement": 3,
    "resources": 3,
    "watch": 4,
    "timesync": 5,
    "settings": 5,
    "tray": 5,
    "info": 5,
    "correction": 6,
    "mainwindow": 7,
    "app": 8,
}


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else "."
    failed = False
    targets = {}  # vesper_* target -> folder
    links = []  # (folder, target, dependency)
    for folder in RANKS:
        path = os.path.join(root, folder)
        if not os.path.isdir(path):
            print(f"layers_check.py ranks a folder that does not exist: {folder}/")
            failed = True
            continue
        for name in sorted(os.listdir(path)):
            file = os.path.join(path, name)
            if not os.path.isfile(file):
                continue
            with open(file, encoding="utf-8", errors="replace") as f:
                text = f.read()
            if name == "CMakeLists.txt":
                for t in re.findall(r"add_library\(\s*(vesper_\w+)", text):
                    targets[t] = folder
                for t, deps in re.findall(r"target_link_libraries\(\s*(\w+)([^)]*)\)", text):
                    for d in re.findall(r"\bvesper_\w+", deps):
                        links.append((folder, t, d))
                continue
            for included in re.findall(r'^\s*#\s*include\s+"([a-z0-9_]+)/', text, re.M):
                if included == folder:
                    continue
                if included not in RANKS:
                    print(f"{folder}/{name} includes from {included}/, which has no layer")
                    failed = True
                elif RANKS[included] >= RANKS[folder]:
                    print(f"{folder}/{name} includes from {included}/: not a layer below {folder}/")
                    failed = True
    for folder, target, dep in links:
        if dep not in targets:
            print(f"{folder}/CMakeLists.txt: {target} links {dep}, made in no ranked folder")
            failed = True
        elif targets[dep] != folder and RANKS[targets[dep]] >= RANKS[folder]:
            print(f"{folder}/CMakeLists.txt: {target} links {dep} of {targets[dep]}/: not a layer below")
            failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
