"""Pixel questions about a screenshot of the clock (see window_lib.sh).

    window_face.py RAW WIDTH HEIGHT LEFT TOP QUESTION ARGS...

RAW holds 8-bit RGB pixels; (LEFT, TOP) is the clock window's corner, image
pixel (x, y) lies at screen (LEFT + 3 + x, TOP + 3 + y). Exits 0 when the
answer is yes; prints what it found.

Questions (colours as RRGGBB):
  colour-near X Y R COLOUR      some pixel within R of image (X, Y) has COLOUR
  colour-at X Y COLOUR          image pixel (X, Y) has COLOUR
  none-of COLOUR X0 Y0 X1 Y1    no pixel of COLOUR in the image box (right and
                                bottom exclusive; the window is -3 -3 122 122)
  count-at-least N COLOUR X0 Y0 X1 Y1
  count COLOUR X0 Y0 X1 Y1      print how many pixels of COLOUR the box holds
  disc-pixel COLOUR SIZE X0 Y0 X1 Y1
                                print an image pixel inside the disc and the
                                image box, nearest the box's centre, at the
                                middle of a SIZE x SIZE block all of COLOUR
"""

import sys


def main():
    raw, width, height, left, top = sys.argv[1], *map(int, sys.argv[2:6])
    question, args = sys.argv[6], sys.argv[7:]
    data = open(raw, "rb").read()

    def screen(sx, sy):
        if not (0 <= sx < width and 0 <= sy < height):
            return None
        i = (sy * width + sx) * 3
        return "%02X%02X%02X" % (data[i], data[i + 1], data[i + 2])

    def image(x, y):
        return screen(left + 3 + x, top + 3 + y)

    def box(x0, y0, x1, y1):
        return [image(x, y) for y in range(y0, y1) for x in range(x0, x1)]

    if question == "colour-near":
        x, y, r, colour = int(args[0]), int(args[1]), int(args[2]), args[3].upper()
        seen = {image(x + dx, y + dy) for dx in range(-r, r + 1) for dy in range(-r, r + 1)}
        print("near (%d,%d): %s" % (x, y, " ".join(sorted(c for c in seen if c))))
        return colour in seen
    if question == "colour-at":
        x, y, colour = int(args[0]), int(args[1]), args[2].upper()
        print("at (%d,%d): %s" % (x, y, image(x, y)))
        return image(x, y) == colour
    if question == "none-of":
        colour = args[0].upper()
        n = box(*map(int, args[1:5])).count(colour)
        print("%d pixels of %s" % (n, colour))
        return n == 0
    if question == "count-at-least":
        need, colour = int(args[0]), args[1].upper()
        n = box(*map(int, args[2:6])).count(colour)
        print("%d pixels of %s (need %d)" % (n, colour, need))
        return n >= need
    if question == "count":
        colour = args[0].upper()
        print(box(*map(int, args[1:5])).count(colour))
        return True
    if question == "disc-pixel":
        colour, size = args[0].upper(), int(args[1])
        x0, y0, x1, y1 = map(int, args[2:6])
        lo, hi = -((size - 1) // 2), size // 2
        cx, cy = (x0 + x1) // 2, (y0 + y1) // 2
        for r in range(0, 104):
            for y in range(cy - r, cy + r + 1):
                for x in range(cx - r, cx + r + 1):
                    if max(abs(x - cx), abs(y - cy)) != r or not (x0 <= x < x1 and y0 <= y < y1):
                        continue
                    if (x - 51.5) ** 2 + (y - 51.5) ** 2 > 44 ** 2:
                        continue
                    block = range(lo, hi + 1)
                    if all(image(x + dx, y + dy) == colour for dx in block for dy in block):
                        print("%d %d" % (x, y))
                        return True
        return False
    print("unknown question " + question)
    return False


if __name__ == "__main__":
    sys.exit(0 if main() else 1)
