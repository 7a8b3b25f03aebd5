#!/bin/sh
# Runs a Qt Test program under a fresh Xvfb on the xcb platform, where what
# only a real display has is there: the X selection, menus as windows of
# their own.
#
#   tools/xvfb-qt-test.sh PFAD/ZU/TEST [ARGUMENTE...]
#
# Exit code 77: no X server can be started here.
set -u
testprogramm=${1:?Aufruf: xvfb-qt-test.sh PFAD/ZU/TEST [ARGUMENTE...]}
shift
case "$testprogramm" in /*) ;; *) testprogramm="$PWD/$testprogramm" ;; esac
. "$(dirname "$0")/xvfb-common.sh"

x_test_vorbereiten
QT_QPA_PLATFORM=xcb LC_ALL=C.UTF-8 "$testprogramm" "$@"
