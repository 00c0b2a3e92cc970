#!/usr/bin/env python3
"""Bitmaps as other programs write them, through the whole program.

Pillow and ImageMagick save the same noise picture at every depth and header
they offer; the program converts each one, and every script is checked
against the colours Pillow reads back from the same file. Exits 77 (skipped)
when either tool is missing.
"""
import os
import random
import shutil
import struct
import subprocess
import sys
import tempfile

try:
    from PIL import Image
except ImportError:
    print("skipped: Pillow is not installed")
    sys.exit(77)
if shutil.which("convert") is None:
    print("skipped: ImageMagick is not installed")
    sys.exit(77)

PROGRAM = sys.argv[1]
LAUNCHER = sys.argv[2:]  # e.g. wine, for a Windows build
CREDIT = "echo \"^f1This image was converted using ^f7Tarnwick's ^f1Pixelvane(ver.^f1.1^f1).\""
WIDTH, HEIGHT = 7, 5


def header(path):
    data = open(path, "rb").read()
    bi_size, width, height, _, bits, compression = struct.unpack("<IiiHHI", data[14:34])
    return data, bi_size, bits, compression


def expected_script(path):
    """The script the program must write, from Pillow's reading of the file."""
    data, bi_size, bits, _ = header(path)
    rgb = Image.open(path).convert("RGB")
    offset = struct.unpack("<I", data[10:14])[0]
    groups = []
    for y in range(HEIGHT):
        for x in range(WIDTH):
            r, g, b = rgb.getpixel((x, y))
            if bits == 16:
                # 16-bit channels carry their top five bits, shifted back up.
                r, g, b = r & 0xF8, g & 0xF8, b & 0xF8
            alpha = 0
            if bits == 32:
                alpha = data[offset + ((HEIGHT - 1 - y) * WIDTH + x) * 4 + 3]
            elif bits <= 8:
                indexed = Image.open(path)
                index = indexed.getpixel((x, y))
                if indexed.mode == "1":
                    index = 1 if index else 0
                alpha = data[14 + max(bi_size, 40) + index * 4 + 3]
            groups.append(f" {r} {g} {b} {alpha}")
    lines = [CREDIT, f"imgwidth = {WIDTH}"]
    if any(not g.endswith(" 0") for g in groups):
        lines.append("drawalpha = 1")
    return "\n".join(lines) + "\nimgdata = [ " + "".join(groups) + " ]"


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
        # Its default for 256-colour palettes: RLE8.
        "magick-rle8": ["-type", "Palette", "-compress", "RLE", "BMP:"],
    }
    for name, save in made.items():
        save(os.path.join(folder, name + ".bmp"))
    for name, options in magick.items():
        *flags, kind = options
        subprocess.run(["convert", os.path.join(folder, "noise.png"), *flags,
                        kind + os.path.join(folder, name + ".bmp")], check=True)
    return list(made) + list(magick)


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


def main():
    failures = []
    with tempfile.TemporaryDirectory() as folder:
        names = make_pictures(folder)
        # A kind the program does not read: JPEG inside a bitmap. It must say
        # so and write nothing.
        unreadable = {"jpeg-inside": jpeg_inside(folder)}
        # An unreadable picture is not followed by the second question.
        answers = "".join(f"{n}\n{n}\n" for n in names) + "".join(f"{n}\n" for n in unreadable)
        run = subprocess.run(LAUNCHER + [PROGRAM], input=answers.encode(), cwd=folder,
                             capture_output=True, timeout=120)
        console = run.stdout.decode("latin-1")
        if run.returncode != 0:
            failures.append(f"exit status {run.returncode}")
        for name in names:
            path = os.path.join(folder, name + ".bmp")
            script = os.path.join(folder, name + ".cfg")
            if not os.path.exists(script):
                failures.append(f"{name}: no script written")
                continue
            got = open(script, "rb").read().decode("latin-1").replace("\r\n", "\n")
            if got != expected_script(path):
                _, bi_size, bits, compression = header(path)
                failures.append(f"{name} ({bits} bits, header {bi_size}, compression "
                                f"{compression}): script differs")
        for name in unreadable:
            if os.path.exists(os.path.join(folder, name + ".cfg")):
                failures.append(f"{name}: a script was written for an unreadable file")
        if (console.count("Failed to load image!") != len(unreadable)
                or console.count("Done!\n") != len(names)):
            failures.append("console: expected one load failure and a finished write per picture")
    for failure in failures:
        print("FAIL:", failure)
    print(f"{len(names)} foreign bitmaps checked, {len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
