#!/usr/bin/env python3
"""Does a window's X shape hold exactly its painted pixels?

  shape_match.py SHAPE.pbm SHAPED.ppm UNSHAPED.ppm RRGGBB

SHAPE.pbm is the window's bounding shape (shape_dump), SHAPED.ppm a screenshot of the window
with that shape, UNSHAPED.ppm one after the shape was taken away, so that it shows every pixel
the window paints, the key colour RRGGBB included. Passes (exit 0) when the shape is the set
of pixels the unshaped window paints in another colour than the key, and the shaped window
shows those same pixels; else prints the first pixels that differ and exits 1.
"""
import sys

from pixels import read_ppm


def read_pbm(path):
    fields = open(path).read().split()
    assert fields[0] == 'P1', 'not a plain PBM file'
    width, height = int(fields[1]), int(fields[2])
    bits = ''.join(fields[3:])
    assert len(bits) == width * height, 'short PBM file'
    return width, height, bits


def main():
    shape_path, shaped_path, unshaped_path, hexcolour = sys.argv[1:5]
    key = bytes.fromhex(hexcolour)
    width, height, inside = read_pbm(shape_path)
    sizes = {(width, height)}
    w1, h1, shaped = read_ppm(shaped_path)
    w2, h2, unshaped = read_ppm(unshaped_path)
    sizes |= {(w1, h1), (w2, h2)}
    if len(sizes) != 1:
        print(f'sizes differ: shape, screenshots {sorted(sizes)}')
        return 1

    too_much, too_little, changed = [], [], []
    shape_pixels = 0
    for y in range(height):
        for x in range(width):
            i = y * width + x
            painted = unshaped[i * 3:i * 3 + 3] != key
            if inside[i] == '1':
                shape_pixels += 1
                if not painted:
                    too_much.append((x, y))
                elif shaped[i * 3:i * 3 + 3] != unshaped[i * 3:i * 3 + 3]:
                    changed.append((x, y))
            elif painted:
                too_little.append((x, y))

    print(f'{shape_pixels} pixels in the shape, {width}x{height}')
    ok = True
    for what, pixels in (('key-coloured pixels inside the shape', too_much),
                         ('painted pixels outside the shape', too_little),
                         ('shape pixels that differ between the two screenshots', changed)):
        if pixels:
            ok = False
            print(f'{len(pixels)} {what}, first {pixels[:8]}')
    return 0 if ok and shape_pixels > 0 else 1


if __name__ == '__main__':
    sys.exit(main())
