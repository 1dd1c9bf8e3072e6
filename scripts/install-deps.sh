#!/bin/sh
# Installs the Debian packages the build, the tests and the engine need.
# Idempotent and fast when everything is already present. xvfb, xdotool
# and openbox serve the windowed tests (a private X server, mouse and keys,
# a window manager); the engine itself needs none of them. The de_DE.UTF-8
# locale lets the tests check that a decimal-comma locale never changes how
# numbers are read.
set -eu

PACKAGES="
build-essential
cmake
ninja-build
pkg-config
python3
clang
libclang-rt-14-dev
lld
libgtest-dev
libgmock-dev
libbenchmark-dev
zlib1g-dev
libssl-dev
libexpat1-dev
libsdl2-dev
libopencore-amrnb-dev
libgles-dev
libegl-dev
libpng-dev
libgl1-mesa-dri
libmozjs-102-dev
libzip-dev
libjpeg-dev
libgif-dev
libpixman-1-dev
nginx
libcurl4-openssl-dev
libfreetype-dev
libfontconfig-dev
fonts-dejavu-core
libx11-dev
libxext-dev
xvfb
xdotool
openbox
locales
"

missing=""
for p in $PACKAGES; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $p"
    fi
done

need_locale=""
locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$' || need_locale="de_DE.UTF-8"

[ -z "$missing" ] && [ -z "$need_locale" ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
    SUDO=""
elif command -v sudo >/dev/null 2>&1; then
    SUDO="sudo"
else
    echo "install-deps: missing:$missing $need_locale (run as root or install sudo)" >&2
    exit 1
fi

if [ -n "$missing" ]; then
    echo "install-deps: installing$missing"
    export DEBIAN_FRONTEND=noninteractive
    $SUDO apt-get update -qq
    # shellcheck disable=SC2086
    $SUDO apt-get install -y --no-install-recommends $missing
fi

if [ -n "$need_locale" ]; then
    echo "install-deps: generating the $need_locale locale"
    $SUDO localedef -i de_DE -f UTF-8 de_DE.UTF-8
fi
