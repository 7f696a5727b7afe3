#!/bin/bash
# The exe as Windows' security tooling reads it: ASLR with high entropy and
# DEP (0x0160) and terminal-server aware (0x8000), built for Windows Vista and
# later (subsystem and OS version 6.0), with the stack protector linked in
# (its guard and check, no libssp DLL; the guard from RtlGenRandom, not from
# a crypto provider loaded at every start), none of the thread library's calls
# that a clock never makes (SetSystemTime, SuspendThread, GetThreadContext,
# SetThreadContext), only system DLLs imported, and under 1 MiB.
set -u
: "${VESPER_EXE:?}" "${VESPER_BUILD_DIR:?}"

failed=0
check() {
    local what=$1
    shift
    if "$@"; then
        echo "ok: $what"
    else
        echo "FAILED: $what"
        failed=1
    fi
}

header=$(x86_64-w64-mingw32-objdump -p "$VESPER_EXE") || {
    echo "FAILED: objdump cannot read $VESPER_EXE"
    exit 1
}
field() { awk -v f="$1" '$1 == f { print $2; exit }' <<<"$header"; }
imports() { awk '/^\tDLL Name:/ { dll = 1 } dll && NF >= 3 && $1 ~ /^[0-9a-f]+$/ { print $3 }' <<<"$header"; }
dlls() { awk '/^\tDLL Name:/ { print tolower($3) }' <<<"$header" | sort | tr '\n' ' '; }

check "DllCharacteristics 0x8160 (was $(field DllCharacteristics))" test "$(field DllCharacteristics)" = 00008160
check "subsystem version 6.0" test "$(field MajorSubsystemVersion).$(field MinorSubsystemVersion)" = 6.0
check "OS version 6.0" test "$(field MajorOSystemVersion).$(field MinorOSystemVersion)" = 6.0
check "a Windows GUI program" grep -q 'Subsystem.*(Windows GUI)' <<<"$header"
for name in SetSystemTime SuspendThread GetThreadContext SetThreadContext; do
    check "no import of $name" eval '! imports | grep -qx "$name"'
done
# The exact list is dll_search_test's; here: no DLL of the toolchain's.
check "no libssp, libwinpthread or other toolchain DLL: $(dlls)" eval '! dlls | grep -q "lib[a-z0-9_+-]*\.dll"'
# The exe is stripped; its debug file names what was linked in.
debug=$VESPER_BUILD_DIR/bin/Vesperdial.debug
symbols=$(x86_64-w64-mingw32-nm "$debug" 2>/dev/null)
check "the stack protector's check is linked in" grep -q ' T __stack_chk_fail$' <<<"$symbols"
check "and its guard" grep -q ' __stack_chk_guard$' <<<"$symbols"
# libssp's guard comes from CryptAcquireContext, which loads the RSA
# provider (rsaenh, crypt32, bcrypt) before the first line of the program.
check "the guard from RtlGenRandom" eval 'imports | grep -qx SystemFunction036'
for name in CryptAcquireContextA CryptAcquireContextW CryptGenRandom; do
    check "no import of $name" eval '! imports | grep -qx "$name"'
done
check "no thread library linked in" eval '! grep -q " T pthread_create$" <<<"$symbols"'
size=$(stat -c %s "$VESPER_EXE")
check "under 1 MiB ($size bytes)" test "$size" -lt 1048576

exit $failed
