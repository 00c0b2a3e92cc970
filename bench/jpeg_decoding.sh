#!/usr/bin/env bash
# Times the decoding of a 4096² photo-like JPEG by Pixelvane, by
# libjpeg-turbo's own djpeg and by Pillow, and the whole conversion, side by
# side in one go; measures the peak memory of a baseline and a progressive
# file. Prints Markdown tables.
#
#   bench/jpeg_decoding.sh      (RUNS=10 and SIZE=4096 may be set)
#
# The picture is smooth colour fields with fine noise on top, saved by Pillow
# at quality 90 with 4:2:0 chroma (as a camera saves), and again
# progressive. Contenders:
#   pixelvane   build-bench/pixelvane_decode: the front door and the JPEG
#               reader, the picture made and dropped
#   djpeg       djpeg -outfile /dev/null: libjpeg-turbo's decoder writing PPM
#   pillow      Image.open + load, and the import alone
#   convert     the shipped program: the whole conversion, script written
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
runs="${RUNS:-10}"
size="${SIZE:-4096}"
scripts/install-deps.sh hyperfine libjpeg-turbo-progs python3-pil time
cmake --preset bench >/dev/null
cmake --build --preset bench >/dev/null
cmake --build build-bench --target pixelvane_decode >/dev/null
python=/usr/bin/python3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

"$python" - "$size" <<'PY'
import random, sys
from PIL import Image, ImageFilter
size = int(sys.argv[1])
random.seed(7)
small = Image.new("RGB", (64, 64))
small.putdata([tuple(random.randrange(256) for _ in range(3)) for _ in range(64 * 64)])
fields = small.resize((size, size), Image.BICUBIC).filter(ImageFilter.GaussianBlur(size / 256))
grain = Image.effect_noise((size, size), 24).convert("RGB")
photo = Image.blend(fields, grain, 0.15)
photo.save("photo.jpg", quality=90, subsampling=2)
photo.save("progressive.jpg", quality=90, subsampling=2, progressive=True)
PY

declare -A mean sd
measure() {
  local key=$1 command=$2
  hyperfine -N --warmup 2 --runs "$runs" --export-json "$key.json" "$command" >/dev/null 2>&1 ||
    hyperfine --warmup 2 --runs "$runs" --export-json "$key.json" "$command" >/dev/null
  mean[$key]=$("$python" -c "import json; print('%.3f' % json.load(open('$key.json'))['results'][0]['mean'])")
  sd[$key]=$("$python" -c "import json; print('%.3f' % json.load(open('$key.json'))['results'][0]['stddev'])")
}
ratio() { "$python" -c "print('%.2f' % ($1 / $2))"; }

decode=$root/build-bench/pixelvane_decode
program=$root/build-bench/pixelvane
measure pixelvane "$decode photo.jpg"
measure djpeg "djpeg -outfile /dev/null photo.jpg"
measure pillow "$python -c 'from PIL import Image; Image.open(\"photo.jpg\").load()'"
measure import "$python -c 'from PIL import Image'"
measure convert "$program photo.jpg"
measure pixelvane_p "$decode progressive.jpg"
measure djpeg_p "djpeg -outfile /dev/null progressive.jpg"

echo "Decoding a ${size}² photo-like JPEG, quality 90, 4:2:0 ($(stat -c %s photo.jpg) bytes; progressive $(stat -c %s progressive.jpg) bytes), $runs runs each:"
echo
echo "| Contender | Time (s) | × djpeg |"
echo "|---|---|---|"
for c in pixelvane:"Pixelvane: decoding" djpeg:"djpeg -outfile /dev/null" pillow:"Pillow: open and load" \
  import:"Pillow: the import alone" convert:"Pixelvane: the whole conversion, script written" \
  pixelvane_p:"Pixelvane: decoding, progressive" djpeg_p:"djpeg, progressive"; do
  key=${c%%:*}
  base=djpeg
  [[ $key == *_p ]] && base=djpeg_p
  echo "| ${c#*:} | ${mean[$key]} ± ${sd[$key]} | $(ratio "${mean[$key]}" "${mean[$base]}") |"
done
echo
echo "Peak memory of Pixelvane's decoding (/usr/bin/time -v), against 4 bytes a pixel:"
echo
echo "| File | Peak RSS (MiB) | RSS − 4 B/pixel (MiB) |"
echo "|---|---|---|"
for f in photo progressive; do
  /usr/bin/time -v "$decode" "$f.jpg" >/dev/null 2>"time-$f.txt"
  kb=$(awk -F': ' '/Maximum resident set size/ {print $2}' "time-$f.txt")
  echo "| $f.jpg | $((kb / 1024)) | $(( (kb * 1024 - 4 * size * size) / 1048576 )) |"
done
