#!/usr/bin/env python3
"""The clock's start as docs/recipes.md lists it ("The start, step by step")
against the code: the steps Tformmein::FormCreate and FinishStart call, by
name and in order, are the names of that list's items, in order.

Usage: start_steps_check.py ROOT
"""
import os
import re
import sys


def body(text, function):
    start = text.index(f"void Tformmein::{function}() {{")
    end = text.index("\n}\n", start)
    return text[start:end]


def calls(code):
    names = []
    for line in code.splitlines()[1:]:
        line = line.strip()
        if line.startswith("//"):
            continue
        # A step is a call of a member on its own line: Name(...);
        m = re.match(r"([A-Za-z_][A-Za-z0-9_]*)\(.*\);$", line)
        if m:
            names.append(m.group(1))
    return names


def listed(recipes, after):
    section = recipes[recipes.index("## The start, step by step"):]
    section = section[:section.index("\n## ", 3)]
    part = section[section.index(after):]
    names = []
    for line in part.splitlines():
        m = re.match(r"- `([A-Za-z_][A-Za-z0-9_]*)`", line)
        if m:
            names.append(m.group(1))
        elif names and line.startswith("Then `FinishStart`"):
            break
    return names


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else "."
    with open(os.path.join(root, "mainwindow", "formmein.cpp"), encoding="utf-8") as f:
        code = f.read()
    with open(os.path.join(root, "docs", "recipes.md"), encoding="utf-8") as f:
        recipes = f.read()
    failed = False
    for function, after in (("FormCreate", "`Tformmein::FormCreate`"), ("FinishStart", "Then `FinishStart`")):
        steps, names = calls(body(code, function)), listed(recipes, after)
        if steps != names:
            print(f"{function} calls:   {' '.join(steps)}")
            print(f"recipes.md lists: {' '.join(names)}")
            failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
