#!/usr/bin/env python3
"""Draws Pixelmoth's icon: an eyedropper lifting a drop of colour.

Without arguments, draws it at 32 x 32 pixels in 256 colours: writes app/pixelmoth.ico (one 8-bit
image with a 256-colour table and a transparency mask) and puts the same bytes into Form1's
description as its Icon.Data, so the window icon of every build and the program file's main icon
are one picture.

With --hicolor, draws it anew at each size of the desktop's icon theme (from the same geometry,
not scaled from another size) in true colour with transparency, as PNG files
OUTPUT_DIR/<size>x<size>/apps/NAME.png.

Usage: tools/draw_icon.py [--check]   (--check: fail if the committed files differ)
       tools/draw_icon.py --hicolor OUTPUT_DIR NAME
"""
import math
import pathlib
import re
import struct
import sys
import zlib

ROOT = pathlib.Path(__file__).resolve().parent.parent
ICON_PATH = ROOT / "app" / "pixelmoth.ico"
DESCRIPTION_PATH = ROOT / "ui" / "Unit1.dfm"

SIDE = 32
THEME_SIDES = (16, 24, 32, 48, 64, 128, 256)
SUPERSAMPLE = 4

OUTLINE = (32, 30, 44)
BULB = (168, 40, 92)
BULB_LIGHT = (226, 110, 150)
COLLAR = (70, 72, 84)
GLASS = (214, 236, 246)
LIQUID = (36, 150, 250)
LIQUID_LIGHT = (120, 200, 255)

# The eyedropper's axis, from the top of the bulb to the point of the tip.
AXIS_START = (27.0, 4.6)
AXIS_END = (9.2, 22.4)
# The drop hanging below the tip: centre and radius of its round part.
DROP_CENTRE = (5.4, 27.6)
DROP_RADIUS = 2.7
OUTLINE_WIDTH = 1.0


def half_width(t):
    """Half the eyedropper's width at position t along its axis (0 bulb top, 1 tip); 0 outside."""
    if t < 0.0 or t > 1.0:
        return 0.0
    if t < 0.13:  # the bulb's rounded top
        return 5.2 * math.sqrt(1.0 - ((0.13 - t) / 0.13) ** 2)
    if t < 0.34:  # bulb
        return 5.2
    if t < 0.42:  # collar
        return 5.6
    if t < 0.86:  # glass tube, narrowing
        return 3.0 - 1.0 * (t - 0.42) / 0.44
    return 2.0 * (1.0 - t) / 0.14  # tip narrowing to a point


def eyedropper_colour(t, d):
    """Colour of a point inside the eyedropper at axis position t and signed offset d."""
    if t < 0.34:
        return BULB_LIGHT if d > 1.8 and 0.06 < t < 0.30 else BULB
    if t < 0.42:
        return COLLAR
    if t < 0.60:
        return GLASS
    return LIQUID_LIGHT if d > 0.9 else LIQUID


def drop_colour(x, y):
    """Colour of a point inside the drop, or None: a circle drawn out to a point towards the tip."""
    cx, cy = DROP_CENTRE
    dx, dy = x - cx, y - cy
    along = (dx - dy) / math.sqrt(2.0)  # towards the upper right
    across = abs(dx + dy) / math.sqrt(2.0)
    point_length = DROP_RADIUS * 2.1
    inside = math.hypot(dx, dy) <= DROP_RADIUS or (
        0.0 <= along <= point_length and across <= DROP_RADIUS * (1.0 - along / point_length) ** 0.8)
    if not inside:
        return None
    return LIQUID_LIGHT if math.hypot(dx + 1.1, dy + 0.2) <= 1.0 else LIQUID


def shape_colour(x, y):
    """Colour of one point of the picture without its outline, or None where it is empty."""
    ax, ay = AXIS_START
    bx, by = AXIS_END
    length = math.hypot(bx - ax, by - ay)
    ux, uy = (bx - ax) / length, (by - ay) / length
    t = ((x - ax) * ux + (y - ay) * uy) / length
    d = (x - ax) * -uy + (y - ay) * ux  # positive on the upper left side, where the light comes from
    if abs(d) <= half_width(t):
        return eyedropper_colour(t, d)
    return drop_colour(x, y)


def outline_reach(side, n):
    """The outline's width in subsamples: one pixel at 32 x 32, relatively thinner on larger icons."""
    width = max(1.0, OUTLINE_WIDTH * math.sqrt(side / SIDE))
    return round(width * n)


def dilated_rows(covered, reach):
    """Rows of flags: true within `reach` subsamples (a disc) of a covered subsample.

    Each covered run of a row widens into the rows above and below by the disc's half-chord at
    that distance, so the work grows with the runs, not with the disc's area."""
    size = len(covered)
    chords = [math.isqrt(reach * reach - oy * oy) for oy in range(reach + 1)]
    near = [bytearray(size) for _ in range(size)]
    for y, row in enumerate(covered):
        x = 0
        while x < size:
            if not row[x]:
                x += 1
                continue
            start = x
            while x < size and row[x]:
                x += 1
            for oy in range(-reach, reach + 1):
                gy = y + oy
                if 0 <= gy < size:
                    left, right = max(0, start - chords[abs(oy)]), min(size, x + chords[abs(oy)])
                    near[gy][left:right] = b"\x01" * (right - left)
    return near


