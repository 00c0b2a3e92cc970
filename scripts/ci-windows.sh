#!/usr/bin/env bash
# Cross-builds pixelvane.exe and its tests for 64-bit Windows with MinGW-w64,
# warnings as errors, with the decoder libraries built from Debian's sources
# (scripts/install-deps.sh --windows fetches them), and runs the whole test
# suite under Wine, beside the Linux program for the comparison, in a fresh
# prefix of the build's own (prepared by cmake/run-under-wine.sh on first
# use). Installs the cross compiler and Wine when missing. Fails when the
# build or any test fails. Builds and tests run as many jobs as there are
# processors, or as CMAKE_BUILD_PARALLEL_LEVEL and CTEST_PARALLEL_LEVEL say.
#
#   scripts/ci-windows.sh        (the windows preset, in build-windows/)
set -euo pipefail
cd "$(dirname "$0")/.."

export CMAKE_BUILD_PARALLEL_LEVEL="${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
export CTEST_PARALLEL_LEVEL="${CTEST_PARALLEL_LEVEL:-$(nproc)}"

scripts/install-deps.sh --windows

# The Linux program, which the Windows build's scripts and previews are
# compared with byte for byte (the ci preset's, built here when missing).
cmake --preset ci >/dev/null
cmake --build --preset ci --target pixelvane

cmake --preset windows -DPIXELVANE_LINUX_PROGRAM="$PWD/build-ci/pixelvane"
cmake --build --preset windows

# A fresh prefix, and no server left over from an earlier run; the server
# the tests start is stopped on the way out.
prefix=$(sed -n 's/^PIXELVANE_WINEPREFIX:PATH=//p' build-windows/CMakeCache.txt)
export WINEPREFIX="$prefix"
wineserver --kill 2>/dev/null || true
rm -rf "$WINEPREFIX"
trap 'wineserver --kill 2>/dev/null || true' EXIT
# The prefix is booted before any test runs, with a time limit: the services
# that wineboot starts stay up for the whole run with nothing of a test's
# attached to them (a service started by the first test would hold that
# test's output pipe open, and the test would never end).
if ! timeout --kill-after=10 300 cmake/run-under-wine.sh "$WINEPREFIX"; then
  echo "Wine did not prepare the prefix within 300 s" >&2
  exit 1
fi

# Many tiny dialogue conversions at once, each with a time limit: a hang
# of the program fails here, a hang of Wine's is retried and named.
scripts/wine-dialogue-loop.sh build-windows/pixelvane.exe

# The test preset kills a test still running after its time limit and
# runs it once more (ctest prints ***Timeout for the first attempt). The
# runs that needed it are named again at the end, so that a rare hang is
# seen even when its second attempt passed.
set +e
ctest --preset windows 2>&1 | tee build-windows/ctest-windows.log
status=${PIPESTATUS[0]}
set -e
if grep -q '\*\*\*Timeout' build-windows/ctest-windows.log; then
  echo "Tests killed at their time limit and run again:"
  grep '\*\*\*Timeout' build-windows/ctest-windows.log
fi
exit "$status"
