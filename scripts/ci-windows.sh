#!/usr/bin/env bash
# Cross-builds pixelvane.exe and its tests for 64-bit Windows with MinGW-w64,
# warnings as errors, and runs the whole test suite under Wine in a fresh
# prefix of the build's own. Installs the cross compiler and Wine when
# missing. Fails when the build or any test fails.
#
#   scripts/ci-windows.sh        (the windows preset, in build-windows/)
#   JOBS=4 scripts/ci-windows.sh
set -euo pipefail
cd "$(dirname "$0")/.."

build=build-windows  # the windows preset's folder
jobs=()
[ -n "${JOBS:-}" ] && jobs=(-j "$JOBS")

scripts/install-deps.sh g++-mingw-w64-x86-64-posix wine wine64

cmake --preset windows
cmake --build --preset windows "${jobs[@]}"

# Wine console programs need no display. Its own diagnostics stay quiet, and
# one server serves every test of the run, stopped on the way out. The
# prefix is the one the test preset and the toolchain file name.
export WINEPREFIX="$(pwd)/$build/wineprefix" WINEDEBUG=-all
unset DISPLAY WAYLAND_DISPLAY
wineserver --kill 2>/dev/null || true  # a server left over from an earlier run
rm -rf "$WINEPREFIX"
mkdir -p "$WINEPREFIX"
# The server keeps the streams it is started with; it gets none of this
# script's, which would otherwise stay open after a killed run of it.
wineserver --persistent </dev/null >/dev/null 2>&1
trap 'wineserver --kill' EXIT
# The services wineboot starts stay up for the whole run. They are started
# here, with nothing of a test's attached to them: a service started by the
# first test would hold that test's output pipe open, and the test would
# never end (in a prefix that is not booted first, one of the first six runs
# at once is held so, every time: services.exe, winedevice.exe, plugplay.exe,
# svchost.exe and rpcss.exe all keep its standard error). Like the tests
# (see the toolchain file), wineboot runs without address space
# randomisation, and it too has a time limit.
if ! timeout --kill-after=10 300 setarch "$(uname -m)" --addr-no-randomize wineboot --init \
  </dev/null >/dev/null 2>&1; then
  echo "wineboot did not prepare the prefix within 300 s" >&2
  exit 1
fi

# Many tiny dialogue conversions at once, each with a time limit: a hang
# of the program fails here, a hang of Wine's is retried and named.
scripts/wine-dialogue-loop.sh "$build/pixelvane.exe"

# The test preset kills a test still running after its time limit and
# runs it once more (ctest prints ***Timeout for the first attempt). The
# runs that needed it are named again at the end, so that a rare hang is
# seen even when its second attempt passed.
set +e
ctest --preset windows "${jobs[@]}" 2>&1 | tee "$build/ctest-windows.log"
status=${PIPESTATUS[0]}
set -e
if grep -q '\*\*\*Timeout' "$build/ctest-windows.log"; then
  echo "Tests killed at their time limit and run again:"
  grep '\*\*\*Timeout' "$build/ctest-windows.log"
fi
exit "$status"
