#!/bin/sh
# Builds Selvar and runs the whole test suite.
set -eu
cd "$(dirname "$0")/.."
tools/build.sh
ctest --test-dir build --output-on-failure -j "$(nproc)"
