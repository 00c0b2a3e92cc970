#!/usr/bin/env python3
"""Writes a progressive JPEG of W x H pixels, grey or 4:2:0 colour, all of
whose coefficients are 0, in SCANS scans: a tiny file whose decoding is
nearly all the passes over the blocks, one for each scan. The DC scan comes
first, then scans of one coefficient of one component each, in successive
approximation from bit 13 down, each coded as runs of empty blocks.

    progressive_scans.py W H COMPONENTS(1 or 3) SCANS OUT.jpg
"""
import struct
import sys


def build(w, h, comps, scans):
    out = bytearray(b'\xff\xd8')
    out += b'\xff\xdb' + struct.pack('>H', 67) + b'\x00' + b'\x01' * 64
    samp = [0x22, 0x11, 0x11] if comps == 3 else [0x11]
    sof = struct.pack('>BHHB', 8, h, w, comps) + b''.join(
        bytes([i + 1, samp[i], 0]) for i in range(comps))
    out += b'\xff\xc2' + struct.pack('>H', len(sof) + 2) + sof
    # DC: category 0 alone, coded '0'. AC: the 15 end-of-band runs, 4 bits each.
    dc = b'\x00' + bytes([1] + [0] * 15) + b'\x00'
    ac = b'\x10' + bytes([0, 0, 0, 15] + [0] * 12) + bytes([r << 4 for r in range(15)])
    for table in (dc, ac):
        out += b'\xff\xc4' + struct.pack('>H', len(table) + 2) + table
    most = 2 if comps == 3 else 1

    def blocks(c):
        factor = samp[c] >> 4
        cw = -(-w * factor // most)
        ch = -(-h * factor // most)
        return -(-cw // 8) * -(-ch // 8)

    def sos(cs, ss, se, ah, al):
        body = bytes([len(cs)]) + b''.join(bytes([c + 1, 0]) for c in cs) + bytes([ss, se, ah << 4 | al])
        return b'\xff\xda' + struct.pack('>H', len(body) + 2) + body

    def coded(bits):
        bits += '1' * (-len(bits) % 8)
        data = int(bits, 2).to_bytes(len(bits) // 8, 'big') if bits else b''
        return data.replace(b'\xff', b'\xff\x00')

    def runs(n):
        bits = []
        while n > 0:
            v = min(n, 32767)
            r = v.bit_length() - 1
            bits.append(format(r, '04b') + (format(v - (1 << r), '0%db' % r) if r else ''))
            n -= v
        return ''.join(bits)

    mcus = -(-w // (8 * most)) * -(-h // (8 * most))
    out += sos(list(range(comps)), 0, 0, 0, 0) + coded('0' * (mcus * (6 if comps == 3 else 1)))
    made = 1
    for k in range(1, 64):
        for c in range(comps):
            data = coded(runs(blocks(c)))
            for step in range(14):
                if made >= scans:
                    break
                ah, al = (0, 13) if step == 0 else (14 - step, 13 - step)
                out += sos([c], k, k, ah, al) + data
                made += 1
    out += b'\xff\xd9'
    return bytes(out), made


if __name__ == '__main__':
    w, h, comps, scans = (int(a) for a in sys.argv[1:5])
    data, made = build(w, h, comps, scans)
    with open(sys.argv[5], 'wb') as f:
        f.write(data)
    if made < scans:
        sys.exit(f'only {made} scans fit')
