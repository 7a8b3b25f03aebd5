#!/bin/sh
# A whole session with the real program under a fresh Xvfb, driven by the
# keyboard as a user would: start on an empty folder, enter three records
# ("+" appends the next one), going to the menu bar and back on the way,
# "Auswertung", end by the menu "Datei" > "Programmende" > Ja; then start
# again on the same ledger and end it once more. After every store
# SELVAR.SLV must hold exactly the records stored so far, byte for byte.
#
#   tools/xvfb-session-test.sh PFAD/ZU/selvar
#
# Exit code 77: no X server can be started here. SELVAR_BILDER=ORDNER saves
# a screenshot of each step there (needs ImageMagick's import).
set -u
# xdotool reads the text it types as UTF-8.
LC_ALL=C.UTF-8
export LC_ALL
programm=${1:?Aufruf: xvfb-session-test.sh PFAD/ZU/selvar}
case "$programm" in /*) ;; *) programm="$PWD/$programm" ;; esac
. "$(dirname "$0")/xvfb-common.sh"

x_test_vorbereiten
erwartet="$ordner/erwartet.bin"
: >"$erwartet"
bildnummer=0

fehler() {
    echo "FEHLER: $*"
    exit 1
}

bild() {
    [ -n "${SELVAR_BILDER:-}" ] || return 0
    bildnummer=$((bildnummer + 1))
    import -window root "$SELVAR_BILDER/$(printf '%02d' "$bildnummer")-$1.png" 2>/dev/null || true
}

# Keys and text go through XTEST to the window that has the focus.
tasten() {
    timeout 10 xdotool key --delay 120 "$@" || fehler "xdotool key $*"
    sleep 0.3
}

tippen() {
    timeout 30 xdotool type --delay 30 -- "$1" || fehler "xdotool type $1"
    sleep 0.3
}

# Waits up to 5 s until the focused top-level window's title matches the
# pattern $1 (shell pattern); fails with the title found otherwise.
fokus_erwarten() {
    versuche=0
    while :; do
        name=$(timeout 5 xdotool getwindowfocus getwindowname 2>/dev/null)
        # shellcheck disable=SC2254
        case "$name" in $1) return 0 ;; esac
        versuche=$((versuche + 1))
        if [ "$versuche" -gt 25 ]; then
            bild unerwartet
            fehler "Fokus nicht in \"$1\", sondern in \"$name\""
        fi
        sleep 0.2
    done
}

# A message box that the program shows unasked ends the session here.
hauptfenster_vorn() {
    fokus_erwarten 'Selvar - *'
}

starten() {
    "$programm" &
    PROGRAMM_PID=$!
    fenster=$(timeout 20 xdotool search --sync --onlyvisible --name '^Selvar - ' 2>/dev/null | head -n 1)
    [ -n "$fenster" ] || fehler "kein Fenster \"Selvar - ...\" erschienen"
    timeout 10 xdotool windowfocus --sync "$fenster" || fehler "Fenster $fenster nimmt den Fokus nicht"
    sleep 0.5
    echo "gestartet: Fenster $fenster"
}

# Alt+D, "p" (&Programmende), Return (Ja is the default button); the program
# must then end by itself with exit code 0.
programmende() {
    hauptfenster_vorn
    tasten alt+d
    bild menue-datei
    tasten p
    fokus_erwarten 'Programm beenden...'
    bild rueckfrage
    tasten Return
    warten=0
    while kill -0 "$PROGRAMM_PID" 2>/dev/null; do
        warten=$((warten + 1))
        [ "$warten" -le 50 ] || fehler "das Programm läuft 5 s nach \"Ja\" noch"
        sleep 0.1
    done
    wait "$PROGRAMM_PID"
    status=$?
    PROGRAMM_PID=""
    [ "$status" -eq 0 ] || fehler "das Programm endete mit Status $status"
    echo "beendet über Datei > Programmende > Ja"
}

# Appends one 1018-byte record to the expected file: date blank-padded to
# 10 bytes, the amount as 8 bytes little-endian two's complement, the
# description blank-padded to 1000 bytes. The description comes as printf
# format text, so that "\374" stands for the Windows-1252 byte of "ü".
satz_erwarten() {
    datum=$1 zehntausendstel=$2 beschreibung=$3
    {
        printf '%-10s' "$datum"
        i=0
        while [ "$i" -lt 8 ]; do
            # shellcheck disable=SC2059
            printf "\\$(printf '%03o' $(((zehntausendstel >> (8 * i)) & 255)))"
            i=$((i + 1))
        done
        # shellcheck disable=SC2059
        text=$(printf "$beschreibung")
        printf '%s%*s' "$text" $((1000 - $(printf '%s' "$text" | wc -c))) ''
    } >>"$erwartet"
}

# SELVAR.SLV must equal the expected records byte for byte (the store may
# still be on its way on a busy machine: up to 5 s).
datei_pruefen() {
    versuche=0
    until cmp -s SELVAR.SLV "$erwartet" || [ "$versuche" -ge 25 ]; do
        versuche=$((versuche + 1))
        sleep 0.2
    done
    if ! cmp -s SELVAR.SLV "$erwartet"; then
        echo "FEHLER: SELVAR.SLV nach \"$1\" nicht wie erwartet" \
            "($(wc -c <SELVAR.SLV) statt $(wc -c <"$erwartet") Bytes); Unterschiede (- erwartet, + Datei):"
        od -A d -t x1z -v "$erwartet" >"$ordner/erwartet.txt"
        od -A d -t x1z -v SELVAR.SLV >"$ordner/datei.txt"
        diff -u "$ordner/erwartet.txt" "$ordner/datei.txt" | sed -n '3,80p'
        exit 1
    fi
    echo "ok: SELVAR.SLV nach \"$1\": $(($(wc -c <SELVAR.SLV) / 1018)) Sätze wie erwartet"
}

# To the menu bar and back into the field that has the focus, which leaves
# the field neither for the one-amount rule nor for the date fill: Alt alone
# and Escape; F10 (which Qt leaves to the field) and Escape; a click on
# "Datei" and Escape twice (the first one leaves the keyboard on the menu
# bar).
menueleiste_und_zurueck() {
    tasten alt
    bild menueleiste
    tasten Escape F10 Escape
    timeout 10 xdotool mousemove --window "$fenster" 20 8 click 1 || fehler "Klick auf \"Datei\""
    sleep 0.3
    bild menue-geklickt
    tasten Escape Escape
    hauptfenster_vorn
}

# Fills the editor: date (replacing the text there), Enter to the income
# field, Enter to the expense field, Enter to the description (replacing it).
# The focus must be in the date field.
satz_eingeben() {
    datum=$1 einnahme=$2 ausgabe=$3 beschreibung=$4
    hauptfenster_vorn
    tasten ctrl+a
    tippen "$datum"
    tasten Return ctrl+a
    [ -n "$einnahme" ] && tippen "$einnahme"
    tasten Return ctrl+a
    [ -n "$ausgabe" ] && tippen "$ausgabe"
    tasten Return ctrl+a
    tippen "$beschreibung"
}

echo "Sitzung in $ordner mit $programm"
starten
[ -f SELVAR.SLV ] || fehler "SELVAR.SLV nicht angelegt"
datei_pruefen "Start auf leerem Ordner"
bild start

echo "Satz 1: Datum, zur Menüleiste und zurück (das Datum bleibt), Einnahme 1234,5, Ausgabe 3," \
    "zur Menüleiste und zurück (die Einnahme bleibt), Ausgabe 0, dann \"+\" (Tab, Leertaste)"
hauptfenster_vorn
tasten ctrl+a
tippen "03.01.2024"
menueleiste_und_zurueck
tasten Return ctrl+a
tippen "1234,5"
tasten Return ctrl+a
tippen "3"
menueleiste_und_zurueck
tasten ctrl+a
tippen "0"
tasten Return ctrl+a
tippen "Honorar Januar"
bild satz1
tasten Tab space
satz_erwarten "03.01.2024" 12345000 "Honorar Januar"
datei_pruefen "+ auf Satz 1"
bild nach-plus1

echo "Satz 2: Ausgabe 89,99 eintippen, dann \"+\""
tasten shift+Tab shift+Tab shift+Tab shift+Tab
satz_eingeben "15.02.2024" "" "89,99" "Papier für Drucker"
bild satz2
tasten Tab space
satz_erwarten "15.02.2024" -899900 'Papier f\374r Drucker'
datei_pruefen "+ auf Satz 2"

echo "Satz 3: erst Einnahme 5, dann Ausgabe 0,0125 (die Einnahme wird 0.00), dann \"Auswertung\""
tasten shift+Tab shift+Tab shift+Tab shift+Tab
satz_eingeben "29.02.2024" "5" "0,0125" "Kontogebuehr"
bild satz3
# From the description to CtlStatistik: "+", "+10", "Pos1", "-", "-10",
# "Ende", scroll bar, "Auswertung".
tasten Tab Tab Tab Tab Tab Tab Tab Tab space
satz_erwarten "29.02.2024" -125 "Kontogebuehr"
datei_pruefen "Auswertung"
bild nach-auswertung

echo "Einnahme 777 eintippen (ungespeichert), dann Programmende über das Menü"
# From "Auswertung" over both lists and the date field to the income field.
tasten Tab Tab Tab Tab ctrl+a
tippen "777"
bild ungespeichert
programmende
datei_pruefen "Programmende ohne Speichern"

echo "zweiter Start im selben Ordner, \"Auswertung\" speichert Satz 3 unverändert"
starten
bild zweiter-start
datei_pruefen "zweiter Start"
tasten Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab space
datei_pruefen "Auswertung im zweiten Start"
bild zweite-auswertung
programmende
datei_pruefen "zweites Programmende"

echo "OK: ganze Sitzung über die Tastatur, SELVAR.SLV Byte für Byte wie erwartet"
