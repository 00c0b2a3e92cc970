#!/usr/bin/env bash
# Puts Debian's own sources of the libraries that pixelvane.exe links
# statically (libjpeg-turbo, giflib, libwebp, libspng, zlib) into a cache
# folder outside the work tree, each at the version of the Linux build's -dev
# package on this machine and with Debian's patches applied, so that both
# builds run the same decoder code. scripts/install-deps.sh --windows runs it
# once the -dev packages are installed.
#
# apt downloads the sources and checks them against the archive's signed
# indexes, as it checks any package. It reads a deb-src list and keeps its
# indexes in folders of this script's own, inside the cache, passed to it as
# options: the deb-src entries are the machine's own apt sources (their
# URIs, suites, components and keyrings) with deb-src for deb, and the
# machine's apt configuration is left as it is. A library whose folder in
# the cache already holds the wanted version is not downloaded again, so a
# build without a network reuses the cache.
#
# When the archive no longer has the source of the installed version (a
# security update replaced it), the -dev package is first brought up to the
# archive's version, so that the two builds still match.
#
#   scripts/library-sources.sh
#   PIXELVANE_LIBRARY_SOURCES=DIR scripts/library-sources.sh   # another cache
#
# The cache holds, for each source package, its unpacked tree (NAME/) and
# the Debian version it holds (NAME.version); cmake --preset windows reads
# both from the same folder.
set -euo pipefail

cache=${PIXELVANE_LIBRARY_SOURCES:-${XDG_CACHE_HOME:-$HOME/.cache}/pixelvane/library-sources}
dev_packages=(libjpeg62-turbo-dev libgif-dev libwebp-dev libspng-dev zlib1g-dev)

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
apt_dir="$cache/.apt"
apt_options=(-o "Dir::Etc::SourceList=$apt_dir/sources.list"
  -o "Dir::Etc::SourceParts=$apt_dir/sources.list.d"
  -o "Dir::State::Lists=$apt_dir/lists"
  -o "Dir::Cache=$apt_dir/cache")

# The source package and its version for an installed binary package.
installed_source() {
  dpkg-query -W -f='${source:Package} ${source:Version}\n' "$1"
}

# The version of the unpacked tree of source package $1 in the cache, if any.
cached_version() {
  if [ -d "$cache/$1" ] && [ -f "$cache/$1.version" ]; then cat "$cache/$1.version"; fi
}

# The deb-src list: every enabled deb entry of the machine's sources, as deb-src.
write_source_list() {
  rm -rf "$apt_dir/sources.list.d"
  mkdir -p "$apt_dir/sources.list.d" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
  : >"$apt_dir/sources.list"
  local file
  for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$file" ] || continue
    sed -nE 's/^[[:space:]]*deb([[:space:]])/deb-src\1/p' "$file" >>"$apt_dir/sources.list"
  done
  for file in /etc/apt/sources.list.d/*.sources; do
    [ -f "$file" ] || continue
    sed -E 's/^Types:.*\<deb\>([^-].*)?$/Types: deb-src/' "$file" \
      >"$apt_dir/sources.list.d/$(basename "$file")"
  done
}

# Whether the archive's index lists source package $1 at version $2.
archive_has() {
  local index
  index=$(apt-cache "${apt_options[@]}" showsrc "$1" 2>/dev/null) || return 1
  grep -qxF "Version: $2" <<<"$index"
}

# The archive's newest version of source package $1.
archive_version() {
  apt-cache "${apt_options[@]}" showsrc "$1" 2>/dev/null | sed -n 's/^Version: //p' |
    sort -V | tail -n 1
}

wanted=()
for dev in "${dev_packages[@]}"; do
  read -r name version < <(installed_source "$dev")
  [ "$(cached_version "$name")" = "$version" ] || wanted+=("$dev")
done
if ((${#wanted[@]} == 0)); then
  exit 0
fi

write_source_list
echo "Reading the archive's source index for: ${wanted[*]}"
# A deb-src entry whose host has no sources (some vendors' archives) fails
# its own index only; the versions wanted are checked below.
apt-get "${apt_options[@]}" update -qq || true

downloads=$(mktemp -d)
trap 'rm -rf "$downloads"' EXIT
# apt downloads as its own user where it can write the folder.
if [ "$(id -u)" -eq 0 ] && id _apt >/dev/null 2>&1; then
  chown _apt "$downloads"
fi

for dev in "${wanted[@]}"; do
  read -r name version < <(installed_source "$dev")
  if ! archive_has "$name" "$version"; then
    newest=$(archive_version "$name")
    echo "The archive no longer has $name $version; bringing $dev up to $newest"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --only-upgrade "$dev"
    read -r name version < <(installed_source "$dev")
    if ! archive_has "$name" "$version"; then
      echo "library-sources: the archive has no source of $name $version (newest: ${newest:-none})" >&2
      exit 1
    fi
    [ "$(cached_version "$name")" = "$version" ] && continue
  fi
  echo "Downloading the source of $name $version"
  (cd "$downloads" && apt-get "${apt_options[@]}" -o APT::Get::Only-Source=true -qq \
     source --download-only "$name=$version")
  dsc=$(find "$downloads" -maxdepth 1 -name "${name}_*.dsc" | head -n 1)
  unpacked="$cache/.unpacking-$name"
  rm -rf "$unpacked" "$cache/$name" "$cache/$name.version"
  # dpkg-source checks the files against the .dsc's checksums; apt checked
  # the .dsc against the archive's signed index, so the warning that it
  # cannot check the .dsc's own signature without Debian's keyring is not
  # shown unless the unpacking fails.
  if ! dpkg-source --no-copy -x "$dsc" "$unpacked" >"$downloads/unpack.log" 2>&1; then
    cat "$downloads/unpack.log" >&2
    exit 1
  fi
  mv "$unpacked" "$cache/$name"
  echo "$version" >"$cache/$name.version"
  rm -f "$downloads"/*
done
