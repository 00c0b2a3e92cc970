#!/usr/bin/env bash
# clang-tidy with the project's .clang-tidy over every source file of src/
# and tests/ that either build compiles: the Linux build's, read from the
# compile commands of the ci preset (build-ci/), and the Windows build's, of
# the windows preset (build-windows/), read with the MinGW-w64 headers. Each
# is configured here when it is missing; nothing of ours has to be built,
# only the Windows build's decoder libraries, whose headers are made when
# they build. Any finding fails the run. Runs as many clang-tidy processes
# as there are processors.
#
#   scripts/tidy.sh
#   CMAKE_BUILD_PARALLEL_LEVEL=4 scripts/tidy.sh
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh --windows clang-tidy-14
jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}

[ -f build-ci/compile_commands.json ] || cmake --preset ci >/dev/null
echo "== clang-tidy over the Linux build's files"
run-clang-tidy-14 -p build-ci -quiet -j "$jobs" "^$PWD/(src|tests)/"

[ -f build-windows/compile_commands.json ] || cmake --preset windows >/dev/null
cmake --build --preset windows --target libjpeg_turbo_build libwebp_build >/dev/null
# clang reads the Windows files as MinGW-w64's g++ does: its target, and the
# C++ library and system headers of the cross compiler (whose own compiler
# headers, the intrinsics, stay clang's).
mingw_headers=()
while read -r folder; do
  mingw_headers+=("-extra-arg=-isystem$(realpath "$folder")")
done < <(x86_64-w64-mingw32-g++-posix -xc++ -E -v - </dev/null 2>&1 |
           sed -n '/#include <...>/,/End of search/{/^ /p}' |
           grep -vE '/gcc/[^/]+/[^/]+/include(-fixed)?$')
echo "== clang-tidy over the Windows build's files"
run-clang-tidy-14 -p build-windows -quiet -j "$jobs" -extra-arg=--target=x86_64-w64-mingw32 \
  "${mingw_headers[@]}" "^$PWD/(src|tests)/"
