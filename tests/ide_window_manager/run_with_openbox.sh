#!/bin/sh
# Runs a test program on a virtual screen of its own under the openbox
# window manager (Qt's X11 platform), the screen $VORN_SCREEN pixels wide
# and high (1024x768 when unset). Listing the tests needs no screen. The
# benchmarks' runs on X11 use it from a shell the same way:
#   VORN_SCREEN=1280x1024 tests/ide_window_manager/run_with_openbox.sh build/bin/ide_bench
case " $* " in *" --gtest_list_tests "*) exec "$@" ;; esac
# The X server picks a free display number itself and writes it into a pipe
# once it takes connections (-displayfd). (xvfb-run -a chooses the number
# before the server starts, so a server started meanwhile can take it, and
# learns that the server is ready from a signal, which is lost when it
# comes before xvfb-run waits for it: then xvfb-run waits for ever.)
# Only holders of the cookie connect, as under xvfb-run; the server reads
# the cookie from the file whatever display it is written for.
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
# A server that ends before it takes connections closes the pipe unwritten.
read -r number < "$dir/display"
if [ -z "$number" ]; then
    echo "Xvfb did not start" >&2
    exit 1
fi
export DISPLAY=":$number"
xauth -q add "$DISPLAY" . "$cookie" || exit 1
# openbox runs its start-up command once it manages the screen, and the
# test starts when that command has written into the pipe; an openbox that
# ends before that writes instead, and the test does not start. This shell
# holds the pipe open for reading and writing, so no write into it waits
# for a reader, whenever it comes.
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
# openbox ends with its server's connection.
kill "$xvfb"
xvfb=
wait
exit $status
