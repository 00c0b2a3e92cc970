#!/usr/bin/env bash
# Makes the Debian package of the build in a folder of its own and checks it
# with dpkg-deb: its fields, a Depends line from dpkg-shlibdeps naming the
# packages of the shared libraries the program needs and no others, and
# exactly the program, its gzipped manual page, the copyright file, the
# gzipped changelog and, when the program links libraries statically
# (PIXELVANE_LINKED_IN_PACKAGES names their -dev packages), a gzipped
# THIRD-PARTY with their copyright files, under /usr; the packed program runs, the
# packed page is the project's, the copyright file holds the licence in
# Debian's machine-readable format and the changelog names the version.
#
#   debian_package.sh CPACK BUILD_DIR SOURCE_DIR BUILT_PROGRAM WORK_DIR
set -euo pipefail
cpack=$1 build=$2 source=$3 built=$4 work=$5

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

for tool in dpkg-deb dpkg-shlibdeps file gzip readelf ldd; do
  if ! command -v "$tool" >/dev/null; then
    echo "$tool is missing (scripts/install-deps.sh installs it): the package is not checked"
    exit 77
  fi
done

rm -rf "$work"
mkdir -p "$work"
timeout 120 "$cpack" --config "$build/CPackConfig.cmake" -G DEB -B "$work" >"$work/cpack.log" 2>&1 ||
  fail "cpack failed:"$'\n'"$(cat "$work/cpack.log")"
