#!/usr/bin/env bash
# Times Pixelvane's decoding of progressive JPEGs whose scans cost nearly all
# the work (bench/progressive_scans.py): grey files at the bound of 2^33
# pixels times scans, against the same 16384² picture in the ten scans of an
# ordinary progressive file, and files past the bound, refused as the first
# scan past it starts. Prints a Markdown table.
#
#   bench/jpeg_scans.sh      (RUNS=3 may be set)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
runs="${RUNS:-3}"
scripts/install-deps.sh hyperfine
cmake --preset bench >/dev/null
cmake --build build-bench --target pixelvane_decode >/dev/null
python=/usr/bin/python3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

decode=$root/build-bench/pixelvane_decode
files=(
  "16384 16384 1 10 ordinary"
  "16384 16384 1 32 within"
  "8000 8000 1 134 within"
  "4096 4096 1 512 within"
  "2896 2896 3 1000 within"
  "16384 16384 1 33 refused"
  "8000 8000 1 883 refused"
  "8000 8000 3 1000 refused"
)
declare -A mean
for f in "${files[@]}"; do
  read -r w h c s kind <<<"$f"
  name="$w-$h-$c-$s.jpg"
  "$python" "$root/bench/progressive_scans.py" "$w" "$h" "$c" "$s" "$name"
  hyperfine -N -i --runs "$runs" --export-json "$name.json" "$decode $name" >/dev/null 2>&1
  mean[$name]=$("$python" -c "import json; print('%.3f' % json.load(open('$name.json'))['results'][0]['mean'])")
done
base="16384-16384-1-10.jpg"
echo "| Picture | Scans | | Time (s) | × ten scans at 16384² |"
echo "|---|---|---|---|---|"
for f in "${files[@]}"; do
  read -r w h c s kind <<<"$f"
  name="$w-$h-$c-$s.jpg"
  kinds=([1]=grey [3]="4:2:0")
  ratio=$("$python" -c "print('%.2f' % (${mean[$name]} / ${mean[$base]}))")
  echo "| $w × $h ${kinds[$c]} | $s | $kind | ${mean[$name]} | $ratio |"
done
