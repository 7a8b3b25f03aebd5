#!/bin/sh
# Installs with apt-get whatever the build, the program and the tests need
# and this Debian machine does not have yet.
set -eu

# The tests also read the exports back with Python's csv module, hledger and
# ledger, the auditor's package with xmllint (libxml2-utils), the cash report
# with poppler-utils (pdftotext, pdfinfo, pdffonts),
# and the window's accessible names over AT-SPI; the install test
# checks the desktop entry, the AppStream file and the MIME type with their
# validators and xdg-mime (which asks gio, as GNOME does) and the program's
# hardening with readelf; clang and its runtime build the fuzz target;
# clang-format checks the style of the sources; the change log's chain
# is hashed with OpenSSL's SHA-256, several times as fast as Qt's own;
# ImageMagick's import takes the screenshots of tools/screenshot.sh; lintian
# checks the Debian package of tools/package.sh; the start-up benchmark
# watches the X server through libxcb and the Damage extension's protocol.
PAKETE="cmake ninja-build g++ qt6-base-dev qt6-translations-l10n libssl-dev fonts-liberation poppler-utils \
xvfb xauth xdotool x11-utils libxcb1-dev x11proto-dev \
python3 hledger ledger libxml2-utils dbus-daemon at-spi2-core python3-pyatspi \
desktop-file-utils appstream shared-mime-info xdg-utils libglib2.0-bin binutils \
clang clang-format libclang-rt-14-dev imagemagick lintian"

fehlend=""
for p in $PAKETE; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || fehlend="$fehlend $p"
done
[ -z "$fehlend" ] && exit 0

if [ "$(id -u)" -eq 0 ]; then als_root=""; else als_root="sudo"; fi
echo "Installiere:$fehlend"
$als_root apt-get update -qq
# shellcheck disable=SC2086
DEBIAN_FRONTEND=noninteractive $als_root apt-get install -y -qq --no-install-recommends $fehlend
