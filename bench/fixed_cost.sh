#!/usr/bin/env bash
# The cost of one conversion beyond its script: the program's start
# (--version), the conversion of a 1 x 1 BMP and JPEG, BMP (24-bit noise)
# and JPEG photo conversions of 1024² and 4096², and the PNG photo at
# 4096², each against cp of the script it writes and, when BEFORE names
# another bench-noflush build of the program, against that build too, as ratios of paired rounds in one run
# (bench/paired_rounds.py). Then the page faults and the dynamic loader's
# time of the start and of a 1 x 1 conversion (perf stat, LD_DEBUG), for
# each build.
#
#   BEFORE=build-before/pixelvane bench/fixed_cost.sh    (ROUNDS=21 may be set)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
rounds=${ROUNDS:-21}
before=${BEFORE:+$(realpath "$BEFORE")}
scripts/install-deps.sh python3-pil >/dev/null
python=/usr/bin/python3
cmake --preset bench-noflush >/dev/null
cmake --build build-bench-noflush --target pixelvane >/dev/null
program=$root/build-bench-noflush/pixelvane
rounds_py=$root/bench/paired_rounds.py
work=$(mktemp -d "${TMPDIR:-/tmp}/pixelvane-fixed-cost.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"

"$python" "$root/bench/make_photos.py" 4096 1024
"$python" "$root/bench/make_noise_bmp.py" one.bmp 1 1 24
"$python" -c "from PIL import Image; Image.new('RGB', (1, 1), (10, 20, 30)).save('photo1.jpg')"
for size in 1024 4096; do
  "$python" "$root/bench/make_noise_bmp.py" "noise$size.bmp" "$size" "$size" 24
done
# The PNG under a name of its own, for a script of its own.
mv photo4096.png png4096.png
mkdir -p keep
"$program" -q -o keep one.bmp photo1.jpg noise1024.bmp photo1024.jpg noise4096.bmp photo4096.jpg \
  png4096.png

echo "Median of $rounds paired rounds; times are medians in seconds."
echo
echo "| Conversion | Build | Time (s) | Against | Time (s) | Ratio |"
echo "|---|---|---|---|---|---|"
# One run of paired rounds: NAME=PICTURE... converted by the program (and
# by BEFORE's), against cp of each script.
compare() {
  local commands=() pairs=() entry name picture
  for entry in "$@"; do
    name=${entry%%=*}
    picture=${entry#*=}
    commands+=("$name=$program -q -o o $picture" "cp_$name=cp keep/${picture%.*}.cfg c/")
    pairs+=("$name:cp_$name")
    if [ -n "$before" ]; then
      commands+=("before_$name=$before -q -o o $picture")
      pairs+=("before_$name:cp_$name" "$name:before_$name")
    fi
  done
  "$python" "$rounds_py" --prepare "rm -rf o c; mkdir o c" "$rounds" "${commands[@]}" -- "${pairs[@]}"
}
row() {
  while IFS='|' read -r name time yard ytime ratio; do
    build=now
    [ "${name#before_}" != "$name" ] && build=before
    stick="cp of the script"
    [ "${yard#before_}" != "$yard" ] && stick="the same, before"
    echo "| ${name#before_} | $build | $time | $stick | $ytime | $ratio |"
  done
}
# The start alone, against /bin/true (a process's exec and exit).
start=("version=$program --version >/dev/null" "true=/bin/true")
pairs=(version:true)
if [ -n "$before" ]; then
  start+=("before_version=$before --version >/dev/null")
  pairs+=(before_version:true version:before_version)
fi
"$python" "$rounds_py" "$rounds" "${start[@]}" -- "${pairs[@]}" >versions.txt
while IFS='|' read -r name time yard ytime ratio; do
  build=now
  [ "$name" = before_version ] && build=before
  stick="/bin/true"
  [ "$yard" = before_version ] && stick="the same, before"
  echo "| --version | $build | $time | $stick | $ytime | $ratio |"
done <versions.txt
compare bmp1=one.bmp jpeg1=photo1.jpg | row
compare bmp1024=noise1024.bmp jpeg1024=photo1024.jpg | row
compare bmp4096=noise4096.bmp jpeg4096=photo4096.jpg png4096=png4096.png | row

echo
echo "| Build | Run | Page faults | Loader's start-up (cycles) |"
echo "|---|---|---|---|"
for build in now ${before:+before}; do
  binary=$program
  [ "$build" = before ] && binary=$before
  for run in "--version" "one.bmp"; do
    args=(--version)
    [ "$run" = one.bmp ] && args=(-q -o o one.bmp)
    faults="-"
    if command -v perf >/dev/null; then
      faults=$(perf stat -x, -e page-faults -r 20 --pre 'rm -rf o; mkdir o' \
        "$binary" "${args[@]}" 2>&1 >/dev/null | awk -F, '/page-faults/ { print $1 }')
    fi
    rm -rf o && mkdir o
    cycles=$(LD_DEBUG=statistics "$binary" "${args[@]}" 2>&1 >/dev/null |
      sed -n 's/.*total startup time in dynamic loader: \([0-9]*\) cycles.*/\1/p')
    echo "| $build | $run | $faults | $cycles |"
  done
done
