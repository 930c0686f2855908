#!/bin/sh
# Runs a test program on a virtual screen of its own under the openbox
# window manager (Qt's X11 platform), the screen $VORN_SCREEN pixels wide
# and high (1024x768 when unset). Listing the tests needs no screen.
case " $* " in *" --gtest_list_tests "*) exec "$@" ;; esac
# The X server picks a free display number itself and writes it once it
# takes connections (-displayfd): many of these run at once, and a number
# chosen before the server starts (xvfb-run -a) can be taken meanwhile.
# Only holders of the cookie connect, as under xvfb-run.
dir=$(mktemp -d) || exit 1
xvfb=
cleanup() {
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
    rm -rf "$dir"
}
trap cleanup EXIT
trap 'exit 1' HUP INT TERM
export XAUTHORITY="$dir/auth"
cookie=$(mcookie) || exit 1
: > "$XAUTHORITY"
xauth -q add :0 . "$cookie" || exit 1
mkfifo "$dir/display" || exit 1
Xvfb -displayfd 3 -auth "$XAUTHORITY" -screen 0 "${VORN_SCREEN:-1024x768}x24" -nolisten tcp \
    3>"$dir/display" >/dev/null 2>&1 &
xvfb=$!
# Read at the server's end too (nothing written): then it did not start.
read -r number < "$dir/display"
if [ -z "$number" ]; then
    echo "Xvfb did not start" >&2
    exit 1
fi
export DISPLAY=":$number"
xauth -q add "$DISPLAY" . "$cookie" || exit 1
# openbox runs its start-up command once it manages the screen, and the
# test starts when that command has written into the pipe; an openbox that
# ends before that writes instead, and the test does not start.
# The pipe stays open here for reading, so neither write waits for a reader.
pipe="$dir/openbox"
mkfifo "$pipe" || exit 1
exec 4<>"$pipe"
(openbox --sm-disable --startup "sh -c 'echo ready > $pipe'" >/dev/null 2>&1 4<&-; echo ended > "$pipe") &
read -r state <&4
if [ "$state" != ready ]; then
    echo "openbox did not start" >&2
    exit 1
fi
QT_QPA_PLATFORM=xcb "$@" 4<&-
status=$?
# The server's end ends openbox too.
kill "$xvfb"
xvfb=
wait
exit $status
