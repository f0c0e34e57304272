# Counts the top-level records (those not inside a complex element) of the
# non-model storage "Dgn^Nm" of a DGN V8 file by element type and header
# subtype word, straight from the file's streams: "type subtype count" lines.
import struct
import sys
import zlib

import olefile

ole = olefile.OleFileIO(sys.argv[1])
counts = {}
for entry in ole.listdir(streams=True, storages=False):
    if len(entry) != 2 or entry[0] != "Dgn^Nm" or not entry[1].startswith("$"):
        continue
    raw = ole.openstream(entry).read()
    if len(raw) < 16:
        continue
    data = raw[:16] + (zlib.decompress(raw[16:]) if len(raw) > 16 else b"")
    count = struct.unpack_from("<I", data, 0)[0]
    offset, skip = 16, 0
    for _ in range(count):
        if offset + 36 > len(data):
            break
        etype, flags, words, _attr, word = struct.unpack_from("<hHIII", data, offset + 4)
        if skip == 0:
            counts[(etype, word)] = counts.get((etype, word), 0) + 1
            if flags & 0x2000:
                at = offset + (108 if (flags & 0x1000) and etype != 100 else 36)
                skip = struct.unpack_from("<I", data, at)[0]
        else:
            skip -= 1
        offset += 2 * words + 4
for (etype, word), n in sorted(counts.items()):
    print(etype, word, n)
