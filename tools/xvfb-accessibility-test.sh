#!/bin/sh
# Reads the accessible names of the main window the way a screen reader
# hears them: the real program under a fresh Xvfb, with Qt's accessibility
# bridge on, on an AT-SPI bus of this test's own D-Bus session. PRUEFER is
# the checker that drives it, tools/accessible_names.py unless given.
#
#   tools/xvfb-accessibility-test.sh PFAD/ZU/selvar [PRUEFER]
#
# Exit code 77: no X server can be started here.
set -u
programm=${1:?Aufruf: xvfb-accessibility-test.sh PFAD/ZU/selvar}
case "$programm" in /*) ;; *) programm="$PWD/$programm" ;; esac
pruefer=${2:-"$(cd "$(dirname "$0")" && pwd)/accessible_names.py"}
. "$(dirname "$0")/xvfb-common.sh"

x_test_vorbereiten
XDG_RUNTIME_DIR="$ordner/laufzeit"
mkdir -m 700 "$XDG_RUNTIME_DIR"
QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
export XDG_RUNTIME_DIR QT_LINUX_ACCESSIBILITY_ALWAYS_ON
# The session bus starts the accessibility bus (at-spi-bus-launcher) and its
# registry on the first request, and ends with the checker.
dbus-run-session -- /usr/bin/python3 "$pruefer" "$programm"
