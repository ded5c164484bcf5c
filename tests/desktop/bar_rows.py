#!/usr/bin/env python3
"""The usage bar of C: in a screenshot of the gadget drawn at an integer scale:

  bar_rows.py SHOT.ppm FRAME_RRGGBB SCALE

The bar lies at 246,7 (150 x 13 design pixels). Between the type icon and the size text, each
column must show the frame in the top and bottom SCALE rows and, inside, a colour that darkens
from one row of device pixels to the next: the gradient is drawn per device pixel, not per
design pixel blown up. Prints what it found; exit 1 if the bar is not so.
"""
import sys

from pixels import read_ppm, colour_at


def main():
    path, frame_hex, scale = sys.argv[1], sys.argv[2], int(sys.argv[3])
    frame = bytes.fromhex(frame_hex)
    width, height, pixels = read_ppm(path)
    top, bottom = 7 * scale, 20 * scale - 1
    for x in range(270 * scale, 300 * scale):
        column = [colour_at(pixels, width, x, y) for y in range(top, bottom + 1)]
        edges = column[:scale] + column[-scale:]
        if any(c != frame for c in edges):
            print(f'column {x}: frame rows {[c.hex() for c in edges]}, expected {frame_hex}')
            return 1
        inner = column[scale:-scale]
        for y in range(1, len(inner)):
            if inner[y] == inner[y - 1] or sum(inner[y]) > sum(inner[y - 1]):
                print(f'column {x}: rows {top + scale + y - 1} and {top + scale + y} are '
                      f'{inner[y - 1].hex()} and {inner[y].hex()}: not darkening per device row')
                return 1
    print(f'frame {scale} px thick, {len(inner)} gradient rows, each darker than the one above')
    return 0


if __name__ == '__main__':
    sys.exit(main())
