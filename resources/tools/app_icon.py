#!/usr/bin/env python3
"""Draws the program's icon, a small clock face at ten past ten, and writes
resources/Vesperdial.ico: the face in 32-bit colour with smoothed edges at
every size Windows asks for at the common display scales (16, 20, 24, 32,
40, 48 and 64 pixels, and 256 stored as PNG); and resources/info_picture.ico:
the 32x32 picture in 16 colours that the information window shows.

Run it again after changing the drawing: python3 resources/tools/app_icon.py
"""

import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from imagefile import BLACK, GRAY, NAVY, PALETTE, RED, SILVER, WHITE, write_ico  # noqa: E402

SIZE = 32
CENTRE = (SIZE - 1) / 2.0
TRUE_COLOUR_SIZES = (16, 20, 24, 32, 40, 48, 64)
PNG_SIZE = 256


def segment_distance(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - (ax + t * dx), py - (ay + t * dy))


def hand_end(minutes, length):
    angle = math.radians(minutes * 6.0)
    return CENTRE + math.sin(angle) * length, CENTRE - math.cos(angle) * length


def draw():
    pixels = [[None] * SIZE for _ in range(SIZE)]
    hour = hand_end(50.8, 7.5)     # ten o'clock, ten minutes on
    minute = hand_end(10.0, 11.0)
    second = hand_end(38.0, 12.0)
    for y in range(SIZE):
        for x in range(SIZE):
            r = math.hypot(x - CENTRE, y - CENTRE)
            if r > 15.6:
                continue
            if r > 14.2:
                colour = NAVY
            elif r > 13.4:
                colour = GRAY if (x + y) < SIZE - 1 else SILVER  # a little depth
            else:
                colour = WHITE
                angle = math.degrees(math.atan2(x - CENTRE, CENTRE - y)) % 360
                nearest = round(angle / 30.0) * 30.0
                off = abs(angle - nearest) * math.pi / 180 * r
                if 10.0 <= r <= 13.0 and off < 0.7:
                    colour = BLACK
                elif nearest % 90 == 0 and 8.8 <= r <= 13.0 and off < 1.0:
                    colour = BLACK
            if r <= 13.4:
                if segment_distance(x, y, CENTRE, CENTRE, *hour) < 1.1:
                    colour = BLACK
                if segment_distance(x, y, CENTRE, CENTRE, *minute) < 0.8:
                    colour = BLACK
                if segment_distance(x, y, CENTRE, CENTRE, *second) < 0.5:
                    colour = RED
                if r < 1.6:
                    colour = RED
            pixels[y][x] = colour
    return pixels


def face_colour(dx, dy, thin, small):
    """The face's colour at a point dx, dy from its middle, in units of the
    32-pixel picture; thin is the narrowest line half-width, in the same
    units, that still shows at the size being drawn. Small pictures keep
    a ring of at least one pixel and only the four quarter marks. None
    outside the face."""
    r = math.hypot(dx, dy)
    if r > 15.6:
        return None
    if r > min(14.2, 15.6 - 2 * thin):
        return NAVY
    if r > 13.4:
        return GRAY if dx + dy < 0 else SILVER
    colour = WHITE
    angle = math.degrees(math.atan2(dx, -dy)) % 360
    nearest = round(angle / 30.0) * 30.0
    off = abs(angle - nearest) * math.pi / 180 * r
    if 10.0 <= r <= 13.0 and off < max(0.7, thin) and not small:
        colour = BLACK
    elif nearest % 90 == 0 and 8.8 <= r <= 13.0 and off < 1.0:
        colour = BLACK
    hour = hand_end(50.8, 7.5)
    minute = hand_end(10.0, 11.0)
    second = hand_end(38.0, 12.0)
    x, y = dx + CENTRE, dy + CENTRE
    if segment_distance(x, y, CENTRE, CENTRE, *hour) < max(1.1, thin):
        colour = BLACK
    if segment_distance(x, y, CENTRE, CENTRE, *minute) < max(0.8, thin):
        colour = BLACK
    if segment_distance(x, y, CENTRE, CENTRE, *second) < max(0.5, thin):
        colour = RED
    if r < 1.6:
        colour = RED
    return colour


def draw_true_colour(size):
    """The face at size pixels as (r, g, b, a) rows. Below 32 pixels each
    pixel is sampled once, for crisp lines; above, it is the average of a
    grid of samples, for smooth ones."""
    unit = size / float(SIZE)
    small = size < SIZE
    grid = 1 if small else 3 if size > 64 else 4
    thin = 0.5 / unit  # half a pixel of the size drawn
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            r = g = b = a = 0
            for sy in range(grid):
                for sx in range(grid):
                    px = (x + (sx + 0.5) / grid) / unit - SIZE / 2.0
                    py = (y + (sy + 0.5) / grid) / unit - SIZE / 2.0
                    colour = face_colour(px, py, thin, small)
                    if colour is None:
                        continue
                    cr, cg, cb = PALETTE[colour]
                    r, g, b, a = r + cr, g + cg, b + cb, a + 1
            if a == 0:
                row.append((0, 0, 0, 0))
            else:
                row.append((round(r / a), round(g / a), round(b / a), round(255 * a / (grid * grid))))
        rows.append(row)
    return rows


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    resources = os.path.dirname(here)
    out = os.path.join(resources, "Vesperdial.ico")
    # Only 32-bit images: the class icon at 100 % and the tray at 200 % take
    # the 32x32 one, which must not be the 16-colour picture.
    images = [("rgba", draw_true_colour(n)) for n in TRUE_COLOUR_SIZES]
    images.append(("png", draw_true_colour(PNG_SIZE)))
    write_ico(out, images)
    print(out)
    picture = os.path.join(resources, "info_picture.ico")
    write_ico(picture, [draw()])
    print(picture)


if __name__ == "__main__":
    main()
