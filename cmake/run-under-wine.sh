#!/usr/bin/env bash
# Runs a Windows program under Wine for the tests: the emulator the windows
# preset's toolchain file names, with the build's own prefix as the first
# argument. On first use the prefix is made and booted, by one caller while
# the others wait: Wine's services start then, with nothing of a test's
# attached to them (a service started by a test would hold that test's
# output pipe open, and the test would never end). One wineserver serves
# all the runs and stops five minutes after the last one.
#
#   cmake/run-under-wine.sh PREFIX program.exe [arguments...]
#   cmake/run-under-wine.sh PREFIX        (only prepares the prefix)
set -euo pipefail

export WINEPREFIX="$1" WINEDEBUG=-all
shift
# Console programs need no display.
unset DISPLAY WAYLAND_DISPLAY

# Without address space randomisation: with it, now and then a randomly
# placed mapping takes the fixed address where Wine puts the shared user
# data page, and Wine gives up before the program starts ("failed to map the
# shared user data", about one start in 3,000 here).
fixed=()
if command -v setarch >/dev/null; then fixed=(setarch "$(uname -m)" --addr-no-randomize); fi

wine=$(command -v wine64 || command -v wine || echo /usr/lib/wine/wine64)
if ! command -v "$wine" >/dev/null; then
  echo "run-under-wine.sh: Wine is not installed (scripts/ci-windows.sh installs it)" >&2
  exit 127
fi

# One caller at a time starts the server; a start that finds one running
# fails, and then the prefix has been booted already.
mkdir -p "$WINEPREFIX"
(
  flock 9
  # The lock's descriptor is not handed on: a server or service that kept
  # it would hold every later caller here.
  if wineserver --persistent=300 9>&- </dev/null >/dev/null 2>&1; then
    "${fixed[@]}" wineboot --init 9>&- </dev/null >/dev/null 2>&1
  fi
) 9>"$WINEPREFIX/.boot-lock"
(($# > 0)) || exit 0
exec "${fixed[@]}" "$wine" "$@"
