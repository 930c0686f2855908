#!/bin/bash
# Instructions per form of form_scale_bench's per-form and per-kind rows,
# against plain Qt making the same widgets, counted by callgrind in the
# measured parts alone (hidden forms kept; forms made and freed):
#   bench/form_cost_instructions.sh [-b BENCH] [-n FORMS] WORD...
# Each WORD is one row's word ("per form: 20 edits", "per kind: TButton",
# "per kind: TEdit x 35"); the rows run one at a time, up to three at once.
# FORMS (default 100) forms are made per run, three runs.
set -euo pipefail
bench="$(dirname "$0")/../build/bin/form_scale_bench"
forms=100
while getopts "b:n:" opt; do
    case $opt in
    b) bench=$OPTARG ;;
    n) forms=$OPTARG ;;
    *) exit 2 ;;
    esac
done
shift $((OPTIND - 1))
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

row() {
    local i=$1 word=$2 out="$work/$1"
    QT_QPA_PLATFORM=offscreen valgrind --tool=callgrind --callgrind-out-file="$out.cg" \
        "$bench" 1 "$word" "$forms" >"$out.log" 2>&1
    callgrind_annotate --inclusive=yes "$out.cg" 2>/dev/null >"$out.annotated"
}

i=0
for word in "$@"; do
    row $i "$word" &
    i=$((i + 1))
    if (( i % 3 == 0 )); then wait; fi
done
wait

printf '%-36s %10s %10s %6s %10s %10s %6s %7s %7s %6s\n' "row" "Ir/form" "Qt Ir" "ratio" "freed Ir" "Qt Ir" "ratio" \
    "KB" "Qt KB" "ratio"
i=0
for word in "$@"; do
    a="$work/$i.annotated"
    ir() { grep -E "::$1\(std::function" "$a" | head -1 | awk '{gsub(",", "", $1); print $1}'; }
    part=$(ir measuredPart) floor=$(ir measuredFloor) freed=$(ir measuredFreedPart) freedFloor=$(ir measuredFreedFloor)
    # The bench's own heap figures: KB per form, plain Qt's, their ratio.
    kb=$(grep -E "^per (form|kind)" "$work/$i.log" | tail -1 |
        awk '{for (f = 1; f <= NF; ++f) if ($f ~ /^[0-9]+\.[0-9]+$/) { printf "%7s %7s %6s", $f, $(f + 1), $(f + 2); exit }}')
    awk -v w="$word" -v p="$part" -v f="$floor" -v q="$freed" -v g="$freedFloor" -v n="$forms" -v kb="$kb" 'BEGIN {
        d = 3 * n;
        printf "%-36s %10.0f %10.0f %6.2f %10.0f %10.0f %6.2f %s\n", w, p / d, f / d, p / f, q / d, g / d, q / g, kb }'
    i=$((i + 1))
done
