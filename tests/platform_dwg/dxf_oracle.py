"""Prints what a DXF file holds, in the form the DWG reader's tests compare
with: one line per object (handle, record name, layer, text), for the DXF
twin of a DWG drawing. Run with the system Python, which has ezdxf."""
import sys

import ezdxf


def file_handseed(path):
    """$HANDSEED as the file stores it: ezdxf adds objects of its own (a
    "Defpoints" layer) from that handle on, which the DWG twin cannot hold."""
    with open(path, "rb") as f:
        lines = f.read().decode("latin-1").splitlines()
    for i, line in enumerate(lines):
        if line.strip() == "$HANDSEED" and i + 2 < len(lines):
            return lines[i + 2].strip()
    return "0"


def main(path):
    print("SEED\t%s\t\t" % file_handseed(path))
    doc = ezdxf.readfile(path)
    for name in ("$EXTMIN", "$EXTMAX", "$LTSCALE", "$TILEMODE", "$PDMODE", "$LUNITS", "$LIMMAX"):
        value = doc.header.get(name)
        if value is not None:
            if isinstance(value, (tuple, list)) or hasattr(value, "x"):
                value = " ".join(repr(float(v)) for v in value)
            print("HDR\t%s\t\t%s" % (name, value))
    for handle, entity in doc.entitydb.items():
        dxf = entity.dxf
        kind = entity.dxftype()
        layer = dxf.get("layer", "") if dxf.hasattr("layer") else ""
        text = ""
        if kind in ("TEXT", "ATTRIB", "ATTDEF"):
            text = dxf.get("text", "")
        elif kind == "MTEXT":
            text = entity.text
        elif kind in ("LAYER", "BLOCK_RECORD", "STYLE", "LTYPE", "LAYOUT"):
            text = dxf.get("name", "")
        text = text.replace("\n", "\\n")
        print("%s\t%s\t%s\t%s" % (handle, kind, layer, text))


if __name__ == "__main__":
    main(sys.argv[1])
