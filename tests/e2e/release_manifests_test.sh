#!/bin/bash
# The download folder scripts/package writes, made from the exe these tests
# run: the zip is the build's byte for byte, and the Scoop and winget
# manifests beside it name that zip at the release address and give its
# version and SHA-256, in the fields each format requires, parsed by JSON and
# a strict YAML reader (release_manifests.py). Once with the default address,
# which the README states, once with a folder of a maintainer's own. Nothing
# here touches the network: the addresses are only written down.
set -u
: "${VESPER_EXE:?}" "${VESPER_BUILD_DIR:?}" "${VESPER_SOURCE_DIR:?}"
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
dist_script=$VESPER_SOURCE_DIR/scripts/lib/release-dist.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failures=0
check() {  # check "what" command...
    local what=$1
    shift
    if "$@"; then echo "ok   - $what"; else echo "FAIL - $what"; failures=$((failures + 1)); fi
}

zips=("$VESPER_BUILD_DIR"/dist/Vesperdial-*-win64.zip)
check "the build made one zip" test ${#zips[@]} -eq 1 -a -f "${zips[0]}"
build_zip=${zips[0]}
version=$(basename "$build_zip" -win64.zip)
version=${version#Vesperdial-}
# The zip's entries are dated SOURCE_DATE_EPOCH, by default the last commit's
# time: the build's own date, so a commit since the build changes nothing here.
SOURCE_DATE_EPOCH=$(python3 -c 'import calendar, sys, zipfile
print(calendar.timegm(zipfile.ZipFile(sys.argv[1]).infolist()[0].date_time + (0, 0, 0)))' "$build_zip")
export SOURCE_DATE_EPOCH

echo "== the default address"
check "release-dist writes the folder" \
    env -u VESPER_RELEASE_URL -u VESPER_HOMEPAGE "$dist_script" --out "$work/default" \
    --exe "$VESPER_EXE" --version "$version"
check "the zip is the build's, byte for byte" cmp "$build_zip" "$work/default/$(basename "$build_zip")"
home=https://github.com/vesperdial/vesperdial
check "the manifests" python3 "$here/release_manifests.py" "$work/default" \
    "$home/releases/download/v$version/" "$home"
check "the README gives that default address" \
    grep -qF "$home/releases/download/v<version>/" "$VESPER_SOURCE_DIR/README.md"

echo "== a maintainer's own folder, named without the closing slash"
own=https://downloads.example.org/vesperdial/$version
check "release-dist writes the folder" \
    env VESPER_RELEASE_URL="$own" VESPER_HOMEPAGE=https://vesperdial.example.org/ \
    "$dist_script" --out "$work/own" --exe "$VESPER_EXE" --version "$version"
check "the manifests" python3 "$here/release_manifests.py" "$work/own" "$own" https://vesperdial.example.org/

echo "== a second run over the same folder"
mkdir -p "$work/default/old"
check "release-dist writes again" \
    env VESPER_RELEASE_URL="$own" VESPER_HOMEPAGE=https://vesperdial.example.org/ \
    "$dist_script" --out "$work/default" --exe "$VESPER_EXE" --version "$version"
rmdir "$work/default/old"
check "the files of the first run are replaced, not left beside" \
    python3 "$here/release_manifests.py" "$work/default" "$own" https://vesperdial.example.org/

echo "== refused"
check "an address that is not https writes nothing" \
    bash -c '! env VESPER_RELEASE_URL="http://example.org/x/" "$1" --out "$2" --exe "$3" --version "$4" 2>/dev/null &&
             [ -z "$(ls -A "$2")" ]' _ "$dist_script" "$work/plain" "$VESPER_EXE" "$version"

[ $failures -eq 0 ] || { echo "$failures check(s) failed"; exit 1; }
echo "all checks passed"
