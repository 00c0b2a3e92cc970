#!/usr/bin/env python3
"""Writes an uncompressed bitmap of random pixels, for timing conversions.

Usage: make_noise_bmp.py OUTPUT WIDTH HEIGHT BITS [SEED]
BITS is 24, 32 or 32a0; at 32 the fourth byte of each pixel (its alpha) is
random too, at 32a0 it is 0, as many Windows programs write 32-bit bitmaps.
Only the standard library is used, so any Python 3 will do.
"""
import random
import struct
import sys


def main():
    if len(sys.argv) not in (5, 6):
        sys.exit(__doc__)
    output, width, height = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    alpha_zero = sys.argv[4] == '32a0'
    bits = 32 if alpha_zero else int(sys.argv[4]) if sys.argv[4].isdigit() else 0
    seed = int(sys.argv[5]) if len(sys.argv) == 6 else 1
    if bits not in (24, 32) or width < 1 or height < 1:
        sys.exit(__doc__)
    row_bytes = (width * bits // 8 + 3) // 4 * 4
    data_size = row_bytes * height
    header = struct.pack('<2sIHHI', b'BM', 54 + data_size, 0, 0, 54)
    info = struct.pack('<IiiHHIIiiII', 40, width, height, 1, bits, 0, data_size, 2835, 2835, 0, 0)
    rng = random.Random(seed)
    padding = bytes(row_bytes - width * bits // 8)
    with open(output, 'wb') as out:
        out.write(header)
        out.write(info)
        for _ in range(height):
            row = bytearray(rng.randbytes(width * bits // 8))
            if alpha_zero:
                row[3::4] = bytes(width)
            out.write(row)
            out.write(padding)


if __name__ == '__main__':
    main()
