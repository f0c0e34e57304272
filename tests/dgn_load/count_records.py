# Counts the element records of a DGN V8 file straight from its streams,
# independently of the library: for every element chunk of the non-model
# storage and of each model's graphic and control storages, the records the
# chunk header announces, walked by their sizes. Prints "type key count"
# lines, where key is the header's subtype word for the types that carry one
# (5, 66, 95, 96) and 0 otherwise. Exit status 2 for a protected file.
import struct
import sys
import zlib

import olefile

KEYED = (5, 66, 95, 96)


def chunks(ole):
    for entry in ole.listdir(streams=True, storages=False):
        if not entry[-1].startswith("$"):
            continue
        if len(entry) == 2 and entry[0] == "Dgn^Nm":
            yield entry
        elif len(entry) == 4 and entry[0] == "Dgn-Md" and entry[1].startswith("#") and entry[2] in ("Dgn^G", "Dgn^C"):
            yield entry


def main(path):
    ole = olefile.OleFileIO(path)
    if any(e[0] == "Dgn~ULC" for e in ole.listdir(streams=True, storages=True)):
        return 2
    counts = {}
    for entry in chunks(ole):
        raw = ole.openstream(entry).read()
        if len(raw) < 16:
            continue
        count = struct.unpack_from("<I", raw, 0)[0]
        data = raw[:16] + (zlib.decompress(raw[16:]) if len(raw) > 16 else b"")
        offset = 16
        for _ in range(count):
            if offset + 36 > len(data):
                break
            first, etype, _flags, words, _attr, word = struct.unpack_from("<IhHIII", data, offset)
            size = 2 * words + 4
            if first != 0 or size < 36 or offset + size > len(data):
                break
            key = (etype, word if etype in KEYED else 0)
            counts[key] = counts.get(key, 0) + 1
            offset += size
    for (etype, word), n in sorted(counts.items()):
        print(etype, word, n)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
