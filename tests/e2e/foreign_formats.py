#!/usr/bin/env python3
"""JPEG, GIF and WebP files as other programs write them, through the whole
program, with a bitmap and PNG files beside them.

Pillow, ImageMagick, cjpeg and cwebp save noise pictures in the kinds each
format has: JPEG at 4:2:0, 4:2:2 and 4:4:4, progressive, optimised, with
restart markers, arithmetic-coded, grey, CMYK, every Exif orientation and odd
sizes; GIF with a palette, interlaced, transparent, animated and with a
frame smaller than its screen; WebP lossless and lossy, each with alpha, and
animated; a 24-bit bitmap and PNG files in RGB, RGBA and a palette. The
program converts them all on its command line, and every
script is checked against the pixels Pillow reads from the same file (with
the Exif orientation applied), value for value.

The program's rules where Pillow reads otherwise:
- A picture without alpha (JPEG, a GIF without transparency that covers its
  screen, a WebP without alpha) has Alpha 0, and then no alpha line.
- A GIF frame smaller than its screen leaves the rest 0 0 0 0.

A JPEG, a GIF and a WebP cut in half are refused with the same line on
every system, and nothing is written for them.

Under Wine (a launcher is given) pixelvane.exe decodes with the same
libraries as the Linux build, so every script must be the same byte for
byte, line ends aside. Exits 77 (skipped) when a tool is missing.
"""
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile

try:
    from PIL import Image, ImageOps
except ImportError:
    print("skipped: Pillow is not installed")
    sys.exit(77)
for tool in ("convert", "cjpeg", "cwebp"):
    if shutil.which(tool) is None:
        print(f"skipped: {tool} is not installed")
        sys.exit(77)

CREDIT = os.environ["PIXELVANE_CREDIT_LINE"]


def noise(width, height, seed, mode="RGB"):
    random.seed(seed)
    image = Image.new("RGB", (width, height))
    # A gradient under the noise, so that lossy coding keeps something to compare.
    image.putdata([(x * 255 // max(width - 1, 1), y * 255 // max(height - 1, 1),
                    random.randrange(256)) for y in range(height) for x in range(width)])
    return image.convert(mode)


def with_alpha(image):
    rgba = image.convert("RGBA")
    rgba.putalpha(Image.linear_gradient("L").resize(image.size))
    return rgba


def exif_with(orientation):
    exif = Image.Exif()
    exif[0x0112] = orientation
    return exif


def make_jpegs(folder):
    base = noise(37, 23, 1)
    ppm = os.path.join(folder, "base.ppm")
    base.save(ppm)
    pillow = {
        "jpeg-420": lambda p: base.save(p, quality=90, subsampling=2),
        "jpeg-422": lambda p: base.save(p, quality=90, subsampling=1),
        "jpeg-444": lambda p: base.save(p, quality=90, subsampling=0),
        "jpeg-progressive": lambda p: base.save(p, quality=80, progressive=True),
        "jpeg-optimised": lambda p: base.save(p, quality=80, optimize=True),
        "jpeg-grey": lambda p: base.convert("L").save(p),
        "jpeg-cmyk": lambda p: base.convert("CMYK").save(p),
        "jpeg-1x1": lambda p: noise(1, 1, 2).save(p),
        "jpeg-odd": lambda p: noise(17, 13, 3).save(p, subsampling=2),
    }
    for o in range(1, 9):
        pillow[f"jpeg-exif{o}"] = lambda p, o=o: noise(7, 4, 4).save(p, exif=exif_with(o))
    for name, save in pillow.items():
        save(os.path.join(folder, name + ".jpg"))
    magick = {
        "jpeg-magick": ["-quality", "85"],
        "jpeg-magick-progressive": ["-interlace", "Plane"],
        "jpeg-magick-444": ["-sampling-factor", "1x1"],
        "jpeg-magick-grey": ["-colorspace", "Gray"],
        "jpeg-magick-cmyk": ["-colorspace", "CMYK"],
    }
    for name, options in magick.items():
        subprocess.run(["convert", ppm, *options, os.path.join(folder, name + ".jpg")], check=True)
    cjpeg = {"jpeg-restarts": ["-restart", "1"], "jpeg-arithmetic": ["-arithmetic"],
             "jpeg-arithmetic-progressive": ["-arithmetic", "-progressive"]}
    for name, options in cjpeg.items():
        with open(os.path.join(folder, name + ".jpg"), "wb") as out:
            subprocess.run(["cjpeg", *options, ppm], stdout=out, check=True)
    return [n + ".jpg" for n in list(pillow) + list(magick) + list(cjpeg)]


