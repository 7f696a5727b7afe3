#!/usr/bin/env python3
"""The Windows workflow cannot run here; this holds it to what can be checked:
it is valid YAML of the shape GitHub reads, it builds on both runner images
with MSYS2's MinGW-w64 as the README's recipe does, and every path, script
and test pattern it names exists in the repository."""
import pathlib
import re
import sys

import yaml

root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parents[1])
flow_path = root / ".github/workflows/windows.yml"
failures = []


def fail(message):
    failures.append(message)


flow = yaml.safe_load(flow_path.read_text(encoding="utf-8"))
# PyYAML reads the bare key "on" as True.
triggers = flow.get("on", flow.get(True))
if not triggers:
    fail("no trigger")
jobs = flow.get("jobs") or {}
if len(jobs) != 1:
    fail(f"expected one job, found {list(jobs)}")
job = next(iter(jobs.values()), {})
images = job.get("strategy", {}).get("matrix", {}).get("os", [])
if sorted(images) != ["windows-2022", "windows-2025"]:
    fail(f"runner images {images}")
if job.get("runs-on") != "${{ matrix.os }}":
    fail("runs-on is not the matrix's image")
steps = job.get("steps", [])
uses = [s["uses"].split("@")[0] for s in steps if "uses" in s]
for action in ("actions/checkout", "msys2/setup-msys2", "actions/upload-artifact"):
    if action not in uses:
        fail(f"missing step {action}")
msys = next((s for s in steps if s.get("uses", "").startswith("msys2/setup-msys2")), {})
if msys.get("with", {}).get("msystem") != "MINGW64":
    fail("not MSYS2's MINGW64")
runs = "\n".join(s.get("run", "") for s in steps)

# The README's recipe for Windows itself.
readme = (root / "README.md").read_text(encoding="utf-8")
if 'cmake -S . -B build -G "MinGW\nMakefiles"' not in readme and 'cmake -S . -B build -G "MinGW Makefiles"' not in readme:
    fail("the README no longer gives the MinGW Makefiles recipe")
if 'cmake -S . -B build -G "MinGW Makefiles"' not in runs:
    fail("the workflow does not configure as the README says")
if "cmake --build build" not in runs:
    fail("the workflow does not build as the README says")

# Every test the pattern picks exists, and every Windows-layer test is picked.
m = re.search(r"ctest --test-dir build -R '([^']+)'", runs)
if not m:
    fail("no ctest step")
else:
    pattern = re.compile(m.group(1))
    wine_tests = sorted(p.stem for p in (root / "tests/wine").glob("*_test.cpp"))
    if not wine_tests:
        fail("no tests/wine programs")
    for name in wine_tests:
        if not pattern.search(f"wine_{name}"):
            fail(f"wine_{name} is not run")
    for name in sorted(p.stem for p in (root / "tests/e2e").glob("*_test.sh")):
        if pattern.search(f"e2e_{name}"):
            fail(f"e2e_{name} (an X display script) would be picked")

# What the upload names is what the build makes.
upload = next((s for s in steps if s.get("uses", "").startswith("actions/upload-artifact")), {})
path = upload.get("with", {}).get("path", "")
app_cmake = (root / "app/CMakeLists.txt").read_text(encoding="utf-8")
if path != "build/dist/*.zip" or "${CMAKE_BINARY_DIR}/dist/" not in app_cmake:
    fail(f"the upload {path!r} is not where the build puts the zip")

# The build on Windows itself takes the packaged GoogleTest and no Wine.
tests_cmake = (root / "tests/CMakeLists.txt").read_text(encoding="utf-8")
top_cmake = (root / "CMakeLists.txt").read_text(encoding="utf-8")
if "find_package(GTest REQUIRED)" not in tests_cmake.split("if(WIN32)", 1)[1].split("else()", 1)[0]:
    fail("the Windows tests cannot find a packaged GoogleTest")
if not re.search(r"if\(CMAKE_CROSSCOMPILING\)\s*\n\s*set\(CMAKE_CROSSCOMPILING_EMULATOR", top_cmake):
    fail("Wine would be the emulator on Windows itself")

for message in failures:
    print(f"FAIL: {message}")
print("windows workflow: " + ("ok" if not failures else "FAILED"))
sys.exit(1 if failures else 0)
