#!/bin/sh
# Runs a test program on a virtual screen of its own under the openbox
# window manager (Qt's X11 platform), the screen $VORN_SCREEN pixels wide
# and high (1024x768 when unset). Listing the tests needs no screen.
case " $* " in *" --gtest_list_tests "*) exec "$@" ;; esac
if [ "$1" != "--inside" ]; then
    exec xvfb-run -a -s "-screen 0 ${VORN_SCREEN:-1024x768}x24 -nolisten tcp" sh "$0" --inside "$@"
fi
shift
# openbox runs its start-up command once it manages the screen, and the
# test starts when that command has written into the pipe; an openbox that
# ends before that writes instead, and the test does not start.
pipe=$(mktemp -u) || exit 1
mkfifo "$pipe" || exit 1
(openbox --sm-disable --startup "sh -c 'echo ready > $pipe'" >/dev/null 2>&1; [ -p "$pipe" ] && echo ended > "$pipe") &
read -r state < "$pipe"
rm -f "$pipe"
if [ "$state" != ready ]; then
    echo "openbox did not start" >&2
    exit 1
fi
QT_QPA_PLATFORM=xcb "$@"
status=$?
openbox --exit >/dev/null 2>&1
wait
exit $status