def make_gifs(folder):
    palette = noise(21, 11, 5).quantize(32)
    frames = [noise(21, 11, s).quantize(16) for s in (6, 7, 8)]
    made = {
        "gif-palette": lambda p: palette.save(p, interlace=False),
        "gif-interlaced": lambda p: noise(21, 19, 9).quantize(64).save(p, interlace=True),
        "gif-transparent": lambda p: palette.save(p, transparency=3, interlace=False),
        "gif-animated": lambda p: frames[0].save(p, save_all=True, append_images=frames[1:],
                                                 duration=100, loop=0),
    }
    for name, save in made.items():
        save(os.path.join(folder, name + ".gif"))
    src = os.path.join(folder, "small.png")
    noise(9, 5, 10).save(src)
    subprocess.run(["convert", src, "-colors", "16", "-repage", "21x11+7+3",
                    os.path.join(folder, "gif-small-frame.gif")], check=True)
    subprocess.run(["convert", src, "-colors", "16", "-interlace", "GIF",
                    os.path.join(folder, "gif-magick-interlaced.gif")], check=True)
    return [n + ".gif" for n in list(made) + ["gif-small-frame", "gif-magick-interlaced"]]


def make_webps(folder):
    base = noise(19, 13, 11)
    alpha = with_alpha(base)
    frames = [noise(19, 13, s) for s in (12, 13)]
    made = {
        "webp-lossless": lambda p: base.save(p, lossless=True),
        "webp-lossless-alpha": lambda p: alpha.save(p, lossless=True),
        "webp-lossy": lambda p: base.save(p, quality=80),
        "webp-lossy-alpha": lambda p: alpha.save(p, quality=80),
        "webp-animated": lambda p: frames[0].save(p, save_all=True, append_images=frames[1:],
                                                  duration=100, lossless=True),
    }
    for name, save in made.items():
        save(os.path.join(folder, name + ".webp"))
    src = os.path.join(folder, "webp-source.png")
    alpha.save(src)
    subprocess.run(["cwebp", "-quiet", "-q", "70", src, "-o",
                    os.path.join(folder, "webp-cwebp-alpha.webp")], check=True)
    return [n + ".webp" for n in made] + ["webp-cwebp-alpha.webp"]


def make_bitmaps_and_pngs(folder):
    base = noise(13, 9, 14)
    made = {
        "bmp-24.bmp": lambda p: base.save(p),
        "png-rgb.png": lambda p: base.save(p),
        "png-rgba.png": lambda p: with_alpha(base).save(p),
        "png-palette.png": lambda p: base.quantize(16).save(p),
    }
    for name, save in made.items():
        save(os.path.join(folder, name))
    return list(made)


def gif_screen_and_frame(path):
    data = open(path, "rb").read()
    screen = (data[6] | data[7] << 8, data[8] | data[9] << 8)
    at = 13 + (3 << ((data[10] & 7) + 1) if data[10] & 0x80 else 0)
    transparent = False
    while data[at] == 0x21:  # extensions before the first image
        if data[at + 1] == 0xF9 and data[at + 3] & 1:
            transparent = True
        at += 2
        while data[at]:
            at += data[at] + 1
        at += 1
    left, top, width, height = (data[at + 1 + 2 * i] | data[at + 2 + 2 * i] << 8 for i in range(4))
    return screen, (left, top, width, height), transparent


