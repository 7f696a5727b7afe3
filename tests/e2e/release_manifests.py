#!/usr/bin/env python3
"""Checks a download folder that scripts/lib/release-dist.sh wrote: the zip,
SHA256SUMS, the Scoop manifest and the three winget files.

    release_manifests.py DIST URL_PREFIX HOMEPAGE

URL_PREFIX is the folder the zip is said to be published in (the zip's name
follows it). Prints one "ok" or "FAIL" line a check; exits 1 on a failure.
The rules are the formats' own: Scoop's app manifest schema and winget's
manifest schema 1.6 (the fields each requires, their types and patterns).
"""
import hashlib
import json
import os
import pathlib
import re
import sys
import zipfile

try:
    import yaml
except ImportError:
    # setup.sh installs PyYAML for Debian's own Python (python3-yaml); a
    # python3 of another installation found first on PATH may lack it.
    if sys.executable == "/usr/bin/python3" or not os.path.exists("/usr/bin/python3"):
        raise
    os.execv("/usr/bin/python3", ["/usr/bin/python3", *sys.argv])

PACKAGE_ID = "Vesperdial.Vesperdial"
SHA256 = re.compile(r"^[A-Fa-f0-9]{64}$")
HTTPS = re.compile(r"^https://\S+$")

# Scoop: the manifest's top-level names (anything else is a typo Scoop ignores).
SCOOP_KEYS = {
    "##", "_comment", "architecture", "autoupdate", "bin", "checkver", "cookie", "depends",
    "description", "env_add_path", "env_set", "extract_dir", "extract_to", "hash", "homepage",
    "innosetup", "installer", "license", "notes", "persist", "post_install", "post_uninstall",
    "pre_install", "pre_uninstall", "psmodule", "shortcuts", "suggest", "uninstaller", "url",
    "version",
}
# winget 1.6: what each file must have, and the names it may have.
WINGET_REQUIRED = {
    "version": ["PackageIdentifier", "PackageVersion", "DefaultLocale", "ManifestType",
                "ManifestVersion"],
    "installer": ["PackageIdentifier", "PackageVersion", "Installers", "ManifestType",
                  "ManifestVersion"],
    "defaultLocale": ["PackageIdentifier", "PackageVersion", "PackageLocale", "Publisher",
                      "PackageName", "License", "ShortDescription", "ManifestType",
                      "ManifestVersion"],
}
WINGET_KEYS = {
    "version": set(WINGET_REQUIRED["version"]),
    "installer": {
        "PackageIdentifier", "PackageVersion", "Channel", "InstallerLocale", "Platform",
        "MinimumOSVersion", "InstallerType", "NestedInstallerType", "NestedInstallerFiles", "Scope",
        "InstallModes", "InstallerSwitches", "InstallerSuccessCodes", "ExpectedReturnCodes",
        "UpgradeBehavior", "Commands", "Protocols", "FileExtensions", "Dependencies",
        "PackageFamilyName", "ProductCode", "Capabilities", "RestrictedCapabilities", "Markets",
        "InstallerAbortsTerminal", "ReleaseDate", "InstallLocationRequired",
        "RequireExplicitUpgrade", "DisplayInstallWarnings", "UnsupportedOSArchitectures",
        "UnsupportedArguments", "AppsAndFeaturesEntries", "ElevationRequirement",
        "InstallationMetadata", "DownloadCommandProhibited", "Installers", "ManifestType",
        "ManifestVersion",
    },
    "defaultLocale": {
        "PackageIdentifier", "PackageVersion", "PackageLocale", "Publisher", "PublisherUrl",
        "PublisherSupportUrl", "PrivacyUrl", "Author", "PackageName", "PackageUrl", "License",
        "LicenseUrl", "Copyright", "CopyrightUrl", "ShortDescription", "Description", "Moniker",
        "Tags", "Agreements", "ReleaseNotes", "ReleaseNotesUrl", "PurchaseUrl",
        "InstallationNotes", "Documentations", "Icons", "ManifestType", "ManifestVersion",
    },
}
# Another locale's file: the default locale's names but the moniker.
WINGET_REQUIRED["locale"] = ["PackageIdentifier", "PackageVersion", "PackageLocale", "ManifestType",
                             "ManifestVersion"]
WINGET_KEYS["locale"] = WINGET_KEYS["defaultLocale"] - {"Moniker"}
# Lengths the defaultLocale schema sets on its required texts.
WINGET_LENGTHS = {"Publisher": (2, 256), "PackageName": (2, 256), "License": (3, 512),
                  "ShortDescription": (3, 256)}

failures = 0


def check(what, ok):
    global failures
    print(("ok   - " if ok else "FAIL - ") + what)
    if not ok:
        failures += 1


def unique_pairs(pairs):
    keys = [k for k, _ in pairs]
    duplicates = {k for k in keys if keys.count(k) > 1}
    if duplicates:
        raise ValueError(f"duplicate keys {sorted(duplicates)}")
    return dict(pairs)


class StrictLoader(yaml.SafeLoader):
    """YAML that refuses a key given twice (PyYAML keeps the last one)."""


