#!/usr/bin/env python3
"""Bitmaps as other programs write them, through the whole program.

Pillow, ImageMagick and Netpbm save the same noise picture at every depth,
header and encoding they offer; the program converts each one, and every
script is checked against the colours Pillow reads back from the same file.
Where the program's rules differ from Pillow's reading, the expected script
follows the program's rules (see expected_script). Exits 77 (skipped) when a
tool is missing.
"""
import os
import random
import shutil
import struct
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

try:
    from PIL import Image
except ImportError:
    print("skipped: Pillow is not installed")
    sys.exit(77)
if shutil.which("convert") is None:
    print("skipped: ImageMagick is not installed")
    sys.exit(77)
if shutil.which("ppmtobmp") is None:
    print("skipped: Netpbm is not installed")
    sys.exit(77)

ARGUMENTS = sys.argv[1:]
PRELOAD = None  # a library that takes the dialogue's pauses out
if ARGUMENTS[:1] == ["--preload"]:
    PRELOAD, ARGUMENTS = ARGUMENTS[1], ARGUMENTS[2:]
PROGRAM = ARGUMENTS[0]
LAUNCHER = ARGUMENTS[1:]  # e.g. wine, for a Windows build
# The credit line every script opens with, which CTest gives the test.
CREDIT = os.environ["PIXELVANE_CREDIT_LINE"]
WIDTH, HEIGHT = 7, 5


def header(path):
    data = open(path, "rb").read()
    bi_size = struct.unpack("<I", data[14:18])[0]
    if bi_size == 12:  # OS/2 core header: 16-bit sizes, no compression
        _, height, _, bits = struct.unpack("<HhHH", data[18:26])
        return data, bi_size, bits, 0, height
    _, height, _, bits, compression = struct.unpack("<iiHHI", data[18:34])
    return data, bi_size, bits, compression, height


def palette_start(bi_size):
    """Where the palette begins: after the info header, taken as 40 bytes
    unless it is longer; OS/2 headers end where biSize says."""
    if bi_size == 12 or (16 <= bi_size <= 64 and bi_size not in (40, 52, 56)):
        return 14 + bi_size
    return 14 + max(bi_size, 40)


def expected_script(path):
    """The script the program must write, from Pillow's reading of the file.

    Three rules differ from Pillow's, and decide here:
    - 16 bits: the program keeps each channel's top five bits (white is 248)
      where Pillow scales them up to 255.
    - Alpha of a palette picture is the entry's fourth byte, which Pillow
      drops; it is read from the file here (0 in 3-byte OS/2 core entries).
      Likewise the fourth byte of 32-bit pixels, which Pillow drops for
      uncompressed files.
    - Pixels an RLE file skips (deltas, early ends of line or bitmap) are
      white with Alpha 0 in the program and entry 0 in Pillow. The encoders
      here set every pixel, so no such pixel arises; the unit tests cover them.
    """
    data, bi_size, bits, _, height = header(path)
    top_down = height < 0
    rgb = Image.open(path).convert("RGB")
    offset = struct.unpack("<I", data[10:14])[0]
    groups = []
    for y in range(HEIGHT):
        stored_row = y if top_down else HEIGHT - 1 - y
        for x in range(WIDTH):
            r, g, b = rgb.getpixel((x, y))
            if bits == 16:
                r, g, b = r & 0xF8, g & 0xF8, b & 0xF8
            alpha = 0
            if bits == 32:
                alpha = data[offset + (stored_row * WIDTH + x) * 4 + 3]
            elif bits <= 8 and bi_size != 12:
                indexed = Image.open(path)
                index = indexed.getpixel((x, y))
                if indexed.mode == "1":
                    index = 1 if index else 0
                alpha = data[palette_start(bi_size) + index * 4 + 3]
            groups.append(f" {r} {g} {b} {alpha}")
    lines = [CREDIT, f"imgwidth = {WIDTH}"]
    if any(not g.endswith(" 0") for g in groups):
        lines.append("drawalpha = 1")
    return "\n".join(lines) + "\nimgdata = [ " + "".join(groups) + " ]"


def flipped_to_top_down(source, target):
    """The same picture with its rows stored top row first: the height made
    negative and the rows put in the other order."""
    data = bytearray(open(source, "rb").read())
    _, bi_size, bits, compression, height = header(source)
    assert bi_size != 12 and compression == 0 and height > 0
    offset = struct.unpack("<I", data[10:14])[0]
    stride = (WIDTH * bits + 31) // 32 * 4
    rows = [data[offset + r * stride:offset + (r + 1) * stride] for r in range(height)]
    data[offset:offset + height * stride] = b"".join(reversed(rows))
    struct.pack_into("<i", data, 22, -height)
    open(target, "wb").write(data)


