#!/usr/bin/env bash
# A picture named in CJK letters, typed at the dialogue's first question in
# a real console: the program runs under Wine in a tmux terminal, where Wine
# gives it a console on that terminal, so its input is read with
# ReadConsoleW. The keys are typed into the terminal; the script of a CJK
# name must appear with the picture's values. Skipped (77) without tmux.
# CTest gives the credit line in PIXELVANE_CREDIT_LINE.
#
#   wine_console_name.sh RUN_UNDER_WINE PREFIX pixelvane.exe
set -euo pipefail
runner=$1 prefix=$2 program=$3
source "$(dirname "$0")/wine_tmux.sh" console
writeOnePixelBitmap "$dir/日本.bmp"

LANG=C.UTF-8 LC_ALL=C.UTF-8 tmux -S "$socket" new-session -d -s "$session" -x 120 -y 50 \
  "cd '$dir' && '$runner' '$prefix' '$program'; sleep 600"

# Waits up to 60 s for the pane to show $1.
waitFor() {
  for _ in $(seq 600); do
    if pane | grep -qF "$1"; then return 0; fi
    sleep 0.1
  done
  echo "the console never showed: $1" >&2
  pane >&2
  return 1
}

waitFor "Gimmie a file to convert"
tmux -S "$socket" send-keys -t "$session" -l "日本"
tmux -S "$socket" send-keys -t "$session" Enter
waitFor "What shall I name the converted image?"
tmux -S "$socket" send-keys -t "$session" -l "日本 art"
tmux -S "$socket" send-keys -t "$session" Enter
waitFor "Writing data to file:"
for _ in $(seq 600); do
  [ -f "$dir/日本 art.cfg" ] && grep -q ' ]$' "$dir/日本 art.cfg" 2>/dev/null && break
  sleep 0.1
done
expected=$(printf '%s\r\nimgwidth = 1\r\nimgdata = [  7 8 9 0 ]' "$PIXELVANE_CREDIT_LINE")
actual=$(cat "$dir/日本 art.cfg" 2>/dev/null || true)
if [ "$actual" != "$expected" ]; then
  echo "the script of the CJK name is not the picture's:" >&2
  printf '%s\n' "$actual" >&2
  ls "$dir" >&2
  exit 1
fi
echo "typed 日本 in a console: 日本 art.cfg written"
