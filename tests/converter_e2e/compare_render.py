#!/usr/bin/python3
"""Renders a drawing's model space with ezdxf's drawing add-on (matplotlib) and
compares it with a PNG of our SVG of the same drawing: both images are cut to
their ink (whatever differs from the background colour), laid on a 16 by 16
grid, and the share of cells inked in both among the cells inked in either is
printed (1.0 for the same picture).

    compare_render.py drawing.dxf our.png work-folder
"""
import sys

import matplotlib
matplotlib.use('Agg')
import matplotlib.pyplot as plt
import numpy as np
from PIL import Image
import ezdxf
from ezdxf.addons.drawing import Frontend, RenderContext
from ezdxf.addons.drawing.matplotlib import MatplotlibBackend


def ink_cells(path, n=16):
    rgb = np.asarray(Image.open(path).convert('RGB'), dtype=np.int32)
    colours, counts = np.unique(rgb.reshape(-1, 3), axis=0, return_counts=True)
    background = colours[counts.argmax()]
    mask = np.abs(rgb - background).sum(axis=2) > 60
    ys, xs = np.nonzero(mask)
    if len(xs) == 0:
        return None
    mask = mask[ys.min():ys.max() + 1, xs.min():xs.max() + 1]
    h, w = mask.shape
    cells = np.zeros((n, n), dtype=bool)
    for i in range(n):
        for j in range(n):
            y0, x0 = i * h // n, j * w // n
            cells[i, j] = mask[y0:max((i + 1) * h // n, y0 + 1), x0:max((j + 1) * w // n, x0 + 1)].any()
    return cells


def main():
    drawing, ours, work = sys.argv[1:4]
    doc = ezdxf.readfile(drawing)
    figure = plt.figure(figsize=(8, 8), dpi=100)
    axes = figure.add_axes([0, 0, 1, 1])
    context = RenderContext(doc)
    context.set_current_layout(doc.modelspace())
    Frontend(context, MatplotlibBackend(axes)).draw_layout(doc.modelspace(), finalize=True)
    figure.savefig(work + '/ezdxf.png', facecolor='white')
    a, b = ink_cells(work + '/ezdxf.png'), ink_cells(ours)
    if a is None or b is None:
        print('agreement 0.000')
        return
    print('agreement %.3f' % (np.logical_and(a, b).sum() / np.logical_or(a, b).sum()))


if __name__ == '__main__':
    main()
