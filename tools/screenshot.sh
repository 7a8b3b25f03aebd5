#!/bin/sh
# Takes a screenshot of the program under a fresh Xvfb.
#
#   tools/screenshot.sh BILD.png [ORDNER] [TASTEN...]
#
# Runs build/app/selvar in ORDNER (a temporary folder when it is missing or
# "-"), presses the given xdotool keys one after another (e.g. Tab "alt+h"
# Return) and saves the whole screen as BILD.png. A step maus:X,Y moves the
# mouse to that point of the screen instead and waits there (for a
# tooltip). SELVAR_PROGRAMM names another build of the program.
set -eu
ziel=${1:?Aufruf: tools/screenshot.sh BILD.png [ORDNER] [TASTEN...]}
shift
case "$ziel" in /*) ;; *) ziel="$PWD/$ziel" ;; esac
programm=${SELVAR_PROGRAMM:-"$(cd "$(dirname "$0")/.." && pwd)/build/app/selvar"}
. "$(dirname "$0")/xvfb-common.sh"

ordner=""
aufraeumen=""
if [ $# -gt 0 ]; then
    [ "$1" != "-" ] && ordner=$1
    shift
fi
if [ -z "$ordner" ]; then
    ordner=$(mktemp -d)
    aufraeumen=$ordner
fi

PROGRAMM_PID=""
xvfb_starten || { echo "Xvfb kann nicht gestartet werden" >&2; exit 1; }
trap 'kill "$PROGRAMM_PID" 2>/dev/null; kill "$XVFB_PID" 2>/dev/null; [ -n "$aufraeumen" ] && rm -rf "$aufraeumen"' EXIT INT TERM
cd "$ordner"
"$programm" &
PROGRAMM_PID=$!
fenster=$(timeout 20 xdotool search --sync --onlyvisible --name '^Selvar - ' | head -n 1)
xdotool windowfocus --sync "$fenster" 2>/dev/null || true
sleep 0.5
for taste in "$@"; do
    case "$taste" in
    maus:*)
        punkt=${taste#maus:}
        xdotool mousemove "${punkt%,*}" "${punkt#*,}"
        sleep 1.5
        ;;
    *) xdotool key "$taste" ;;
    esac
    sleep 0.3
done
sleep 0.3
if command -v import >/dev/null 2>&1; then
    import -window root "$ziel"
else
    xwd -root -silent | convert xwd:- "$ziel"
fi
echo "$ziel"
