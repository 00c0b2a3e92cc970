#!/usr/bin/python3
"""Writes the same image script as Pixelvane, the plain way, with Pillow.

Usage: pillow_script.py INPUT.bmp OUTPUT.cfg
A yardstick for the comparison script: one straightforward loop over the
pixels, building the data line in memory and writing it in one piece.
"""
import os
import struct
import sys

from PIL import Image

# The game keeps a bracketed block's length in 24 bits, so a data line whose
# block would hold more goes as blocks of at most 8 MiB joined by concat.
# A command gets at most 25 arguments, so more blocks than that are taken 25
# at a time into concats of their own, and again while more than 25 are left.
BLOCK_LIMIT = (1 << 24) - 1
CONCAT_BLOCK_LIMIT = 1 << 23
MAX_ARGUMENTS = 25

# The credit line, as the build writes it to credit_line.txt; compare.sh
# passes it on.
CREDIT = os.environ["PIXELVANE_CREDIT_LINE"] + "\n"


def open_picture(name):
    """The picture as RGBA. Pillow reads an uncompressed 32-bit file as RGB,
    dropping the fourth byte that Pixelvane passes through as alpha, so those
    files are unpacked here; everything else has alpha 0, as in Pixelvane."""
    with open(name, 'rb') as f:
        head = f.read(54)
    offset, = struct.unpack_from('<I', head, 10)
    width, height, _, bits, compression = struct.unpack_from('<iiHHI', head, 18)
    if bits == 32 and compression == 0 and height > 0:
        with open(name, 'rb') as f:
            f.seek(offset)
            data = f.read(width * 4 * height)
        return Image.frombuffer('RGBA', (width, height), data, 'raw', 'BGRA', width * 4, -1)
    picture = Image.open(name).convert('RGB')
    picture.putalpha(0)
    return picture


def concat(items):
    """'(concat', a space and an item for each item, then ')'."""
    return '(concat' + ''.join(' ' + item for item in items) + ')'


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    picture = open_picture(sys.argv[1])
    width = picture.width
    pixels = picture.getdata()
    drawalpha = any(a != 0 for (_, _, _, a) in pixels)
    with open(sys.argv[2], 'w', newline='\n') as out:
        out.write(CREDIT)
        out.write('imgwidth = %d\n' % width)
        if drawalpha:
            out.write('drawalpha = 1\n')
        groups = [' %d %d %d %d' % p for p in pixels]
        # A block's content is what lies between its brackets: a space,
        # the groups, a space.
        if sum(map(len, groups)) + 2 <= BLOCK_LIMIT:
            out.write('imgdata = [ ' + ''.join(groups) + ' ]')
            return
        items = []
        start = 0
        length = 0
        for n, group in enumerate(groups):
            if length + len(group) + 2 > CONCAT_BLOCK_LIMIT:
                items.append('[ ' + ''.join(groups[start:n]) + ' ]')
                start, length = n, 0
            length += len(group)
        items.append('[ ' + ''.join(groups[start:]) + ' ]')
        while len(items) > MAX_ARGUMENTS:
            items = [concat(items[n:n + MAX_ARGUMENTS])
                     for n in range(0, len(items), MAX_ARGUMENTS)]
        out.write('imgdata = ' + concat(items))


if __name__ == '__main__':
    main()
