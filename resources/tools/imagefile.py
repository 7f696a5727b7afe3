"""Writes palette images as Windows BMP and ICO files, without any imaging
library. Pictures are lists of rows (top to bottom) of palette indices; in
an icon, None marks a transparent pixel.

    from imagefile import PALETTE, write_bmp, write_ico

True-colour icon images are rows of (r, g, b, a) tuples; write_ico takes a
mix of both kinds.
"""

import struct
import zlib

# The 16 colours of the classic Windows palette, in its usual order.
PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
(BLACK, MAROON, GREEN, OLIVE, NAVY, PURPLE, TEAL, SILVER,
 GRAY, RED, LIME, YELLOW, BLUE, FUCHSIA, AQUA, WHITE) = range(16)


def _pack_rows(pixels, bpp):
    """Bottom-up rows of bpp-bit indices, each padded to 4 bytes."""
    width = len(pixels[0])
    row_bytes = (width * bpp + 31) // 32 * 4
    per_byte = 8 // bpp
    data = bytearray()
    for row in reversed(pixels):
        line = bytearray(row_bytes)
        for x, idx in enumerate(row):
            shift = (per_byte - 1 - x % per_byte) * bpp
            line[x // per_byte] |= (idx & ((1 << bpp) - 1)) << shift
        data += line
    return bytes(data)


def _palette_bytes(palette, count):
    entries = list(palette) + [(0, 0, 0)] * (count - len(palette))
    return b"".join(struct.pack("<BBBB", b, g, r, 0) for (r, g, b) in entries[:count])


def _info_header(width, height, bpp, image_size, colours):
    return struct.pack("<IiiHHIIiiII", 40, width, height, 1, bpp, 0, image_size, 3780, 3780, colours, colours)


def bmp_bytes(pixels, palette=PALETTE, bpp=4):
    """A BI_RGB palette BMP (1, 4 or 8 bits a pixel) as bytes."""
    height, width = len(pixels), len(pixels[0])
    colours = 1 << bpp
    data = _pack_rows(pixels, bpp)
    pal = _palette_bytes(palette, colours)
    offset = 14 + 40 + len(pal)
    header = struct.pack("<2sIHHI", b"BM", offset + len(data), 0, 0, offset)
    return header + _info_header(width, height, bpp, len(data), colours) + pal + data


def write_bmp(path, pixels, palette=PALETTE, bpp=4):
    with open(path, "wb") as f:
        f.write(bmp_bytes(pixels, palette, bpp))


def _ico_4bpp_image(pixels, palette):
    height, width = len(pixels), len(pixels[0])
    colour = [[0 if p is None else p for p in row] for row in pixels]
    mask = [[1 if p is None else 0 for p in row] for row in pixels]
    xor = _pack_rows(colour, 4)
    and_mask = _pack_rows(mask, 1)
    blob = (_info_header(width, height * 2, 4, len(xor) + len(and_mask), 16)
            + _palette_bytes(palette, 16) + xor + and_mask)
    return (width, height, 16, 4), blob


def _ico_32bpp_image(rgba):
    """A 32-bit image with alpha, and the 1-bit mask older systems draw with."""
    height, width = len(rgba), len(rgba[0])
    xor = b"".join(struct.pack("<BBBB", b, g, r, a) for row in reversed(rgba) for (r, g, b, a) in row)
    and_mask = _pack_rows([[1 if a == 0 else 0 for (_, _, _, a) in row] for row in rgba], 1)
    blob = _info_header(width, height * 2, 32, len(xor) + len(and_mask), 0) + xor + and_mask
    return (width, height, 0, 32), blob


def png_bytes(rgba):
    """A true-colour PNG with alpha, as icons of 256 pixels hold it."""
    height, width = len(rgba), len(rgba[0])
    raw = b"".join(b"\0" + bytes(c for px in row for c in px) for row in rgba)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def ico_bytes(images, palette=PALETTE):
    """An icon file. Each entry of images is a 16-colour picture (rows of
    palette indices), or ("rgba", rows) for a 32-bit one, or ("png", rows)
    for one stored as PNG."""
    parts = []
    for image in images:
        if isinstance(image, tuple) and image[0] == "rgba":
            parts.append(_ico_32bpp_image(image[1]))
        elif isinstance(image, tuple) and image[0] == "png":
            rows = image[1]
            parts.append(((len(rows[0]), len(rows), 0, 32), png_bytes(rows)))
        else:
            parts.append(_ico_4bpp_image(image, palette))
    out = bytearray(struct.pack("<HHH", 0, 1, len(parts)))
    offset = 6 + 16 * len(parts)
    for (width, height, colours, bpp), blob in parts:
        out += struct.pack("<BBBBHHII", width % 256, height % 256, colours, 0, 1, bpp, len(blob), offset)
        offset += len(blob)
    for _, blob in parts:
        out += blob
    return bytes(out)


def write_ico(path, images, palette=PALETTE):
    with open(path, "wb") as f:
        f.write(ico_bytes(images, palette))


write_ico_4bpp = write_ico
