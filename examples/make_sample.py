#!/usr/bin/python3
"""Writes examples/sample.dxf: a small plan with layers, a block with attributes,
text, a hatch with a hole and a dimension-like annotation. Run with Debian's python3-ezdxf."""
import os
import ezdxf

doc = ezdxf.new("R2010", setup=True)
msp = doc.modelspace()
doc.layers.add("WALLS", color=1)
doc.layers.add("DOORS", color=3)
doc.layers.add("TEXT", color=5)
doc.layers.add("HATCH", color=8)

msp.add_lwpolyline([(0, 0), (10000, 0), (10000, 6000), (0, 6000)], close=True, dxfattribs={"layer": "WALLS"})
msp.add_line((5000, 0), (5000, 6000), dxfattribs={"layer": "WALLS"})
msp.add_arc((5000, 3000), 900, 270, 360, dxfattribs={"layer": "DOORS"})
msp.add_circle((2500, 3000), 400, dxfattribs={"layer": "DOORS"})
msp.add_text("Room 101 - Büro", dxfattribs={"layer": "TEXT", "height": 250}).set_placement((1000, 5000))

block = doc.blocks.new("ROOMTAG")
block.add_circle((0, 0), 300)
block.add_attdef("NAME", (0, -100), dxfattribs={"height": 150})
ref = msp.add_blockref("ROOMTAG", (7500, 3000))
ref.add_auto_attribs({"NAME": "Meeting"})

hatch = msp.add_hatch(color=8, dxfattribs={"layer": "HATCH"})
hatch.paths.add_polyline_path([(6000, 500), (9000, 500), (9000, 2000), (6000, 2000)], is_closed=True, flags=1)
hatch.paths.add_polyline_path([(7000, 900), (8000, 900), (8000, 1600), (7000, 1600)], is_closed=True, flags=16)

doc.saveas(os.path.join(os.path.dirname(os.path.abspath(__file__)), "sample.dxf"))
