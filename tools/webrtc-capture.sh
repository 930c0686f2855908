#!/usr/bin/env bash
# Checks that the audit script info window's page sends nothing on any
# interface but the loopback while it tries WebRTC: captures with tcpdump on
# every interface while the web view tests run their WebRTC pages, with a
# datagram of its own to the loopback before and after them to show that the
# capture works.
#
#   tools/webrtc-capture.sh [build-folder]     (default: build)
#
# Needs tcpdump (Debian package tcpdump) and the right to capture (root or
# CAP_NET_RAW). The suite does not need it: its tests check the page itself.
# The machine may be shared, so only what WebRTC would send counts: IGMP and
# ICMPv6 (multicast membership, neighbour look-ups), mDNS (UDP 5353) and
# STUN (UDP 3478, 19302) going out of an interface other than the loopback.
# Exit status 0: nothing went out; 1: packets went out (they are listed);
# 2: the capture could not run or saw no control datagram.
set -euo pipefail

build=${1:-build}
tests="$build/bin/test_ide_web"
command -v tcpdump > /dev/null || { echo "webrtc-capture: tcpdump is not installed (apt-get install tcpdump)" >&2; exit 2; }
[ -x "$tests" ] || { echo "webrtc-capture: $tests not found: build the target test_ide_web first" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
port=$((40000 + RANDOM % 20000))
filter="igmp or icmp6 or udp port 5353 or udp port 3478 or udp port 19302 or udp port $port"

tcpdump -i any -n -l "$filter" > "$work/packets" 2> "$work/capture.log" &
capture=$!
for _ in $(seq 100); do
    grep -q "listening on" "$work/capture.log" && break
    sleep 0.1
done
grep -q "listening on" "$work/capture.log" || { cat "$work/capture.log" >&2; kill "$capture"; exit 2; }

control() { echo -n "control" > "/dev/udp/127.0.0.1/$port"; }
control
# The tests' own verdict is theirs; here only what went out counts.
tests_status=0
QT_QPA_PLATFORM=offscreen "$tests" \
    --gtest_filter='PageGuard.WebRtcSendsNothingAndLooksNothingUp:PageGuard.NoWebRtcInAnyFrameOrWorld' \
    > "$work/tests.log" 2>&1 || tests_status=$?
echo "webrtc-capture: the web view tests ended with status $tests_status"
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
if [ -s "$work/out" ]; then
    echo "webrtc-capture: packets went out while the page tried WebRTC:"
    cat "$work/out"
    exit 1
fi
echo "webrtc-capture: nothing went out of any interface but the loopback ($controls control datagrams seen there)"
