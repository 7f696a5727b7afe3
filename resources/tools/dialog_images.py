#!/usr/bin/env python3
"""Draws the popup menu's eight 16x16 images and the reset buttons' picture
and writes them as 16-colour BMP files beside this folder:

  menu_images.bmp   128x16, images 0..7 left to right, fuchsia = transparent
  reset_button.bmp  32x16, the picture and its greyed variant, olive = transparent

Run it again after changing a drawing: python3 resources/tools/dialog_images.py
"""

import math
import os
import sys

from imagefile import (BLACK, BLUE, FUCHSIA, GRAY, LIME, MAROON, NAVY, OLIVE, RED, SILVER, WHITE, YELLOW,
                       write_bmp)

SIZE = 16


class Image:
    def __init__(self, background):
        self.bg = background
        self.px = [[background] * SIZE for _ in range(SIZE)]

    def set(self, x, y, c):
        if 0 <= x < SIZE and 0 <= y < SIZE:
            self.px[y][x] = c

    def get(self, x, y):
        return self.px[y][x] if 0 <= x < SIZE and 0 <= y < SIZE else self.bg

    def disc(self, cx, cy, r, c):
        for y in range(SIZE):
            for x in range(SIZE):
                if math.hypot(x + 0.5 - cx, y + 0.5 - cy) <= r:
                    self.set(x, y, c)

    def line(self, x0, y0, x1, y1, c):
        steps = max(abs(x1 - x0), abs(y1 - y0))
        for i in range(steps + 1):
            t = i / steps if steps else 0
            self.set(round(x0 + (x1 - x0) * t), round(y0 + (y1 - y0) * t), c)

    def art(self, x0, y0, rows, colours):
        for dy, row in enumerate(rows):
            for dx, ch in enumerate(row):
                if ch in colours:
                    self.set(x0 + dx, y0 + dy, colours[ch])

    def outline(self, shape_colours, edge):
        """Paints edge over every shape pixel that touches the background."""
        marks = []
        for y in range(SIZE):
            for x in range(SIZE):
                if self.px[y][x] in shape_colours:
                    for nx, ny in ((x - 1, y), (x + 1, y), (x, y - 1), (x, y + 1)):
                        if self.get(nx, ny) == self.bg:
                            marks.append((x, y))
                            break
        for x, y in marks:
            self.set(x, y, edge)


def exit_image():
    im = Image(FUCHSIA)
    im.disc(8, 8, 7.2, RED)
    im.outline({RED}, MAROON)
    for d in range(7):
        for t in (0, 1):
            im.set(4 + d + t, 4 + d, WHITE)
            im.set(11 - d - t, 4 + d, WHITE)
    return im


def colour_image():
    im = Image(FUCHSIA)
    for (x0, y0, c) in ((1, 1, RED), (9, 1, LIME), (1, 9, BLUE), (9, 9, YELLOW)):
        for y in range(y0, y0 + 6):
            for x in range(x0, x0 + 6):
                edge = x in (x0, x0 + 5) or y in (y0, y0 + 5)
                im.set(x, y, BLACK if edge else c)
    return im


def help_image():
    im = Image(FUCHSIA)
    im.disc(8, 8, 7.2, BLUE)
    im.outline({BLUE}, NAVY)
    im.art(5, 3, [
        ".wwww.",
        "ww..ww",
        "....ww",
        "...ww.",
        "..ww..",
        "..ww..",
        "......",
        "..ww..",
        "..ww..",
    ], {"w": WHITE})
    return im


def settings_image():
    im = Image(FUCHSIA)
    im.disc(8, 8, 5.6, SILVER)
    teeth = [(6, 0, 4, 3), (6, 13, 4, 3), (0, 6, 3, 4), (13, 6, 3, 4),
             (2, 2, 3, 3), (11, 2, 3, 3), (2, 11, 3, 3), (11, 11, 3, 3)]
    for (x0, y0, w, h) in teeth:
        for y in range(y0, y0 + h):
            for x in range(x0, x0 + w):
                im.set(x, y, SILVER)
    im.disc(8, 8, 2.2, FUCHSIA)
    im.outline({SILVER}, GRAY)
    # light from the upper left
    for y in range(SIZE):
        for x in range(SIZE):
            if im.px[y][x] == SILVER and x + y <= 11:
                im.set(x, y, WHITE)
    return im


