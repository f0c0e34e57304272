"""The DGN line-style objects ezdxf finds in the DXF file that a DGN conversion
wrote. Prints "LINETYPE <name>" for every linetype whose extension dictionary
holds a line-style definition under "DGNLSDEF", "COMPONENTS <count>" for the
entries of the component dictionary "ACAD_DGNLINESTYLECOMP" that are
line-style components, and "AUDIT <errors>"."""
import sys

import ezdxf

doc = ezdxf.readfile(sys.argv[1])
auditor = doc.audit()
for linetype in doc.linetypes:
    if not linetype.has_extension_dict:
        continue
    entry = linetype.get_extension_dict().get("DGNLSDEF")
    if entry is not None and entry.dxftype() == "LSDEFINITION":
        print("LINETYPE", linetype.dxf.name)
components = doc.rootdict.get("ACAD_DGNLINESTYLECOMP")
count = 0
if components is not None:
    for _, entry in components.items():
        if entry.dxftype().startswith("LS") and entry.dxftype().endswith("COMPONENT"):
            count += 1
print("COMPONENTS", count)
print("AUDIT", len(auditor.errors))
