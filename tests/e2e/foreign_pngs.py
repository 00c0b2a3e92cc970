#!/usr/bin/env python3
"""PNG files as other programs write them, through the whole program.

Pillow and ImageMagick save the same noise picture in every colour type and
bit depth they offer, interlaced and not, with palette transparency and grey
and RGB colour keys; two 16-bit files with colour keys are written here. The
program converts them all on its command line, and every script is checked
against the pixels Pillow reads back from the same file. Each script, read
back as a picture, must give the same script again.

Where the program's rules differ from Pillow's reading, the expected script
follows the program's rules:
- A picture with no alpha channel and no tRNS chunk has Alpha 0 (Pillow
  gives 255), and then no alpha line.
- A 16-bit colour key (tRNS at 16 bits) makes Alpha 0 where the samples
  match it at full precision; Pillow 9.4 ignores a 16-bit key. The files
  with such a key are written here, so their samples are known.
- 16-bit grey: Pillow reads the full 16 bits, the program keeps the high byte.
Exits 77 (skipped) when a tool is missing. The Windows build runs the same
test under Wine, so both systems are held to the same scripts.
"""
import os
import random
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib

from script_round_trip import round_trip

try:
    from PIL import Image
except ImportError:
    print("skipped: Pillow is not installed")
    sys.exit(77)
if shutil.which("convert") is None:
    print("skipped: ImageMagick is not installed")
    sys.exit(77)

PROGRAM = sys.argv[1]
LAUNCHER = sys.argv[2:]
# The credit line every script opens with, which CTest gives the test.
CREDIT = os.environ["PIXELVANE_CREDIT_LINE"]
WIDTH, HEIGHT = 11, 9


def chunks(path):
    data = open(path, "rb").read()
    at, found = 8, {}
    while at + 8 <= len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        found.setdefault(kind.decode("latin-1"), data[at + 8:at + 8 + length])
        at += length + 12
    return found


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def write_png16(path, colour_type, samples, key):
    """A 16-bit grey (0) or RGB (2) PNG of `samples` with a tRNS key."""
    raw = b"".join(b"\0" + b"".join(struct.pack(">" + "H" * len(p), *p) for p in row)
                   for row in samples)
    ihdr = struct.pack(">IIBBBBB", WIDTH, HEIGHT, 16, colour_type, 0, 0, 0)
    data = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) +
            chunk(b"tRNS", struct.pack(">" + "H" * len(key), *key)) +
            chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))
    open(path, "wb").write(data)


def expected_script(path, samples16=None, key=None):
    found = chunks(path)
    bit_depth, colour_type = found["IHDR"][8], found["IHDR"][9]
    has_alpha = colour_type in (4, 6) or "tRNS" in found
    image = Image.open(path)
    image.load()
    grey16 = image.mode in ("I", "I;16", "I;16B")
    rgba = None if grey16 else image.convert("RGBA")
    groups = []
    for y in range(HEIGHT):
        for x in range(WIDTH):
            if grey16:
                v = image.getpixel((x, y)) >> 8
                r = g = b = v
                a = 255
            else:
                r, g, b, a = rgba.getpixel((x, y))
            if samples16 is not None:
                a = 0 if tuple(samples16[y][x]) == tuple(key) else 255
            elif grey16 and "tRNS" in found:
                a = 0 if image.getpixel((x, y)) == struct.unpack(">H", found["tRNS"][:2])[0] else 255
            if not has_alpha:
                a = 0
            groups.append(f" {r} {g} {b} {a}")
    lines = [CREDIT, f"imgwidth = {WIDTH}"]
    if any(not g.endswith(" 0") for g in groups):
        lines.append("drawalpha = 1")
    return "\n".join(lines) + "\nimgdata = [ " + "".join(groups) + " ]"


