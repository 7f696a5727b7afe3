#!/bin/bash
# Writes the download folder from a built exe: the zip, SHA256SUMS, the Scoop
# manifest vesperdial.json and the winget manifests in winget/.
#
#   scripts/lib/release-dist.sh --out DIR --exe FILE --version V [--sign PFX]
#
# --sign PFX signs a copy of the exe with Authenticode (SHA-256) before it is
# zipped, so the checksums and manifests describe the signed zip. The PFX's
# password comes from VESPER_SIGN_PASSWORD (it may be empty, it must be set);
# osslsigncode reads it from a pipe (-readpass /dev/fd/3), so it is never on a
# command line that ps shows, never in osslsigncode's environment and never
# on disk. A time stamp is asked of VESPER_SIGN_TIMESTAMP (an RFC 3161 server)
# only when that is set.
#
# VESPER_RELEASE_URL is the folder the zip is published in (its name is
# appended); VESPER_HOMEPAGE the project's page. The defaults are below.
# Everything is made in a folder beside the old files and moved over them at
# the end: a failure leaves DIR as it was.
set -u
root=$(cd "$(dirname "$0")/../.." && pwd)

out='' exe='' version='' pfx=''
while [ $# -gt 0 ]; do
    case $1 in
        --out) out=$2; shift 2 ;;
        --exe) exe=$2; shift 2 ;;
        --version) version=$2; shift 2 ;;
        --sign) pfx=$2; shift 2 ;;
        *) echo "release-dist: unknown argument $1" >&2; exit 2 ;;
    esac
done
fail() { echo "release-dist: $*" >&2; exit 1; }
[ -n "$out" ] && [ -n "$exe" ] && [ -n "$version" ] || fail "usage: --out DIR --exe FILE --version V [--sign PFX]"
[ -f "$exe" ] || fail "no exe at $exe"

homepage=${VESPER_HOMEPAGE:-https://github.com/vesperdial/vesperdial}
release_url=${VESPER_RELEASE_URL:-$homepage/releases/download/v$version/}
name=Vesperdial-$version-win64.zip

mkdir -p "$out" || exit 1
stage=$(mktemp -d "$out/.release.XXXXXX") || exit 1
trap 'rm -rf "$stage"' EXIT

zipped=$exe
if [ -n "$pfx" ]; then
    [ -f "$pfx" ] && [ -r "$pfx" ] || fail "cannot read the certificate $pfx"
    [ "${VESPER_SIGN_PASSWORD+set}" = set ] || fail "VESPER_SIGN_PASSWORD is not set (the password of $pfx)"
    timestamp=()
    [ -n "${VESPER_SIGN_TIMESTAMP:-}" ] && timestamp=(-ts "$VESPER_SIGN_TIMESTAMP")
    zipped=$stage/Vesperdial.exe
    (
        password=$VESPER_SIGN_PASSWORD
        unset VESPER_SIGN_PASSWORD
        # osslsigncode refuses an empty password file; a PFX without one needs none
        readpass=()
        [ -n "$password" ] && readpass=(-readpass /dev/fd/3)
        osslsigncode sign -pkcs12 "$pfx" "${readpass[@]}" -h sha256 \
            -n Vesperdial -i "$homepage" "${timestamp[@]}" \
            -in "$exe" -out "$zipped" 3< <(printf '%s' "$password")
    ) >"$stage/sign.log" 2>&1 || { cat "$stage/sign.log" >&2; fail "signing with $pfx failed"; }
    echo "release-dist: Vesperdial.exe signed with $pfx${timestamp[*]:+, time stamp from $VESPER_SIGN_TIMESTAMP}"
fi

python3 "$root/scripts/lib/release-zip.py" --source "$root" --exe "$zipped" --zip "$stage/$name" ||
    fail "zipping failed"
(cd "$stage" && sha256sum "$name" >SHA256SUMS) || fail "no checksum"
python3 "$root/scripts/lib/release-manifests.py" --zip "$stage/$name" --out "$stage" \
    --url-prefix "$release_url" --homepage "$homepage" || fail "no manifests"

rm -rf "$out"/Vesperdial-*-win64.zip "$out/SHA256SUMS" "$out/vesperdial.json" "$out/winget"
mv "$stage/$name" "$stage/SHA256SUMS" "$stage/vesperdial.json" "$stage/winget" "$out/" || fail "cannot move into $out"
