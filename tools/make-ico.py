#!/usr/bin/env python3
"""Builds a Windows icon file from an SVG drawing.

    make-ico.py <drawing.svg> <output.ico>

The 256-pixel image is stored PNG-compressed, as Windows expects for that size;
the others as 32-bit bitmaps with alpha (and the AND mask that the format requires).
"""
import os
import struct
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pngrgba  # noqa: E402

SIZES = (256, 64, 48, 40, 32, 24, 20, 16)


def bitmap_image(size, rows):
    # BITMAPINFOHEADER with twice the height: colour bitmap then the AND mask, bottom-up.
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    pixels = bytearray()
    for row in reversed(rows):
        for i in range(0, len(row), 4):
            r, g, b, a = row[i:i + 4]
            pixels += bytes((b, g, r, a))
    mask_stride = ((size + 31) // 32) * 4
    mask = bytearray()
    for row in reversed(rows):
        line = bytearray(mask_stride)
        for x in range(size):
            if row[x * 4 + 3] == 0:
                line[x // 8] |= 0x80 >> (x % 8)
        mask += line
    return header + bytes(pixels) + bytes(mask)


def main(svg, output):
    images = []
    with tempfile.TemporaryDirectory() as scratch:
        for size in SIZES:
            png = os.path.join(scratch, "%d.png" % size)
            subprocess.run(["rsvg-convert", "-w", str(size), "-h", str(size), "-o", png, svg], check=True)
            width, height, rows = pngrgba.read_rgba(png)
            if size == 256:
                images.append((size, pngrgba.encode_rgba(width, height, rows)))
            else:
                images.append((size, bitmap_image(size, rows)))
    directory = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    entries = b""
    for size, body in images:
        # A dimension of 256 is written as 0.
        entries += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(body), offset)
        offset += len(body)
    with open(output, "wb") as f:
        f.write(directory + entries + b"".join(body for _, body in images))


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__.strip())
    main(sys.argv[1], sys.argv[2])
