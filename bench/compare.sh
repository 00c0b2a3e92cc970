#!/usr/bin/env bash
# Times Pixelvane against other ways of writing the same image script, side
# by side in one go, and measures its peak memory. Prints Markdown tables.
#
#   bench/compare.sh            (RUNS=5 and SIZE=4096 may be set)
#
# Pictures are random noise made by bench/make_noise_bmp.py: 24-bit, and
# 32-bit with alpha. Contenders, each writing its output to a file in the
# same folder:
#   pixelvane   bench driver: the program's own dialogue, console and files,
#               answers through a pipe, stdout to /dev/null, with the pauses
#               (500 + 500 + 250 ms per conversion) taken out. The shipped
#               program is also timed once per picture with its pauses, and
#               shown with 1.25 s subtracted, as a check.
#   no flush    the same driver built with -DPIXELVANE_DISK_FLUSH=OFF (in
#               build-bench-noflush/): the conversion with its flush to the
#               disk taken out, to show what the flush costs
#   netpbm      bmptopnm | pnmtoplainpnm > file (a plain-text picture)
#   pillow      bench/pillow_script.py (the same script, byte for byte)
#   cp          cp of the script Pixelvane wrote: the cost of writing that
#               many bytes at all
#   cp + sync   the same copy flushed to the disk (sync FILE), as Pixelvane
#               flushes its script before it replaces the old one
# The flush's own cost is shown as the ratio of the flushed conversion to the
# larger of the conversion without a flush (the processor's floor) and
# cp + sync (the disk's): those three run in turn, round after round, each
# writing a new file after rm and sync, and the ratio is taken in each round.
# A second table sets the shipped program (pauses included) with its console
# text in a terminal against the same run with it sent to /dev/null: the
# terminal is tmux, with the program started in a detached session of a
# server of this script's own and timed until it has ended.
# Then a 4096² RGBA PNG is decoded by Pixelvane, Pillow and pngtopam, and
# converted whole by Pixelvane.
# Then bench/batch_scaling.sh times one command-line batch on one thread and
# on every core.
# The machine is shared and disk writes are noisy: read ratios within one
# run of this script, not across runs.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
runs=${RUNS:-5}
size=${SIZE:-4096}

scripts/install-deps.sh hyperfine netpbm python3-pil time tmux
python=/usr/bin/python3  # Debian's python3-pil belongs to this one

echo "== Build (Release)" >&2
cmake --preset bench >/dev/null
cmake --build --preset bench ${JOBS:+-j "$JOBS"} >/dev/null
cmake --preset bench-noflush >/dev/null
cmake --build --preset bench-noflush ${JOBS:+-j "$JOBS"} >/dev/null
program=$root/build-bench/pixelvane
PIXELVANE_CREDIT_LINE=$(cat "$root/build-bench/credit_line.txt")
export PIXELVANE_CREDIT_LINE
driver=$root/build-bench/pixelvane_bench_driver
noflush=$root/build-bench-noflush/pixelvane_bench_driver

work=$(mktemp -d "${TMPDIR:-/tmp}/pixelvane-bench.XXXXXX")
# A tmux server of its own, without any configuration, kept up by an idle
# session so that each timed run only starts a session and waits for it.
tmux_socket=pixelvane-bench-$$
tmx() { tmux -f /dev/null -L "$tmux_socket" "$@"; }
trap 'tmx kill-server 2>/dev/null || true; rm -rf "$work"' EXIT
cd "$work"
tmx new-session -d -s idle "sleep infinity"
# A command that runs the shipped program on answers file $1 in a new
# detached tmux session (a 160 x 48 terminal) and ends when the program has.
in_tmux() {
  echo "tmux -f /dev/null -L $tmux_socket new-session -d -x 160 -y 48 -c '$work'" \
       "\"'$program' <$1; tmux -L $tmux_socket wait-for -S ran-$1\"" \
       "&& tmux -L $tmux_socket wait-for ran-$1"
}

# Answers for one conversion: the picture's name, the script's name.
answers() { printf '%s\n%s\n' "$1" "$2" >"$3"; }

seconds() {  # mean and standard deviation of the one command in a hyperfine export
  "$python" -c 'import json,sys; r=json.load(open(sys.argv[1]))["results"][0]; print("%.3f %.3f" % (r["mean"], r.get("stddev") or 0))' "$1"
}

echo "== Pictures" >&2
for bits in 24 32; do "$python" "$root/bench/make_noise_bmp.py" "n$bits.bmp" "$size" "$size" "$bits"; done

declare -A mean sd
# The flushed conversion, the one without a flush and cp + sync of the same
# script, in turn for `runs` rounds; prints, per round, the three times and
# flushed / max(no flush, cp + sync).
flush_rounds() {  # bits
  local bits=$1
  answers "n$bits" "round$bits" "r$bits"
  for ((round = 0; round < runs; ++round)); do
    hyperfine --style none -r 1 --export-json "round$bits.json" \
      -p "rm -f round$bits.cfg; sync" "'$driver' <r$bits >/dev/null" \
      -p "rm -f round$bits.cfg; sync" "'$noflush' <r$bits >/dev/null" \
      -p "rm -f copy$bits.cfg; sync" "cp pv$bits.cfg copy$bits.cfg && sync copy$bits.cfg" >&2
    "$python" -c 'import json,sys
f, n, c = (r["mean"] for r in json.load(open(sys.argv[1]))["results"])
print("%.4f %.4f %.4f %.4f" % (f, n, c, f / max(n, c)))' "round$bits.json"
  done >"rounds$bits.txt"
}

