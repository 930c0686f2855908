#!/usr/bin/env bash
# Benchmarks of the script engine: the scripts of bench/scripts, their loops
# run ten times longer, run by scriptrun against the same programs in Lua 5.4
# (median CPU times and the ratio project / Lua) and their mechanical
# variants against them (variants.py), the Basic twins against
# the Pascal scripts, then the compile time and memory of the generated
# 10,000-line script (compile_bench) and the times of long flat scripts
# (hostile_bench).
#   bench/run-benchmarks.sh [BINDIR] [RUNS]     (BINDIR defaults to build/bin)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
bin=${1:-$here/../build/bin}
runs=${2:-5}
"$here/scripts/compare-lua" "$bin/scriptrun" "$runs"
echo
# The same scripts written in Basic against their Pascal twins.
"$here/scripts/compare-basic" "$bin/scriptrun" "$runs"
if [ -x "$bin/compile_bench" ]; then
  echo
  "$bin/compile_bench"
  # Peak memory per source line of a generated 160,000-line script, of
  # 300,000 one-line statements and of dense routines, each made ready to
  # run in a process of its own, and the last two through the script runner.
  "$bin/compile_bench" --large --scriptrun "$bin/scriptrun"
fi
if [ -x "$bin/hostile_bench" ]; then
  echo
  "$bin/hostile_bench"
fi
