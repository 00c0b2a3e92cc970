#!/usr/bin/env bash
# Under Wine, started from a terminal of the system it runs on: Wine gives
# the program a console on that terminal, which stays when the program ends,
# so a command-line run ends without "Press Enter to close this window.";
# and "-" with its standard output on that console is refused with exit
# status 2 before it reads anything. The program runs in a tmux terminal.
# Skipped (77) without tmux.
#
#   wine_console_window.sh RUN_UNDER_WINE PREFIX pixelvane.exe
set -euo pipefail
runner=$1 prefix=$2 program=$3
source "$(dirname "$0")/wine_tmux.sh" window
writeOnePixelBitmap "$dir/arrow.bmp"

# Each run writes its exit status to a file once it has ended.
tmux -S "$socket" new-session -d -s "$session" -x 200 -y 50 \
  "cd '$dir' && '$runner' '$prefix' '$program' --version; echo \$? >version.status;
   '$runner' '$prefix' '$program' - <arrow.bmp; echo \$? >stdin.status; sleep 600"

for _ in $(seq 600); do
  if pane | grep -qF "Press Enter to close this window"; then
    echo "a run from the terminal waits for Enter:" >&2
    pane >&2
    exit 1
  fi
  [ -f "$dir/stdin.status" ] && break
  sleep 0.1
done
if [ ! -f "$dir/stdin.status" ]; then
  echo "the runs did not end within 60 s:" >&2
  pane >&2
  exit 1
fi
[ "$(cat "$dir/version.status")" = 0 ] || { echo "--version ended with $(cat "$dir/version.status")" >&2; exit 1; }
[ "$(cat "$dir/stdin.status")" = 2 ] || {
  echo "'-' onto the console ended with $(cat "$dir/stdin.status"):" >&2
  pane >&2
  exit 1
}
refusal="pixelvane: the script would go to the terminal; redirect standard output, for example pixelvane - < arrow.png > arrow.cfg"
pane | grep -qxF "$refusal" || { echo "the console does not show the refusal:" >&2; pane >&2; exit 1; }
if pane | grep -qF "imgdata"; then
  echo "the script reached the console:" >&2
  pane >&2
  exit 1
fi
echo "from a terminal: no wait for Enter, and '-' refused onto the console"
