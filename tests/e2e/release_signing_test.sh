#!/bin/bash
# A signed release as scripts/package --sign makes it, with a throw-away
# self-signed code-signing certificate: the exe in the zip verifies against
# that certificate (and not against another), is the exe these tests run plus
# a signature and nothing else, and still starts and ends under Wine; the
# checksum and the manifests are the signed zip's. The password reaches
# osslsigncode through a pipe: no command line of any process and no
# environment of osslsigncode holds it. A wrong or missing password leaves
# the folder as it was. A time stamp is asked for only when a server is
# named: one of our own on loopback, answering with `openssl ts`.
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=tests/e2e/window_lib.sh
. "$here/window_lib.sh"

e2e_shots release-signing
dist_script=$VESPER_SOURCE_DIR/scripts/lib/release-dist.sh
zips=("$VESPER_BUILD_DIR"/dist/Vesperdial-*-win64.zip)
check "the build made one zip" test ${#zips[@]} -eq 1 -a -f "${zips[0]}"
build_zip=${zips[0]}
name=$(basename "$build_zip")
version=${name#Vesperdial-}
version=${version%-win64.zip}
# Nothing of this test may leave loopback, a proxy's address included.
unset http_proxy https_proxy HTTP_PROXY HTTPS_PROXY all_proxy ALL_PROXY

# make_signer NAME EKU: NAME.pem and NAME.key, self-signed, valid two days.
make_signer() {
    openssl req -x509 -newkey rsa:3072 -sha256 -nodes -days 2 -subj "/CN=Vesperdial test $1" \
        -keyout "$work/$1.key" -out "$work/$1.pem" -addext "extendedKeyUsage=critical,$2" \
        -addext "keyUsage=critical,digitalSignature" -addext "basicConstraints=critical,CA:FALSE" \
        >/dev/null 2>&1
}
# A password with spaces and the shell's own characters: it must arrive whole.
password='throw-away pass; $(echo no) "quoted" *'
check "a self-signed code-signing certificate" make_signer signer codeSigning
check "another one, which must not verify the exe" make_signer other codeSigning
check "in a PFX with a password" \
    env TEST_PFX_PASSWORD="$password" openssl pkcs12 -export -inkey "$work/signer.key" \
    -in "$work/signer.pem" -out "$work/signer.pfx" -passout env:TEST_PFX_PASSWORD

# osslsigncode, as release-dist.sh finds it on PATH, behind a stand-in that
# writes down its arguments, its environment and every process's command
# line at that moment.
real=$(command -v osslsigncode)
mkdir -p "$work/bin"
log=$work/osslsigncode.log
cat >"$work/bin/osslsigncode" <<EOF
#!/bin/bash
{
    echo "--- call"
    printf 'arg %s\n' "\$@"
    env | sed 's/^/env /'
    for f in /proc/[0-9]*/cmdline; do printf 'ps '; tr '\0' ' ' <"\$f" 2>/dev/null; echo; done
} >>"$log"
exec "$real" "\$@"
EOF
chmod +x "$work/bin/osslsigncode"
calls() { grep -c '^--- call$' "$log" 2>/dev/null || true; }

# sign OUT [env's arguments...]: release-dist.sh --sign into OUT.
sign() {
    local out=$1
    shift
    env "$@" PATH="$work/bin:$PATH" "$dist_script" --out "$out" --exe "$VESPER_EXE" \
        --version "$version" --sign "$work/signer.pfx"
}
check "release-dist signs and writes the folder" sign "$work/signed" VESPER_SIGN_PASSWORD="$password"
check "osslsigncode ran once" test "$(calls)" -eq 1
signed_zip=$work/signed/$name
mkdir -p "$work/unzipped"
python3 -c 'import sys, zipfile; zipfile.ZipFile(sys.argv[1]).extractall(sys.argv[2])' \
    "$signed_zip" "$work/unzipped"
exe=$work/unzipped/Vesperdial.exe

same_entries() {
    python3 - "$build_zip" "$signed_zip" <<'PY'
import sys, zipfile
a, b = (zipfile.ZipFile(p) for p in sys.argv[1:3])
names = [i.filename for i in a.infolist()]
ok = names == [i.filename for i in b.infolist()] and all(
    a.read(n) == b.read(n) for n in names if n != "Vesperdial.exe")
sys.exit(0 if ok else 1)
PY
}
check "the signed zip has the build's entries, only the exe changed" same_entries
verifies() { osslsigncode verify "$@" >/dev/null 2>&1; }
check "its exe verifies against the certificate" verifies -CAfile "$work/signer.pem" -in "$exe"
check "and not against another one" bash -c '! osslsigncode verify -CAfile "$1" -in "$2" >/dev/null 2>&1' \
    _ "$work/other.pem" "$exe"
osslsigncode verify -CAfile "$work/signer.pem" -in "$exe" >"$work/verify.txt" 2>&1
check "a SHA-256 signature" grep -Eq 'Message digest algorithm *: *SHA256' "$work/verify.txt"

# The signed file is the tested one, padded to 8 bytes, with a certificate
# table appended, its directory entry pointing there and the header checksum
# recomputed: every other byte the same.
exe_plus_signature() {
    python3 - "$exe" "$VESPER_EXE" <<'PY'
import struct, sys
signed, plain = (open(p, "rb").read() for p in sys.argv[1:3])

def places(data):
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    opt = pe + 24
    assert data[pe:pe + 4] == b"PE\0\0" and struct.unpack_from("<H", data, opt)[0] == 0x20B
    security = opt + 112 + 4 * 8  # PE32+ data directory 4: the certificate table
    return opt + 64, security, struct.unpack_from("<II", data, security)

checksum, security, (offset, size) = places(signed)
_, _, plain_entry = places(plain)

def masked(data):
    return data[:checksum] + bytes(4) + data[checksum + 4:security] + bytes(8) + data[security + 8:]

ok = (plain_entry == (0, 0) and size > 0 and offset % 8 == 0 and offset + size == len(signed)
      and len(plain) <= offset < len(plain) + 8
      and masked(signed[:offset]) == masked(plain + bytes(offset - len(plain))))
sys.exit(0 if ok else 1)
PY
}
check "the exe is the tested exe plus its signature, nothing else" exe_plus_signature

sums_hash=$(cut -d' ' -f1 "$work/signed/SHA256SUMS")
check "SHA256SUMS is the signed zip's" test "$sums_hash" = "$(sha256sum <"$signed_zip" | cut -d' ' -f1)"
check "which is not the unsigned one's" test "$sums_hash" != "$(sha256sum <"$build_zip" | cut -d' ' -f1)"
check "the manifests describe the signed zip" python3 "$here/release_manifests.py" "$work/signed" \
    "https://github.com/vesperdial/vesperdial/releases/download/v$version/" \
    https://github.com/vesperdial/vesperdial

check "osslsigncode was asked for SHA-256" grep -qx -e 'arg sha256' "$log"
check "the password is in no argument" bash -c '! grep "^arg " "$1" | grep -qF -- "$2"' _ "$log" "$password"
check "nor in osslsigncode's environment" bash -c '! grep "^env " "$1" | grep -qF -- "$2"' _ "$log" "$password"
check "nor on any process's command line" bash -c '! grep "^ps " "$1" | grep -qF -- "$2"' _ "$log" "$password"
check "no time-stamp server was asked when none is named" bash -c '! grep -qx -e "arg -ts" -e "arg -t" "$1"' _ "$log"

# Refused: the folder keeps the signed release it had.
fails() { ! "$@" 2>/dev/null; }
digest_of_folder() { (cd "$work/signed" && find . -type f -print0 | sort -z | xargs -0 sha256sum); }
before=$(digest_of_folder)
n=$(calls)
check "a wrong password fails" fails sign "$work/signed" VESPER_SIGN_PASSWORD=wrong
check "refused by osslsigncode" test "$(calls)" -eq $((n + 1))
check "and leaves the folder as it was" test "$(digest_of_folder)" = "$before"
n=$(calls)
unset_password() {
    local said
    said=$(sign "$work/signed" -u VESPER_SIGN_PASSWORD 2>&1) && return 1
    [[ $said == *"VESPER_SIGN_PASSWORD is not set"* ]]
}
check "a password not set fails, saying so" unset_password
check "before osslsigncode runs, leaving the folder" \
    test "$(calls)" -eq "$n" -a "$(digest_of_folder)" = "$before"
check "no staging folder is left behind" test -z "$(find "$work/signed" -name '.release.*')"
# A PFX without a password: VESPER_SIGN_PASSWORD set and empty.
open_pfx_signs() {
    openssl pkcs12 -export -inkey "$work/signer.key" -in "$work/signer.pem" -out "$work/open.pfx" \
        -passout pass: &&
        VESPER_SIGN_PASSWORD= "$dist_script" --out "$work/open" --exe "$VESPER_EXE" --version "$version" \
            --sign "$work/open.pfx" >/dev/null &&
        python3 -c 'import sys, zipfile; sys.stdout.buffer.write(zipfile.ZipFile(sys.argv[1]).read("Vesperdial.exe"))' \
            "$work/open/$name" >"$work/open.exe" &&
        verifies -CAfile "$work/signer.pem" -in "$work/open.exe"
}
check "a PFX without a password signs with VESPER_SIGN_PASSWORD empty" open_pfx_signs
no_certificate() {
    local said
    said=$("$VESPER_SOURCE_DIR/scripts/package" --sign "$work/none.pfx" 2>&1 >/dev/null) && return 1
    [[ $said == *"no certificate at $work/none.pfx"* ]]
}
check "scripts/package --sign with no certificate there stops before building" no_certificate

# A time-stamp server of our own on loopback.
mkdir -p "$work/tsa"
check "a time-stamping certificate" make_signer tsa timeStamping
echo 01 >"$work/tsa/serial"
cat >"$work/tsa/tsa.cnf" <<EOF
[ tsa ]
default_tsa = tsa_config
[ tsa_config ]
serial = $work/tsa/serial
crypto_device = builtin
signer_cert = $work/tsa.pem
signer_key = $work/tsa.key
signer_digest = sha256
default_policy = 1.3.6.1.4.1.311.3.2.1
digests = sha256, sha384, sha512
accuracy = secs:1
ordering = yes
tsa_name = yes
ess_cert_id_chain = no
ess_cert_id_alg = sha256
EOF
python3 "$here/tsa_server.py" "$work/tsa/tsa.cnf" "$work/tsa/port" "$work/tsa/count" &
helper_pids+=($!)
check "the time-stamp server listens" wait_for 10 test -s "$work/tsa/port"
tsa=http://127.0.0.1:$(cat "$work/tsa/port")/
check "signing with a time stamp from it" sign "$work/stamped" VESPER_SIGN_PASSWORD="$password" \
    VESPER_SIGN_TIMESTAMP="$tsa"
check "osslsigncode was told that server" grep -qx -e "arg $tsa" "$log"
check "which answered" test "$(cat "$work/tsa/count" 2>/dev/null)" = 1
mkdir -p "$work/stamped-exe"
python3 -c 'import sys, zipfile; zipfile.ZipFile(sys.argv[1]).extractall(sys.argv[2])' \
    "$work/stamped/$name" "$work/stamped-exe"
# osslsigncode verify falls back to the present time when the time stamp
# does not verify, so the verdict on the time stamp is read from its report.
stamp_verdict() {
    osslsigncode verify -CAfile "$work/signer.pem" -TSA-CAfile "$1" \
        -in "$work/stamped-exe/Vesperdial.exe" 2>&1 |
        sed -n 's/^Timestamp Server Signature verification: //p'
}
check "the time-stamped exe verifies" verifies -CAfile "$work/signer.pem" -TSA-CAfile "$work/tsa.pem" \
    -in "$work/stamped-exe/Vesperdial.exe"
check "its time stamp verifies against the server's certificate" test "$(stamp_verdict "$work/tsa.pem")" = ok
check "and not against another one" test "$(stamp_verdict "$work/other.pem")" = failed

# The signed exe runs: started from the unpacked zip, it shows and ends.
dir="$work/署名 テスト"
mkdir -p "$dir"
cp "$exe" "$dir/Vesperdial.exe"
start_clock "$dir"
check "the signed clock starts" wait_for 60 clock_visible
sleep 1
shot 01-started
check "X in its menu ends it" menu_command 54 54 x
check "it ends" wait_for 15 app_ended
check "and writes its settings beside the exe" grep -q '^left=0' "$dir/Vesperdial.ini"

finish
