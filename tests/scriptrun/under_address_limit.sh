#!/usr/bin/env bash
# Runs the script runner on examples/hello.pas and on every script of
# bench/scripts, then each test program given, all under an address-space
# limit (ulimit -v, in KB), as shared servers, batch systems and some
# containers set one. Fails on the first run that fails.
#   under_address_limit.sh KB RUNNER SOURCE_DIR [TEST_PROGRAM...]
set -euo pipefail
kb=$1 runner=$2 src=$3
shift 3
ulimit -v "$kb"
log=$(mktemp); trap 'rm -f "$log"' EXIT
run() {
  if ! "$@" >"$log" 2>&1; then
    echo "failed under ulimit -v $kb: $*"
    tail -n 40 "$log"
    exit 1
  fi
}
run "$runner" "$src/examples/hello.pas"
for script in "$src"/bench/scripts/*.pas; do
  run "$runner" "$script"
done
for program in "$@"; do
  run "$program" --gtest_brief=1
done
echo "passed under ulimit -v $kb: hello.pas, $(ls "$src"/bench/scripts/*.pas | wc -l) benchmark scripts, $# test programs"
