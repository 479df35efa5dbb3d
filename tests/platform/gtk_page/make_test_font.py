"""Writes a tiny TrueType font for the EOT rendering test: family
"WideTest", one glyph "W" three ems wide, so text set in it is far wider
than in any fallback face."""
import sys

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen


def box(width):
    pen = TTGlyphPen(None)
    pen.moveTo((50, 0))
    pen.lineTo((50, 700))
    pen.lineTo((width - 50, 700))
    pen.lineTo((width - 50, 0))
    pen.closePath()
    return pen.glyph()


builder = FontBuilder(1000, isTTF=True)
builder.setupGlyphOrder([".notdef", "W"])
builder.setupCharacterMap({ord("W"): "W"})
builder.setupGlyf({".notdef": TTGlyphPen(None).glyph(), "W": box(3000)})
builder.setupHorizontalMetrics({".notdef": (500, 0), "W": (3000, 50)})
builder.setupHorizontalHeader(ascent=800, descent=-200)
builder.setupNameTable({"familyName": "WideTest", "styleName": "Regular"})
builder.setupOS2(sTypoAscender=800, sTypoDescender=-200, usWinAscent=800, usWinDescent=200)
builder.setupPost()
builder.save(sys.argv[1])
