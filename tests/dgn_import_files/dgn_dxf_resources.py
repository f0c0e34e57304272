"""The materials and visual styles of a DXF file as ezdxf reads them: one
line "MATERIAL <name>" per material object of the material dictionary,
"VISUALSTYLE <key>" per entry of the visual style dictionary that is a
visual style object, then "AUDIT <errors>". ezdxf adds the three standard
materials ByBlock, ByLayer and Global to a file without them; the caller
knows that."""
import sys

import ezdxf

doc = ezdxf.readfile(sys.argv[1])
auditor = doc.audit()
materials = doc.rootdict.get("ACAD_MATERIAL")
if materials is not None:
    for name, obj in materials.items():
        if obj.dxftype() == "MATERIAL":
            print("MATERIAL", obj.dxf.name)
styles = doc.rootdict.get("ACAD_VISUALSTYLE")
if styles is not None:
    for key, obj in styles.items():
        if obj.dxftype() == "VISUALSTYLE":
            print("VISUALSTYLE", key)
print("AUDIT", len(auditor.errors))
