#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when missing:
# libspng reads PNG files on Linux, libjpeg-turbo JPEG files, giflib GIF
# files and libwebp (with libwebpdemux) WebP files;
# Pillow (python3-pil), ImageMagick and Netpbm write the foreign bitmaps of
# the end-to-end tests, and strace watches the program flush its scripts to
# the disk. groff renders the manual page, and dpkg-dev (dpkg-shlibdeps) and
# file give the Debian package its dependencies. Pass extra package names to
# install those too.
set -euo pipefail

packages=(cmake g++ make googletest libgtest-dev libbenchmark-dev libspng-dev
  libjpeg62-turbo-dev libgif-dev libwebp-dev python3-pil imagemagick
  netpbm strace groff-base dpkg-dev file "$@")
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
