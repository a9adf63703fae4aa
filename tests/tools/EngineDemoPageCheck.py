#!/usr/bin/env python3
"""engine-demo --page --screenshot, under an X display: the interface page
of the large layout fills the 1434 x 990 window from its top-left corner to
its bottom-right one, and the scene lies in the page's board rectangle
(395, 14, 1024 x 768), its green strip exactly where the scene puts it.
A page that never paints (its script never lets it load) fails the run,
saying so, and leaves no picture.

Usage: EngineDemoPageCheck.py ENGINE_DEMO ROOT SCREENSHOT
"""
import os
import struct
import subprocess
import sys
import tempfile
import zlib


def read_png(path):
    """(width, height, pixel(x, y) -> (r, g, b)) of an 8-bit RGB or RGBA PNG."""
    with open(path, 'rb') as f:
        data = f.read()
    if data[:8] != b'\x89PNG\r\n\x1a\n':
        raise ValueError(f'{path} is no PNG')
    position, compressed = 8, b''
    width = height = channels = 0
    while position < len(data):
        (length,) = struct.unpack('>I', data[position:position + 4])
        kind = data[position + 4:position + 8]
        body = data[position + 8:position + 8 + length]
        position += 12 + length
        if kind == b'IHDR':
            width, height, depth, colour, _, _, interlace = struct.unpack('>IIBBBBB', body)
            if depth != 8 or colour not in (2, 6) or interlace:
                raise ValueError(f'{path}: not 8-bit RGB(A) without interlace')
            channels = 3 if colour == 2 else 4
        elif kind == b'IDAT':
            compressed += body
    raw = zlib.decompress(compressed)
    stride = width * channels
    rows, above, at = [], bytearray(stride), 0
    for _ in range(height):
        kind, row = raw[at], bytearray(raw[at + 1:at + 1 + stride])
        at += 1 + stride
        for x in range(stride):
            left = row[x - channels] if x >= channels else 0
            up = above[x]
            corner = above[x - channels] if x >= channels else 0
            if kind == 1:
                predicted = left
            elif kind == 2:
                predicted = up
            elif kind == 3:
                predicted = (left + up) // 2
            elif kind == 4:
                guess = left + up - corner
                near = [abs(guess - left), abs(guess - up), abs(guess - corner)]
                predicted = (left, up, corner)[near.index(min(near))]
            else:
                predicted = 0
            row[x] = (row[x] + predicted) & 255
        rows.append(row)
        above = row
    return width, height, lambda x, y: tuple(rows[y][x * channels:x * channels + 3])


def near(colour, want, tolerance=6):
    return all(abs(a - b) <= tolerance for a, b in zip(colour, want))


PAGE_FRAME = (28, 32, 44)  # the page's rim
LOGIN_PANEL = (50, 45, 37)  # the login form, left of the board
BOARD_GREEN = (80, 110, 70)  # the scene's strip, (20, 60) points of the board, 472 x 150


# The program's default bound for the page's paint (--page-seconds), which
# the run below takes as the docs' command does, for a machine with every
# core busy; the test's timeout (ctest's, 400 s) holds it.
PAGE_SECONDS = 300


def never_painted(program, root):
    """The failures of a run whose page never loads: it must fail, say why and write nothing."""
    with tempfile.TemporaryDirectory() as work:
        os.symlink(os.path.join(os.path.abspath(root), 'data'), os.path.join(work, 'data'))
        os.mkdir(os.path.join(work, 'html'))
        with open(os.path.join(work, 'html', 'GameLayoutLarge.html'), 'w') as f:
            f.write('<!DOCTYPE html><html><body><script>for (;;) {}</script></body></html>\n')
        shot = os.path.join(work, 'never.png')
        run = subprocess.run([program, '--root', work, '--page', '--page-seconds', '3',
                              '--screenshot', shot], capture_output=True, text=True, timeout=40)
        failures = []
        if run.returncode == 0 or 'the page never painted in 3 s' not in run.stderr:
            failures.append(f'a page that never loads: exit {run.returncode}\n{run.stdout}{run.stderr}')
        if os.path.exists(shot):
            failures.append('a page that never loads: a picture was written')
        return failures


def main():
    program, root, screenshot = sys.argv[1:4]
    failures = never_painted(program, root)
    for failure in failures:
        print(f'FAILED: {failure}')
    run = subprocess.run([program, '--root', root, '--page', '--screenshot', screenshot],
                         capture_output=True, text=True, timeout=PAGE_SECONDS + 30)
    if run.returncode != 0:
        print(run.stdout, run.stderr)
        print(f'engine-demo exited {run.returncode}')
        return 1
    width, height, pixel = read_png(screenshot)
    # The strip in window pixels: the board's left + 40, bottom - 120 - 300.
    left, right, top, bottom = 395 + 40, 395 + 1024 - 40, 14 + 768 - 120 - 300, 14 + 768 - 120
    checks = [
        ('the page is the window\'s size', (width, height) == (1434, 990), (width, height)),
        ('the page\'s top-left rim', near(pixel(3, 3), PAGE_FRAME), pixel(3, 3)),
        ('the page\'s bottom-right rim', near(pixel(1430, 986), PAGE_FRAME), pixel(1430, 986)),
        ('the login form\'s left margin', near(pixel(21, 100), LOGIN_PANEL), pixel(21, 100)),
    ]
    for x, y, inside in [(left + 2, top + 2, True), (right - 3, bottom - 3, True),
                         (left - 4, top + 100, False), (right + 3, top + 100, False),
                         (left + 100, top - 4, False), (left + 100, bottom + 3, False)]:
        colour = pixel(x, y)
        what = 'in' if inside else 'beside'
        checks.append((f'{what} the scene\'s strip at ({x}, {y})',
                       near(colour, BOARD_GREEN) == inside, colour))
    failed = [c for c in checks if not c[1]]
    for name, _, seen in failed:
        print(f'FAILED: {name}: {seen}')
    print(f'{len(checks) - len(failed)} of {len(checks)} checks of {screenshot} hold')
    return 1 if failed or failures else 0


if __name__ == '__main__':
    sys.exit(main())
