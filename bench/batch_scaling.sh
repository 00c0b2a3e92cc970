#!/usr/bin/env bash
# Times one command-line batch of 64 pictures of 512 x 512 (24-bit noise)
# on one thread (-j 1) and on every core (the default), and prints the
# speed-up as a Markdown table. Each script is flushed to the disk before it
# is put in place, so on a disk the speed-up stops growing where the disk
# becomes the limit; the same batch in memory (/dev/shm, where it exists)
# shows what the cores alone give.
#
#   bench/batch_scaling.sh PROGRAM     (RUNS=5 may be set; run by bench/compare.sh)
#
# The machine may be shared: read the ratio within one run, not across runs.
set -euo pipefail
program=$(realpath "$1")
root=$(cd "$(dirname "$0")/.." && pwd)
runs=${RUNS:-5}
python=/usr/bin/python3
cores=$(nproc)

places=("${TMPDIR:-/tmp}:disk")
[ -d /dev/shm ] && [ -w /dev/shm ] && places+=("/dev/shm:memory (/dev/shm)")

results=()
for place in "${places[@]}"; do
  base=${place%%:*}
  work=$(mktemp -d "$base/pixelvane-batch.XXXXXX")
  trap 'rm -rf "$work"' EXIT
  (
    cd "$work"
    mkdir one all
    for n in $(seq -w 1 64); do
      "$python" "$root/bench/make_noise_bmp.py" "p$n.bmp" 512 512 24 "$n"
    done
    # Both ways write the same scripts and the same lines.
    "$program" -j 1 -o one p*.bmp | sed 's| -> one/| -> |' >one.txt
    "$program" -o all p*.bmp | sed 's| -> all/| -> |' >all.txt
    cmp -s one.txt all.txt || { echo "the lines differ between -j 1 and -j $cores" >&2; exit 1; }
    diff -r one all >/dev/null || { echo "the scripts differ between -j 1 and -j $cores" >&2; exit 1; }
    hyperfine --style none --prepare sync -w 1 -r "$runs" --export-json batch.json \
      "'$program' -j 1 -o one p*.bmp >/dev/null" "'$program' -o all p*.bmp >/dev/null" >&2
  )
  results+=("${place#*:}|$("$python" -c 'import json,sys
r = json.load(open(sys.argv[1]))["results"]
s, p = r[0], r[1]
print("%.3f ± %.3f|%.3f ± %.3f|%.2f" % (s["mean"], s.get("stddev") or 0, p["mean"], p.get("stddev") or 0, s["mean"] / p["mean"]))' "$work/batch.json")")
  script_mb=$(du -sm "$work/all" | cut -f1)
  rm -rf "$work"
  trap - EXIT
done

echo
echo "One command-line batch: 64 pictures of 512 × 512 (24-bit noise), ${script_mb} MB of scripts, each flushed before it is put in place."
echo
echo "| Scripts on | 1 thread (s) | $cores threads, one per core (s) | Speed-up |"
echo "|---|---|---|---|"
for row in "${results[@]}"; do echo "| ${row//|/ | } |"; done
