#!/usr/bin/env python3
"""Writes the package managers' descriptions of one release zip.

    release-manifests.py --zip DIST/Vesperdial-<version>-win64.zip --out DIST
                         --url-prefix URL --homepage URL

DIST/vesperdial.json is the Scoop manifest; DIST/winget/ holds the four
winget files (version, installer, the default locale en-US and the ja-JP
locale: the program speaks Japanese on a Japanese Windows and English on
every other, so English is what most of winget's users read). Both name the zip
by URL-PREFIX followed by the zip's name and give its SHA-256, so they must
be written after the last change to the zip (after signing).

The same zip and arguments give the same bytes: the release date is
SOURCE_DATE_EPOCH's day (else today's), in UTC.
"""
import argparse
import hashlib
import json
import os
import pathlib
import re
import sys
import time
import urllib.parse

PACKAGE_ID = "Vesperdial.Vesperdial"
ZIP_NAME = re.compile(r"^Vesperdial-([0-9][0-9A-Za-z.+_-]*)-win64\.zip$")
EXE = "Vesperdial.exe"
SETTINGS = "Vesperdial.ini"
WINGET_MANIFEST_VERSION = "1.6.0"

# The texts the package managers show. Scoop's bucket is read in English;
# winget's default locale is English, with the Japanese beside it.
SCOOP_DESCRIPTION = ("A small analog clock that floats on the desktop; its shown time "
                     "can be corrected, also from a time server, without changing the system clock")
PACKAGE_NAME = "Vesperdial"
LICENSE = "MIT"
LOCALES = {
    "en-US": {
        "Publisher": "Vesperdial Dev.",
        "ShortDescription": "A small analog clock, 100 pixels across, that floats on the desktop",
        "Description": ("Its background is see-through: only the numerals, ticks, hands and date show "
                        "over the desktop. Standard users who may not change the PC's clock can correct "
                        "the shown time by seconds, minutes and hours, or set it from a time server. "
                        "English, or Japanese on a Japanese Windows."),
        "Tags": ["clock", "analog-clock", "desktop"],
    },
    "ja-JP": {
        "Publisher": "Vesperdial開発",
        "ShortDescription": "デスクトップに浮かぶ、直径100ピクセルの小さなアナログ時計",
        "Description": ("背景が透けて、数字・目盛り・針・日付だけがデスクトップの上に出ます。"
                        "パソコンの時計を変更できない標準ユーザーでも、表示する時刻を秒・分・時の単位で、"
                        "または時刻サーバーに合わせて補正できます。"),
        "Tags": ["clock", "analog-clock", "desktop", "時計"],
    },
}
DEFAULT_LOCALE = "en-US"


def sha256_of(path):
    h = hashlib.sha256()
    with open(path, "rb") as f:
        for block in iter(lambda: f.read(1 << 16), b""):
            h.update(block)
    return h.hexdigest()


def release_date():
    epoch = int(os.environ.get("SOURCE_DATE_EPOCH") or time.time())
    return time.strftime("%Y-%m-%d", time.gmtime(epoch))


def versioned(url, version):
    """URL with each path segment that names this version ("1.3" or "v1.3")
    written with Scoop's $version, for the next release's address."""
    parts = urllib.parse.urlsplit(url)
    segments = [s.replace(version, "$version") if s in (version, "v" + version) else s
                for s in parts.path.split("/")]
    return urllib.parse.urlunsplit(parts._replace(path="/".join(segments)))


def scoop_manifest(version, url, zip_hash, homepage, prefix):
    github = re.match(r"^https://github\.com/[^/]+/[^/]+/?$", homepage)
    if github:
        checkver = {"github": homepage.rstrip("/")}
    else:
        checkver = {"url": homepage, "regex": r"Vesperdial-([\d.]+)-win64\.zip"}
    next_prefix = versioned(prefix, version)
    return {
        "version": version,
        "description": SCOOP_DESCRIPTION,
        "homepage": homepage,
        "license": LICENSE,
        # The exe is x64 only: a 32-bit Windows is told so instead of getting
        # a program it cannot start.
        "architecture": {"64bit": {"url": url, "hash": zip_hash}},
        "shortcuts": [[EXE, PACKAGE_NAME]],
        # Scoop makes a folder of a persisted name that exists nowhere yet;
        # an empty settings file first makes it a file, hard-linked beside the
        # exe, which the clock reads as all defaults.
        "pre_install": f'if (!(Test-Path "$persist_dir\\{SETTINGS}")) '
                       f'{{ New-Item "$dir\\{SETTINGS}" -ItemType File | Out-Null }}',
        "persist": SETTINGS,
        "checkver": checkver,
        "autoupdate": {
            "architecture": {
                "64bit": {
                    "url": next_prefix + "Vesperdial-$version-win64.zip",
                    # the SHA256SUMS that scripts/package writes beside the zip
                    "hash": {"url": "$baseurl/SHA256SUMS", "regex": r"([a-fA-F0-9]{64})\s+\*?$basename"},
                },
            },
        },
    }