packages=("$work"/*.deb)
((${#packages[@]} == 1)) && [ -f "${packages[0]}" ] || fail "cpack made ${packages[*]}"
package=${packages[0]}
number=$(timeout 30 "$built" --version | sed -n 's/^pixelvane //p')
[ "$(basename "$package")" = "pixelvane_${number}_$(dpkg --print-architecture).deb" ] ||
  fail "the package is named $(basename "$package")"

info=$(dpkg-deb --info "$package")
field() { dpkg-deb --field "$package" "$1"; }
[ "$(field Package)" = pixelvane ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$number" ] || fail "Version: $(field Version), the program says $number"
[ "$(field Section)" = graphics ] || fail "Section: $(field Section)"
[[ "$(field Maintainer)" =~ ^[^\<]+\ \<[^@\>]+@[^\>]+\>$ ]] || fail "Maintainer: $(field Maintainer)"
[ -n "$(field Description)" ] || fail "no Description"
# The summary and the description name the formats the program reads, as
# the build lists them, and the description the scripts read back too.
description=$(field Description)
grep -qF "turn $PIXELVANE_FORMATS pictures" <<<"$(head -n 1 <<<"$description")" ||
  fail "the summary does not name $PIXELVANE_FORMATS: $(head -n 1 <<<"$description")"
tail -n +2 <<<"$description" | tr -d '\n' | grep -qF "formats $PIXELVANE_FORMATS, and image scripts read back" ||
  fail "the description does not name $PIXELVANE_FORMATS and scripts read back:"$'\n'"$description"
depends=$(field Depends)
[[ ", $depends," =~ ,\ libc6\ \(\>=\ [0-9.]+\), ]] || fail "Depends has no versioned libc6: '$depends'"
# Every shared library the program needs directly: its package is in
# Depends (libc6, and libspng0 where PNG files are read by libspng).
owner() {
  local path=$1
  { dpkg -S "$path" || dpkg -S "/usr$path" || dpkg -S "$(readlink -f "$path")"; } 2>/dev/null |
    head -n 1 | cut -d: -f1
}
owners=()
needed=()
for library in $(readelf -d "$built" | sed -n 's/.*(NEEDED).*\[\(.*\)\]$/\1/p'); do
  # ldd shows a library as "NAME => PATH", the dynamic loader (needed by a
  # program with the C++ runtime linked in) by its path alone.
  path=$(ldd "$built" | awk -v library="$library" '
    $1 == library { print $3 }
    substr($1, length($1) - length(library)) == "/" library { print $1 }')
  [ -n "$path" ] || fail "ldd does not find $library"
  owned_by=$(owner "$path")
  if [ -z "$owned_by" ]; then
    echo "$path belongs to no Debian package: not looked for in Depends"
    continue
  fi
  [[ ", $depends," =~ ,\ ${owned_by//+/\\+}[\ ,] ]] ||
    fail "Depends has no $owned_by for $library: '$depends'"
  owners+=("$owned_by")
  needed+=("$library")
done
# And no more: every package in Depends (or one of its alternatives) holds a
# library the program needs, so that none of the libraries linked in is
# left there.
while read -r dependency; do
  found=0
  for alternative in ${dependency//|/ }; do
    [[ "$alternative" =~ ^[a-z0-9][a-z0-9.+-]*$ ]] || continue
    for owned_by in "${owners[@]}"; do
      if [ "$alternative" = "$owned_by" ]; then found=1; fi
    done
  done
  ((found)) ||
    fail "Depends names '$dependency', which holds no library the program needs: '$depends'"
done < <(sed 's/ *([^)]*)//g; s/, */\n/g' <<<"$depends")
# The libraries linked in statically: none of their shared libraries is
# needed, and their packages' copyright files are in THIRD-PARTY.
read -r -a linked_in <<<"${PIXELVANE_LINKED_IN_PACKAGES:-}"
for package_name in "${linked_in[@]}"; do
  for link in $(dpkg -L "$package_name" | grep '\.so$'); do
    soname=$(readelf -d "$link" | sed -n 's/.*(SONAME).*\[\(.*\)\]$/\1/p')
    [ -n "$soname" ] || fail "$link of $package_name has no SONAME"
    for library in "${needed[@]}"; do
      [ "$library" != "$soname" ] ||
        fail "the program needs $soname, which it should carry from $package_name"
    done
  done
done

contents=$(dpkg-deb --contents "$package")
files=$(awk '$1 !~ /^d/ { print $1, $2, $6 }' <<<"$contents" | sort)
expected=$(sort <<'EOF'
-rw-r--r-- root/root ./usr/share/man/man1/pixelvane.1.gz
-rwxr-xr-x root/root ./usr/bin/pixelvane
-rw-r--r-- root/root ./usr/share/doc/pixelvane/copyright
-rw-r--r-- root/root ./usr/share/doc/pixelvane/changelog.gz
EOF
)
if ((${#linked_in[@]})); then
  notices_entry="-rw-r--r-- root/root ./usr/share/doc/pixelvane/THIRD-PARTY.gz"
  expected=$(sort <<<"$expected"$'\n'"$notices_entry")
fi
[ "$files" = "$expected" ] || fail "the package holds"$'\n'"$files"$'\n'"instead of"$'\n'"$expected"

dpkg-deb --extract "$package" "$work/root"
gzip -t "$work/root/usr/share/man/man1/pixelvane.1.gz" || fail "the manual page is not gzipped"
gzip -dc "$work/root/usr/share/man/man1/pixelvane.1.gz" | cmp -s - "$build/packaging/pixelvane.1" ||
  fail "the packed manual page differs from the build's, made from man/pixelvane.1.in"
[ "$(timeout 30 "$work/root/usr/bin/pixelvane" --version)" = "pixelvane $number" ] ||
  fail "the packed program does not run"

doc=$work/root/usr/share/doc/pixelvane
head -n 1 "$doc/copyright" |
  grep -qxF "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" ||
  fail "the copyright file is not in the machine-readable format: $(head -n 1 "$doc/copyright")"
grep -qx "Files: \*" "$doc/copyright" || fail "the copyright file has no 'Files: *' paragraph"
grep -qx "Copyright: 2026 The Pixelvane developers" "$doc/copyright" ||
  fail "the copyright file does not name the copyright holder"
# The licence's text, as the continuation lines of its License field hold it.
licence=$(sed -n '/^License: Zlib$/,$p' "$doc/copyright" | tail -n +2 | sed 's/^ //; s/^\.$//')
[ "$licence" = "$(cat "$source/LICENSE")" ] ||
  fail "the copyright file's licence differs from LICENSE:"$'\n'"$licence"
# The copyright file sends the reader to THIRD-PARTY, which holds each
# linked-in package's copyright file, word for word, under its name and
# version.
if ((${#linked_in[@]})); then
  header=$(sed -n '1,/^$/p' "$doc/copyright")
  grep -q "^Comment: " <<<"$header" && tr '\n' ' ' <<<"$header" | grep -qF "file THIRD-PARTY" ||
    fail "the copyright file's header does not name THIRD-PARTY:"$'\n'"$header"
  gzip -t "$doc/THIRD-PARTY.gz" || fail "THIRD-PARTY is not gzipped"
  notices=$(gzip -dc "$doc/THIRD-PARTY.gz")
  for package_name in "${linked_in[@]}"; do
    version=$(dpkg-query --show --showformat='${Version}' "$package_name")
    grep -qF "(Debian's package $package_name $version)" <<<"$notices" ||
      fail "THIRD-PARTY does not name $package_name $version"
    copyright=$(cat "/usr/share/doc/$package_name/copyright")
    [[ "$notices" == *"$copyright"* ]] ||
      fail "THIRD-PARTY does not hold /usr/share/doc/$package_name/copyright"
  done
else
  ! grep -q "THIRD-PARTY" "$doc/copyright" ||
    fail "the copyright file names THIRD-PARTY, which is not there"
fi
gzip -t "$doc/changelog.gz" || fail "the changelog is not gzipped"
gzip -dc "$doc/changelog.gz" | head -n 1 | grep -q "^pixelvane ($number) " ||
  fail "the changelog does not start with version $number"
gzip -dc "$doc/changelog.gz" | grep -qF "Reads $PIXELVANE_FORMATS pictures, and image scripts read" ||
  fail "the changelog does not name $PIXELVANE_FORMATS and the scripts read back"
echo "$info"
echo "$contents"
