#!/usr/bin/env python3
"""Pixel questions about a binary PPM (P6) screenshot, for the desktop checks.

  pixels.py count FILE RRGGBB          how many pixels have this colour
  pixels.py run FILE RRGGBB            the longest horizontal run of this colour: a row's
                                       frame, not the letters drawn in the same colour
  pixels.py find FILE RRGGBB MARGIN    x y of a pixel of this colour whose square of
                                       2*MARGIN+1 is all this colour (exit 1 if none)
  pixels.py find-not FILE RRGGBB MARGIN  the same for a pixel with no such colour around it
  pixels.py lines FILE RRGGBB MARGIN   how many lines of text lie on a background of this
                                       colour: bands of rows with other pixels, leaving out
                                       a frame MARGIN pixels wide
"""
import sys


def read_ppm(path):
    data = open(path, 'rb').read()
    fields, pos = [], 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        if data[pos:pos + 1] == b'#':
            pos = data.index(b'\n', pos) + 1
            continue
        end = pos
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[pos:end])
        pos = end
    assert fields[0] == b'P6' and fields[3] == b'255', 'not an 8-bit P6 file'
    width, height = int(fields[1]), int(fields[2])
    return width, height, data[pos + 1:pos + 1 + width * height * 3]


def colour_at(pixels, width, x, y):
    i = (y * width + x) * 3
    return pixels[i:i + 3]


def find(path, colour, margin, want):
    width, height, pixels = read_ppm(path)
    # Scan from the middle outwards in rows, so that the point is well inside the picture.
    for y in range(margin, height - margin):
        for x in range(margin, width - margin):
            ok = True
            for dy in range(-margin, margin + 1):
                row = (y + dy) * width
                for dx in range(-margin, margin + 1):
                    i = (row + x + dx) * 3
                    if (pixels[i:i + 3] == colour) != want:
                        ok = False
                        break
                if not ok:
                    break
            if ok:
                return x, y
    return None


def longest_run(path, colour):
    width, height, pixels = read_ppm(path)
    longest = 0
    for y in range(height):
        run = 0
        for x in range(width):
            i = (y * width + x) * 3
            run = run + 1 if pixels[i:i + 3] == colour else 0
            longest = max(longest, run)
    return longest


def text_lines(path, background, margin):
    width, height, pixels = read_ppm(path)
    lines, in_line = 0, False
    for y in range(margin, height - margin):
        row = pixels[(y * width + margin) * 3:(y * width + width - margin) * 3]
        inked = any(row[i:i + 3] != background for i in range(0, len(row), 3))
        if inked and not in_line:
            lines += 1
        in_line = inked
    return lines


def main():
    command, path, hexcolour = sys.argv[1:4]
    colour = bytes.fromhex(hexcolour)
    if command == 'count':
        width, height, pixels = read_ppm(path)
        print(sum(1 for i in range(0, len(pixels), 3) if pixels[i:i + 3] == colour))
        return 0
    if command == 'run':
        print(longest_run(path, colour))
        return 0
    margin = int(sys.argv[4])
    if command == 'lines':
        print(text_lines(path, colour, margin))
        return 0
    found = find(path, colour, margin, command == 'find')
    if not found:
        return 1
    print(*found)
    return 0


if __name__ == '__main__':
    sys.exit(main())
