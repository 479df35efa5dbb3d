#!/usr/bin/env python3
"""Rasterises an SVG drawing into an 8-bit palette PNG with transparency.

    make-png8.py <drawing.svg> <width> <height> <output.png>
"""
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pngrgba  # noqa: E402


def main(svg, width, height, output):
    with tempfile.TemporaryDirectory() as scratch:
        rgba = os.path.join(scratch, "rgba.png")
        subprocess.run(["rsvg-convert", "-w", str(width), "-h", str(height), "-o", rgba, svg], check=True)
        w, h, rows = pngrgba.read_rgba(rgba)
    with open(output, "wb") as f:
        f.write(pngrgba.encode_palette(w, h, rows))


if __name__ == "__main__":
    if len(sys.argv) != 5:
        sys.exit(__doc__.strip())
    main(sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4])
