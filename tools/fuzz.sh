#!/bin/sh
# Builds the fuzz target with clang, AddressSanitizer and UBSan into
# build-fuzz/ and runs it over the seed corpus for a fixed number of inputs
# (FUZZ_RUNS, 200000 unless given). New inputs it finds stay in
# build-fuzz/corpus; an input that breaks a property is saved there as crash-*.
# Arguments go to CMake (tools/test.sh passes -DSELVAR_WERROR=ON).
set -eu
cd "$(dirname "$0")/.."
tools/install-deps.sh
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
    -DSELVAR_FUZZ=ON -DSELVAR_SANITIZE=ON "$@" >/dev/null
cmake --build build-fuzz
mkdir -p build-fuzz/corpus
build-fuzz/tests/fuzz/fuzz_ledger -runs="${FUZZ_RUNS:-200000}" -seed=1 -artifact_prefix=build-fuzz/corpus/ \
    build-fuzz/corpus tests/fuzz/corpus
