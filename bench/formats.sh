#!/usr/bin/env bash
# The conversion of each format against the yardstick of its own cost, as
# ratios taken in one run (bench/paired_rounds.py: the commands in turn,
# round after round, the median of the rounds' ratios), at 4096² and 1024²:
#   BMP (24-bit noise) and a JPEG photo (quality 90, 4:2:0) against cp of
#   the script each writes, and the JPEG against djpeg -outfile /dev/null;
#   a PNG of the same photo against libspng's bare decode (spng_decode);
#   a script read back and written again against the same picture as BMP;
#   a JPEG with Exif orientation 6 against the same file upright.
# The conversions are the bench-noflush build's program (no flush to the
# disk); every output is removed, untimed, before each timed run, so that no
# run pays for the removal of the last one's file. Then one batch: 64 photos
# of 1024², -j as many as the processors, against the same files through
# djpeg in parallel (xargs -P).
#
#   bench/formats.sh      (ROUNDS=9 may be set)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
rounds=${ROUNDS:-9}
scripts/install-deps.sh libjpeg-turbo-progs python3-pil >/dev/null
python=/usr/bin/python3
cmake --preset bench >/dev/null
cmake --build build-bench --target spng_decode >/dev/null
cmake --preset bench-noflush >/dev/null
cmake --build build-bench-noflush --target pixelvane >/dev/null
program=$root/build-bench-noflush/pixelvane
spng=$root/build-bench/spng_decode
rounds_py=$root/bench/paired_rounds.py
cores=$(nproc)
work=$(mktemp -d "${TMPDIR:-/tmp}/pixelvane-formats.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"

"$python" "$root/bench/make_photos.py" --turned 4096 1024

echo "Each conversion over its yardstick, median of $rounds paired rounds; times are medians in seconds."
echo
echo "| Picture | Conversion | Time (s) | Yardstick | Time (s) | Ratio |"
echo "|---|---|---|---|---|---|"
for size in 4096 1024; do
  "$python" "$root/bench/make_noise_bmp.py" "noise$size.bmp" "$size" "$size" 24
  mkdir -p keep
  "$program" -q -o keep "noise$size.bmp" "photo$size.jpg"
  cp "keep/noise$size.cfg" "script$size.cfg"
  "$python" "$rounds_py" --prepare "rm -rf o c; mkdir o c" "$rounds" \
    "bmp=$program -q -o o noise$size.bmp" \
    "cp_bmp=cp keep/noise$size.cfg c/" \
    "jpeg=$program -q -o o photo$size.jpg" \
    "cp_jpeg=cp keep/photo$size.cfg c/" \
    "djpeg=djpeg -outfile /dev/null photo$size.jpg" \
    "png=$program -q -o o photo$size.png" \
    "spng=$spng photo$size.png" \
    "script=$program -q -o o script$size.cfg" \
    "turned=$program -q -o o turned$size.jpg" \
    -- bmp:cp_bmp jpeg:cp_jpeg jpeg:djpeg png:spng script:bmp turned:jpeg |
    while IFS='|' read -r name time yard ytime ratio; do
      case $name:$yard in
        bmp:*) what="BMP → script"; stick="cp of the script" ;;
        jpeg:cp_jpeg) what="JPEG photo → script"; stick="cp of the script" ;;
        jpeg:djpeg) what="JPEG photo → script"; stick="djpeg -outfile /dev/null" ;;
        png:*) what="PNG photo → script"; stick="libspng's bare decode" ;;
        script:*) what="script → script"; stick="the same picture as BMP → script" ;;
        turned:*) what="JPEG photo, Exif orientation 6 → script"; stick="the same photo upright → script" ;;
      esac
      echo "| ${size}² | $what | $time | $stick | $ytime | $ratio |"
    done
done

mkdir -p batch-out
"$python" "$rounds_py" --prepare "rm -rf batch-out; mkdir batch-out" "$rounds" \
  "batch=$program -q -j $cores -o batch-out batch/*.jpg" \
  "djpeg=ls batch/*.jpg | xargs -P $cores -n 1 djpeg -outfile /dev/null" \
  -- batch:djpeg | while IFS='|' read -r name time yard ytime ratio; do
    echo
    echo "| Batch | Time (s) | Yardstick | Time (s) | Ratio |"
    echo "|---|---|---|---|---|"
    echo "| 64 JPEG photos of 1024² → scripts, -j $cores | $time | the same through djpeg, $cores in parallel | $ytime | $ratio |"
  done
