#!/bin/sh
# Formats the C and C++ sources with clang-format 14 and the style of .clang-format.
#
#   tools/format.sh            formats every source in place
#   tools/format.sh --pruefen  changes nothing; fails and names the files that
#                              are not formatted (tools/test.sh runs this)
set -eu
cd "$(dirname "$0")/.."
tools/install-deps.sh

dateien=$(find ledger store program editor evaluation export report ui app bench tests \
    -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.c' \) | sort)

if [ "${1:-}" != "--pruefen" ]; then
    # shellcheck disable=SC2086
    clang-format -i $dateien
    exit 0
fi

unformatiert=""
for datei in $dateien; do
    clang-format --dry-run -Werror "$datei" >/dev/null 2>&1 || unformatiert="$unformatiert $datei"
done
if [ -n "$unformatiert" ]; then
    echo "Nicht nach .clang-format formatiert:" >&2
    for datei in $unformatiert; do echo "    $datei" >&2; done
    echo "Beheben mit: tools/format.sh (formatiert alle Quellen; die Änderung dann prüfen und einchecken)" >&2
    exit 1
fi
echo "Formatierung: alle Quellen entsprechen .clang-format."
