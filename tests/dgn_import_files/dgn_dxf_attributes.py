"""What ezdxf reads of the texts and attributes in the DXF file that a DGN
conversion wrote. Prints, one a line: "TEXT <string>" for the texts of model
space, "ATTRIB <tag>=<value>" for the attributes of its block references,
"ATTDEF <block>:<tag>" for the attribute definitions of every block, and
"AUDIT <errors>"."""
import sys

import ezdxf

doc = ezdxf.readfile(sys.argv[1])
auditor = doc.audit()
for e in doc.modelspace():
    if e.dxftype() == "TEXT":
        print("TEXT", e.dxf.text)
    elif e.dxftype() == "INSERT":
        for a in e.attribs:
            print("ATTRIB %s=%s" % (a.dxf.tag, a.dxf.text))
for block in doc.blocks:
    for e in block:
        if e.dxftype() == "ATTDEF":
            print("ATTDEF %s:%s" % (block.name, e.dxf.tag))
print("AUDIT", len(auditor.errors))
