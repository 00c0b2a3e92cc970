#!/usr/bin/env bash
# Many tiny dialogue conversions of pixelvane.exe under Wine, several at a
# time: a 1 x 1 palette picture and a short one (its pixel cut off), answers
# from a pipe, output to a file. Every run ends within a time limit: a run
# still going then is killed and tried once more, and reported; a run that
# hangs twice, ends with a status other than 0 or writes the wrong script
# fails the loop. A hang of the program itself (a console control handler, a
# thread left running at exit, a wait on the console with input from a pipe)
# shows here as a second hang.
#
# Output goes to files, not pipes, and the loop waits for the program, not
# for the end of its output: processes Wine starts for itself (services.exe
# and the services it starts, when a run is the first in a prefix) keep the
# standard streams of the run that started them, and a pipe held that way
# would never end.
#
#   scripts/wine-dialogue-loop.sh build-windows/pixelvane.exe [runs] [at-once] [limit-seconds]
#
# WINEPREFIX names a prefix that is booted already (scripts/ci-windows.sh).
set -euo pipefail

program=$(realpath "$1")
runs=${2:-60}
at_once=${3:-6}
limit=${4:-30}

wine=$(command -v wine64 || command -v wine || echo /usr/lib/wine/wine64)
fixed=()
if command -v setarch >/dev/null; then fixed=(setarch "$(uname -m)" --addr-no-randomize); fi
export WINEDEBUG=-all
unset DISPLAY WAYLAND_DISPLAY

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
touch "$work/hung" "$work/failed"

# A 1 x 1 picture at 1 bit: palette entries (B, G, R, A) 30 20 10 0 and
# 60 50 40 7; its one pixel is entry 1. The short file is the same picture
# with its row of pixels missing: the pixel reads as white with Alpha 0.
header='BM\x46\x00\x00\x00\x00\x00\x00\x00\x3e\x00\x00\x00'
info='\x28\x00\x00\x00\x01\x00\x00\x00\x01\x00\x00\x00\x01\x00\x01\x00'
info+='\x00\x00\x00\x00\x04\x00\x00\x00\x13\x0b\x00\x00\x13\x0b\x00\x00'
info+='\x02\x00\x00\x00\x00\x00\x00\x00'
palette='\x1e\x14\x0a\x00\x3c\x32\x28\x07'
printf "$header$info$palette"'\x80\x00\x00\x00' >"$work/whole.bmp"
printf "$header$info$palette" >"$work/short.bmp"
# The credit line, as the build wrote it beside the program.
credit=$(cat "$(dirname "$program")/credit_line.txt")
printf '%s\r\nimgwidth = 1\r\ndrawalpha = 1\r\nimgdata = [  40 50 60 7 ]' "$credit" >"$work/whole.cfg"
printf '%s\r\nimgwidth = 1\r\nimgdata = [  255 255 255 0 ]' "$credit" >"$work/short.cfg"

# One attempt at run $1 with picture $2: 0 when it ended in time, 124 when
# it was killed at the limit, 1 when it ended wrongly.
attempt() {
  local dir="$work/run$1" picture=$2
  rm -rf "$dir" && mkdir -p "$dir" && cp "$work/$picture.bmp" "$dir/pic.bmp"
  local status=0
  (cd "$dir" && printf 'pic\r\nart\r\n' |
    timeout --kill-after=5 "$limit" "${fixed[@]}" "$wine" "$program" >out.txt 2>err.txt) ||
    status=$?
  if ((status == 124 || status == 137)); then return 124; fi
  if ((status != 0)) || ! cmp -s "$dir/art.cfg" "$work/$picture.cfg" || [ -s "$dir/err.txt" ]; then
    echo "run $1 ($picture picture): status $status, script or error output wrong:" >&2
    head -c 2000 "$dir/err.txt" >&2 || true
    return 1
  fi
  return 0
}

one() {
  local n=$1 picture=whole status=0
  ((n % 2 == 0)) || picture=short
  attempt "$n" "$picture" || status=$?
  if ((status == 124)); then
    echo "run $n ($picture picture) still going after ${limit} s: killed, tried again" >&2
    echo "$n" >>"$work/hung"
    status=0
    attempt "$n" "$picture" || status=$?
    if ((status == 124)); then echo "run $n hung again: failed" >&2; fi
  fi
  if ((status != 0)); then echo "$n" >>"$work/failed"; fi
  rm -rf "$work/run$n"
  return 0
}

export -f attempt one
export work limit program wine
export fixed_text="${fixed[*]}"
start=$SECONDS
# xargs runs the bash function in a fresh shell: the array travels as text.
seq 1 "$runs" | xargs -P "$at_once" -I{} bash -c 'fixed=($fixed_text); one {}'
hung=$(wc -l <"$work/hung")
failed=$(wc -l <"$work/failed")
echo "wine-dialogue-loop: $runs runs, $at_once at a time, $((SECONDS - start)) s:" \
  "$hung hung and were tried again, $failed failed"
((failed == 0))
