#!/bin/sh
# Builds Selvar and its Debian package; prints the package's path.
set -eu
cd "$(dirname "$0")/.."
tools/build.sh
if ! command -v dpkg-shlibdeps >/dev/null 2>&1; then
    if [ "$(id -u)" -eq 0 ]; then als_root=""; else als_root="sudo"; fi
    DEBIAN_FRONTEND=noninteractive $als_root apt-get install -y -qq --no-install-recommends dpkg-dev
fi
(cd build && cpack -G DEB >/dev/null)
ls "$PWD"/build/selvar_*.deb
