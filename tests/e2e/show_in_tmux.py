#!/usr/bin/env python3
"""--show in a real terminal, read back with tmux's capture-pane -e.

A 2 x 2 picture of four colours is drawn under its result line as one row
of two cells, each the upper half block with the upper pixel as its
foreground and the lower pixel as its background, in 24-bit colour; NO_COLOR
set in the environment does not turn that off. A picture wider than the
terminal is drawn no wider than it. Exits 77 (skipped) when tmux is missing.
"""
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import zlib

if shutil.which("tmux") is None:
    print("skipped: tmux is not installed")
    sys.exit(77)

PROGRAM = sys.argv[1]
BLOCK = "\u2580"
SOCKET = f"pixelvane-show-{os.getpid()}"
FAILURES = []


def png(path, width, height, pixels):
    """An 8-bit RGB PNG of `pixels`, rows top first."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    raw = b"".join(b"\0" + bytes(v for p in pixels[y * width:(y + 1) * width] for v in p)
                   for y in range(height))
    open(path, "wb").write(b"\x89PNG\r\n\x1a\n" +
                           chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
                           chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


def tmux(*arguments):
    return subprocess.run(["tmux", "-L", SOCKET, "-f", "/dev/null", *arguments],
                          capture_output=True, text=True, timeout=20)


def cells(captured):
    """(line, fg, bg) for every half block of the captured pane."""
    found = []
    fg = bg = None
    for number, line in enumerate(captured.split("\n")):
        at = 0
        while at < len(line):
            sgr = re.match(r"\x1b\[([0-9;:]*)m", line[at:])
            if sgr:
                parts = [int(p) if p else 0 for p in re.split("[;:]", sgr.group(1))] or [0]
                n = 0
                while n < len(parts):
                    p = parts[n]
                    if p == 0:
                        fg = bg = None
                    elif p in (38, 48) and n + 4 < len(parts) + 0 and parts[n + 1] == 2:
                        colour = tuple(parts[n + 2:n + 5])
                        if p == 38:
                            fg = colour
                        else:
                            bg = colour
                        n += 4
                    elif p == 39:
                        fg = None
                    elif p == 49:
                        bg = None
                    n += 1
                at += sgr.end()
                continue
            if line[at] == BLOCK:
                found.append((number, fg, bg))
            at += 1
    return found


def show(folder, picture, columns):
    tmux("kill-server")
    command = f"cd '{folder}' && NO_COLOR=1 '{PROGRAM}' --show {picture}; sleep 30"
    started = tmux("new-session", "-d", "-x", str(columns), "-y", "40", command)
    if started.returncode != 0:
        FAILURES.append("tmux did not start: " + started.stderr)
        return "", ""
    deadline = time.time() + 15
    captured = plain = ""
    while time.time() < deadline:
        captured = tmux("capture-pane", "-p", "-e", "-t", "0").stdout
        plain = tmux("capture-pane", "-p", "-t", "0").stdout
        if " bytes" in plain and BLOCK in plain:
            time.sleep(0.3)
            captured = tmux("capture-pane", "-p", "-e", "-t", "0").stdout
            plain = tmux("capture-pane", "-p", "-t", "0").stdout
            break
        time.sleep(0.1)
    tmux("kill-server")
    return captured, plain


def main():
    red, green, blue, yellow = (255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 255, 0)
    with tempfile.TemporaryDirectory() as folder:
        png(os.path.join(folder, "four.png"), 2, 2, [red, green, blue, yellow])
        captured, plain = show(folder, "four.png", 60)
        lines = plain.rstrip("\n").split("\n")
        if not lines or not lines[0].startswith("four.png -> four.cfg: 2 x 2 pixels, "):
            FAILURES.append(f"no result line above the picture: {plain!r}")
        found = cells(captured)
        if [(fg, bg) for _, fg, bg in found] != [(red, blue), (green, yellow)]:
            FAILURES.append(f"cells {found}, expected red over blue and green over yellow")
        elif any(number != 1 for number, _, _ in found):
            FAILURES.append(f"the cells are not on the line under the result line: {found}")

        wide = [(x * 2, 128, 255 - x * 2) for x in range(100)] * 4
        png(os.path.join(folder, "wide.png"), 100, 4, wide)
        captured, plain = show(folder, "wide.png", 40)
        found = cells(captured)
        per_line = {}
        for number, _, _ in found:
            per_line[number] = per_line.get(number, 0) + 1
        if not per_line or max(per_line.values()) != 40:
            FAILURES.append(f"a 100-pixel row on 40 columns gave cells per line {per_line}")
    for failure in FAILURES:
        print("FAIL:", failure)
    print(f"--show in tmux: {len(FAILURES)} failures")
    return 1 if FAILURES else 0


if __name__ == "__main__":
    sys.exit(main())
