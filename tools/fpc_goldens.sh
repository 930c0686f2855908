#!/usr/bin/env bash
# Regenerates the expected outputs of the Pascal programs under
# tests/engine/pascal_programs by compiling each with Free Pascal (Delphi
# mode) and running it. Needs fpc (Debian package fp-compiler).
set -euo pipefail
dir=$(cd "$(dirname "$0")/../tests/engine/pascal_programs" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for src in "$dir"/*.pas; do
  name=$(basename "$src" .pas)
  { printf '{$mode delphi}{$H+}\nuses SysUtils;\n'; cat "$src"; } > "$work/$name.pas"
  fpc -O1 -v0 -FE"$work" "$work/$name.pas" >/dev/null
  "$work/$name" > "$dir/$name.out"
  echo "$name: $(wc -l < "$dir/$name.out") lines"
done
