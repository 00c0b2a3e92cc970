#!/usr/bin/env python3
"""Writes the benchmarks' photos into the working folder: for each SIZE,
photoSIZE.jpg (quality 90, 4:2:0) and photoSIZE.png of one picture, and with
--turned also turnedSIZE.jpg, the same JPEG with Exif orientation 6, and
with --dark also darkSIZE.jpg and darkSIZE.png, the same photo at three
quarters of its brightness: at 4096² the photo's script nests its concats
one level deeper than the dark one's, and a writer that has to guess the
level meets both; with --hd also hd1080.jpg and hd1080.png, a photo of
1920 x 1080, whose line may be one block or a concat; then batch/p00.jpg to
batch/p63.jpg, 64 photos of 1024².

A photo is soft fields of colour (64 x 64 random colours, enlarged and
blurred) with film grain blended in, so that it compresses and formats as
a camera's picture does, and the same seed always gives the same picture.

Usage: make_photos.py [--turned] [--dark] [--hd] SIZE...
"""
import os
import random
import sys

from PIL import Image, ImageFilter


def photo(size, seed):
    random.seed(seed)
    small = Image.new("RGB", (64, 64))
    small.putdata([tuple(random.randrange(256) for _ in range(3)) for _ in range(64 * 64)])
    fields = small.resize((size, size), Image.BICUBIC).filter(ImageFilter.GaussianBlur(size / 256))
    grain = Image.effect_noise((size, size), 24).convert("RGB")
    return Image.blend(fields, grain, 0.15)


def main():
    args = sys.argv[1:]
    turned = "--turned" in args
    dark = "--dark" in args
    hd = "--hd" in args
    sizes = [int(a) for a in args if a not in ("--turned", "--dark", "--hd")]
    if not sizes:
        sys.exit(__doc__)
    for size in sizes:
        p = photo(size, 7)
        p.save(f"photo{size}.jpg", quality=90, subsampling=2)
        if turned:
            exif = Image.Exif()
            exif[0x0112] = 6
            p.save(f"turned{size}.jpg", quality=90, subsampling=2, exif=exif.tobytes())
        p.save(f"photo{size}.png")
        if dark:
            d = p.point(lambda v: v * 3 // 4)
            d.save(f"dark{size}.jpg", quality=90, subsampling=2)
            d.save(f"dark{size}.png")
    if hd:
        p = photo(1920, 7).crop((0, 0, 1920, 1080))
        p.save("hd1080.jpg", quality=90, subsampling=2)
        p.save("hd1080.png")
    os.makedirs("batch", exist_ok=True)
    for n in range(64):
        photo(1024, 100 + n).save(f"batch/p{n:02}.jpg", quality=90, subsampling=2)


if __name__ == "__main__":
    main()
