#!/bin/sh
# Runs a program under an address-space limit (ulimit -v, in KB), as shared
# servers, batch systems and some containers set one: the test programs
# named in tests/CMakeLists.txt run each of their tests so.
#   under_address_limit.sh KB PROGRAM [ARGUMENT...]
kb=$1
shift
ulimit -v "$kb" || exit 2
exec "$@"
