#!/usr/bin/env bash
# Measures the bitmap reader's time and peak memory on every file of the
# malformed-input tables (each header lie at each depth, every cut of them,
# and the oversized row cases), one process per file under /usr/bin/time.
# A file passes when it takes at most 1 s and its peak resident memory is at
# most 64 MiB above what the picture it loads needs (4 bytes a pixel), or
# 64 MiB above the idle baseline when the load fails.
#
#   scripts/measure-malformed.sh [build folder]    # default: build
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
cmake --build "$build" --target robustness_tests load_bitmap -j "$(nproc)" >/dev/null

files="$(mktemp -d)"
trap 'rm -rf "$files"' EXIT
PIXELVANE_MALFORMED_DIR="$files" "$build/tests/robustness/robustness_tests" \
  --gtest_filter='Depths/MalformedHeader.*:MalformedCuts.*:Sizes/RowArithmetic.*' >/dev/null

loader="$build/tests/robustness/load_bitmap"
empty="$files/.empty"; : >"$empty"
baseline_kb="$(/usr/bin/time -f '%M' "$loader" "$empty" 2>&1 >/dev/null | tail -n1)"

# One line per file in each of two logs: the loader's "<loaded> <width>
# <height>" and time's "<seconds> <peak KiB>"; awk pairs them up.
results="$files/.results"; costs="$files/.costs"; names="$files/.names"
for f in "$files"/*.bmp; do
  echo "${f##*/}" >>"$names"
  /usr/bin/time -a -o "$costs" -f '%e %M' "$loader" "$f" >>"$results"
done
paste -d' ' "$names" "$results" "$costs" | awk -v base="$baseline_kb" '
  {
    picture = ($2 == 1) ? int($3 * $4 * 4 / 1024) : 0
    over = $6 - base - picture
    if (over > worst_kb) { worst_kb = over; worst_name = $1 }
    if ($5 > worst_s) { worst_s = $5; slow_name = $1 }
    if (over > 64 * 1024 || $5 > 1.0) {
      printf "TOO COSTLY: %s: %s s, %d KiB peak, %d KiB beyond its picture\n", $1, $5, $6, over
      bad++
    }
    n++
  }
  END {
    printf "files: %d, over the bounds: %d\n", n, bad
    printf "slowest: %s s (%s); most memory beyond the picture: %d KiB (%s); idle baseline %d KiB\n",
           worst_s, slow_name, worst_kb, worst_name, base
    exit bad > 0
  }'
