#!/bin/sh
# Builds Selvar and starts it in the current directory, where it opens (and
# if need be creates) the ledger SELVAR.SLV.
set -eu
"$(dirname "$0")/build.sh"
exec "$(dirname "$0")/../build/app/selvar"
