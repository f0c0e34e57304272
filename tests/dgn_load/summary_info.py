# Prints the summary properties of a compound file as olefile reads them,
# one "key=value" line each (UTF-8), for the tests to compare against.
# Properties a new database has by default (application, revision, created,
# company) are printed only when the file holds them.
import sys

import olefile

ole = olefile.OleFileIO(sys.argv[1])
props = ole.getproperties("\x05SummaryInformation", convert_time=False) if ole.exists("\x05SummaryInformation") else {}
for pid, key in ((2, "title"), (4, "author"), (8, "lastSavedBy"), (9, "revision"), (18, "application")):
    if pid in (9, 18) and pid not in props:
        continue
    value = props.get(pid)
    if isinstance(value, bytes):
        value = value.decode("utf-8", "replace")
    if not isinstance(value, str):
        value = ""  # a property of another type is no text
    print("%s=%s" % (key, value.rstrip("\x00")))
if 12 in props:
    print("created=%d" % (props.get(12) or 0))
thumb = props.get(17) or b""
print("thumbnail=%d" % (max(len(thumb) - 8, 0) if thumb[:4] == b"\xff\xff\xff\xff" else 0))
doc = ole.getproperties("\x05DocumentSummaryInformation") if ole.exists("\x05DocumentSummaryInformation") else {}
if 15 not in doc:
    sys.exit(0)
value = doc.get(15)
if isinstance(value, bytes):
    value = value.decode("utf-8", "replace")
if not isinstance(value, str):
    value = ""
print("company=%s" % value.rstrip("\x00"))
