# Sourced by the scripts that need an X server of their own:
# xvfb_starten starts Xvfb on a display it picks itself (no race with other
# servers starting at the same time), exports DISPLAY and XVFB_PID.
# Returns 1 if it cannot.

xvfb_starten() {
    command -v Xvfb >/dev/null 2>&1 || return 1
    nummerdatei=$(mktemp)
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$nummerdatei" >/dev/null 2>&1 &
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