def make_pictures(folder):
    random.seed(16)
    noise = Image.new("RGB", (WIDTH, HEIGHT))
    noise.putdata([tuple(random.randrange(256) for _ in range(3)) for _ in range(WIDTH * HEIGHT)])
    alpha = Image.linear_gradient("L").resize(noise.size)
    rgba = noise.convert("RGBA")
    rgba.putalpha(alpha)
    grey = noise.convert("L")
    la = grey.convert("LA")
    la.putalpha(alpha)
    key_rgb = noise.getpixel((0, 0))
    key_grey = grey.getpixel((0, 0))
    source = os.path.join(folder, "noise.png")
    noise.save(source)
    rgba.save(os.path.join(folder, "noise-rgba.png"))
    pillow = {
        "pillow-rgb": lambda p: noise.save(p),
        "pillow-rgba": lambda p: rgba.save(p),
        "pillow-grey": lambda p: grey.save(p),
        "pillow-grey-alpha": lambda p: la.save(p),
        "pillow-1bit": lambda p: noise.convert("1").save(p),
        "pillow-palette": lambda p: noise.convert("P").save(p),
        "pillow-palette-4bit": lambda p: noise.quantize(16).save(p, bits=4),
        "pillow-palette-2bit": lambda p: noise.quantize(4).save(p, bits=2),
        "pillow-palette-trns": lambda p: noise.quantize(16).save(p, transparency=3),
        "pillow-grey-key": lambda p: grey.save(p, transparency=key_grey),
        "pillow-rgb-key": lambda p: noise.save(p, transparency=key_rgb),
        "pillow-grey-16": lambda p: noise.convert("I").point(lambda v: v * 257).save(p),
    }
    magick = {
        "magick-rgb48": [source, "PNG48:"],
        "magick-rgba64": [os.path.join(folder, "noise-rgba.png"), "PNG64:"],
        "magick-interlaced": [source, "-interlace", "PNG", "PNG24:"],
        "magick-interlaced-rgba": [os.path.join(folder, "noise-rgba.png"), "-interlace", "PNG",
                                   "PNG32:"],
        "magick-interlaced-rgba64": [os.path.join(folder, "noise-rgba.png"), "-interlace",
                                     "PNG", "PNG64:"],
        "magick-grey-2bit": [source, "-colorspace", "Gray", "-depth", "2", "PNG:"],
        "magick-grey-4bit": [source, "-colorspace", "Gray", "-depth", "4", "PNG:"],
        "magick-grey-16": [source, "-colorspace", "Gray", "-depth", "16", "PNG:"],
        "magick-grey-alpha-16": [os.path.join(folder, "noise-rgba.png"), "-colorspace", "Gray",
                                 "-depth", "16", "PNG:"],
        "magick-palette-trns": [os.path.join(folder, "noise-rgba.png"), "-colors", "8", "PNG8:"],
        "magick-rgb-key": [source, "-transparent", "#%02x%02x%02x" % key_rgb, "PNG24:"],
        "magick-interlaced-palette": [source, "-interlace", "PNG", "-colors", "16", "PNG8:"],
    }
    for name, save in pillow.items():
        save(os.path.join(folder, name + ".png"))
    for name, (src, *flags) in magick.items():
        *options, kind = flags
        subprocess.run(["convert", src, *options, kind + os.path.join(folder, name + ".png")],
                       check=True)
    keyed = {}
    for name, colour_type, channels in (("own-grey16-key", 0, 1), ("own-rgb16-key", 2, 3)):
        samples = [[tuple(random.randrange(65536) for _ in range(channels))
                    for _ in range(WIDTH)] for _ in range(HEIGHT)]
        key = samples[0][0]
        samples[2][3] = key
        samples[4][5] = tuple(v ^ 1 for v in key)  # the high bytes match, the key does not
        write_png16(os.path.join(folder, name + ".png"), colour_type, samples, key)
        keyed[name] = (samples, key)
    return list(pillow) + list(magick) + list(keyed), keyed


def main():
    failures = []
    with tempfile.TemporaryDirectory() as folder:
        names, keyed = make_pictures(folder)
        broken = os.path.join(folder, "broken.png")
        data = open(os.path.join(folder, "pillow-rgb.png"), "rb").read()
        open(broken, "wb").write(data[:len(data) - 20])
        run = subprocess.run(LAUNCHER + [PROGRAM] + [n + ".png" for n in names] + ["broken.png"],
                             cwd=folder, capture_output=True, timeout=120)
        if run.returncode != 1:
            failures.append(f"exit status {run.returncode}, expected 1 for the broken file")
        errors = run.stderr.decode("latin-1").replace("\r\n", "\n")
        if "broken.png: not converted: file ends before the end of the PNG data" not in errors:
            failures.append("the broken file's refusal is missing: " + errors)
        if os.path.exists(os.path.join(folder, "broken.cfg")):
            failures.append("a script was written for the broken file")
        for name in names:
            script = os.path.join(folder, name + ".cfg")
            if not os.path.exists(script):
                failures.append(f"{name}: no script written")
                continue
            got = open(script, "rb").read().decode("latin-1").replace("\r\n", "\n")
            samples, key = keyed.get(name, (None, None))
            if got != expected_script(os.path.join(folder, name + ".png"), samples, key):
                ihdr = chunks(os.path.join(folder, name + ".png"))["IHDR"]
                failures.append(f"{name} (depth {ihdr[8]}, colour type {ihdr[9]}, "
                                f"interlace {ihdr[12]}): script differs")
        written = [name for name in names if os.path.exists(os.path.join(folder, name + ".cfg"))]
        failures += round_trip(folder, written, LAUNCHER, PROGRAM)
    for failure in failures:
        print("FAIL:", failure)
    print(f"{len(names)} foreign PNG files checked, {len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
