#!/usr/bin/env bash
# Cross-builds pixelvane.exe and its tests for 64-bit Windows with MinGW-w64,
# warnings as errors, and runs the whole test suite under Wine in a fresh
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

scripts/install-deps.sh g++-mingw-w64-x86-64-posix wine wine64

cmake --preset windows
cmake --build --preset windows

# A fresh prefix, and no server left over from an earlier run; the server
# the tests start is stopped on the way out.
prefix=$(sed -n 's/^PIXELVANE_WINEPREFIX:PATH=//p' build-windows/CMakeCache.txt)
export WINEPREFIX="$prefix"
wineserver --kill 2>/dev/null || true
rm -rf "$WINEPREFIX"
trap 'wineserver --kill 2>/dev/null || true' EXIT

ctest --preset windows
