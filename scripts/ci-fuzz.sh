#!/usr/bin/env bash
# Builds the libFuzzer targets (clang 14, ASan + UBSan), generates their seed
# corpora and runs each for a bounded time, starting from the seeds and from
# fuzz/regressions/. Fails on any finding: a crash, a sanitizer report, a
# leak, a timeout or running out of memory. A finding, once fixed, is kept
# as a file in fuzz/regressions/<target>/ (see the README there).
#
#   scripts/ci-fuzz.sh              # 60 seconds per target
#   FUZZ_SECONDS=600 FUZZ_JOBS=4 scripts/ci-fuzz.sh
set -euo pipefail
cd "$(dirname "$0")/.."

export CMAKE_BUILD_PARALLEL_LEVEL="${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
seconds="${FUZZ_SECONDS:-60}"
jobs="${FUZZ_JOBS:-1}"
scripts/install-deps.sh clang-14 libclang-rt-14-dev

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz

root="$PWD/build-fuzz"
regressions="$PWD/fuzz/regressions"
bin="$root/fuzz"
rm -rf "$root/seeds" "$root/findings" "$root/tmp"
targets=(bitmap_reader png_reader jpeg_reader gif_reader webp_reader exif script_reader picture_rows
         dialogue)
mkdir -p "$root/findings" "$root/tmp"
for target in "${targets[@]}"; do mkdir -p "$root/corpus/$target"; done
"$bin/make_seeds" "$root/seeds/bitmap_reader" "$root/seeds/dialogue" "$root/seeds/png_reader" \
  "$root/seeds/jpeg_reader" "$root/seeds/gif_reader" "$root/seeds/webp_reader" "$root/seeds/exif" \
  "$root/seeds/script_reader"

parallel=()
((jobs > 1)) && parallel=(-jobs="$jobs" -workers="$jobs")

status=0
for target in "${targets[@]}"; do
  echo "== Fuzzing $target for ${seconds} s"
  log="$root/findings/$target.log"
  inputs=("$root/corpus/$target")
  if [ "$target" = picture_rows ]; then
    # The rows come from the readers of these three formats, and so do its seeds.
    inputs+=("$root/seeds/bitmap_reader" "$root/seeds/png_reader" "$root/seeds/jpeg_reader")
  else
    inputs+=("$root/seeds/$target")
  fi
  [ -d "$regressions/$target" ] && inputs+=("$regressions/$target")
  # The dialogue target works in a folder of its own under TMPDIR; pointing
  # TMPDIR here keeps whatever a killed run leaves inside the build tree.
  if ! (cd "$root/findings" && TMPDIR="$root/tmp" "$bin/${target}_fuzzer" \
          -max_total_time="$seconds" "${parallel[@]}" \
          -max_len=4096 -rss_limit_mb=2560 -timeout=10 -print_final_stats=1 \
          -artifact_prefix="$root/findings/$target-" \
          "${inputs[@]}" \
          >"$log" 2>&1); then
    echo "!! $target fuzzer stopped with a finding:"
    status=1
  fi
  cat "$log" "$root/findings"/fuzz-*.log 2>/dev/null | grep -E "^(stat::number_of_executed_units|Done )" || true
  if compgen -G "$root/findings/$target-*" >/dev/null; then
    echo "!! findings for $target:"; ls -l "$root/findings/$target-"*
    tail -n 60 "$log"
    status=1
  fi
  rm -f "$root/findings"/fuzz-*.log
done
rm -rf "$root/tmp"
exit "$status"
