#!/usr/bin/env bash
# A bitmap's conversion against cp of the script it writes, as ratios taken
# in one run (bench/paired_rounds.py), at 1024², 3072², 4096² and 6144² of
# 24-bit noise and at 1024² and 4096² of 32-bit noise whose alpha bytes are
# all 0: the bench-noflush build's program, and beside it, when BEFORE
# names another build of the program (say, of the commit before the
# bitmap's rows were streamed), that one too, with the ratio of the two.
# At 4096² the picture's size leaves the data line's form open, and 32-bit
# pixels may have alpha: those read the rows twice, a first pass for the
# script's opening. Then each conversion's peak memory (/usr/bin/time -v).
#
#   BEFORE=build-before/pixelvane bench/bmp_streaming.sh   (ROUNDS=9 may be set,
#   and PICTURES="4096:24 4096:32a0", size:bits of make_noise_bmp.py)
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
pictures=${PICTURES:-1024:24 3072:24 4096:24 6144:24 1024:32a0 4096:32a0}
for picture in $pictures; do
  size=${picture%%:*}
  bits=${picture##*:}
  name=noise$size-$bits
  "$python" "$root/bench/make_noise_bmp.py" "$name.bmp" "$size" "$size" "$bits"
  mkdir -p keep
  "$program" -q -o keep "$name.bmp"
  commands=("after=$program -q -o o $name.bmp" "cp=cp keep/$name.cfg c/")
  pairs=(after:cp)
  if [ -n "$before" ]; then
    commands+=("before=$before -q -o o $name.bmp")
    pairs+=(before:cp after:before)
  fi
  "$python" "$rounds_py" --prepare "rm -rf o c; mkdir o c" "$rounds" "${commands[@]}" -- "${pairs[@]}" |
    while IFS='|' read -r name time yard ytime ratio; do
      echo "| ${size}², $bits bits | $name | $time | $yard | $ytime | $ratio |"
    done
done

echo
echo "| Picture | Conversion | Peak memory (MiB) |"
echo "|---|---|---|"
for picture in $pictures; do
  size=${picture%%:*}
  bits=${picture##*:}
  for build in after ${before:+before}; do
    binary=$program
    [ "$build" = before ] && binary=$before
    rm -rf o && mkdir o
    kib=$( { /usr/bin/time -v "$binary" -q -o o "noise$size-$bits.bmp" >/dev/null; } 2>&1 |
      awk '/Maximum resident/ { print $NF }')
    echo "| ${size}², $bits bits | $build | $(awk -v k="$kib" 'BEGIN { printf "%.1f", k / 1024 }') |"
  done
done
