#!/bin/sh
# Starts the program under a fresh Xvfb in an empty folder and checks that
# it creates SELVAR.SLV and maps its window. Exit code 77: no X server.
set -u
programm=${1:?Aufruf: xvfb-start-test.sh PFAD/ZU/selvar}
. "$(dirname "$0")/xvfb-common.sh"

x_test_vorbereiten
"$programm" &
PROGRAMM_PID=$!

fenster=$(timeout 20 xdotool search --sync --onlyvisible --name '^Selvar - ' 2>/dev/null | head -n 1)
if [ -z "$fenster" ]; then
    echo "FEHLER: kein Fenster \"Selvar - ...\" erschienen"
    exit 1
fi
if ! xwininfo -id "$fenster" | grep -q 'Map State: IsViewable'; then
    echo "FEHLER: Fenster $fenster ist nicht sichtbar"
    exit 1
fi
if [ ! -f SELVAR.SLV ] || [ -s SELVAR.SLV ]; then
    echo "FEHLER: keine leere SELVAR.SLV angelegt"
    exit 1
fi
if ! kill -0 "$PROGRAMM_PID" 2>/dev/null; then
    echo "FEHLER: das Programm läuft nicht mehr"
    exit 1
fi
echo "OK: Fenster $fenster sichtbar, SELVAR.SLV angelegt"