def make_pictures(folder):
    random.seed(7)
    noise = Image.new("RGB", (WIDTH, HEIGHT))
    noise.putdata([tuple(random.randrange(256) for _ in range(3)) for _ in range(WIDTH * HEIGHT)])
    noise.save(os.path.join(folder, "noise.png"))
    made = {
        "pillow-rgb": lambda p: noise.save(p),
        "pillow-palette": lambda p: noise.convert("P").save(p),
        "pillow-16-colours": lambda p: noise.quantize(16).save(p),
        "pillow-grey": lambda p: noise.convert("L").save(p),
        "pillow-1bit": lambda p: noise.convert("1").save(p),
        "pillow-rgba": lambda p: with_alpha(noise).save(p),
    }
    magick = {
        "magick-bmp3": ["BMP3:"],
        "magick-v5": ["BMP:"],
        "magick-palette": ["-type", "Palette", "-compress", "None", "BMP:"],
        "magick-2-colours": ["-colors", "2", "-type", "Palette", "BMP:"],
        "magick-rgb565": ["-define", "bmp:subtype=RGB565", "BMP:"],
        "magick-rgb555": ["-define", "bmp:subtype=RGB555", "BMP:"],
        # 32 bits with alpha: ImageMagick's default for RGBA, a V5 header with
        # bit-field masks.
        "magick-argb": ["-alpha", "set", "-channel", "A", "-evaluate", "set", "50%", "BMP:"],
        # RLE8 on a palette picture.
        "magick-rle8": ["-type", "Palette", "-compress", "RLE", "BMP:"],
        # The OS/2 core header (12 bytes), 24 bits and with a palette.
        "magick-bmp2": ["-define", "bmp:format=bmp2", "BMP:"],
        "magick-bmp2-palette": ["-type", "Palette", "-define", "bmp:format=bmp2", "BMP:"],
    }
    netpbm = {"netpbm-os2": ["-os2"], "netpbm-windows": ["-windows"],
              "netpbm-os2-24": ["-os2", "-bpp", "24"]}
    flipped = {"pillow-rgb-top-down": "pillow-rgb", "pillow-palette-top-down": "pillow-palette",
               "magick-v5-top-down": "magick-v5"}
    for name, save in made.items():
        save(os.path.join(folder, name + ".bmp"))
    for name, options in magick.items():
        *flags, kind = options
        subprocess.run(["convert", os.path.join(folder, "noise.png"), *flags,
                        kind + os.path.join(folder, name + ".bmp")], check=True)
    noise.save(os.path.join(folder, "noise.ppm"))
    for name, flags in netpbm.items():
        with open(os.path.join(folder, name + ".bmp"), "wb") as out:
            subprocess.run(["ppmtobmp", *flags, os.path.join(folder, "noise.ppm")], stdout=out,
                           stderr=subprocess.DEVNULL, check=True)
    for name, source in flipped.items():
        flipped_to_top_down(os.path.join(folder, source + ".bmp"),
                            os.path.join(folder, name + ".bmp"))
    return list(made) + list(magick) + list(netpbm) + list(flipped)


def jpeg_inside(folder):
    """A bitmap header whose compression 4 announces JPEG data."""
    path = os.path.join(folder, "jpeg-inside.bmp")
    data = bytearray(open(os.path.join(folder, "pillow-rgb.bmp"), "rb").read())
    struct.pack_into("<I", data, 30, 4)
    open(path, "wb").write(data)
    return path


def with_alpha(picture):
    rgba = picture.convert("RGBA")
    rgba.putalpha(Image.linear_gradient("L").resize(picture.size))
    return rgba


def program_environment():
    environment = dict(os.environ)
    if PRELOAD:
        environment["LD_PRELOAD"] = PRELOAD
        # AddressSanitizer wants its own library first; the preloaded one
        # comes before it, which is harmless here.
        environment["ASAN_OPTIONS"] = (environment.get("ASAN_OPTIONS", "")
                                       + ":verify_asan_link_order=0")
    return environment


def session(folder, answers):
    """One run of the dialogue in `folder`; its exit status and console."""
    try:
        run = subprocess.run(LAUNCHER + [PROGRAM], input=answers.encode(), cwd=folder,
                             capture_output=True, timeout=120, env=program_environment())
    except subprocess.TimeoutExpired:
        return None, ""
    return run.returncode, run.stdout.decode("latin-1")


def check(folder, name, readable):
    """Converts one picture in a session of its own: a readable one gets its
    script and the finished write, an unreadable one says so and gets none."""
    status, console = session(folder, f"{name}\n{name}\n" if readable else f"{name}\n")
    if status is None:
        return [f"{name}: still running after 120 s"]
    failures = [] if status == 0 else [f"{name}: exit status {status}"]
    path = os.path.join(folder, name + ".bmp")
    script = os.path.join(folder, name + ".cfg")
    if not readable:
        if os.path.exists(script):
            failures.append(f"{name}: a script was written for an unreadable file")
        if console.count("Failed to load image!") != 1 or "Done!" in console:
            failures.append(f"{name}: console: expected one load failure and no write")
        return failures
    if not os.path.exists(script):
        return failures + [f"{name}: no script written"]
    got = open(script, "rb").read().decode("latin-1").replace("\r\n", "\n")
    if got != expected_script(path):
        _, bi_size, bits, compression, _ = header(path)
        failures.append(f"{name} ({bits} bits, header {bi_size}, compression "
                        f"{compression}): script differs")
    if "Failed to load image!" in console or console.count("Done!\n") != 1:
        failures.append(f"{name}: console: expected one finished write")
    return failures


def main():
    with tempfile.TemporaryDirectory() as folder:
        names = make_pictures(folder)
        # A kind the program does not read: JPEG inside a bitmap. It must say
        # so and write nothing.
        jpeg_inside(folder)
        cases = [(name, True) for name in names] + [("jpeg-inside", False)]
        # The runs mostly wait (for the dialogue's pauses, where they stay, or
        # for Wine), so they all go at once, a few per processor.
        workers = min(len(cases), 4 * len(os.sched_getaffinity(0)))
        with ThreadPoolExecutor(max_workers=workers) as pool:
            results = list(pool.map(lambda case: check(folder, *case), cases))
    failures = [failure for result in results for failure in result]
    for failure in failures:
        print("FAIL:", failure)
    print(f"{len(names)} foreign bitmaps checked, {len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
