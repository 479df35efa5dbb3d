"""Minimal PNG reading and writing for the resource build (no imaging library needed).

Reads the 8-bit RGBA, non-interlaced images that rsvg-convert writes; writes
8-bit RGBA and 8-bit palette images.
"""
import struct
import zlib

SIGNATURE = b"\x89PNG\r\n\x1a\n"


def _chunks(data):
    if not data.startswith(SIGNATURE):
        raise ValueError("not a PNG file")
    pos = len(SIGNATURE)
    while pos < len(data):
        (length,) = struct.unpack(">I", data[pos:pos + 4])
        kind = data[pos + 4:pos + 8]
        yield kind, data[pos + 8:pos + 8 + length]
        pos += 12 + length


def _paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def read_rgba(path):
    """Returns (width, height, rows) where rows are bytearrays of RGBA pixels."""
    with open(path, "rb") as f:
        data = f.read()
    width = height = None
    compressed = b""
    for kind, body in _chunks(data):
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or colour != 6 or interlace != 0:
                raise ValueError("only 8-bit RGBA non-interlaced images are read")
        elif kind == b"IDAT":
            compressed += body
    raw = zlib.decompress(compressed)
    stride = width * 4
    rows = []
    previous = bytearray(stride)
    pos = 0
    for _ in range(height):
        kind = raw[pos]
        line = bytearray(raw[pos + 1:pos + 1 + stride])
        pos += 1 + stride
        for i in range(stride):
            left = line[i - 4] if i >= 4 else 0
            up = previous[i]
            up_left = previous[i - 4] if i >= 4 else 0
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + ((left + up) >> 1)) & 0xFF
            elif kind == 4:
                line[i] = (line[i] + _paeth(left, up, up_left)) & 0xFF
        rows.append(line)
        previous = line
    return width, height, rows


def _chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)


def encode_rgba(width, height, rows):
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    raw = b"".join(b"\x00" + bytes(row) for row in rows)
    return SIGNATURE + _chunk(b"IHDR", header) + _chunk(b"IDAT", zlib.compress(raw, 9)) + _chunk(b"IEND", b"")


def encode_palette(width, height, rows, levels=17):
    """8-bit palette image with per-entry alpha (PLTE + tRNS).

    Channels are rounded to multiples of `levels` so that anti-aliased edges fit
    into 256 entries; raises ValueError when they still do not."""
    palette = {}
    indices = []
    for row in rows:
        line = bytearray()
        for i in range(0, len(row), 4):
            a = round(row[i + 3] / levels) * levels
            if a == 0:
                rgba = (0, 0, 0, 0)
            else:
                rgba = tuple(round(c / levels) * levels for c in row[i:i + 3]) + (a,)
            if rgba not in palette:
                if len(palette) == 256:
                    raise ValueError("more than 256 colours")
                palette[rgba] = len(palette)
            line.append(palette[rgba])
        indices.append(line)
    entries = sorted(palette, key=palette.get)
    plte = b"".join(bytes(e[:3]) for e in entries)
    trns = bytes(e[3] for e in entries)
    header = struct.pack(">IIBBBBB", width, height, 8, 3, 0, 0, 0)
    raw = b"".join(b"\x00" + bytes(line) for line in indices)
    return (SIGNATURE + _chunk(b"IHDR", header) + _chunk(b"PLTE", plte) + _chunk(b"tRNS", trns)
            + _chunk(b"IDAT", zlib.compress(raw, 9)) + _chunk(b"IEND", b""))
