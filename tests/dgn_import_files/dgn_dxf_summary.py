"""What ezdxf reads from the DXF file that a DGN conversion wrote. The strict
reader must take it. Prints, one a line: "ENTITY <type> <count>" for model
space, "LAYER <name>", "TEXT <string>" and "MTEXT <plain text>" for the texts
of model space, "INSERT <block name>" for its block references, "LINE <x1>
<y1> <z1> <x2> <y2> <z2>" for its lines in their order, "AUDIT <errors>"."""
import sys
from collections import Counter

import ezdxf

doc = ezdxf.readfile(sys.argv[1])
auditor = doc.audit()
msp = doc.modelspace()
for kind, n in sorted(Counter(e.dxftype() for e in msp).items()):
    print("ENTITY", kind, n)
for layer in doc.layers:
    print("LAYER", layer.dxf.name)
for e in msp:
    kind = e.dxftype()
    if kind == "TEXT":
        print("TEXT", e.dxf.text)
    elif kind == "MTEXT":
        print("MTEXT", e.plain_text().replace("\n", " "))
    elif kind == "INSERT":
        print("INSERT", e.dxf.name)
    elif kind == "LINE":
        s, t = e.dxf.start, e.dxf.end
        print("LINE %.17g %.17g %.17g %.17g %.17g %.17g" % (s.x, s.y, s.z, t.x, t.y, t.z))
print("AUDIT", len(auditor.errors))
