#!/bin/sh
# The cash report's benchmark beside LibreOffice's PDF export of the same
# records: installs LibreOffice Calc without its desktop parts where it is
# missing (the test suite does not need it), builds and runs
# build/bench/bench_report.
set -eu
cd "$(dirname "$0")/.."
if ! command -v soffice >/dev/null 2>&1; then
    if [ "$(id -u)" -eq 0 ]; then als_root=""; else als_root="sudo"; fi
    echo "Installiere: libreoffice-calc-nogui"
    $als_root apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $als_root apt-get install -y -qq --no-install-recommends libreoffice-calc-nogui
fi
tools/build.sh
cmake --build build --target bench_report
build/bench/bench_report
