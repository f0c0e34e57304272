"""Entity counts of DXF files as ezdxf sees them, the oracle of the DXF
reader tests. For each file named on the command line: a line "FILE path",
then one line per block, "BLOCKNAME<TAB>TYPE=count,TYPE=count", with
"+VERTEX" and "+ATTRIB" for the parts of polylines and block references;
or "ERROR <message>" when ezdxf cannot read the file."""
import io
import sys
from collections import Counter
from contextlib import redirect_stderr
from multiprocessing import Pool

import ezdxf
from ezdxf import recover


def load(path):
    # The recovering loader keeps entities the strict one drops from
    # slightly malformed files (groups out of the usual order).
    try:
        doc, _ = recover.readfile(path)
        return doc
    except Exception:
        return ezdxf.readfile(path)


def file_text(path):
    """The file's bytes in upper case: ezdxf adds blocks of its own to some
    drawings (arrow heads); a block whose name the file does not hold is
    not the file's."""
    with open(path, "rb") as f:
        return f.read().upper()


def counts_of(path):
    lines = ["FILE " + path]
    text = file_text(path)
    try:
        with redirect_stderr(io.StringIO()):
            doc = load(path)
    except Exception as e:  # the reader's verdict is what the test compares
        lines.append("ERROR " + type(e).__name__)
        return "\n".join(lines)
    for block in doc.blocks:
        name = block.name.upper()
        if name not in ("*MODEL_SPACE", "*PAPER_SPACE") and name.encode("utf8", "replace") not in text:
            continue
        counts = Counter()
        for e in block:
            counts[e.dxftype()] += 1
            if e.dxftype() == "POLYLINE" and len(e.vertices):
                counts["+VERTEX"] += len(e.vertices)
            if e.dxftype() == "INSERT" and len(e.attribs):
                counts["+ATTRIB"] += len(e.attribs)
        items = ",".join("%s=%d" % kv for kv in sorted(counts.items()))
        lines.append("%s\t%s" % (block.name.upper(), items))
    return "\n".join(lines)


if __name__ == "__main__":
    with Pool(8) as pool:
        for text in pool.map(counts_of, sys.argv[1:]):
            print(text)
