#!/usr/bin/env bash
# Makes the Windows .zip of the cross build in a folder of its own and checks
# that it holds pixelvane.exe, LICENSE.txt, README.txt and THIRD-PARTY.txt,
# and nothing else, the texts with CR LF line ends, the licence the
# project's, and every library linked into the program named with its
# version and licence in THIRD-PARTY.txt, which README.txt points to; the program
# from the .zip, run under the emulator (Wine), writes the build's script.
#
#   windows_zip.sh CMAKE CPACK BUILD_DIR SOURCE_DIR BUILT_PROGRAM WRITE_PICTURE WORK_DIR EMULATOR...
set -euo pipefail
cmake=$1 cpack=$2 build=$3 source=$4 built=$5 write_picture=$6 work=$7
shift 7
emulator=("$@")

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

rm -rf "$work"
mkdir -p "$work/unpacked"
timeout 120 "$cpack" --config "$build/CPackConfig.cmake" -G ZIP -B "$work" >"$work/cpack.log" 2>&1 ||
  fail "cpack failed:"$'\n'"$(cat "$work/cpack.log")"
archives=("$work"/*.zip)
((${#archives[@]} == 1)) && [ -f "${archives[0]}" ] || fail "cpack made ${archives[*]}"
archive=${archives[0]}
folder=$(basename "$archive" .zip)
[[ "$folder" =~ ^pixelvane-[0-9.]+-win64$ ]] || fail "the archive is named $folder.zip"

listed=$("$cmake" -E tar tf "$archive" | grep -v '/$' | sort)
expected="$folder/LICENSE.txt"$'\n'"$folder/README.txt"$'\n'"$folder/THIRD-PARTY.txt"$'\n'"$folder/pixelvane.exe"
[ "$listed" = "$expected" ] || fail "the archive holds"$'\n'"$listed"$'\n'"instead of"$'\n'"$expected"

cd "$work/unpacked"
"$cmake" -E tar xf "$archive"
for text in LICENSE.txt README.txt THIRD-PARTY.txt; do
  lines=$(wc -l <"$folder/$text")
  crlf=$(grep -c $'\r$' "$folder/$text" || true)
  ((lines > 0 && lines == crlf)) || fail "$text has $crlf of $lines lines ending in CR LF"
done
tr -d '\r' <"$folder/LICENSE.txt" | cmp -s - "$source/LICENSE" ||
  fail "the packed LICENSE.txt differs from LICENSE"
grep -q 'zedo-art' "$folder/README.txt" || fail "README.txt does not say where the scripts go"
tr -d '\r' <"$folder/README.txt" | tr '\n' ' ' | grep -qF "It reads $PIXELVANE_FORMATS pictures, and image scripts read back." ||
  fail "README.txt does not name the formats $PIXELVANE_FORMATS and the scripts read back"
grep -q 'THIRD-PARTY.txt' "$folder/README.txt" || fail "README.txt does not name THIRD-PARTY.txt"
# Each library's heading, and a phrase of its licence that its own text has.
notices=$(tr -d '\r' <"$folder/THIRD-PARTY.txt")
for library in "libjpeg-turbo 2" "libwebp 1" "giflib 5" "libspng 0" "zlib 1"; do
  grep -qx "${library}[^ ]* (Debian's source package [^)]*)" <<<"$notices" ||
    fail "THIRD-PARTY.txt has no heading for $library"
done
for phrase in "Independent JPEG Group" "Redistribution and use in source and binary forms" \
              "Eric S. Raymond" "Jean-loup Gailly and Mark Adler" "Additional IP Rights Grant"; do
  grep -qF "$phrase" <<<"$notices" || fail "THIRD-PARTY.txt lacks \"$phrase\""
done

# Relative names, which mean the same under Wine as here.
timeout 120 "${emulator[@]}" "$write_picture" pic.bmp || fail "the sample picture was not written"
mkdir packed built
timeout 120 "${emulator[@]}" "$folder/pixelvane.exe" -o packed pic.bmp >packed.out 2>&1 ||
  fail "the packed program failed: $(cat packed.out)"
timeout 120 "${emulator[@]}" "$built" -o built pic.bmp >built.out 2>&1 ||
  fail "the build's program failed: $(cat built.out)"
cmp built/pic.cfg packed/pic.cfg || fail "the packed program wrote another script"
echo "$archive holds $(tr '\n' ' ' <<<"$listed")and converts as the build does"
