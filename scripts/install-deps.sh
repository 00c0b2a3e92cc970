#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the packaging need,
# when missing, so that a fresh Debian machine builds and passes everything:
#   the build: cmake, g++, make, pkgconf (finds libspng), GoogleTest and
#     Google Benchmark; libspng reads PNG files on Linux, and libjpeg, giflib
#     and libwebp read JPEG, GIF and WebP pictures (linked from the static
#     archives their -dev packages ship, with those packages' copyright files);
#   the tests: Pillow (python3-pil), ImageMagick, Netpbm, cjpeg
#     (libjpeg-turbo-progs) and cwebp (webp) write the foreign pictures of the
#     end-to-end tests, strace watches the program flush its scripts to the
#     disk, setpriv and prlimit (util-linux) run the program as another user
#     and within an address-space limit, and tmux gives the Wine console test
#     and the test of --show their terminal;
#   the packaging: groff renders the manual page, dpkg-dev (dpkg-shlibdeps),
#     file and binutils (readelf) give the Debian package its dependencies;
#   git, which CI clones the commit under test with.
# With --windows it adds the MinGW-w64 cross compiler, nasm (libjpeg-turbo's
# SIMD code), Wine (which runs the Windows tests), and, through
# scripts/library-sources.sh, Debian's sources of the libraries that
# pixelvane.exe links, at the versions of the -dev packages above.
#
#   scripts/install-deps.sh              # the Linux build and its tests
#   scripts/install-deps.sh --windows    # and what the Windows build needs
#   scripts/install-deps.sh NAME...      # and the packages named
set -euo pipefail

windows=0

packages=(cmake g++ make pkgconf googletest libgtest-dev libbenchmark-dev libspng-dev
  libjpeg62-turbo-dev libgif-dev libwebp-dev python3-pil imagemagick netpbm libjpeg-turbo-progs
  webp strace util-linux tmux groff-base dpkg-dev file binutils gzip git)
for argument in "$@"; do
  case "$argument" in
    --windows)
      windows=1
      packages+=(g++-mingw-w64-x86-64-posix nasm wine wine64)
      ;;
    *) packages+=("$argument") ;;
  esac
done
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
if ((windows)); then
  "$(dirname "$0")/library-sources.sh"
fi
