#!/usr/bin/env bash
# Times programs on the same arguments in two ways, their runs alternating
# so that the machine's state is shared alike:
#   cold: after an idle second before each run, as on the first conversion
#         a user starts (the kernel has had time to reclaim and to let its
#         free huge pages go cold);
#   warm: back to back, with no pause.
# Prints the median and the spread (lowest to highest) of each program's
# wall times in seconds. Used to weigh ways of getting a picture's memory
# (a huge-page hint, prefaulting, plain pages): build one program per way,
# then
#
#   bench/cold_and_warm.sh ROUNDS PROGRAM... -- ARGUMENT...
#
# e.g. bench/cold_and_warm.sh 15 ./decode-hint ./decode-plain -- noise.png
set -euo pipefail

if [[ $# -lt 3 ]]; then
  echo "usage: $0 ROUNDS PROGRAM... -- ARGUMENT..." >&2
  exit 2
fi
rounds=$1
shift
programs=()
while [[ $# -gt 0 && $1 != -- ]]; do
  programs+=("$1")
  shift
done
[[ ${1:-} == -- ]] && shift
arguments=("$@")

# Seconds of one run, to the microsecond.
seconds() {
  local start end
  start=$(date +%s%N)
  "$@" >/dev/null
  end=$(date +%s%N)
  awk -v ns=$((end - start)) 'BEGIN { printf "%.6f", ns / 1e9 }'
}

summary() {
  sort -n | awk '{ t[NR] = $1 } END {
    m = (NR % 2) ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2
    printf "median %.3f  (%.3f to %.3f)\n", m, t[1], t[NR] }'
}

for mode in cold warm; do
  declare -A times=()
  for ((round = 0; round < rounds; ++round)); do
    for program in "${programs[@]}"; do
      [[ $mode == cold ]] && sleep 1
      times[$program]+="$(seconds "$program" "${arguments[@]}") "
    done
  done
  for program in "${programs[@]}"; do
    printf '%-5s %-32s ' "$mode" "$(basename "$program")"
    tr ' ' '\n' <<<"${times[$program]}" | sed '/^$/d' | summary
  done
  unset times
done
