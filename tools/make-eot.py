#!/usr/bin/env python3
"""Converts a font (TrueType, or WOFF/WOFF2 holding TrueType outlines) into an
uncompressed Embedded OpenType file: no MTX compression and no XOR obfuscation,
so a reader can take the sfnt payload out as it is.

    make-eot.py <font> <output.eot> [root-url ...]
"""
import os
import struct
import subprocess
import sys
import tempfile

from fontTools.ttLib import TTFont

TTEMBED_TTCOMPRESSED = 0x4
TTEMBED_XORENCRYPTDATA = 0x10000000
EOT_MAGIC = 0x504C


NAMES_OFFSET = 80  # Padding1, then the four names, each as padding, size, UTF-16 text


def names_to_little_endian(eot):
    """mkeot copies the family, style, version and full names in the font's own
    big-endian order, while every EOT field, the root string included, is little-endian."""
    eot = bytearray(eot)
    pos = NAMES_OFFSET
    for _ in range(4):
        (size,) = struct.unpack("<H", eot[pos + 2:pos + 4])
        text = eot[pos + 4:pos + 4 + size]
        eot[pos + 4:pos + 4 + size] = text.decode("utf-16-be").encode("utf-16-le")
        pos += 4 + size
    return bytes(eot)


def check_uncompressed(eot, sfnt_size):
    eot_size, font_data_size, version, flags = struct.unpack("<IIII", eot[:16])
    (magic,) = struct.unpack("<H", eot[34:36])
    if magic != EOT_MAGIC or eot_size != len(eot):
        raise ValueError("not an EOT file")
    if flags & (TTEMBED_TTCOMPRESSED | TTEMBED_XORENCRYPTDATA):
        raise ValueError("EOT payload is compressed or obfuscated")
    if font_data_size != sfnt_size:
        raise ValueError("EOT payload size differs from the font")


def main(font, output, roots):
    with tempfile.TemporaryDirectory() as scratch:
        ttf = os.path.join(scratch, "font.ttf")
        sfnt = TTFont(font)
        if "glyf" not in sfnt:
            raise SystemExit("%s: EOT readers need TrueType outlines" % font)
        sfnt.flavor = None
        sfnt.save(ttf)
        eot = subprocess.run(["mkeot", ttf] + roots, check=True, stdout=subprocess.PIPE).stdout
        eot = names_to_little_endian(eot)
        check_uncompressed(eot, os.path.getsize(ttf))
    with open(output, "wb") as f:
        f.write(eot)


if __name__ == "__main__":
    if len(sys.argv) < 3:
        sys.exit(__doc__.strip())
    main(sys.argv[1], sys.argv[2], sys.argv[3:])
