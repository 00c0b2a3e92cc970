# What the Wine console tests share, sourced by each: a folder of their own,
# a tmux server on its own socket that is stopped with the folder on the way
# out, the pane's text, and the 1 x 1 bitmap they convert. Skips (77)
# without tmux. Sets `dir`, `session` and `socket`.
#
#   source wine_tmux.sh NAME      (the tmux session is pixelvane-NAME-PID)
command -v tmux >/dev/null || { echo "tmux is missing" >&2; exit 77; }

dir=$(mktemp -d)
session="pixelvane-$1-$$"
socket="$dir/tmux.socket"
cleanup() {
  tmux -S "$socket" kill-server 2>/dev/null || true
  rm -rf "$dir"
}
trap cleanup EXIT

# The pane's text, lines joined as they wrap, with 200 lines of history.
pane() { tmux -S "$socket" capture-pane -p -J -t "$session" -S -200; }

# A 1 x 1 24-bit bitmap at $1: blue 9, green 8, red 7.
writeOnePixelBitmap() {
  printf 'BM\x3a\0\0\0\0\0\0\0\x36\0\0\0\x28\0\0\0\x01\0\0\0\x01\0\0\0\x01\0\x18\0\0\0\0\0\x04\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\x09\x08\x07\0' \
    >"$1"
}
