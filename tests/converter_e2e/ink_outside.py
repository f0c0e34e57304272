#!/usr/bin/python3
"""Prints how much of an SVG's drawing a viewer would cut off: the picture is
drawn again with its view box widened by half its size on every side, and the
ink (pixels far from white) found outside the original box, beyond a band of
two per cent of its size for strokes that straddle the edge, is counted.

    ink_outside.py picture.svg work-folder
"""
import re
import subprocess
import sys

import numpy as np
from PIL import Image


def main():
    svg, work = sys.argv[1], sys.argv[2]
    text = open(svg, encoding='utf-8').read()
    m = re.search(r'viewBox="\s*([-\d.eE+]+)\s+([-\d.eE+]+)\s+([-\d.eE+]+)\s+([-\d.eE+]+)\s*"', text)
    if not m:
        print('no view box')
        return 2
    x, y, w, h = (float(v) for v in m.groups())
    wide = 'viewBox="%g %g %g %g"' % (x - w / 2, y - h / 2, 2 * w, 2 * h)
    text = text[:m.start()] + wide + text[m.end():]
    # The outer size follows the box, so that the drawing keeps its scale.
    text = re.sub(r'(<svg[^>]*?)\swidth="[^"]*"', r'\1 width="%g"' % (2 * w), text, count=1)
    text = re.sub(r'(<svg[^>]*?)\sheight="[^"]*"', r'\1 height="%g"' % (2 * h), text, count=1)
    wide_svg = work + '/wide.svg'
    open(wide_svg, 'w', encoding='utf-8').write(text)
    png = work + '/wide.png'
    subprocess.run(['/usr/bin/rsvg-convert', '-w', '1600', '-b', 'white', '-o', png, wide_svg], check=True)
    rgb = np.asarray(Image.open(png).convert('RGB'), dtype=np.int32)
    ink = (255 * 3 - rgb.sum(axis=2)) > 120
    rows, cols = ink.shape
    band_x, band_y = 0.02 * cols / 2, 0.02 * rows / 2
    x0, x1 = cols / 4 - band_x, 3 * cols / 4 + band_x
    y0, y1 = rows / 4 - band_y, 3 * rows / 4 + band_y
    ys, xs = np.nonzero(ink)
    inside = (xs >= x0) & (xs <= x1) & (ys >= y0) & (ys <= y1)
    print('ink %d outside %d' % (len(xs), int((~inside).sum())))
    return 0


if __name__ == '__main__':
    sys.exit(main())