def yaml_text(schema, fields):
    """A YAML mapping whose scalars are all double-quoted strings (JSON's
    string syntax is YAML's), so "1.3" stays a version and never a number."""
    lines = [f"# yaml-language-server: $schema=https://aka.ms/winget-manifest.{schema}"
             f".{WINGET_MANIFEST_VERSION}.schema.json", ""]

    def emit(value, indent, key_prefix):
        pad = " " * indent
        if isinstance(value, dict):
            first = True
            for k, v in value.items():
                head = key_prefix if first else pad
                first = False
                if isinstance(v, (dict, list)):
                    lines.append(f"{head}{k}:")
                    emit(v, indent + 2, " " * (indent + 2))
                else:
                    lines.append(f"{head}{k}: {json.dumps(v, ensure_ascii=False)}")
        elif isinstance(value, list):
            for item in value:
                if isinstance(item, dict):
                    emit(item, indent + 2, pad + "- ")
                else:
                    lines.append(f"{pad}- {json.dumps(item, ensure_ascii=False)}")

    emit(fields, 0, "")
    return "\n".join(lines) + "\n"


def locale_manifest(common, tail, locale):
    """The default locale's file (with the moniker, which only it may have)
    or another locale's."""
    texts = LOCALES[locale]
    default = locale == DEFAULT_LOCALE
    fields = {
        **common,
        "PackageLocale": locale,
        "Publisher": texts["Publisher"],
        "PackageName": PACKAGE_NAME,
        "PackageUrl": common["_homepage"],
        "License": LICENSE,
        "ShortDescription": texts["ShortDescription"],
        "Description": texts["Description"],
    }
    if default:
        fields["Moniker"] = "vesperdial"
    fields["Tags"] = texts["Tags"]
    fields["ManifestType"] = "defaultLocale" if default else "locale"
    fields = {k: v for k, v in fields.items() if k != "_homepage"}
    return yaml_text("defaultLocale" if default else "locale", {**fields, **tail})


def winget_manifests(version, url, zip_hash, homepage):
    common = {"PackageIdentifier": PACKAGE_ID, "PackageVersion": version}
    tail = {"ManifestVersion": WINGET_MANIFEST_VERSION}
    with_home = {**common, "_homepage": homepage}
    return {
        f"{PACKAGE_ID}.yaml": yaml_text("version", {
            **common, "DefaultLocale": DEFAULT_LOCALE, "ManifestType": "version", **tail}),
        f"{PACKAGE_ID}.installer.yaml": yaml_text("installer", {
            **common,
            "MinimumOSVersion": "10.0.0.0",
            "InstallerType": "zip",
            "NestedInstallerType": "portable",
            "NestedInstallerFiles": [{"RelativeFilePath": EXE}],
            "ReleaseDate": release_date(),
            "Installers": [{"Architecture": "x64", "InstallerUrl": url,
                            "InstallerSha256": zip_hash.upper()}],
            "ManifestType": "installer", **tail}),
        **{f"{PACKAGE_ID}.locale.{locale}.yaml": locale_manifest(with_home, tail, locale)
           for locale in LOCALES},
    }


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--zip", required=True)
    ap.add_argument("--out", required=True)
    ap.add_argument("--url-prefix", required=True)
    ap.add_argument("--homepage", required=True)
    args = ap.parse_args()

    name = os.path.basename(args.zip)
    m = ZIP_NAME.match(name)
    if not m:
        sys.exit(f"release-manifests: {name} is not named Vesperdial-<version>-win64.zip")
    version = m.group(1)
    for what, value in (("url prefix", args.url_prefix), ("homepage", args.homepage)):
        if not re.match(r"^https://[^/\s]+(/\S*)?$", value):
            sys.exit(f"release-manifests: the {what} must be an https address: {value!r}")
    prefix = args.url_prefix if args.url_prefix.endswith("/") else args.url_prefix + "/"
    url = prefix + urllib.parse.quote(name)
    zip_hash = sha256_of(args.zip)

    out = pathlib.Path(args.out)
    out.mkdir(parents=True, exist_ok=True)
    scoop = json.dumps(scoop_manifest(version, url, zip_hash, args.homepage, prefix),
                       indent=4, ensure_ascii=False)
    (out / "vesperdial.json").write_text(scoop + "\n", encoding="utf-8")
    winget = out / "winget"
    winget.mkdir(exist_ok=True)
    for old in winget.glob("*.yaml"):
        old.unlink()
    for file_name, text in winget_manifests(version, url, zip_hash, args.homepage).items():
        (winget / file_name).write_text(text, encoding="utf-8")
    return 0


if __name__ == "__main__":
    sys.exit(main())
