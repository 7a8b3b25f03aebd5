#!/bin/sh
# The window's start with and without a change log (build/bench/bench_startup)
# under a fresh Xvfb of its own, without a window manager: builds, starts
# the server, runs the benchmark and ends the server.
set -eu
cd "$(dirname "$0")/.."
. tools/xvfb-common.sh
tools/build.sh
cmake --build build --target bench_startup
if ! xvfb_starten; then
    echo "Xvfb kann nicht starten"
    exit 1
fi
trap 'kill "$XVFB_PID" 2>/dev/null' EXIT
build/bench/bench_startup