def construct_mapping(loader, node, deep=False):
    loader.flatten_mapping(node)
    return unique_pairs([(loader.construct_object(k, deep=deep), loader.construct_object(v, deep=deep))
                         for k, v in node.value])


StrictLoader.add_constructor(yaml.resolver.BaseResolver.DEFAULT_MAPPING_TAG, construct_mapping)


def only_strings(value):
    """Every scalar a string: the schemas type every field we write so, and a
    bare 1.3 or 2027-01-02 in YAML would be a number or a date."""
    if isinstance(value, dict):
        return all(isinstance(k, str) and only_strings(v) for k, v in value.items())
    if isinstance(value, list):
        return all(only_strings(v) for v in value)
    return isinstance(value, str)


def manifest_version(text):
    m = re.match(r"^(\d+)\.(\d+)\.(\d+)$", text if isinstance(text, str) else "")
    return tuple(int(g) for g in m.groups()) if m else None


def main():
    dist, prefix, homepage = pathlib.Path(sys.argv[1]), sys.argv[2], sys.argv[3]
    zips = sorted(dist.glob("Vesperdial-*-win64.zip"))
    check("one zip in the folder", len(zips) == 1)
    if len(zips) != 1:
        return 1
    zip_path = zips[0]
    name = zip_path.name
    version = re.match(r"^Vesperdial-(.+)-win64\.zip$", name).group(1)
    zip_hash = hashlib.sha256(zip_path.read_bytes()).hexdigest()
    entries = zipfile.ZipFile(zip_path).namelist()
    prefix = prefix if prefix.endswith("/") else prefix + "/"
    url = prefix + name

    found = sorted(str(p.relative_to(dist)) for p in dist.rglob("*"))
    expected = sorted([name, "SHA256SUMS", "vesperdial.json", "winget",
                       f"winget/{PACKAGE_ID}.yaml", f"winget/{PACKAGE_ID}.installer.yaml",
                       f"winget/{PACKAGE_ID}.locale.en-US.yaml",
                       f"winget/{PACKAGE_ID}.locale.ja-JP.yaml"])
    check(f"the folder holds the zip, SHA256SUMS, vesperdial.json and winget/ only (has {found})",
          found == expected)
    sums = (dist / "SHA256SUMS").read_text(encoding="ascii")
    check("SHA256SUMS is the zip's checksum line", sums == f"{zip_hash}  {name}\n")

    # Scoop
    try:
        scoop = json.loads((dist / "vesperdial.json").read_text(encoding="utf-8"),
                           object_pairs_hook=unique_pairs)
        parsed = isinstance(scoop, dict)
    except ValueError as e:
        print(e)
        scoop, parsed = {}, False
    check("vesperdial.json is JSON, an object, no key twice", parsed)
    arch = scoop.get("architecture", {}).get("64bit", {})
    shortcuts = scoop.get("shortcuts")
    check("Scoop: only the manifest's own names", set(scoop) <= SCOOP_KEYS)
    check("Scoop: version is the zip's, in Scoop's version characters",
          scoop.get("version") == version and re.match(r"^[\w\-.+_]+$", version) is not None)
    check("Scoop: a one-line description",
          isinstance(scoop.get("description"), str) and "\n" not in scoop["description"]
          and len(scoop["description"]) > 10)
    check("Scoop: homepage and licence (SPDX MIT)",
          scoop.get("homepage") == homepage and scoop.get("license") == "MIT")
    check("Scoop: the 64-bit download is the release folder followed by the zip's name",
          arch.get("url") == url and "$" not in url and HTTPS.match(url) is not None
          and "url" not in scoop)
    check("Scoop: its hash is the zip's SHA-256",
          arch.get("hash") == zip_hash and "hash" not in scoop)
    check("Scoop: a Start menu shortcut to an exe in the zip",
          isinstance(shortcuts, list) and len(shortcuts) >= 1
          and all(isinstance(s, list) and 2 <= len(s) <= 4 and only_strings(s) for s in shortcuts)
          and shortcuts[0][0] in entries and shortcuts[0][0].endswith(".exe"))
    check("Scoop: the settings file persists", scoop.get("persist") == "Vesperdial.ini")
    pre = scoop.get("pre_install", "")
    check("Scoop: a settings file not yet persisted is made a file before Scoop links it",
          isinstance(pre, str) and '"$persist_dir\\Vesperdial.ini"' in pre
          and '"$dir\\Vesperdial.ini"' in pre and "-ItemType File" in pre)
    checkver = scoop.get("checkver")
    if homepage.startswith("https://github.com/"):
        check("Scoop: checkver reads the GitHub releases", checkver == {"github": homepage.rstrip("/")})
    else:
        m = isinstance(checkver, dict) and re.search(checkver.get("regex", "^$"), f'<a href="{name}">')
        check("Scoop: checkver reads the version from the home page's link to the zip",
              isinstance(checkver, dict) and checkver.get("url") == homepage
              and bool(m) and m.group(1) == version)
    auto = scoop.get("autoupdate", {}).get("architecture", {}).get("64bit", {})
    check("Scoop: autoupdate's address with this version is this zip's",
          isinstance(auto.get("url"), str) and "$version" in auto["url"]
          and auto["url"].replace("$version", version) == url)
    hash_rule = auto.get("hash", {})
    regex = hash_rule.get("regex", "")
    m = re.search(regex.replace("$basename", re.escape(name)), sums, re.MULTILINE) if regex else None
    check("Scoop: autoupdate finds the hash in SHA256SUMS beside the zip",
          hash_rule.get("url") == "$baseurl/SHA256SUMS" and m is not None and m.group(1) == zip_hash)

    # winget
    docs = {}
    for kind, file_name in (("version", f"{PACKAGE_ID}.yaml"),
                            ("installer", f"{PACKAGE_ID}.installer.yaml"),
                            ("defaultLocale", f"{PACKAGE_ID}.locale.en-US.yaml"),
                            ("locale", f"{PACKAGE_ID}.locale.ja-JP.yaml")):
        try:
            text = (dist / "winget" / file_name).read_text(encoding="utf-8")
            doc = yaml.load(text, Loader=StrictLoader)
            ok = isinstance(doc, dict) and only_strings(doc)
        except (OSError, ValueError, yaml.YAMLError) as e:
            print(e)
            doc, ok = {}, False
        docs[kind] = doc if isinstance(doc, dict) else {}
        check(f"winget {file_name}: YAML, a mapping, no key twice, every value a string", ok)
        doc = docs[kind]
        missing = [k for k in WINGET_REQUIRED[kind] if k not in doc]
        check(f"winget {kind}: has {', '.join(WINGET_REQUIRED[kind])} (missing {missing})", not missing)
        check(f"winget {kind}: only the schema's names", set(doc) <= WINGET_KEYS[kind])
        check(f"winget {kind}: ManifestType {kind}", doc.get("ManifestType") == kind)
        mv = manifest_version(doc.get("ManifestVersion"))
        check(f"winget {kind}: manifest version 1.6 or later", mv is not None and mv >= (1, 6, 0))
        check(f"winget {kind}: the package's identifier and the zip's version",
              doc.get("PackageIdentifier") == PACKAGE_ID and doc.get("PackageVersion") == version)
    check("winget: one manifest version in all four files",
          len({d.get("ManifestVersion") for d in docs.values()}) == 1)
    check("winget: the identifier has the schema's form",
          re.match(r"^[^.\s\\/:*?\"<>|\x01-\x1f]{1,32}(\.[^.\s\\/:*?\"<>|\x01-\x1f]{1,32}){1,7}$",
                   PACKAGE_ID) is not None)

    inst = docs["installer"]
    installers = inst.get("Installers") if isinstance(inst.get("Installers"), list) else []
    check("winget installer: one installer", len(installers) == 1 and isinstance(installers[0], dict))
    one = installers[0] if installers and isinstance(installers[0], dict) else {}

    def field(key):  # an installer's field, else the file's
        return one.get(key, inst.get(key))

    check("winget installer: x64", one.get("Architecture") == "x64")
    check("winget installer: the zip's address",
          one.get("InstallerUrl") == url and HTTPS.match(str(one.get("InstallerUrl"))) is not None)
    check("winget installer: the zip's SHA-256",
          SHA256.match(str(one.get("InstallerSha256"))) is not None
          and str(one.get("InstallerSha256")).lower() == zip_hash)
    check("winget installer: a zip holding a portable program",
          field("InstallerType") == "zip" and field("NestedInstallerType") == "portable")
    nested = field("NestedInstallerFiles")
    check("winget installer: the portable program is Vesperdial.exe of the zip",
          isinstance(nested, list) and len(nested) == 1 and isinstance(nested[0], dict)
          and nested[0].get("RelativeFilePath") == "Vesperdial.exe" and "Vesperdial.exe" in entries)

    loc = docs["defaultLocale"]
    ja = docs["locale"]
    check("winget: the default locale is en-US in both files",
          docs["version"].get("DefaultLocale") == "en-US" and loc.get("PackageLocale") == "en-US")
    check("winget: the Japanese beside it is ja-JP", ja.get("PackageLocale") == "ja-JP")
    japanese = re.compile("[\u3000-\u9fff\uff00-\uffef]")
    check("winget: the en-US texts are free of Japanese",
          not any(japanese.search(str(v)) for v in loc.values()))
    check("winget: the ja-JP texts are Japanese",
          all(japanese.search(str(ja.get(k, ""))) for k in ("ShortDescription", "Description")))
    for kind, doc in (("defaultLocale", loc), ("locale", ja)):
        for key, (low, high) in WINGET_LENGTHS.items():
            value = doc.get(key)
            check(f"winget {kind}: {key} of {low} to {high} characters",
                  isinstance(value, str) and low <= len(value) <= high)
        check(f"winget {kind}: licence MIT", doc.get("License") == "MIT")
    check("winget: one package name in both locales", loc.get("PackageName") == ja.get("PackageName"))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