def render(side=SIDE):
    """side x side rows of (r, g, b, coverage 0..1): the shapes without outline drawn at this size
    from the same geometry, subsamples averaged, with a dark outline around the shapes."""
    n = SUPERSAMPLE
    fine = side * n
    scale = side / SIDE
    colours = [[shape_colour((fx + 0.5) / n / scale, (fy + 0.5) / n / scale) for fx in range(fine)]
               for fy in range(fine)]
    near = dilated_rows([[c is not None for c in row] for row in colours], outline_reach(side, n))

    def fine_colour(fx, fy):
        c = colours[fy][fx]
        if c is not None:
            return c
        return OUTLINE if near[fy][fx] else None

    rows = []
    for py in range(side):
        row = []
        for px in range(side):
            samples = [fine_colour(px * n + sx, py * n + sy) for sy in range(n) for sx in range(n)]
            covered = [c for c in samples if c is not None]
            if not covered:
                row.append((0, 0, 0, 0.0))
            else:
                mean = tuple(round(sum(c[i] for c in covered) / len(covered)) for i in range(3))
                row.append(mean + (len(covered) / (n * n),))
        rows.append(row)
    return rows


def palette():
    """The 6 x 6 x 6 colour cube and a ramp of 40 greys: 256 entries."""
    levels = [0, 51, 102, 153, 204, 255]
    colours = [(r, g, b) for r in levels for g in levels for b in levels]
    colours += [(round(i * 255 / 41),) * 3 for i in range(1, 41)]
    assert len(colours) == 256
    return colours


def nearest(colours, rgb):
    return min(range(len(colours)), key=lambda i: sum((a - b) ** 2 for a, b in zip(colours[i], rgb)))


def opaque(pixel):
    """The icon file's mask has no partial transparency: a pixel at least half covered is shown."""
    return pixel[3] * 2 >= 1


def png_file(rows):
    """The bytes of a PNG of the picture in true colour with its coverage as alpha."""
    side = len(rows)
    raw = b"".join(b"\0" + bytes(v for r, g, b, a in row for v in (r, g, b, round(a * 255))) for row in rows)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    header = struct.pack(">IIBBBBB", side, side, 8, 6, 0, 0, 0)  # 8 bits per channel, RGBA
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def icon_file(rows):
    """The bytes of a .ico with one 32 x 32 image of 8 bits per pixel."""
    colours = palette()
    indices = [[nearest(colours, p[:3]) if opaque(p) else 0 for p in row] for row in rows]
    header = struct.pack("<IiiHHIIiiII", 40, SIDE, SIDE * 2, 1, 8, 0, SIDE * SIDE + SIDE * 4, 0, 0, 256, 0)
    table = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in colours)
    pixels = b"".join(bytes(indices[y]) for y in reversed(range(SIDE)))  # bottom-up
    mask = b""
    for y in reversed(range(SIDE)):
        bits = 0
        for x in range(SIDE):
            if not opaque(rows[y][x]):
                bits |= 1 << (31 - x)  # set: transparent
        mask += struct.pack(">I", bits)
    image = header + table + pixels + mask
    directory = struct.pack("<HHH", 0, 1, 1) + struct.pack("<BBBBHHII", SIDE, SIDE, 0, 0, 1, 8, len(image), 22)
    return directory + image


def with_icon_data(description, data):
    """Form1's description with Icon.Data holding `data`, placed where the form's writer puts it."""
    lines = [data[i:i + 32].hex().upper() for i in range(0, len(data), 32)]
    block = "  Icon.Data = {\n" + "\n".join("    " + line for line in lines) + "}\n"
    without = re.sub(r"  Icon\.Data = \{[^}]*\}\n", "", description)
    marker = "  OldCreateOrder ="
    if marker not in without:
        sys.exit(f"{DESCRIPTION_PATH}: no OldCreateOrder line to put Icon.Data before")
    return without.replace(marker, block + marker, 1)


def write_theme_icons(output_dir, name):
    for side in THEME_SIDES:
        path = pathlib.Path(output_dir) / f"{side}x{side}" / "apps" / f"{name}.png"
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_bytes(png_file(render(side)))


def main():
    if sys.argv[1:2] == ["--hicolor"]:
        if len(sys.argv) != 4:
            sys.exit(__doc__)
        write_theme_icons(sys.argv[2], sys.argv[3])
        return
    check = "--check" in sys.argv[1:]
    data = icon_file(render())
    description = with_icon_data(DESCRIPTION_PATH.read_text(), data)
    if check:
        stale = [p for p, want in ((ICON_PATH, data), (DESCRIPTION_PATH, description.encode()))
                 if not p.exists() or p.read_bytes() != want]
        for p in stale:
            print(f"{p.relative_to(ROOT)} differs from what tools/draw_icon.py draws", file=sys.stderr)
        sys.exit(1 if stale else 0)
    ICON_PATH.write_bytes(data)
    DESCRIPTION_PATH.write_text(description)
    print(f"wrote {ICON_PATH.relative_to(ROOT)} ({len(data)} bytes) and its Icon.Data in {DESCRIPTION_PATH.relative_to(ROOT)}")


if __name__ == "__main__":
    main()
