# Sourced by the benchmark tools: a runner that is no program, or that
# fails on a script, stops the tool with an error naming it (exit status 2),
# before anything is measured.
#   check_runner TOOL SCRIPT RUNNER [ARGUMENT...]
check_runner() {
  local tool=$1 script=$2 status=0 err
  shift 2
  if ! command -v -- "$1" >/dev/null 2>&1; then
    echo "$tool: the runner $* cannot be run: no such program (or not executable)" >&2
    exit 2
  fi
  err=$("$@" "$script" 2>&1 >/dev/null) || status=$?
  if [ "$status" -ne 0 ]; then
    echo "$tool: the runner $* failed on $script (exit status $status)${err:+: $(printf '%s\n' "$err" | tail -n 3)}" >&2
    exit 2
  fi
}

# The last line that a run of the script prints (standard output or error);
# a run that fails stops the tool with an error naming the runner and the
# script (exit status 1), before that script is timed.
#   last_line TOOL SCRIPT RUNNER [ARGUMENT...]
last_line() {
  local tool=$1 script=$2 status=0 out
  shift 2
  out=$("$@" "$script" 2>&1) || status=$?
  if [ "$status" -ne 0 ]; then
    echo "$tool: the runner $* failed on $script (exit status $status)${out:+: $(printf '%s\n' "$out" | tail -n 3)}" >&2
    exit 1
  fi
  printf '%s\n' "$out" | tail -n 1
}
