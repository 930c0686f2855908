#!/usr/bin/env bash
# Objects made without end as they are made: a class script whose objects'
# main blocks make another object of the class (Pascal and Basic), a form
# whose OnCreate makes another form of its kind. Each run ends with the
# script's stack overflow (or too many nested calls), reported once, with
# exit status 1; never a signal or a sanitizer's report. With the stack the
# system gives, and with smaller ones (ulimit -s). A run gets a wide bound
# of processor time.
#   run_creation.sh RUNNER DIR
set -uo pipefail
runner=$1 dir=$2
out=$(mktemp) err=$(mktemp); trap 'rm -f "$out" "$err"' EXIT
failed=0
for stack in default 2048 1024; do
  for script in Makes.pas Makes.bas MakesForm.pas; do
    ( ulimit -t 120; [ "$stack" = default ] || ulimit -s "$stack"; exec "$runner" "$dir/$script" ) >"$out" 2>"$err"
    rc=$?
    overflows=$(grep -c -E 'Script stack overflow|Too many nested calls' "$err")
    if [ "$rc" -ne 1 ] || [ "$overflows" -ne 1 ] || ! grep -q '^made$' "$out" \
       || grep -q -E 'Sanitizer|runtime error:' "$err"; then
      echo "$script with stack $stack: exit $rc, $overflows overflow reports"
      head -n 3 "$out"; tail -n 30 "$err"
      failed=1
    fi
  done
done
exit $failed
