#!/usr/bin/env bash
# Installs the build into a fresh prefix and checks what arrived there: the
# program, its manual page and its documentation, nothing else. The
# installed program, started from another folder, must write the same
# script as the build's own, on the command line and in the dialogue.
#
#   installed_program.sh CMAKE BUILD_DIR SOURCE_DIR BUILT_PROGRAM WRITE_PICTURE WORK_DIR
set -euo pipefail
cmake=$1 build=$2 source=$3 built=$4 write_picture=$5 work=$6

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

rm -rf "$work"
mkdir -p "$work/pictures"
prefix=$work/prefix
# A DESTDIR from the environment would put the files elsewhere.
env -u DESTDIR timeout 60 "$cmake" --install "$build" --prefix "$prefix" >"$work/install.log" ||
  fail "cmake --install failed: $(cat "$work/install.log")"

installed=$(cd "$prefix" && find . ! -type d | sort)
expected=$'./bin/pixelvane\n./share/doc/pixelvane/changelog\n./share/doc/pixelvane/copyright\n./share/man/man1/pixelvane.1'
# A program with libraries linked in brings their copyright files.
if [ -n "${PIXELVANE_LINKED_IN_PACKAGES:-}" ]; then
  expected=$(sort <<<"$expected"$'\n./share/doc/pixelvane/THIRD-PARTY')
fi
[ "$installed" = "$expected" ] ||
  fail "the prefix holds"$'\n'"$installed"$'\n'"instead of"$'\n'"$expected"
[ -x "$prefix/bin/pixelvane" ] || fail "bin/pixelvane is not executable"
cmp -s "$build/packaging/pixelvane.1" "$prefix/share/man/man1/pixelvane.1" ||
  fail "the installed manual page differs from the build's, made from man/pixelvane.1.in"

"$write_picture" "$work/pictures/pic.bmp"
cd "$work"

version=$(timeout 30 "$prefix/bin/pixelvane" --version) || fail "pixelvane --version failed"
[ "$version" = "$(timeout 30 "$built" --version)" ] ||
  fail "the installed program says '$version', the build's another version"

mkdir installed built
timeout 30 "$prefix/bin/pixelvane" -o installed pictures/pic.bmp >installed.out 2>installed.err ||
  fail "the installed program failed: $(cat installed.err)"
timeout 30 "$built" -o built pictures/pic.bmp >/dev/null 2>built.err ||
  fail "the build's program failed: $(cat built.err)"
[ "$(cat installed.out)" = "pictures/pic.bmp -> installed/pic.cfg: 5 x 4 pixels, $(stat -c %s installed/pic.cfg) bytes" ] ||
  fail "unexpected result line: $(cat installed.out)"
[ ! -s installed.err ] || fail "unexpected standard error: $(cat installed.err)"
cmp built/pic.cfg installed/pic.cfg || fail "the installed program wrote another script"
grep -q '^drawalpha = 1$' installed/pic.cfg || fail "the script has no alpha line"

# The dialogue: the picture's name without .bmp, then the script's name.
printf 'pictures/pic\nart\n' | timeout 30 "$prefix/bin/pixelvane" >dialogue.out 2>&1 ||
  fail "the installed dialogue failed: $(cat dialogue.out)"
cmp built/pic.cfg art.cfg || fail "the installed dialogue wrote another script"
echo "installed into $prefix; both conversions match the build's program"
