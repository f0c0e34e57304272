# Counts the element records of a DGN V8 file straight from its streams,
# independently of the library: for every element chunk of the non-model
# storage and of each model's graphic and control storages, the records the
# chunk header announces, walked by their sizes. Prints "type key count"
# lines, where key is the header's subtype word for the types that carry one
# (5, 66, 95, 96) and 0 otherwise, and one "-1 0 count" line for the
# X-attribute sets whose handle is that of a record of the paired element
# chunk. Exit status 2 for a protected file.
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


def xattr_handles(ole, entry):
    """Handles of the sets of the X-attribute chunk paired with an element chunk."""
    paired = list(entry)
    paired[-2] = paired[-2] + "A"
    if not ole.exists("/".join(paired)):
        return set()
    raw = ole.openstream(paired).read()
    if len(raw) < 16:
        return set()
    count = struct.unpack_from("<I", raw, 0)[0]
    data = zlib.decompress(raw[16:]) if len(raw) > 16 else b""
    handles, offset = set(), 0
    for _ in range(count):
        if offset + 28 > len(data):
            break
        handle, entries = struct.unpack_from("<QI", data, offset + 16)
        offset += 28
        for _ in range(entries):
            size = struct.unpack_from("<I", data, offset + 8)[0] & 0xFFFFFF
            offset += 16 + size
        offset += 4
        handles.add(handle)
    return handles


def main(path):
    ole = olefile.OleFileIO(path)
    if any(e[0] == "Dgn~ULC" for e in ole.listdir(streams=True, storages=True)):
        return 2
    counts = {}
    with_sets = 0
    for entry in chunks(ole):
        raw = ole.openstream(entry).read()
        if len(raw) < 16:
            continue
        count = struct.unpack_from("<I", raw, 0)[0]
        data = raw[:16] + (zlib.decompress(raw[16:]) if len(raw) > 16 else b"")
        offset = 16
        handles = xattr_handles(ole, entry)
        for _ in range(count):
            if offset + 36 > len(data):
                break
            first, etype, _flags, words, _attr, word, handle = struct.unpack_from("<IhHIIIQ", data, offset)
            size = 2 * words + 4
            if first != 0 or size < 36 or offset + size > len(data):
                break
            key = (etype, word if etype in KEYED else 0)
            counts[key] = counts.get(key, 0) + 1
            if handle in handles:
                with_sets += 1
            offset += size
    for (etype, word), n in sorted(counts.items()):
        print(etype, word, n)
    print(-1, 0, with_sets)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
