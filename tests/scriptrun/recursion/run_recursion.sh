#!/usr/bin/env bash
# Handlers that raise their own events again, without end: a click, an
# edit's text, a memo's and a rich edit's lines, a panel's width, two
# forms raising each other's events, a handler raising its event twice
# (with many locals, so that the machine's own stack runs out first). Each
# run ends with the script's stack overflow (or too many nested calls),
# reported once: the error leaves every statement that raised an event, up
# to the first (whose try-finally runs its finally part); never a signal
# or a sanitizer's report. With the stack the system gives, and with
# smaller ones (ulimit -s). A run gets a wide bound of processor time.
#   run_recursion.sh RUNNER DIR
set -uo pipefail
runner=$1 dir=$2
out=$(mktemp) err=$(mktemp); trap 'rm -f "$out" "$err"' EXIT
failed=0
for stack in default 2048 1024; do
  for script in click twice roomy text lines rich width cross; do
    ( ulimit -t 120; [ "$stack" = default ] || ulimit -s "$stack"; exec "$runner" "$dir/$script.pas" ) >"$out" 2>"$err"
    rc=$?
    overflows=$(grep -c -E 'Script stack overflow|Too many nested calls' "$err")
    if [ "$rc" -ne 1 ] || [ "$overflows" -ne 1 ] || ! grep -q '^after [0-9]* handlers$' "$out" \
       || grep -q -E 'Sanitizer|runtime error:' "$err"; then
      echo "$script.pas with stack $stack: exit $rc, $overflows overflow reports"
      cat "$out"; tail -n 30 "$err"
      failed=1
    fi
  done
done
exit $failed
