#!/usr/bin/env bash
# A bitmap's conversion against cp of the script it writes, as ratios taken
# in one run (bench/paired_rounds.py), at 1024², 3072², 4096² and 6144² of
# 24-bit noise: the bench-noflush build's program, and beside it, when
# BEFORE names another build of the program (say, of the commit before the
# bitmap's rows were streamed), that one too, with the ratio of the two.
# At 4096² the picture's size leaves the data line's form open, so both
# take the two steps there; the other sizes stream. Then each conversion's
# peak memory (/usr/bin/time -v).
#
#   BEFORE=build-before/pixelvane bench/bmp_streaming.sh   (ROUNDS=9 may be set)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
rounds=${ROUNDS:-9}
before=${BEFORE:+$(realpath "$BEFORE")}
python=/usr/bin/python3
cmake --preset bench-noflush >/dev/null
cmake --build build-bench-noflush --target pixelvane >/dev/null
program=$root/build-bench-noflush/pixelvane
rounds_py=$root/bench/paired_rounds.py
work=$(mktemp -d "${TMPDIR:-/tmp}/pixelvane-bmp-streaming.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"

echo "BMP → script over cp of the script, median of $rounds paired rounds; times are medians in seconds."
echo
echo "| Picture | Conversion | Time (s) | Yardstick | Time (s) | Ratio |"
echo "|---|---|---|---|---|---|"
for size in 1024 3072 4096 6144; do
  "$python" "$root/bench/make_noise_bmp.py" "noise$size.bmp" "$size" "$size" 24
  mkdir -p keep
  "$program" -q -o keep "noise$size.bmp"
  commands=("after=$program -q -o o noise$size.bmp" "cp=cp keep/noise$size.cfg c/")
  pairs=(after:cp)
  if [ -n "$before" ]; then
    commands+=("before=$before -q -o o noise$size.bmp")
    pairs+=(before:cp after:before)
  fi
  "$python" "$rounds_py" --prepare "rm -rf o c; mkdir o c" "$rounds" "${commands[@]}" -- "${pairs[@]}" |
    while IFS='|' read -r name time yard ytime ratio; do
      echo "| ${size}² | $name | $time | $yard | $ytime | $ratio |"
    done
done

echo
echo "| Picture | Conversion | Peak memory (MiB) |"
echo "|---|---|---|"
for size in 1024 3072 4096 6144; do
  for name in after ${before:+before}; do
    binary=$program
    [ "$name" = before ] && binary=$before
    rm -rf o && mkdir o
    kib=$( { /usr/bin/time -v "$binary" -q -o o "noise$size.bmp" >/dev/null; } 2>&1 |
      awk '/Maximum resident/ { print $NF }')
    echo "| ${size}² | $name | $(awk -v k="$kib" 'BEGIN { printf "%.1f", k / 1024 }') |"
  done
done
