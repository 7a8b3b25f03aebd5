# Sourced by the scripts that need an X server of their own:
# xvfb_starten starts Xvfb on a display it picks itself (no race with other
# servers starting at the same time), exports DISPLAY and XVFB_PID.
# Returns 1 if it cannot. The server does not reset when its last client
# goes: a client that comes and goes before the program connects (the
# accessibility bus publishing its address, a check with xdotool) would
# otherwise have the program connect in the middle of the reset, and fail.

xvfb_starten() {
    command -v Xvfb >/dev/null 2>&1 || return 1
    nummerdatei=$(mktemp)
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$nummerdatei" >/dev/null 2>&1 &
    XVFB_PID=$!
    versuche=0
    until [ -s "$nummerdatei" ]; do
        versuche=$((versuche + 1))
        if [ "$versuche" -gt 100 ] || ! kill -0 "$XVFB_PID" 2>/dev/null; then
            kill "$XVFB_PID" 2>/dev/null
            rm -f "$nummerdatei"
            return 1
        fi
        sleep 0.1
    done
    DISPLAY=":$(head -n 1 "$nummerdatei")"
    export DISPLAY
    rm -f "$nummerdatei"
    return 0
}

# For the X tests: starts Xvfb or ends the test as skipped (exit code 77),
# then moves into a new empty folder $ordner. On exit the program
# ($PROGRAMM_PID), Xvfb and the folder are removed.
x_test_vorbereiten() {
    if ! xvfb_starten; then
        echo "übersprungen: Xvfb kann nicht starten"
        exit 77
    fi
    ordner=$(mktemp -d)
    PROGRAMM_PID=""
    trap 'kill "$PROGRAMM_PID" 2>/dev/null; kill "$XVFB_PID" 2>/dev/null; rm -rf "$ordner"' EXIT
    trap 'exit 1' INT TERM
    cd "$ordner" || exit 1
}
