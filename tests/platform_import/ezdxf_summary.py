"""What ezdxf reads from a DXF file that an import wrote: the strict
reader must accept it and the audit find no error. Prints, one a line:
"ENTITY <type> <count>" for model space, "BLOCK <name> <count>" for each
block that is no layout, "LAYER <name>", "TEXT <string>", "HATCHLOOPS <n>",
"LWEIGHT <n>", "AUDIT <errors>"."""
import sys
from collections import Counter

import ezdxf

doc = ezdxf.readfile(sys.argv[1])
auditor = doc.audit()
msp = doc.modelspace()
for kind, n in sorted(Counter(e.dxftype() for e in msp).items()):
    print("ENTITY", kind, n)
for block in doc.blocks:
    if not block.is_any_layout and not block.name.startswith("*"):
        print("BLOCK", block.name, len(block))
for layer in doc.layers:
    print("LAYER", layer.dxf.name)
for e in msp:
    if e.dxftype() == "TEXT":
        print("TEXT", e.dxf.text)
    if e.dxftype() == "HATCH":
        print("HATCHLOOPS", len(e.paths))
    if e.dxf.hasattr("lineweight") and e.dxf.lineweight >= 0:
        print("LWEIGHT", e.dxf.lineweight)
print("AUDIT", len(auditor.errors))
