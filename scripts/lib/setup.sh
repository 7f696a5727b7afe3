#!/bin/bash
# Installs what the build and the tests need on a Debian 12 machine, and only
# what is missing; takes a second when everything is there.
set -eu

packages=(
    cmake make g++ pkg-config clang clang-format
    libgtest-dev googletest libbenchmark-dev
    g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
    wine wine64 xvfb xauth xdotool x11-utils x11-xserver-utils x11-apps
    imagemagick fonts-ipafont-gothic locales faketime gnuplot-nox procps libx11-dev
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