def clock_hands(im):
    im.line(8, 8, 8, 3, BLACK)      # minute hand at 12
    im.line(8, 8, 11, 8, BLACK)     # hour hand at 3
    im.set(7, 7, BLACK)
    im.set(7, 8, BLACK)
    im.set(8, 7, BLACK)


def opaque_image():
    im = Image(FUCHSIA)
    im.disc(8, 8, 7.2, WHITE)
    im.outline({WHITE}, BLACK)
    for (x, y) in ((8, 1), (14, 8), (8, 14), (1, 8)):
        im.set(x, y, GRAY)
    clock_hands(im)
    return im


def transparent_image():
    im = Image(FUCHSIA)
    # no dial: only the twelve hour marks and the hands stand free
    for k in range(12):
        a = math.radians(90 - 30 * k)
        x = math.floor(8 + 6.4 * math.cos(a))
        y = math.floor(8 - 6.4 * math.sin(a))
        im.set(x, y, BLACK if k % 3 == 0 else GRAY)
    clock_hands(im)
    return im


def eye_open_image():
    im = Image(FUCHSIA)
    im.art(0, 3, [
        "......kkkkk.....",
        "....kkwwwwwkk...",
        "..kkwwwbbbwwwkk.",
        ".kwwwwbbbbbwwwwk",
        "kwwwwbbkkkbbwwwk",
        ".kwwwbbkkkbbwwk.",
        "..kwwwbbbbbwwk..",
        "...kkwwbbbwwkk..",
        ".....kkkkkkk....",
    ], {"k": BLACK, "w": WHITE, "b": BLUE})
    im.set(7, 7, WHITE)  # a glint in the pupil
    return im


def eye_closed_image():
    im = Image(FUCHSIA)
    im.art(0, 5, [
        "k..............k",
        ".k............k.",
        "..kk........kk..",
        "....kkkkkkkk....",
        "...k..k..k..k...",
        "..k...k..k...k..",
    ], {"k": BLACK})
    return im


def reset_images():
    """The reset picture (red circular arrow around "!") and its greyed twin."""
    im = Image(OLIVE)
    im.art(0, 0, [
        "................",
        ".....rrrrrr.....",
        "...rrrrrrrrrr...",
        "..rrr......rrr..",
        "..rr...kk.rrrrrr",
        ".rr....kk..rrrr.",
        ".rr....kk...rr..",
        ".rr....kk.......",
        ".rr....kk.......",
        ".rr.............",
        ".rr....kk....rr.",
        "..rr...kk...rr..",
        "..rrr......rrr..",
        "...rrrrrrrrrr...",
        ".....rrrrrr.....",
        "................",
    ], {"r": RED, "k": BLACK})
    normal = im.px
    grey = [[OLIVE] * SIZE for _ in range(SIZE)]
    # the usual disabled look: the shape in grey with a white shadow below right
    for y in range(SIZE - 1):
        for x in range(SIZE - 1):
            if normal[y][x] != OLIVE:
                grey[y + 1][x + 1] = WHITE
    for y in range(SIZE):
        for x in range(SIZE):
            if normal[y][x] != OLIVE:
                grey[y][x] = GRAY
    return normal, grey


def main():
    out = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    menu = [exit_image(), colour_image(), help_image(), settings_image(),
            opaque_image(), transparent_image(), eye_open_image(), eye_closed_image()]
    strip = [sum((m.px[y] for m in menu), []) for y in range(SIZE)]
    write_bmp(os.path.join(out, "menu_images.bmp"), strip)
    normal, grey = reset_images()
    write_bmp(os.path.join(out, "reset_button.bmp"), [normal[y] + grey[y] for y in range(SIZE)])
    return 0


if __name__ == "__main__":
    sys.exit(main())
