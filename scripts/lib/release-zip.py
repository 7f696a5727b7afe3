#!/usr/bin/env python3
"""Writes the download: Vesperdial.exe, README-en.txt, README-ja.txt and LICENSE in one zip.

    release-zip.py --source DIR --exe FILE --zip OUT.zip

The same inputs give the same bytes: entries in a fixed order, each dated
SOURCE_DATE_EPOCH (else the time of the source folder's last commit, else
1980-01-01) in UTC, with fixed permissions. The texts are kept in the
repository as plain UTF-8 with LF; Notepad on older Windows wants CR LF,
and a byte order mark to read UTF-8 (the read-mes have more than ASCII), so they get them here. Other Vesperdial-*-win64.zip files beside
OUT are removed, so the folder holds exactly the current one.
"""
import argparse
import os
import pathlib
import subprocess
import sys
import time
import zipfile

FIRST_DOS_TIME = 315532800  # 1980-01-01 00:00:00 UTC: zip times start there


def source_epoch(source):
    if os.environ.get("SOURCE_DATE_EPOCH"):
        return int(os.environ["SOURCE_DATE_EPOCH"])
    try:
        out = subprocess.run(["git", "-C", source, "log", "-1", "--format=%ct"],
                             capture_output=True, text=True, check=True).stdout.strip()
        return int(out)
    except (OSError, subprocess.CalledProcessError, ValueError):
        return FIRST_DOS_TIME


def windows_text(path, bom):
    text = pathlib.Path(path).read_text(encoding="utf-8").lstrip("\ufeff")
    text = text.replace("\r\n", "\n").replace("\n", "\r\n")
    return ("\ufeff" if bom else "").encode("utf-8") + text.encode("utf-8")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--source", required=True)
    ap.add_argument("--exe", required=True)
    ap.add_argument("--zip", required=True)
    args = ap.parse_args()

    stamp = time.gmtime(max(source_epoch(args.source), FIRST_DOS_TIME))[:6]
    entries = [
        ("Vesperdial.exe", pathlib.Path(args.exe).read_bytes()),
        ("README-en.txt", windows_text(os.path.join(args.source, "resources", "README-en.txt"), bom=True)),
        ("README-ja.txt", windows_text(os.path.join(args.source, "resources", "README-ja.txt"), bom=True)),
        ("LICENSE", windows_text(os.path.join(args.source, "LICENSE"), bom=False)),
    ]
    out = pathlib.Path(args.zip)
    out.parent.mkdir(parents=True, exist_ok=True)
    for old in out.parent.glob("Vesperdial-*-win64.zip"):
        if old.name != out.name:
            old.unlink()
    tmp = out.with_name(out.name + ".tmp")
    with zipfile.ZipFile(tmp, "w") as z:
        for name, data in entries:
            info = zipfile.ZipInfo(name, date_time=stamp)
            info.compress_type = zipfile.ZIP_DEFLATED
            info.create_system = 0  # MS-DOS: no Unix owner or mode bits
            info.external_attr = 0x20  # FILE_ATTRIBUTE_ARCHIVE, as Windows zips mark files
            z.writestr(info, data, compresslevel=9)
    os.replace(tmp, out)
    return 0


if __name__ == "__main__":
    sys.exit(main())