def expected_values(path):
    """The RGBA values the program's rules give, from Pillow's reading."""
    image = Image.open(path)
    frames = getattr(image, "n_frames", 1)
    kind = path.rsplit(".", 1)[1]
    if kind == "jpg":
        upright = ImageOps.exif_transpose(image).convert("RGB")
        return upright.size, [(*p, 0) for p in upright.getdata()], frames
    if kind == "gif":
        screen, (left, top, width, height), transparent = gif_screen_and_frame(path)
        rgba = image.convert("RGBA")
        covers = left == 0 and top == 0 and width >= screen[0] and height >= screen[1]
        values = []
        for y in range(screen[1]):
            for x in range(screen[0]):
                if not (left <= x < left + width and top <= y < top + height):
                    values.append((0, 0, 0, 0))
                    continue
                r, g, b, a = rgba.getpixel((x, y))
                values.append((r, g, b, (a if transparent else 255) if not covers or transparent
                               else 0))
        return screen, values, frames
    has_alpha = image.mode == "RGBA"
    rgba = image.convert("RGBA")
    return image.size, [(r, g, b, a if has_alpha else 0) for r, g, b, a in rgba.getdata()], frames


def expected_script(size, values):
    groups = "".join(f" {r} {g} {b} {a}" for r, g, b, a in values)
    lines = [CREDIT, f"imgwidth = {size[0]}"]
    if any(a != 0 for *_, a in values):
        lines.append("drawalpha = 1")
    return "\n".join(lines) + "\nimgdata = [ " + groups + " ]"


# Files cut in half, refused with the same line on every system.
CUTS = {
    "jpeg-420.jpg": "file ends before the end of the JPEG data (its EOI marker)",
    "gif-palette.gif": "file ends before the end of the first GIF image",
    "webp-lossy.webp": "file ends before the end of the WebP data (its RIFF size)",
}


def make_cuts(folder):
    names = []
    for name in CUTS:
        data = open(os.path.join(folder, name), "rb").read()
        cut = "cut-" + name
        open(os.path.join(folder, cut), "wb").write(data[:len(data) // 2])
        names.append(cut)
    return names


def make_all(folder):
    """Every foreign file, written into `folder`; their names."""
    return (make_jpegs(folder) + make_gifs(folder) + make_webps(folder) +
            make_bitmaps_and_pngs(folder))


def main():
    program, launcher = sys.argv[1], sys.argv[2:]
    failures = []
    with tempfile.TemporaryDirectory() as folder:
        names = make_all(folder)
        cuts = make_cuts(folder)
        run = subprocess.run(launcher + [program] + names + cuts, cwd=folder,
                             capture_output=True, timeout=300)
        errors = run.stderr.decode("utf-8", "replace").replace("\r\n", "\n")
        if run.returncode != 1:
            failures.append(f"exit status {run.returncode}, expected 1 for the cut files: {errors}")
        for cut in cuts:
            line = f"pixelvane: {cut}: not converted: {CUTS[cut[4:]]}\n"
            if line not in errors:
                failures.append(f"{cut}: the refusal is missing: {errors}")
            if os.path.exists(os.path.join(folder, cut.rsplit(".", 1)[0] + ".cfg")):
                failures.append(f"{cut}: a script was written")
        for name in names:
            stem, kind = name.rsplit(".", 1)
            script = os.path.join(folder, stem + ".cfg")
            size, values, frames = expected_values(os.path.join(folder, name))
            warning = f"pixelvane: {name}: warning: an animation of {frames} frames; its first frame is converted\n"
            if (frames > 1) != (warning in errors):
                failures.append(f"{name}: the animation warning is {'missing' if frames > 1 else 'wrong'}")
            if not os.path.exists(script):
                failures.append(f"{name}: no script written")
                continue
            got = open(script, "rb").read().decode("latin-1").replace("\r\n", "\n")
            if got != expected_script(size, values):
                failures.append(f"{name}: script differs")
    for failure in failures:
        print("FAIL:", failure)
    print(f"{len(names)} foreign files and {len(CUTS)} cut ones checked, "
          f"{len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
