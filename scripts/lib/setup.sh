#!/bin/bash
# Installs what the build and the tests need on a Debian 12 machine, and only
# what is missing; takes a second when everything is there.
set -eu

packages=(
    cmake make g++ pkg-config clang clang-format
    libgtest-dev googletest libbenchmark-dev
    g++-mingw-w64-x86-64-win32 gcc-mingw-w64-x86-64-win32 binutils-mingw-w64-x86-64
    g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix
    wine wine64 xvfb xauth xdotool x11-utils x11-xserver-utils x11-apps
    imagemagick fonts-ipafont-gothic locales faketime gnuplot-nox procps libx11-dev
    python3 python3-yaml osslsigncode openssl
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -gt 0 ]; then
    echo "setup: installing ${missing[*]}"
    sudo_cmd=
    [ "$(id -u)" -eq 0 ] || sudo_cmd=sudo
    $sudo_cmd apt-get update -q
    DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# Wine takes its code page from the locale: the clock's users have Japanese desktops.
if ! locale -a 2>/dev/null | grep -qi '^ja_JP\.utf-\?8$'; then
    sudo_cmd=
    [ "$(id -u)" -eq 0 ] || sudo_cmd=sudo
    $sudo_cmd localedef -i ja_JP -f UTF-8 ja_JP.UTF-8
fi

# chrony, the time server the time server tests ask (their own chronyd on
# loopback with a configuration of their own). Its package would start the
# system's time service, which sets this machine's clock: a policy-rc.d that
# refuses every start keeps it stopped while the package goes in.
if ! dpkg-query -W -f='${Status}' chrony 2>/dev/null | grep -q "install ok installed"; then
    echo "setup: installing chrony (its service not started)"
    sudo_cmd=
    [ "$(id -u)" -eq 0 ] || sudo_cmd=sudo
    policy=/usr/sbin/policy-rc.d
    saved=
    if [ -e "$policy" ]; then
        saved=$(mktemp)
        $sudo_cmd cp -p "$policy" "$saved"
    fi
    restore_policy() {
        if [ -n "$saved" ]; then
            $sudo_cmd cp -p "$saved" "$policy"
            rm -f "$saved"
        else
            $sudo_cmd rm -f "$policy"
        fi
    }
    trap restore_policy EXIT
    printf '#!/bin/sh\n# Set up by scripts/lib/setup.sh while it installs chrony: no service starts.\nexit 101\n' |
        $sudo_cmd tee "$policy" >/dev/null
    $sudo_cmd chmod 755 "$policy"
    [ -n "$(ls /var/lib/apt/lists/ 2>/dev/null | grep -v lock)" ] || $sudo_cmd apt-get update -q
    DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -q --no-install-recommends chrony
    restore_policy
    trap - EXIT
    saved=
    if pgrep -x chronyd >/dev/null; then
        echo "setup: chronyd was started by its package; stopping it" >&2
        $sudo_cmd pkill -x chronyd || true
    fi
fi
