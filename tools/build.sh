#!/bin/sh
# Configures and builds the project (Release with debug info).
#
#   tools/build.sh [ORDNER [CMAKE-OPTIONEN...]]
#
# ORDNER is build/ unless given; tools/test.sh builds the sanitizer build
# into build-asan/ with -DSELVAR_SANITIZE=ON.
set -eu
cd "$(dirname "$0")/.."
ordner=${1:-build}
[ $# -gt 0 ] && shift
tools/install-deps.sh
cmake -S . -B "$ordner" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
cmake --build "$ordner"