measure() {  # name command [runs]
  # sync first: every run starts without the last run's dirty pages still being written.
  hyperfine --style none --prepare sync -w 1 -r "${3:-$runs}" --export-json "$1.json" "$2" >&2
  read -r "mean[$1]" "sd[$1]" < <(seconds "$1.json")
}

for bits in 24 32; do
  echo "== ${size}x${size}, $bits bits" >&2
  answers "n$bits" "pv$bits" "a$bits"
  "$driver" <"a$bits" >/dev/null
  "$python" "$root/bench/pillow_script.py" "n$bits.bmp" "pil$bits.cfg"
  cmp "pv$bits.cfg" "pil$bits.cfg" || { echo "Pillow's script differs from Pixelvane's" >&2; exit 1; }
  answers "n$bits" "shipped$bits" "s$bits"
  "$program" <"s$bits" >"console-shipped$bits.txt"
  "$driver" <"s$bits" >"console-driver$bits.txt"
  cmp "pv$bits.cfg" "shipped$bits.cfg" || { echo "the shipped program wrote another script" >&2; exit 1; }
  cmp "console-shipped$bits.txt" "console-driver$bits.txt" || { echo "console output differs" >&2; exit 1; }
  answers "n$bits" "noflush$bits" "f$bits"
  "$noflush" <"f$bits" >/dev/null
  cmp "pv$bits.cfg" "noflush$bits.cfg" || { echo "the driver without the flush wrote another script" >&2; exit 1; }
  answers "n$bits" "tmux$bits" "t$bits"
  sh -c "$(in_tmux "t$bits")"
  cmp "pv$bits.cfg" "tmux$bits.cfg" || { echo "the program in tmux wrote another script" >&2; exit 1; }

  measure "pixelvane$bits" "'$driver' <a$bits >/dev/null"
  measure "noflush$bits" "'$noflush' <f$bits >/dev/null"
  measure "shipped$bits" "'$program' <s$bits >/dev/null" 3
  measure "tmux$bits" "$(in_tmux "t$bits")" 3
  measure "netpbm$bits" "bmptopnm n$bits.bmp 2>/dev/null | pnmtoplainpnm >netpbm$bits.pnm"
  measure "pillow$bits" "'$python' '$root/bench/pillow_script.py' n$bits.bmp pil$bits.cfg" 2
  measure "cp$bits" "cp pv$bits.cfg copy$bits.cfg"
  measure "cpsync$bits" "cp pv$bits.cfg copy$bits.cfg && sync copy$bits.cfg"
  flush_rounds "$bits"
done

ratio() { "$python" -c 'import sys; print("%.2f" % (float(sys.argv[1]) / float(sys.argv[2])))' "$1" "$2"; }
minus() { "$python" -c 'import sys; print("%.3f" % (float(sys.argv[1]) - float(sys.argv[2])))' "$1" "$2"; }

echo
echo "Times in seconds (mean ± σ of hyperfine runs); ratios to cp, to cp + sync and to Pixelvane."
echo
echo "| Picture | Contender | Time (s) | × cp | × cp + sync | × Pixelvane |"
echo "|---|---|---|---|---|---|"
for bits in 24 32; do
  script_mb=$(( $(stat -c %s "pv$bits.cfg") / 1000000 ))
  pv=${mean[pixelvane$bits]}
  cpt=${mean[cp$bits]}
  cpst=${mean[cpsync$bits]}
  shipped=$(minus "${mean[shipped$bits]}" 1.25)
  for row in "pixelvane$bits:Pixelvane (no pauses)" \
             "noflush$bits:Pixelvane (no pauses), flush to the disk taken out" \
             "shipped$bits:Pixelvane shipped − 1.25 s" \
             "netpbm$bits:Netpbm bmptopnm \\| pnmtoplainpnm" "pillow$bits:Pillow script" \
             "cp$bits:cp of the ${script_mb} MB script" "cpsync$bits:cp + sync of the script"; do
    key=${row%%:*}
    t=${mean[$key]}
    [ "$key" = "shipped$bits" ] && t=$shipped
    echo "| ${size}² ${bits}-bit | ${row#*:} | $t ± ${sd[$key]} | $(ratio "$t" "$cpt") | $(ratio "$t" "$cpst") | $(ratio "$t" "$pv") |"
  done
done

echo
echo "What the flush costs: the flushed conversion against the larger of the same conversion"
echo "without a flush and cp + sync of its script, in turn for $runs rounds (medians):"
echo
echo "| Picture | Flushed (s) | No flush (s) | cp + sync (s) | Flushed / max(no flush, cp + sync) | Range of the ratio |"
echo "|---|---|---|---|---|---|"
for bits in 24 32; do
  "$python" -c 'import statistics, sys
