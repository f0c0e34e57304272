"""Writes a large DXF drawing with ezdxf for the copy and conversion
benches: lines, circles, texts, light-weight polylines and block references
in equal shares, spread over 50 layers on a grid.

    make_large_dxf.py <output.dxf> [entity count, default 1000000] [road]

With "road": lines, circles, texts, light-weight polylines and arcs on 60
layers, no block: what a V7 design file written from the drawing by GDAL
holds as well, so that one drawing times both roads.
"""
import sys

import ezdxf


def main(path, count, road=False):
    doc = ezdxf.new("R2010")
    layer_count = 60 if road else 50
    layers = ["L%02d" % k for k in range(layer_count)]
    for k, name in enumerate(layers):
        doc.layers.add(name, color=1 + k % 7)
    block = doc.blocks.new("MARK")
    block.add_circle((0, 0), 0.4)
    block.add_line((-0.5, 0), (0.5, 0))
    msp = doc.modelspace()
    side = int(count ** 0.5) + 1
    for i in range(count):
        x, y = float(i % side), float(i // side)
        attribs = {"layer": layers[i % layer_count]}
        kind = i % 5
        if kind == 0:
            msp.add_line((x, y), (x + 0.8, y + 0.3), dxfattribs=attribs)
        elif kind == 1:
            msp.add_circle((x + 0.5, y + 0.5), 0.3, dxfattribs=attribs)
        elif kind == 2:
            msp.add_text("T%d" % i, height=0.2, dxfattribs=dict(attribs, insert=(x, y)))
        elif kind == 3:
            msp.add_lwpolyline([(x, y), (x + 0.5, y), (x + 0.5, y + 0.5), (x, y + 0.4)], close=True,
                               dxfattribs=attribs)
        elif road:
            msp.add_arc((x + 0.5, y + 0.5), 0.35, 30 + i % 90, 200 + i % 120, dxfattribs=attribs)
        else:
            msp.add_blockref("MARK", (x + 0.5, y + 0.5), dxfattribs=attribs)
    doc.saveas(path)


if __name__ == "__main__":
    if len(sys.argv) < 2:
        print(__doc__)
        sys.exit(2)
    main(sys.argv[1], int(sys.argv[2]) if len(sys.argv) > 2 else 1000000,
         len(sys.argv) > 3 and sys.argv[3] == "road")
