#!/usr/bin/env bash
# clang-tidy with the project's .clang-tidy over every source file of src/
# and tests/ that the Linux build compiles, read from the compile commands of
# the ci preset (build-ci/, configured here when it is missing). Any finding
# fails the run. Runs as many clang-tidy processes as there are processors.
#
#   scripts/tidy.sh
#   CMAKE_BUILD_PARALLEL_LEVEL=4 scripts/tidy.sh
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh clang-tidy-14

# Configuring writes compile_commands.json and the generated headers, which
# is all clang-tidy needs; nothing has to be built.
[ -f build-ci/compile_commands.json ] || cmake --preset ci >/dev/null

run-clang-tidy-14 -p build-ci -quiet -j "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" \
  "^$PWD/(src|tests)/"