rows = [[float(x) for x in line.split()] for line in open(sys.argv[1])]
med = [statistics.median(r[i] for r in rows) for i in range(4)]
ratios = [r[3] for r in rows]
print("| %s | %.3f | %.3f | %.3f | %.2f | %.2f–%.2f |" % (sys.argv[2], med[0], med[1], med[2], med[3], min(ratios), max(ratios)))' \
    "rounds$bits.txt" "${size}² ${bits}-bit"
done

echo
echo "The shipped program, pauses included, with its console text in a terminal and sent to /dev/null:"
echo
echo "| Picture | Console text | Time (s) | × /dev/null |"
echo "|---|---|---|---|"
for bits in 24 32; do
  for row in "shipped$bits:/dev/null" "tmux$bits:tmux terminal (detached session)"; do
    key=${row%%:*}
    echo "| ${size}² ${bits}-bit | ${row#*:} | ${mean[$key]} ± ${sd[$key]} | $(ratio "${mean[$key]}" "${mean[shipped$bits]}") |"
  done
done

echo
echo "== Growth with the number of pixels (24-bit)" >&2
echo
echo "Growth with the number of pixels (24-bit noise), and peak memory (/usr/bin/time -v):"
echo
echo "| Picture | Pixels | Time (s) | ns per pixel | Peak RSS (MiB) | RSS − 4 B/pixel (MiB) |"
echo "|---|---|---|---|---|---|"
for side in 1024 4096 8192; do
  [ -f "g$side.bmp" ] || "$python" "$root/bench/make_noise_bmp.py" "g$side.bmp" "$side" "$side" 24
  answers "g$side" "g$side" "ag$side"
  "$driver" <"ag$side" >/dev/null
  measure "grow$side" "'$driver' <ag$side >/dev/null" 3
  /usr/bin/time -v "$driver" <"ag$side" >/dev/null 2>"time$side.txt"
  rss_kb=$(awk -F': ' '/Maximum resident set size/ {print $2}' "time$side.txt")
  pixels=$((side * side))
  "$python" -c 'import sys
side, pixels, t, sd, kb = int(sys.argv[1]), int(sys.argv[2]), float(sys.argv[3]), sys.argv[4], int(sys.argv[5])
print("| %d² | %d | %.3f ± %s | %.1f | %.1f | %.1f |" % (side, pixels, t, sd, t / pixels * 1e9, kb / 1024, (kb * 1024 - 4 * pixels) / 2**20))' \
    "$side" "$pixels" "${mean[grow$side]}" "${sd[grow$side]}" "$rss_kb"
  rm -f "g$side.bmp" "g$side.cfg"
done

# PNG: decoding a picture of RGBA noise against Pillow and Netpbm, and the
# whole conversion of the same picture on the command line.
echo "== PNG: ${size}x${size} RGBA noise, decoding" >&2
"$python" -c 'import sys, os; from PIL import Image
n = int(sys.argv[2]); Image.frombytes("RGBA", (n, n), os.urandom(n * n * 4)).save(sys.argv[1])' \
  rgba.png "$size"
decode=$root/build-bench/pixelvane_decode
measure pngdecode "'$decode' rgba.png >/dev/null"
measure pngpillow "'$python' -c 'from PIL import Image; Image.open(\"rgba.png\").load()'"
measure pngpython "'$python' -c 'from PIL import Image'"
measure pngpam "pngtopam -alphapam rgba.png >/dev/null"
measure pngconvert "'$program' rgba.png >/dev/null"
/usr/bin/time -v "$decode" rgba.png >/dev/null 2>time-png.txt
png_kb=$(awk -F': ' '/Maximum resident set size/ {print $2}' time-png.txt)
echo
echo "Decoding a ${size}² RGBA PNG of noise ($(stat -c %s rgba.png) bytes); peak memory of Pixelvane's decoding $((png_kb / 1024)) MiB, $(( (png_kb * 1024 - 4 * size * size) / 1048576 )) MiB beyond the picture:"
echo
echo "| Decoder | Time (s) | × Pixelvane |"
echo "|---|---|---|"
for c in pngdecode:"Pixelvane (libspng)" pngpillow:"Pillow: open and load" pngpython:"Pillow: the import alone" pngpam:"Netpbm pngtopam -alphapam" pngconvert:"Pixelvane: the whole conversion, script written"; do
  key=${c%%:*}
  echo "| ${c#*:} | ${mean[$key]} ± ${sd[$key]} | $(ratio "${mean[$key]}" "${mean[pngdecode]}") |"
done
rm -f rgba.png rgba.cfg

# The command line's parallel batch: one thread against every core.
echo "== Command line: 64 pictures of 512 x 512, one thread and every core" >&2
RUNS=$runs "$root/bench/batch_scaling.sh" "$program"

echo
echo "Machine: $(nproc) cores, $(awk -F': ' '/model name/ {print $2; exit}' /proc/cpuinfo), $(uname -sr)."
