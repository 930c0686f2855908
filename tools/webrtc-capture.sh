#!/usr/bin/env bash
# Checks that the audit script info window's page sends nothing on any
# interface but the loopback while it tries WebRTC: captures with tcpdump on
# every interface while the web view tests make peer connections in every
# way a page finds to one (its own window; frames whose load handler runs
# inside their insertion by innerHTML, appendChild or insertAdjacentHTML; a
# frame inside a frame; an object element; frames navigated again; a window
# opened after a click), each with a data channel and an offer set as its
# local description, and with STUN and TURN servers by address and by name.
# A datagram of its own to the loopback before and after them shows that
# the capture works.
#
#   tools/webrtc-capture.sh [build-folder]     (default: build)
#
# Needs tcpdump (Debian package tcpdump) and the right to capture (root or
# CAP_NET_RAW). The suite does not need it: its tests check the page itself.
# The machine may be shared, so only what WebRTC would send counts: IGMP and
# ICMPv6 (multicast membership, neighbour look-ups), mDNS (UDP 5353) and
# STUN and TURN (3478, 5349, 19302) going out of an interface other than
# the loopback.
#
# Listed apart and not counted: neighbour solicitations for the IPv6 default
# router. The kernel sends one, at most once a minute, whenever any program
# on the machine looks up a route while that router does not answer; the
# web engine looks up its default route when a page makes a peer connection
# (a look-up that sends nothing itself). Such a probe names only the router
# and carries nothing of the page.
#
# Exit status 0: nothing went out; 1: packets went out (they are listed);
# 2: the capture could not run or saw no control datagram, or the tests
# failed (then not every way was tried).
set -euo pipefail

build=${1:-build}
tests="$build/bin/test_ide_web"
command -v tcpdump > /dev/null || { echo "webrtc-capture: tcpdump is not installed (apt-get install tcpdump)" >&2; exit 2; }
[ -x "$tests" ] || { echo "webrtc-capture: $tests not found: build the target test_ide_web first" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
port=$((40000 + RANDOM % 20000))
filter="igmp or icmp6 or udp port 5353 or port 3478 or port 5349 or port 19302 or udp port $port"

tcpdump -i any -n -l "$filter" > "$work/packets" 2> "$work/capture.log" &
capture=$!
for _ in $(seq 100); do
    grep -q "listening on" "$work/capture.log" && break
    sleep 0.1
done
grep -q "listening on" "$work/capture.log" || { cat "$work/capture.log" >&2; kill "$capture"; exit 2; }

control() { echo -n "control" > "/dev/udp/127.0.0.1/$port"; }
control
tests_status=0
QT_QPA_PLATFORM=offscreen "$tests" --gtest_filter='PageGuard.WebRtc*' > "$work/tests.log" 2>&1 || tests_status=$?
grep -E "^\[ +(OK|FAILED) +\] .* ms\)$" "$work/tests.log" | sed 's/^/webrtc-capture: /'
control
# The second control datagram in the capture: what came before it is there too.
for _ in $(seq 100); do
    [ "$(grep -c "\.$port: UDP" "$work/packets" || true)" -ge 2 ] && break
    sleep 0.1
done
kill "$capture"
wait "$capture" 2> /dev/null || true

controls=$(grep -c "^[^ ]* lo .*\.$port: UDP" "$work/packets" || true)
if [ "$controls" -lt 2 ]; then
    echo "webrtc-capture: the capture saw $controls of the 2 control datagrams" >&2
    exit 2
fi
# tcpdump -i any prints the interface and the direction after the time.
awk '$2 != "lo" && $3 == "Out"' "$work/packets" > "$work/out"
router=$(ip -6 route show default 2> /dev/null | awk '{ print $3; exit }')
: > "$work/probes"
if [ -n "$router" ]; then
    grep -F "neighbor solicitation, who has $router," "$work/out" > "$work/probes" || true
    grep -v -F "neighbor solicitation, who has $router," "$work/out" > "$work/counted" || true
    mv "$work/counted" "$work/out"
fi
if [ -s "$work/probes" ]; then
    echo "webrtc-capture: not counted, the kernel's probes of the IPv6 router $router (see the head of this script):"
    cat "$work/probes"
fi
if [ -s "$work/out" ]; then
    echo "webrtc-capture: packets went out while the page tried WebRTC:"
    cat "$work/out"
    exit 1
fi
if [ "$tests_status" -ne 0 ]; then
    echo "webrtc-capture: the web view tests failed (status $tests_status): not every way was tried" >&2
    sed -n '/Failure/,+6p' "$work/tests.log" >&2
    exit 2
fi
echo "webrtc-capture: nothing went out of any interface but the loopback ($controls control datagrams seen there)"
