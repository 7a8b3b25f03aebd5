#!/bin/sh
# Checks the format of the sources, builds Selvar with every warning an
# error and runs the whole test suite twice: in the normal build, then in a
# build with AddressSanitizer and UBSan; last the fuzz target runs over its
# corpus for a fixed number of inputs.
set -eu
cd "$(dirname "$0")/.."
tools/format.sh --pruefen
tools/build.sh build -DSELVAR_WERROR=ON
ctest --test-dir build --output-on-failure -j "$(nproc)"
tools/build.sh build-asan -DSELVAR_SANITIZE=ON -DSELVAR_WERROR=ON
ctest --test-dir build-asan --output-on-failure -j "$(nproc)"
tools/fuzz.sh -DSELVAR_WERROR=ON
