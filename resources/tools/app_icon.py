#!/usr/bin/env python3
"""Draws the program's icon, a small clock face at ten past ten, 32x32 in 16
colours, and writes resources/Vesperdial.ico.

Run it again after changing the drawing: python3 resources/tools/app_icon.py
"""

import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from imagefile import BLACK, GRAY, NAVY, RED, SILVER, WHITE, write_ico_4bpp  # noqa: E402

SIZE = 32
CENTRE = (SIZE - 1) / 2.0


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


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = os.path.join(os.path.dirname(here), "Vesperdial.ico")
    write_ico_4bpp(out, [draw()])
    print(out)


if __name__ == "__main__":
    main()
