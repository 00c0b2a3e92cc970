#!/usr/bin/env bash
# Scripts written as the rows are decoded, against the same program built
# before (BEFORE, a bench-noflush build of an earlier commit) and against
# the yardsticks of formats.sh, as ratios of paired rounds in one run: JPEG
# and PNG photos at 1024² (one block, streamed), 3584² (the largest square
# whose concat nesting the header decides, streamed) and 4096² (the nesting
# left open: streamed with the opening guessed, which is right for the dark
# photo and put right for the other) and 1920 x 1080 (one block or a
# concat, guessed the same way), a batch of 64 photos of 1024² on every core
# against the same before and against djpeg in parallel, then the peak
# memory (max RSS) of each conversion.
#
#   BEFORE=path/to/old/pixelvane bench/streaming.sh    (ROUNDS=11 may be set)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
rounds=${ROUNDS:-11}
before=${BEFORE:?"BEFORE must name the program built before, a bench-noflush build"}
scripts/install-deps.sh libjpeg-turbo-progs python3-pil >/dev/null
python=/usr/bin/python3
cmake --preset bench >/dev/null
cmake --build build-bench --target spng_decode >/dev/null
cmake --preset bench-noflush >/dev/null
cmake --build build-bench-noflush --target pixelvane >/dev/null
program=$root/build-bench-noflush/pixelvane
spng=$root/build-bench/spng_decode
rounds_py=$root/bench/paired_rounds.py
work=$(mktemp -d "${TMPDIR:-/tmp}/pixelvane-streaming.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"

"$python" "$root/bench/make_photos.py" --dark --hd 4096 3584 1024
# A picture's label and its pixels.
label() { [[ $1 == hd1080 ]] && echo "1920 × 1080" || echo "${1//[!0-9]/}²"; }
pixels() { [[ $1 == hd1080 ]] && echo $((1920 * 1080)) || echo $((${1//[!0-9]/} ** 2)); }

echo "Median of $rounds paired rounds; times are medians in seconds."
echo
echo "| Picture | Conversion | Time (s) | Against | Time (s) | Ratio |"
echo "|---|---|---|---|---|---|"
for picture in photo1024 hd1080 photo3584 photo4096 dark4096; do
  for f in jpg png; do
    mkdir -p "keep-$f" "keep-before-$f"
    "$program" -q -o "keep-$f" "$picture.$f"
    "$before" -q -o "keep-before-$f" "$picture.$f"
    cmp -s "keep-$f/$picture.cfg" "keep-before-$f/$picture.cfg" ||
      { echo "$picture.$f: the scripts differ" >&2; exit 1; }
  done
  "$python" "$rounds_py" --prepare "rm -rf o c; mkdir o c" "$rounds" \
    "jpeg=$program -q -o o $picture.jpg" \
    "jpeg_before=$before -q -o o $picture.jpg" \
    "cp=cp keep-jpg/$picture.cfg c/" \
    "djpeg=djpeg -outfile /dev/null $picture.jpg" \
    "png=$program -q -o o $picture.png" \
    "png_before=$before -q -o o $picture.png" \
    "spng=$spng $picture.png" \
    -- jpeg:jpeg_before jpeg:cp jpeg_before:cp jpeg:djpeg jpeg_before:djpeg \
    png:png_before png:spng png_before:spng |
    while IFS='|' read -r name time yard ytime ratio; do
      case $name in
        jpeg) what="JPEG photo → script" ;;
        jpeg_before) what="JPEG photo → script, before" ;;
        png) what="PNG photo → script" ;;
        png_before) what="PNG photo → script, before" ;;
      esac
      case $yard in
        jpeg_before | png_before) stick="the same, before" ;;
        cp) stick="cp of the script" ;;
        djpeg) stick="djpeg -outfile /dev/null" ;;
        spng) stick="libspng's bare decode" ;;
      esac
      shade=""
      [[ $picture == dark* ]] && shade=", dark"
      echo "| $(label "$picture")$shade | $what | $time | $stick | $ytime | $ratio |"
    done
done

cores=$(nproc)
echo
echo "| Batch of 64 JPEG photos of 1024², -j $cores | Time (s) | Against | Time (s) | Ratio |"
echo "|---|---|---|---|---|"
"$python" "$rounds_py" --prepare "rm -rf batch-out; mkdir batch-out" "$rounds" \
  "batch=$program -q -j $cores -o batch-out batch/*.jpg" \
  "batch_before=$before -q -j $cores -o batch-out batch/*.jpg" \
  "djpeg=ls batch/*.jpg | xargs -P $cores -n 1 djpeg -outfile /dev/null" \
  -- batch:batch_before batch:djpeg batch_before:djpeg |
  while IFS='|' read -r name time yard ytime ratio; do
    echo "| $name | $time | $yard | $ytime | $ratio |"
  done

echo
echo "| Picture | Conversion | Max RSS before (MiB) | Max RSS now (MiB) | Now, bytes a pixel |"
echo "|---|---|---|---|---|"
rss() { # the peak memory of a conversion in KiB
  rm -rf o && mkdir o
  /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -n 1
}
for picture in photo1024 hd1080 photo3584 photo4096 dark4096; do
  for f in jpg png; do
    old=$(rss "$before" -q -o o "$picture.$f")
    new=$(rss "$program" -q -o o "$picture.$f")
    "$python" -c "print(f'| $picture | $f | {$old/1024:.1f} | {$new/1024:.1f} | {$new*1024/$(pixels "$picture"):.2f} |')"
  done
done
