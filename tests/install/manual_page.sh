#!/usr/bin/env bash
# Renders the manual page with every groff warning on and fails on any of
# them, and checks that the page keeps up with the program: its header names
# the version --version prints, and OPTIONS has an entry for every option
# --help lists; and it names the formats the build lists.
#
#   manual_page.sh PAGE PROGRAM
set -euo pipefail
page=$1 program=$2

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

if ! command -v groff >/dev/null; then
  echo "groff is missing (Debian package groff-base): the manual page is not checked"
  exit 77
fi

warnings=$(groff -man -Tutf8 -ww -z "$page" 2>&1) || fail "groff failed: $warnings"
[ -z "$warnings" ] || fail "groff warns:"$'\n'"$warnings"

# Every place that names the formats takes the build's list, and none is
# left that names two ("either format").
grep -qi "either format" "$page" && fail "the page still says \"either format\""
[ "$(grep -cF "formats $PIXELVANE_FORMATS" "$page")" -eq 2 ] ||
  fail "the page names the formats $PIXELVANE_FORMATS in $(grep -cF "formats $PIXELVANE_FORMATS" "$page") places, not 2"

version=$(timeout 30 "$program" --version)
head -n 1 "$page" | grep -qF "\"$version\"" ||
  fail "the page's header does not name \"$version\": $(head -n 1 "$page")"

# The entries of OPTIONS as rendered: their tag lines start at the section's
# indent with a dash.
rendered=$(groff -man -Tascii -P-cbou "$page" 2>/dev/null)
tags=$(sed -n '/^OPTIONS$/,/^[A-Z]/p' <<<"$rendered" | grep -E '^ {7}-') ||
  fail "the rendered page has no OPTIONS entries"

# The options --help lists: the left column of its Options block.
help=$(timeout 30 "$program" --help)
options=$(sed -n '/^Options:$/,/^$/p' <<<"$help" | grep -E '^ +-' | sed -E 's/^ +//; s/  .*//' |
  grep -oE '(^|[ ,])--?[A-Za-z][A-Za-z-]*|(^|[ ,])--( |$)' | tr -d ' ,')
[ -n "$options" ] || fail "--help lists no options"
missing=()
for option in $options; do
  grep -qE "(^|[ ,])$option([ ,]|\$)" <<<"$tags" || missing+=("$option")
done
((${#missing[@]} == 0)) || fail "OPTIONS has no entry for ${missing[*]}"
echo "the manual page renders without warnings and lists $(tr '\n' ' ' <<<"$options")"
