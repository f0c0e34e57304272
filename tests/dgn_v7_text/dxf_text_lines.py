# Prints the text lines of a DXF file as ezdxf reads them, each as
# hexadecimal code points ("-" for an empty line): "M <points>" for each
# line of a multi-line text (its plain text split at its paragraph breaks)
# and "T <points>" for a single-line text, of every block and layout but
# the anonymous blocks of dimensions; then "OFF <name>" for each layer that
# is off or frozen. Exit status 3 when ezdxf is missing.
import sys

try:
    import ezdxf
except ImportError:
    sys.exit(3)


def points(text):
    return " ".join("%x" % ord(c) for c in text) or "-"


doc = ezdxf.readfile(sys.argv[1])
for block in doc.blocks:
    if block.name.upper().startswith("*D"):
        continue
    for e in block:
        if e.dxftype() == "MTEXT":
            for line in e.plain_text(split=True):
                print("M", points(line))
        elif e.dxftype() == "TEXT":
            print("T", points(e.plain_text()))
for layer in doc.layers:
    if not layer.is_on() or layer.is_frozen():
        print("OFF", layer.dxf.name)
