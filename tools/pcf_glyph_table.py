#!/usr/bin/env python3
"""Converts a fixed-cell X11 PCF font into the glyph table of the layer's built-in bitmap font.

Usage: pcf_glyph_table.py FONT.pcf[.gz] OUTPUT.cpp

The table holds the printable ASCII characters 32..126, one row of cell bits per byte (bit 7 is
the cell's leftmost column), each glyph placed in its cell by its bearing and ascent as the X
server would place it. The committed table was made from 6x13.pcf.gz of Debian's xfonts-base
(the misc-fixed family, "Public domain font. Share and enjoy.").
"""

import gzip
import struct
import sys

PCF_ACCELERATORS = 1 << 1
PCF_METRICS = 1 << 2
PCF_BITMAPS = 1 << 3
PCF_BDF_ENCODINGS = 1 << 5
PCF_BDF_ACCELERATORS = 1 << 8

PCF_GLYPH_PAD_MASK = 3
PCF_BYTE_MASK = 1 << 2  # set: multi-byte values are most significant byte first
PCF_BIT_MASK = 1 << 3  # set: the leftmost pixel is the most significant bit
PCF_SCAN_UNIT_SHIFT = 4
PCF_COMPRESSED_METRICS = 0x100

FIRST_CHAR = 32
LAST_CHAR = 126


class Table:
    """One table of the file, read in the byte order its format word names."""

    def __init__(self, data, offset):
        (self.format,) = struct.unpack_from("<i", data, offset)
        self.data = data
        self.pos = offset + 4
        self.order = ">" if self.format & PCF_BYTE_MASK else "<"

    def read(self, kind):
        (value,) = struct.unpack_from(self.order + kind, self.data, self.pos)
        self.pos += struct.calcsize(kind)
        return value


def read_tables(data):
    if data[:4] != b"\x01fcp":
        sys.exit("not a PCF font")
    (count,) = struct.unpack_from("<i", data, 4)
    tables = {}
    for i in range(count):
        kind, _fmt, _size, offset = struct.unpack_from("<iiii", data, 8 + 16 * i)
        tables[kind] = offset
    return tables


def read_metrics(data, offset):
    table = Table(data, offset)
    metrics = []
    if table.format & PCF_COMPRESSED_METRICS:
        count = table.read("h")
        for _ in range(count):
            left, right, width, ascent, descent = (table.read("B") - 0x80 for _ in range(5))
            metrics.append((left, right, width, ascent, descent))
    else:
        count = table.read("i")
        for _ in range(count):
            left, right, width, ascent, descent = (table.read("h") for _ in range(5))
            table.read("H")  # attributes
            metrics.append((left, right, width, ascent, descent))
    return metrics


def read_bitmaps(data, offset):
    table = Table(data, offset)
    count = table.read("i")
    offsets = [table.read("i") for _ in range(count)]
    sizes = [table.read("i") for _ in range(4)]
    start = table.pos
    pad = 1 << (table.format & PCF_GLYPH_PAD_MASK)
    unit = 1 << ((table.format >> PCF_SCAN_UNIT_SHIFT) & 3)
    msb_byte = bool(table.format & PCF_BYTE_MASK)
    msb_bit = bool(table.format & PCF_BIT_MASK)
    blob = bytearray(data[start : start + sizes[table.format & PCF_GLYPH_PAD_MASK]])
    # Bytes within a scan unit are in the file's byte order; bring them into bit order.
    if unit > 1 and msb_byte != msb_bit:
        for i in range(0, len(blob), unit):
            blob[i : i + unit] = blob[i : i + unit][::-1]
    return offsets, bytes(blob), pad, msb_bit


def read_encodings(data, offset):
    table = Table(data, offset)
    first_col, last_col, first_row, last_row, _default = (table.read("h") for _ in range(5))
    glyphs = {}
    for row in range(first_row, last_row + 1):
        for col in range(first_col, last_col + 1):
            index = table.read("H")
            if index != 0xFFFF:
                glyphs[(row << 8) | col] = index
    return glyphs


def read_ascent_descent(data, tables):
    offset = tables.get(PCF_BDF_ACCELERATORS, tables.get(PCF_ACCELERATORS))
    table = Table(data, offset)
    for _ in range(8):
        table.read("B")
    return table.read("i"), table.read("i")


def glyph_rows(metrics, bitmaps, index, cell_width, cell_height, font_ascent):
    offsets, blob, pad, msb_bit = bitmaps
    left, right, _width, ascent, descent = metrics[index]
    ink_width = right - left
    row_bytes = ((ink_width + 7) // 8 + pad - 1) // pad * pad
    rows = [0] * cell_height
    for y in range(ascent + descent):
        cell_y = font_ascent - ascent + y
        for x in range(ink_width):
            byte = blob[offsets[index] + y * row_bytes + x // 8]
            bit = (byte >> (7 - x % 8)) & 1 if msb_bit else (byte >> (x % 8)) & 1
            cell_x = left + x
            if bit and 0 <= cell_x < cell_width and 0 <= cell_y < cell_height:
                rows[cell_y] |= 0x80 >> cell_x
    return rows


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    source, output = sys.argv[1], sys.argv[2]
    opener = gzip.open if source.endswith(".gz") else open
    with opener(source, "rb") as f:
        data = f.read()
    tables = read_tables(data)
    metrics = read_metrics(data, tables[PCF_METRICS])
    bitmaps = read_bitmaps(data, tables[PCF_BITMAPS])
    encodings = read_encodings(data, tables[PCF_BDF_ENCODINGS])
    font_ascent, font_descent = read_ascent_descent(data, tables)
    cell_height = font_ascent + font_descent
    cell_width = metrics[encodings[ord("M")]][2]
    if cell_width > 8:
        sys.exit("cells wider than 8 pixels do not fit a byte per row")
    for code in range(FIRST_CHAR, LAST_CHAR + 1):
        if metrics[encodings[code]][2] != cell_width:
            sys.exit("not a fixed-cell font: character %d differs in width" % code)

    lines = [
        "// Generated by tools/pcf_glyph_table.py from 6x13.pcf.gz of Debian's xfonts-base, the X11",
        "// misc-fixed font 6x13 (\"Public domain font.  Share and enjoy.\"). This table is in the public",
        "// domain too. Do not edit; run the script again.",
        '#include "platform/graphics/BitmapFontGlyphs.h"',
        "",
        "namespace platform::bitmap_font {",
        "",
        "static_assert(kCellWidth == %d && kCellHeight == %d && kAscent == %d);" % (cell_width, cell_height, font_ascent),
        "",
        "const GlyphRows kGlyphs[kLastChar - kFirstChar + 1] = {",
    ]
    for code in range(FIRST_CHAR, LAST_CHAR + 1):
        rows = glyph_rows(metrics, bitmaps, encodings[code], cell_width, cell_height, font_ascent)
        shown = {" ": "space", "\\": "backslash"}.get(chr(code), chr(code))
        lines.append("    {{%s}},  // %d %s" % (", ".join("0x%02X" % r for r in rows), code, shown))
    lines += ["};", "", "}  // namespace platform::bitmap_font", ""]
    with open(output, "w") as f:
        f.write("\n".join(lines))


if __name__ == "__main__":
    main()
