#!/usr/bin/env python3
"""--size with the area filter against Pillow's Image.reduce.

For whole-number factors the area average is the plain mean of each block
of source pixels. Pillow's reduce takes that mean; it is given the same
sRGB handling as the program: channels decoded to linear light (as 32-bit
float images), colours multiplied by their alpha when the picture has an
alpha line, each band reduced, colours divided by the reduced alpha again
and encoded to sRGB. The program's script must match within 1 per channel.
A block whose pixels are all fully transparent has no weight to divide by;
there both take the plain mean of its colours.

A PNG of the same pixels, when the program reads PNG, must give the same
script byte for byte. Exits 77 (skipped) when Pillow is missing.
"""
import os
import random
import subprocess
import sys
import tempfile

try:
    from PIL import Image
except ImportError:
    print("skipped: Pillow is not installed")
    sys.exit(77)

PROGRAM = sys.argv[1]
LAUNCHER = sys.argv[2:]  # e.g. wine, for a Windows build
WIDTH, HEIGHT = 48, 24
FACTORS = (2, 3, 4, 8)


def decoded(value):
    c = value / 255.0
    return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4


def encoded(linear):
    linear = min(max(linear, 0.0), 1.0)
    c = 12.92 * linear if linear <= 0.0031308 else 1.055 * linear ** (1 / 2.4) - 0.055
    return round(c * 255)


def noise(with_alpha):
    rng = random.Random(18 if with_alpha else 81)
    picture = Image.new("RGBA" if with_alpha else "RGB", (WIDTH, HEIGHT))
    for y in range(HEIGHT):
        for x in range(WIDTH):
            rgb = tuple(rng.randrange(256) for _ in range(3))
            if with_alpha:
                # Some fully transparent and some opaque pixels among the rest.
                alpha = rng.choice((0, 255, rng.randrange(256)))
                picture.putpixel((x, y), rgb + (alpha,))
            else:
                picture.putpixel((x, y), rgb)
    return picture


def float_band(values):
    band = Image.new("F", (WIDTH, HEIGHT))
    band.putdata(values)
    return band


def reference(picture, factor):
    """(width, height, pixels as (r, g, b, a)) of the reduced picture."""
    pixels = list(picture.convert("RGBA").getdata())
    with_alpha = picture.mode == "RGBA"
    alpha = [p[3] / 255.0 if with_alpha else 1.0 for p in pixels]
    weighted = [float_band([decoded(p[c]) * a for p, a in zip(pixels, alpha)]) for c in range(3)]
    plain = [float_band([decoded(p[c]) for p in pixels]) for c in range(3)]
    reduced_alpha = list(float_band(alpha).reduce(factor).getdata())
    reduced = [list(band.reduce(factor).getdata()) for band in weighted]
    reduced_plain = [list(band.reduce(factor).getdata()) for band in plain]
    out = []
    for n, a in enumerate(reduced_alpha):
        if a > 0:
            rgb = tuple(encoded(reduced[c][n] / a) for c in range(3))
        else:
            rgb = tuple(encoded(reduced_plain[c][n]) for c in range(3))
        out.append(rgb + (round(a * 255) if with_alpha else 0,))
    return WIDTH // factor, HEIGHT // factor, out


def read_script(path):
    """(width, drawalpha, values as (r, g, b, a)) of a script."""
    text = open(path, "rb").read().decode("latin-1").replace("\r\n", "\n")
    lines = text.split("\n")
    width = int(lines[1].split("=")[1])
    drawalpha = lines[2] == "drawalpha = 1"
    data = lines[-1]
    numbers = [int(v) for v in data.replace("[", " ").replace("]", " ").split()
               if v.isdigit()]
    return width, drawalpha, [tuple(numbers[n:n + 4]) for n in range(0, len(numbers), 4)]


def convert(folder, name, factor):
    run = subprocess.run(LAUNCHER + [PROGRAM, "--size", f"{WIDTH // factor}x", name],
                         cwd=folder, capture_output=True, timeout=120)
    script = os.path.join(folder, os.path.splitext(name)[0] + ".cfg")
    if run.returncode != 0 or not os.path.exists(script):
        return None, run.stdout.decode("latin-1") + run.stderr.decode("latin-1")
    return open(script, "rb").read(), run.stdout.decode("latin-1")


def main():
    failures = []
    checked = 0
    png_read = False
    with tempfile.TemporaryDirectory() as folder:
        for with_alpha in (False, True):
            kind = "alpha" if with_alpha else "opaque"
            picture = noise(with_alpha)
            picture.save(os.path.join(folder, f"{kind}.bmp"))
            picture.save(os.path.join(folder, f"{kind}.png"))
            for factor in FACTORS:
                bmp_script, said = convert(folder, f"{kind}.bmp", factor)
                if bmp_script is None:
                    failures.append(f"{kind} / {factor}: not converted: {said.strip()}")
                    continue
                checked += 1
                width, height, expected = reference(picture, factor)
                line = (f"{kind}.bmp -> {kind}.cfg: {WIDTH} x {HEIGHT} pixels scaled to "
                        f"{width} x {height} (area), {len(bmp_script)} bytes")
                if said.strip() != line:
                    failures.append(f"{kind} / {factor}: line {said.strip()!r}, not {line!r}")
                got_width, drawalpha, got = read_script(os.path.join(folder, f"{kind}.cfg"))
                if got_width != width or len(got) != width * height:
                    failures.append(f"{kind} / {factor}: {got_width} wide, {len(got)} pixels")
                    continue
                if drawalpha != with_alpha:
                    failures.append(f"{kind} / {factor}: drawalpha {drawalpha}")
                worst = max(abs(g - e) for gp, ep in zip(got, expected) for g, e in zip(gp, ep))
                if worst > 1:
                    failures.append(f"{kind} / {factor}: a channel differs by {worst}")
                png_script, _ = convert(folder, f"{kind}.png", factor)
                if png_script is not None:
                    png_read = True
                    if png_script != bmp_script:
                        failures.append(f"{kind} / {factor}: the PNG's script differs")
    for failure in failures:
        print("FAIL:", failure)
    print(f"{checked} scaled bitmaps checked against Pillow's reduce"
          f"{', and their PNGs' if png_read else '; PNG is not read by this build'}, "
          f"{len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
