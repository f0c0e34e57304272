#!/usr/bin/env python3
"""Builds one fuzz target's seed corpus into a folder.

    seeds.py <target> <test data folder> <out folder> <largest file in bytes>

The real files come from the rows of seeds.txt that name the target, each
with the row's prefix in front; a missing test data folder gives none.
Fixtures of our own, made below, seed the targets that read record fields
rather than files; targets that read records of the real files take
them out of the files with their own program (EXTRACTED below). Inputs an
earlier run found (a crash, a hang, a slow unit), once mended, stay under
regressions/<target>/ and start every run of their target, so that each is replayed first. Prints the size of the
largest seed written (0 for none), which the fuzz stage takes as the run's
-max_len.
"""
import glob
import hashlib
import math
import os
import re
import struct
import subprocess
import sys
import tempfile
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


def table_rows(target):
    with open(os.path.join(HERE, "seeds.txt"), encoding="utf-8") as f:
        for line in f:
            fields = line.split("#", 1)[0].split()
            if len(fields) >= 3 and fields[0] == target:
                yield (b"" if fields[1] == "-" else bytes.fromhex(fields[1])), fields[2:]


# Targets that take only the smaller real files whole, below their own
# limit (the rest reach them cut down, as seeds the target takes out).
WHOLE_FILE_LIMITS = {
    # Small drawings of the recorded elements come from every file; whole,
    # only the files small enough to read quickly.
    "fuzz_dgn_cache_recording": 61440,
    # Small drawings of each drawing's element classes and styles come from
    # every file; whole, only the smaller ones, for what else the import
    # reads (tables, views, models of other kinds).
    "fuzz_dgn_import": 61440,
    # Small drawings of each drawing's element classes and style tables
    # come from every file; whole, only the smallest, for what joins a
    # drawing's parts.
    "fuzz_dgn_chunks": 61440,
    # Small drawings of each drawing's classes of element with their line
    # styles, and of its line style tables; whole, only the smallest.
    "fuzz_dgn_linestyle_draw": 61440,
    # Small drawings of each drawing's display style table; whole, only
    # the smallest.
    "fuzz_dgn_display_styles": 61440,
    # Small drawings of each drawing's material tables and of its elements
    # that name materials; whole, only the smallest.
    "fuzz_dgn_material_text": 61440,
    # Small drawings of each schema-bearing element; the drawings that hold
    # schemas are all larger than a slice.
    "fuzz_dgn_ec_schemas": 61440,
    # Small drawings of each drawing's surfaces and solids; whole, only the
    # smaller ones.
    "fuzz_dgn_solids": 61440,
}

# Small files a target does not take whole all the same: each spends its
# run on many repeats of one kind of element that its small drawings
# carry (a unit of these cost the import hundreds of milliseconds).
WHOLE_FILES_LEFT_OUT = {
    "fuzz_dgn_import": {"2dMetricGeneral.dgn", "ReadTableDetails_Test.dgn"},
}


def real_files(target, testdata, limit):
    if not os.path.isdir(testdata):
        return
    limit = min(limit, WHOLE_FILE_LIMITS.get(target, limit))
    slicer = SLICERS.get(target)
    for prefix, globs in table_rows(target):
        seen = set()
        for pattern in globs:
            for path in sorted(glob.glob(os.path.join(testdata, pattern))):
                if not os.path.isfile(path):
                    continue
                size = os.path.getsize(path)
                # A file is cut into slices whatever its size; unsliced, the
                # stage's limit leaves the largest out.
                if slicer is None and size > limit:
                    continue
                if os.path.basename(path) in WHOLE_FILES_LEFT_OUT.get(target, ()):
                    continue
                with open(path, "rb") as f:
                    data = f.read()
                if not slicer:
                    yield prefix + data
                    continue
                # Each file's first slice (its settings and first records),
                # then only slices that hold a kind of record no slice
                # before them held: the files repeat their kinds many times.
                for i, (piece, kinds) in enumerate(slicer(data)):
                    if len(piece) > limit:
                        continue
                    if i == 0 or not kinds <= seen:
                        seen |= kinds
                        yield prefix + piece


# --- Slices of real files: a target that reads a whole file spends its
# time in proportion to the file, and libFuzzer mutates one byte of
# hundreds of kilobytes as slowly. A slice is a small file of the same
# form that holds one run of a real file's records; a file no larger than
# a slice stays whole. A slicer gives each slice with the kinds of record
# it holds.

SLICE_BYTES = 4096
# Small files stay whole beside their slices too: only whole files show
# what joins their parts (the records a slice names but does not hold).
WHOLE_BYTES = 24576


def v7_elements(data):
    """A V7 design's elements as (type, complex bit, bytes), up to the end
    marker; None when the words do not parse as elements."""
    out, at = [], 0
    while at + 4 <= len(data):
        head, follows = struct.unpack_from("<HH", data, at)
        if head == 0xFFFF:
            return out
        end = at + 2 * (follows + 2)
        if end > len(data):
            return None
        out.append(((head >> 8) & 0x7F, head & 0x80, data[at:end]))
        at = end
    return out


# The design's settings: the control block, the digitiser setup and the
# level symbology, which every slice keeps in front of its elements.
V7_SETTINGS = (9, 8, 10)


def v7_slices(data):
    elements = v7_elements(data)
    if elements is None or len(data) <= SLICE_BYTES:
        return [(data, set())]
    settings = b"".join(e for kind, _, e in elements if kind in V7_SETTINGS)
    rest = [(kind, flag, e) for kind, flag, e in elements if kind not in V7_SETTINGS]
    slices, run, kinds = [], b"", set()
    for kind, flag, e in rest:
        # A complex element's components (the complex bit set) stay with
        # their header.
        if run and not flag and len(run) + len(e) > SLICE_BYTES:
            slices.append((settings + run + b"\xff\xff", kinds))
            run, kinds = b"", set()
        run += e
        kinds.add((kind, flag))
    if run:
        slices.append((settings + run + b"\xff\xff", kinds))
    return slices or [(data, set())]


def dxf_pairs(text):
    lines = text.split("\n")
    if len(lines) % 2:
        lines.append("")
    return [(lines[i], lines[i + 1]) for i in range(0, len(lines) - 1, 2)]


# Records that belong to the entity (or block) before them.
DXF_FOLLOWERS = {"VERTEX", "SEQEND", "ATTRIB", "ENDBLK"}


# Header variables every slice keeps, as they decide how the rest reads.
DXF_KEPT_VARIABLES = {"$ACADVER", "$ACADMAINTVER", "$DWGCODEPAGE", "$HANDSEED"}


def dxf_slices(data):
    """An ASCII DXF cut into files of one section each: the header and the
    classes whole, the tables in runs of whole tables and the other
    sections in runs of whole records, each behind the header variables
    that say how to read it. Binary files and files that do not split into sections
    stay whole."""
    if len(data) <= SLICE_BYTES or data.startswith(b"AutoCAD Binary DXF"):
        return [(data, set())]
    text = data.decode("latin-1")
    newline = "\r\n" if "\r\n" in text else "\n"
    pairs = dxf_pairs(text.replace("\r\n", "\n"))
    sections, at = [], 0
    while at < len(pairs):
        code, value = pairs[at][0].strip(), pairs[at][1].strip()
        if code == "0" and value == "SECTION" and at + 1 < len(pairs):
            end = at + 1
            while end < len(pairs) and not (pairs[end][0].strip() == "0" and pairs[end][1].strip() == "ENDSEC"):
                end += 1
            sections.append(pairs[at:end + 1])
            at = end + 1
        else:
            at += 1
    if not sections:
        return [(data, set())]

    def text_of(pieces):
        return "".join(c + newline + v + newline for c, v in pieces).encode("latin-1")

    def name_of(section):
        return section[1][1].strip() if len(section) > 1 else ""

    kept = []
    for section in sections:
        if name_of(section) == "HEADER":
            body = section[2:-1]
            for i, (code, value) in enumerate(body):
                if code.strip() == "9" and value.strip() in DXF_KEPT_VARIABLES and i + 1 < len(body):
                    kept += body[i:i + 2]
    header = [("  0", "SECTION"), ("  2", "HEADER")] + kept + [("  0", "ENDSEC")] if kept else []

    # The entities name their blocks: a small blocks section goes in front
    # of each run of them, so that inserts find what they draw.
    blocks = [p for section in sections if name_of(section) == "BLOCKS" for p in section]
    if sum(len(c) + len(v) + 2 for c, v in blocks) > SLICE_BYTES:
        blocks = []

    out = [(data, set())] if len(data) <= WHOLE_BYTES else []
    for section in sections:
        head, body, tail = section[:2], section[2:-1], section[-1:]
        name = name_of(section)
        if name in ("HEADER", "CLASSES"):
            runs = [body]
        else:
            # Tables are cut between their tables only, the other sections
            # between any two records.
            cut = {"TABLE"} if name == "TABLES" else None
            runs, run, size = [], [], 0
            for pair in body:
                value = pair[1].strip()
                starts = pair[0].strip() == "0" and (value in cut if cut else value not in DXF_FOLLOWERS)
                if starts and run and size > SLICE_BYTES:
                    runs.append(run)
                    run, size = [], 0
                run.append(pair)
                size += len(pair[0]) + len(pair[1]) + 2
            runs.append(run)
        for run in runs:
            kinds = {(name, v.strip()) for c, v in run if c.strip() == "0"}
            # The header's variables and the tables' records by name too.
            if name not in ("BLOCKS", "ENTITIES"):
                kinds |= {(name, v.strip()) for c, v in run if c.strip() in ("9", "2")}
            front = header if name != "HEADER" else []
            if name == "ENTITIES":
                front = front + blocks
            out.append((text_of(front + head + run + tail + [("  0", "EOF")]), kinds))
    return out

def pdf_objects(data):
    """A PDF's objects as (number, body bytes) in file order; None unless
    every object is a plain numbered one (no object streams)."""
    out = []
    at = 0
    while True:
        m = PDF_OBJECT.search(data, at)
        if not m:
            break
        end = data.find(b"endobj", m.end())
        if end < 0:
            return None
        out.append((int(m.group(1)), data[m.end():end]))
        at = end + len(b"endobj")
    if not out or b"/ObjStm" in data:
        return None
    return out


PDF_OBJECT = re.compile(rb"(?m)^(\d+) 0 obj")
# The operators that begin a path or a text object, and those that end one.
PDF_PATH_STARTS = {b"m", b"re", b"BT"}
PDF_PAINTS = {b"S", b"s", b"f", b"F", b"f*", b"B", b"B*", b"b", b"b*", b"n", b"ET"}


def pdf_file(objects, trailer):
    """A PDF of these objects with a cross-reference table of its own and
    the entries of the trailer given (its size made right)."""
    out = bytearray(b"%PDF-1.4\n")
    offsets = {}
    for number, body in objects:
        offsets[number] = len(out)
        out += b"%d 0 obj" % number + body + b"endobj\n"
    size = max(offsets) + 1
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % size
    for n in range(1, size):
        out += (b"%010d 00000 n \n" % offsets[n]) if n in offsets else b"0000000000 65535 f \n"
    entries = re.sub(rb"/Size\s+\d+", b"", trailer)
    out += b"trailer\n<< /Size %d %s >>\nstartxref\n%d\n%%%%EOF\n" % (size, entries.strip(), xref)
    return bytes(out)


def pdf_slices(data):
    """A one-page PDF whose page draws from one compressed content stream,
    cut into files that each draw one run of the stream's q ... Q groups
    (at the depth its opening state, the transform and clip, leaves open)
    behind that opening state, with every other object as it was. Other
    files stay whole."""
    if len(data) <= SLICE_BYTES:
        return [(data, set())]
    objects = pdf_objects(data)
    trailer = re.search(rb"trailer\s*<<(.*?)>>\s*startxref", data, re.S)
    if objects is None or not trailer or b"/Prev" in trailer.group(1):
        return [(data, set())]
    pages = [body for _, body in objects if re.search(rb"/Type\s*/Page\b", body)]
    contents = re.search(rb"/Contents\s+(\d+) 0 R", pages[0]) if len(pages) == 1 else None
    if not contents:
        return [(data, set())]
    number = int(contents.group(1))
    body = dict(objects)[number]
    m = re.search(rb"stream\r?\n", body)
    if not m or b"/FlateDecode" not in body[:m.start()]:
        return [(data, set())]
    try:
        text = zlib.decompressobj().decompress(body[m.end():])
    except zlib.error:
        return [(data, set())]
    lines = text.split(b"\n")
    # The opening state: the lines up to the first clip, inside the
    # groups they leave open; the groups that follow at that depth.
    depth, base, groups, run, opening = 0, 0, [], [], None
    for line in lines:
        tokens = line.split()
        run.append(line)
        for t in tokens:
            if t == b"q":
                depth += 1
            elif t == b"Q":
                depth = max(0, depth - 1)
        if opening is None:
            if tokens and tokens[-1] == b"n":
                opening, base, run = run, depth, []
        elif depth == base and tokens and tokens[-1] == b"Q":
            groups.append(run)
            run = []
    if opening is None or not groups:
        return [(data, set())]
    closing = [b"Q"] * base
    # A group too large for a slice is cut between its painted paths, each
    # part behind the group's own state (the lines before its first path).
    cut = []
    for group in groups:
        if sum(len(l) + 1 for l in group) <= SLICE_BYTES:
            cut.append(group)
            continue
        starts = next((i for i, l in enumerate(group) if l.split() and l.split()[-1] in PDF_PATH_STARTS), None)
        if starts is None:
            cut.append(group)
            continue
        head, part = group[:starts], []
        for line in group[starts:-1]:
            part.append(line)
            tokens = line.split()
            if tokens and tokens[-1] in PDF_PAINTS and sum(len(l) + 1 for l in head + part) > SLICE_BYTES // 2:
                cut.append(head + part + [b"Q"])
                part = []
        cut.append(head + part + group[-1:])
    groups = cut
    slices, piece = [], []

    def flush():
        stream = zlib.compress(b"\n".join(opening + piece + closing) + b"\n")
        kept = [(n, b) for n, b in objects if n != number]
        kept.append((number, b" << /Length %d /Filter /FlateDecode >>\nstream\n" % len(stream) + stream + b"\nendstream\n"))
        # Every slice is kept: what a run of the page reaches (clipping at
        # the page's edge, fills as hatches) shows in no operator's name.
        slices.append((pdf_file(sorted(kept), trailer.group(1)), {len(slices)}))

    for group in groups:
        if piece and sum(len(l) + 1 for l in piece + group) > SLICE_BYTES:
            flush()
            piece = []
        piece += group
    if piece:
        flush()
    return slices


SLICERS = {
    "fuzz_pdfimport": pdf_slices,
    "fuzz_dgn_v7": v7_slices,
    "fuzz_dxf": dxf_slices,
    "fuzz_dxf_draw": dxf_slices,
    "fuzz_converter_road": dxf_slices,
    "fuzz_raster_road": dxf_slices,
}


# --- Fixtures of our own: little-endian fields as the targets decode them.

def doubles(*values):
    return struct.pack("<%dd" % len(values), *values)


def u8(v):
    return struct.pack("<B", v)


def u16(v):
    return struct.pack("<H", v)


def u32(v):
    return struct.pack("<I", v)


SQUARE = [(0.0, 0.0), (10.0, 0.0), (10.0, 10.0), (0.0, 10.0)]


def linear_fixtures():
    # The kind byte (even kinds 2D, odd 3D: lines, line strings, shapes,
    # curves, conics, point strings), then the own fields: two points for a
    # line, else a vertex count, a second word and the vertices.
    out = []
    for kind in range(12):
        three = kind % 2 == 1
        def point(p, z=1.0):
            return doubles(p[0], p[1], z) if three else doubles(p[0], p[1])
        if kind < 2:
            out.append(u8(kind) + point((1.0, 2.0)) + point((7.0, -3.0)))
            continue
        for pts in (SQUARE + [SQUARE[0]], [(0.0, 0.0), (3e-10, 0.0), (0.0, 3e-10), (1e-10, 1e-10)]):
            out.append(u8(kind) + u32(len(pts)) + u32(0) + b"".join(point(p) for p in pts))
    return out


def bspline_curve_fixtures():
    # Road 0: the property word (order - 2 in bits 0-4, bit 7 rational,
    # bit 8 closed, bit 31 3D), the pole, knot and weight counts, then the
    # poles, knots and weights, and the numbers the queries and splits
    # take. Road 1: a knot record (its 36-byte head, or a graphic head of
    # 108, then the values; its type is set by the target). Road 2: an
    # order, a pole count, the closed bit and knots.
    poles = [(0.0, 0.0, 0.0), (1.0, 2.0, 0.5), (3.0, 2.0, 1.0), (4.0, 0.0, 0.0), (6.0, 1.0, 2.0)]

    def curve(word, pts, knots, weights, three):
        body = b"".join(doubles(*(p if three else p[:2])) for p in pts)
        return (u8(0) + u32(word | (0x80000000 if three else 0)) + u8(len(pts)) + u8(len(knots)) + u8(len(weights))
                + body + doubles(*knots) + doubles(*weights) + doubles(0.25, 0.75))

    seeds = []
    for three in (False, True):
        seeds.append(curve(2, poles, [], [], three))
        seeds.append(curve(2, poles, [0.5, 0.75], [], three))
        seeds.append(curve(1 | 0x80, poles[:4], [], [1.0, 0.5, 2.0, 1.0], three))
        seeds.append(curve(2 | 0x100, poles, [], [], three))
    seeds.append(curve(0, poles[:2], [], [], False))

    def knot_record(values, graphic):
        head = 108 if graphic else 36
        size = head + 8 * len(values)
        r = bytearray(size)
        r[4:6] = u16(26)
        r[6:8] = u16(0x1000 if graphic else 0)
        r[8:12] = u32((size - 4) // 2)
        r[12:16] = u32((size - 4) // 2)
        r[head:] = doubles(*values)
        return u8(1) + bytes(r)

    seeds += [knot_record([0.25, 0.5, 0.75], False), knot_record([0.1 * i for i in range(1, 9)], True),
              knot_record([], False)]
    for order, count, closed in ((4, 6, 0), (3, 5, 1), (2, 2, 0)):
        seeds.append(u8(2) + u8(order) + u8(count) + u8(closed) + doubles(*[0.2 * i for i in range(count - order + 1)]))
    return seeds


def cache_record(kind, payload):
    return u16(kind) + u32(len(payload) + 4) + payload


def geometry_cache_fixtures():
    # A cache: its version word, then records of a type word, a size and
    # the payload (see the geometry cache tests for each kind's fields).
    run3 = u32(3) + doubles(0, 0, 0, 4, 0, 0, 0, 2, 0)
    run2 = doubles(-2.5) + u32(3) + doubles(0, 0, 4, 0, 0, 2)
    move = doubles(1, 0, 0, 5, 0, 1, 0, 6, 0, 0, 1, 7)
    traits = u16(0x0280) + u32(5) + u32(3)
    bodies = [
        cache_record(28, traits) + cache_record(1, run3) + cache_record(2, run2),
        cache_record(13, move) + cache_record(9, u8(1) + run3) + cache_record(10, u8(0) + run2) + cache_record(14, b""),
        cache_record(6, doubles(1, 2, math.pi / 2, 4, 2, 0.25, 1.5, -3.7))
        + cache_record(5, doubles(1, 2, 3, 1, 0, 0, 0, 4, 2, 0.25, 1.5))
        + cache_record(8, doubles(1, 2, 0.0, 4, 2) + u8(0) + doubles(2.9))
        + cache_record(7, doubles(1, 2, 3, 1, 0, 0, 0, 4, 2) + u8(1)),
    ]
    return [u16(version) + body for body in bodies for version in (0x0100, 0x00FF)]


def tessellate_fixtures():
    # Dash and gap, the mode byte, two deviations, then primitives: a kind
    # byte each and its numbers (0 a circle; 9 a hatch over a loop with a
    # hole: eight corners, angle, base point, offset, dash count, dashes).
    head = doubles(1.0, 0.5)
    circle = u8(0) + doubles(1, 2, 0, 5) + doubles(0, 0, 1)
    loops = doubles(0, 0, 10, 0, 10, 10, 0, 10, 4, 4, 6, 4, 6, 6, 4, 6)
    hatch = u8(9) + loops + doubles(math.pi / 4, 0, 0, -0.5, 0.5) + u8(2) + doubles(0.5, -0.25)
    return [head + u8(mode) + doubles(0.01, 0.01) + body
            for mode in (0, 4) for body in (circle, hatch, circle + hatch)]


def print_style_fixtures():
    # The road byte 0 (the document as XML text), then print style
    # documents: every section with its items, the size, origin and mirror
    # modes, the print area in its automatic and fence forms, the overrides,
    # and items no reader takes (kept in their place).
    cad = ('<Section Name="Cad"><DesignAreaMode>Sheet</DesignAreaMode><ModelName>Default</ModelName>'
           '<ViewNumber>3</ViewNumber><Rasterized>1</Rasterized><FullSheet>0</FullSheet>'
           '<PrinterForm>A4</PrinterForm><Orientation>Landscape</Orientation><Units>Millimeters</Units>'
           '<Rotation>90.000000</Rotation><AutoFenceAlignMode>XAxis</AutoFenceAlignMode>'
           '<Scale>2.500000:1</Scale><OriginX>1.000000</OriginX><OriginY>2.000000</OriginY>'
           '<MirrorAboutX>1</MirrorAboutX><MirrorAboutY>0</MirrorAboutY><PenTable>pens.tbl</PenTable>'
           '<ColorMode>TrueColor</ColorMode><RasterQuality>0.500000</RasterQuality>'
           '<RasterBrightness>0.000000</RasterBrightness><PropertyPubMethod>None</PropertyPubMethod>'
           '<UpdateName>1</UpdateName><PrintDefsCreationFromModelMode>ListedModels</PrintDefsCreationFromModelMode>'
           '<ModelNames><ModelName>A</ModelName><ModelName>B</ModelName></ModelNames>'
           '<AutoArea><Mode>Cell</Mode><SearchMasterModel>1</SearchMasterModel><Levels><Level>L1</Level></Levels>'
           '<CellNames><CellName>Title</CellName></CellNames><Colors><Color>3.0</Color><Color>255.0</Color></Colors>'
           '<Styles/><Weights><Weight>2.0</Weight></Weights></AutoArea>'
           '<BorderComment>draft</BorderComment><PrintBorder>1</PrintBorder><PrintFill>0</PrintFill>'
           '<LevelOverrides><LevelOverride><LevelNameRegex>A.*</LevelNameRegex><FileNameRegex/>'
           '<IsOn>1</IsOn></LevelOverride></LevelOverrides>'
           '<ReferenceOverrides><ReferenceOverride><FileNameRegex>ref.*</FileNameRegex><IsOn>0</IsOn>'
           '</ReferenceOverride></ReferenceOverrides><Extra>kept</Extra></Section>')
    fence = ('<Section Name="Cad"><Rescale>1.500000,2.000000</Rescale><AutoCenter>1</AutoCenter>'
             '<FencePoints><FencePoint><X><MU>1.250000</MU><SU>0.000000</SU><PU>0.000000</PU></X>'
             '<Y><MU>2.000000</MU></Y></FencePoint><FencePoint><X><MU>3</MU></X></FencePoint></FencePoints>'
             '<AutoArea><Mode>Fit</Mode><SearchReferences>1</SearchReferences><Types><Type>7.0</Type></Types>'
             '</AutoArea><SizeX>0</SizeX><SizeX>5</SizeX></Section>')
    others = ('<Section Name="Global"><PrncfgFilePath>a.pltcfg</PrncfgFilePath><PrinterName>P</PrinterName>'
              '<PrinterName>Q</PrinterName></Section>'
              '<Section Name="Pdf"><AutoPaperSize>1</AutoPaperSize><PrinterForm>A3</PrinterForm>'
              '<FullSheet>yes</FullSheet><PrintComments>1</PrintComments><Extra/></Section>'
              '<Section Name="Raster"><Orientation>Portrait</Orientation><Units>Inches</Units>'
              '<Maximize>1</Maximize><SizeX>10</SizeX><OriginY>5</OriginY><MirrorAboutX>0</MirrorAboutX>'
              '<Rotation>Rot90</Rotation><InvertBinary>0</InvertBinary></Section>'
              '<Section Name="Plot"><Pen>1</Pen></Section><Comment>note</Comment>')
    docs = [
        '<PrintStyle Name="" DefaultStyle="0"/>',
        '<PrintStyle Name="A4 Plot" DefaultStyle="1">' + cad + '</PrintStyle>',
        '<PrintStyle Name="\u4e2d" DefaultStyle="0">' + fence + others + '</PrintStyle>',
        '<PrintStyle><Name>Child</Name><Section Name="Raster"><Scale>2.5</Scale></Section>'
        '<Section Name="Cad"><RescaleY>2</RescaleY><ViewNumber>abc</ViewNumber></Section></PrintStyle>',
    ]
    return [u8(0) + d.encode("utf-8") for d in docs]


def environment_fixtures():
    # Road 0: a document's text; roads 1 and 3: the stored bytes of an entry
    # X-attribute (the plain form 2 and the compressed form 3 of 16-bit
    # units), 3 with an entry of the table's own between two copies. The
    # documents of real files come in whole files on road 5 (seeds.txt).
    ours = ('<Environment Untitled="true" VisCamera="true" BackgroundEnabled="true" BackgroundMode="2" '
            'Name="Night &amp; &#x4E2D; &#x1F600;&#13;" Index="4" IndirectLayerIndex="7" FogType="1" '
            'IntensityExponent="1.000000" FogDensity="nan" FogEnd="1e999" FogColor.R="1.5" '
            'FogColor.G="-0.5" FogColor.B="0.501961" BackgroundColor.G="1">'
            '<SkyLight SolarSize="2.5"/><LightProbe Projection="3" UseAntialiasing="-1" Origin.Y="2"/>'
            '<Image Projection="8" MirrorImage="2" File="pano.hdr" Scale.Z="3"/>'
            '<ImageCube File0="a" File1="b" File2="c" File3="d" File4="e" File5="f" Rotation="90"/>'
            '<Gradient Grad2="TRUE"/>'
            '<IndirectLayers><SkyLight SolarSize="6"/><Gradient ZenithColor.R="0.2"/></IndirectLayers>'
            '</Environment>\r\n')
    small = ['<Environment/>', '<Environment Enabled="yes" Index="99999999999"><Other/></Environment>',
             '<Other Name="x"/><Environment Name="second"/>', '<Environment Name="broken"']
    texts = [ours] + small
    out = [u8(0) + t.encode("utf-8") for t in texts]
    for t in [ours, small[3]]:
        units = t.encode("utf-16-le") + b"\0\0"
        plain = u32(2) + u32(len(units)) + units
        packed = u32(3) + u32(len(units)) + zlib.compress(units)
        out += [u8(1) + plain, u8(3) + packed]
    return out


DISPLAY_STYLE_DOCUMENTS = [
    # A new record's document.
    '<DisplayStyle Name="" EnvironmentTypeDisplayed="0" GroundPlaneColor.R="0.600000" '
    'GroundPlaneColor.G="0.740000" GroundPlaneColor.B="0.560000" GroundPlaneHeight="0.000000" '
    'GroundPlaneTransparency="0.000000" Usages="0"><Flags HLineTransparency="false" '
    'HiddenEdgeLineStyle="false"/><Overrides DisplayMode="0" VisibleEdgeColor="0" VisibleEdgeWeight="0" '
    'BackgroundColor="0" FillColor="0" LineStyle="0" LineWeight="0" Transparency="0.000000" '
    'HLineTransparencyThreshold="0.300000" Material="0" DisplayHandler="0"/></DisplayStyle>',
    # A smooth style as the drawings keep them, second spellings, unknown keys.
    '<DisplayStyle Name="Smooth" EnvironmentName="Untitled" EnvironmentTypeDisplayed="2" Usages="0-1" '
    'ShowGroundFromBelow="true" ReflectionTypeDisplayed="1"><Flags DisplayShadows="true" '
    'ApplyEdgeStyleToLines="true" HLineMaterialColors="TRUE" DisplayVisibleEdges="true" Kept="x"/>'
    '<Overrides DisplayMode="6" VisibleEdgeColor="3" FillColor="5" HiddenEdgeLineStyle="2" '
    'HiddenEdgeWeight="1" Transparency="0.25" Material="-1" ReflectionColor="16"/></DisplayStyle>',
    '<DisplayStyle Name="Usage one" Usages="1"><Flags/></DisplayStyle>',
    '<DisplayStyle Name="A\\U+4E2D" EnvironmentName="E\\U+4E2D" Usages=""><Extra><Inner a="1"/></Extra>'
    '<Overrides DisplayMode=" +4x" LineWeight="4294967297" Transparency="nan" BackgroundColor="-2"/>'
    '</DisplayStyle>',
    '<DisplayStyle Name="&#x4E2D;&#x6587;" Flags="plain"><Flags BackgroundColor="true"/>'
    '<Overrides BackgroundColor="7" DisplayMode="3"/>text</DisplayStyle>',
]


def display_style_fixtures():
    # Road 0: documents; road 1: their stored form; road 2: tables of documents (ids 0, 7 and a
    # repeated one) with a legend, a type filter and the extended type.
    docs = [d.encode("utf-8") for d in DISPLAY_STYLE_DOCUMENTS]
    seeds = [u8(0) + d for d in docs] + [u8(1) + plain_xml(d) for d in docs[:2]]

    def entry(kind, ident, data):
        return u8(kind) + u16(ident) + u16(len(data)) + data

    legend = bytes(range(12))
    seeds.append(u8(2) + entry(4, 1, b"\0\0\x6f\0\0\0\0\0")
                 + entry(0, 0, plain_xml(docs[0])) + entry(0, 7, plain_xml(docs[1]))
                 + entry(2, 7, legend) + entry(1, 7, legend[:6]) + entry(2, 9, legend))
    seeds.append(u8(2) + entry(0, 3, plain_xml(docs[2])) + entry(0, 3, plain_xml(docs[3]))
                 + entry(2, 3, legend) + entry(2, 3, legend[::-1]) + entry(3, 3, legend))
    return seeds


def plain_xml(text):
    # The stored form of an XML X-attribute: format 2, the byte count, the
    # text in UTF-16 units.
    units = text.decode("utf-8").encode("utf-16-le")
    return u32(2) + u32(len(units)) + units


def raster_header_fixtures():
    # No drawing of the test data holds a raster header, so the seeds are
    # headers of each data format: format, width, height, flag bits, then
    # components of offset, pixel count, byte count and data.
    def part(x, y, count, data):
        return u16(x) + u16(y) + u16(count) + u16(len(data)) + data

    seeds = []
    for flags in (0, 1, 3, 9, 0x15):
        seeds.append(u8(1) + u16(10) + u16(2) + u8(flags) + part(0, 0, 10, bytes([0x03, 0xFF]))
                     + part(0, 1, 10, bytes([0xA5, 0x01])))
        seeds.append(u8(2) + u16(3) + u16(5) + u8(flags) + part(0, 0, 15, bytes(range(15))))
        seeds.append(u8(9) + u16(5) + u16(1) + u8(flags) + part(0, 0, 5, u16(2) + u16(3))
                     + part(0, 0, 4, u16(0) + u16(4) + b"\x07"))
    return seeds


MARKER_A = 2138888888
MARKER_B = 2139999999


def terrain_part(kind, part, data):
    return u8(kind) + u8(part) + u16(len(data)) + data


def or_marker(v, marker):
    return u32(marker if v < 0 else v)


def terrain_grid(n, hole, cycle):
    """An n x n grid terrain as the control element stores it: vertices,
    the half-edge rings of its triangles, its boundary chain, the info
    block and, when asked, a hole round the cell at (1, 1); `cycle` makes
    one ring come back on itself."""
    ident = lambda x, y: y * n + x
    tris = []
    for y in range(n - 1):
        for x in range(n - 1):
            tris.append((ident(x, y), ident(x + 1, y), ident(x + 1, y + 1)))
            tris.append((ident(x, y), ident(x + 1, y + 1), ident(x, y + 1)))
    count = n * n
    follows = [dict() for _ in range(count)]
    for t in tris:
        for k in range(3):
            follows[t[k]][t[(k + 2) % 3]] = t[(k + 1) % 3]
    rings = []
    for v in range(count):
        f = follows[v]
        starts = [b for b in sorted(f) if b not in f.values()]
        cur = starts[0] if starts else min(f)
        ring = []
        while True:
            ring.append(cur)
            if cur not in f or f[cur] == ring[0] or len(ring) > len(f):
                break
            cur = f[cur]
        rings.append(ring)
    ends, links, firsts = [], [], []
    for ring in rings:
        firsts.append(len(ends) if ring else -1)
        for k, e in enumerate(ring):
            ends.append(e)
            links.append(len(ends) if k + 1 < len(ring) else -1)
    if cycle:
        links[firsts[n + 1] + len(rings[n + 1]) - 1] = firsts[n + 1]
    if len(ends) % 2:
        ends.append(0)
        links.append(-1)
    hull = [ident(x, 0) for x in range(n - 1)] + [ident(n - 1, y) for y in range(n - 1)] + \
        [ident(x, n - 1) for x in range(n - 1, 0, -1)] + [ident(0, y) for y in range(n - 1, 0, -1)]
    nxt = [-1] * count
    for i, v in enumerate(hull):
        nxt[v] = hull[(i + 1) % len(hull)]
    coords = b"".join(doubles(x, y, 0.1 * x * y) for y in range(n) for x in range(n))
    topology = b"".join(u32(0) + or_marker(nxt[v], MARKER_A) + or_marker(firsts[v], MARKER_A) + u32(MARKER_A)
                        + u32(MARKER_A) + u32(MARKER_B) for v in range(count))
    edges = b"".join(u32(ends[h]) + or_marker(links[h], MARKER_B) + u32(ends[h + 1]) + or_marker(links[h + 1], MARKER_B)
                     for h in range(0, len(ends), 2))
    info = bytearray(312)
    info[0:4] = b"MTDE"
    info[128:132] = u32(0)
    info[160:164] = u32(1)
    info[224:232] = doubles(100.0)
    seed = terrain_part(0, 0, bytes(info)) + terrain_part(2, 1, coords) + terrain_part(3, 1, topology) \
        + terrain_part(4, 1, edges)
    if hole:
        a = ident(1, 1)
        chain = [a + n, a + n + 1, a + 1, a]
        seed += terrain_part(1, 1, u32(4) + u32(MARKER_A) + u32(2) + u32(5) + u32(0) * 3 + u32(a) + u32(0))
        seed += terrain_part(5, 1, b"".join(or_marker(v, MARKER_A) + u32(0) + u32(MARKER_B) + u32(1) for v in chain))
        seed += terrain_part(6, 2, doubles(1, 1, 1, 2, 2, 2))
    seed += terrain_part(7, 1, u16(1) + doubles(1, 0, 0, 5, 0, 1, 0, 6, 0, 0, 1, 7))
    seed += terrain_part(8, 0, "terrain".encode("utf-16-le"))
    return seed


def terrain_fixtures():
    return [terrain_grid(3, False, False), terrain_grid(4, True, False), terrain_grid(4, True, True)]


def schema_text(text):
    return text.encode("utf-16-le") + b"\0\0"


SCHEMA_HEADER = bytes([0xDA, 0xEC, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5, 0])


def table_schema_fixtures():
    # An even first byte, the kind, then one record: a stored snippet, a
    # parametric cell and its definition in their fixed layouts, a cell, a
    # prototype's own record head and a set-variable record.
    name, text = "Title", "Hello"
    snippet = (u16(4) + u16(0) + SCHEMA_HEADER + u32(0xFFFFFFFC) + u32(16) + u32(2 * len(name) + 18)
               + u32(2 * len(name) + 2 * len(text) + 20) + schema_text(name) + schema_text(text))
    cell = (u16(10) + u16(1) + SCHEMA_HEADER + u32(0xFFFFFFE0)
            + doubles(0, 1, 0, -1, 0, 0, 0, 0, 1, 5, 6, 7, 2.5) + u32(116) + u32(118 + 8) + schema_text("Four"))
    definition = u16(10) + u16(0) + SCHEMA_HEADER + u32(0xFFFFFFFC) + u32(12) + u32(16) + u32(26) + schema_text("Door")
    table_cell = (u16(1) + u16(6) + SCHEMA_HEADER + u32(0xFFFFFFFC) + u32(1) + u32(0) + u32(1) + u32(2) + u32(0)
                  + doubles(0, 0, 1, 1) + u32(64) + u32(64))
    set_variable = (u32(1) + u16(0x1500) + u32(7) + u16(0xECDB) + schema_text("       0")
                    + u32(0) + schema_text("value") + schema_text("key"))
    return [u8(0) + u8(11) + snippet, u8(0) + u8(12) + cell, u8(0) + u8(13) + definition,
            u8(0) + u8(1) + table_cell, u8(0) + u8(10) + u16(0) + u16(3) + SCHEMA_HEADER,
            u8(0) + u8(15) + set_variable]
def material_text_fixtures():
    """Palette entries of both versions (CR LF lines) and material XML
    documents, each behind its road byte."""
    def lines(*rows):
        return "".join(r + "\r\n" for r in rows).encode("utf-8")
    v1 = lines("material  Oak", " color 0.5 0.25 1", " shadows off", " radiosity on", " finish 12",
               " highlight custom", " specular_color 1 0.5 0", " pattern oak.jpg", "  map_state on",
               "  pattern_angle 30", "  pattern_scale 2 3", "  pattern_mapping planar",
               "  pattern_proj_scale 0 0 0", "  layer layer IMAGE oak.jpg", "   layer_state on",
               "   layer_scale 1 2", " bump_map bump.jpg", "  bump_map_scale 2.05", "end",
               "material Zw\u00f6lf", " transmit 0.4", "end")
    v0 = lines("material old", "color 0.5 0.5 0.5", "finish 4", "pattern first.jpg",
               "pattern c:\\pmas\\GRAD1D.PMA", "pattern_angle 180", "pattern_scale 2 4", "pattern_flip on",
               "pattern_mapping spherical", "grad1d_colour 1 2 3", "bump_map NULL", "end")
    xml = ('<Material Flags="5972991" color.r="1.000000" color.g="0.500000" color.b="0.000000" '
           'ambient="1.000000" finish="1.748639" transmit="0.410000" specular="0.410000" refract="1.670000" '
           'glow="200.000000" material_version="7" reflection_rays="64">'
           '<Shader Flags="49" shader_rate="4.500000"/>'
           '<Map Type="2" Flags="2" Filename="Bumps\\StoneFence.jpg" pattern_off="0" pattern_scale.y="0.745342" '
           'BumpFlags="1" bump_map_scale="2.050000" pattern_proj_offset.x="0.000000" '
           'pattern_proj_angles.z="30.000000" pattern_proj_scale.x="0.000000"/>'
           '<Map Type="1" Filename="layers.pma"><Layer LayerType="layer IMAGE block11.jpg" LayerFlags="3" '
           'pattern_angle="30.000000" LayerDataFlags="432"><UserData>u</UserData></Layer>'
           '<Layer LayerType="layer GAMMA" layer_color="0.5"/><Layer LayerType="layer TINT" '
           'layer_brightness.g="0.2"/><Layer/><UserData>w</UserData>'
           '<LxoProcedure LxoProcedureType="10"><GradientEnvelope><LxoEnvelope EnvVersion="1"/>'
           '</GradientEnvelope></LxoProcedure></Map></Material>\r\n').encode("utf-8")
    return [b"\x00" + v1, b"\x01" + v0, b"\x02" + xml, b"\x02" + b"<Material Flags=\"1\"/>"]


def ec_schema_fixtures():
    # The record road (an even first byte): a chunk count, the element's
    # own fields (six words and the stored bytes), then the chunks, each as
    # long as the fields, its first two bytes its size word.
    def record(payload, stored, held, magic=0x584D4C66):
        return u32(0) + u32(magic) + u32(0x56FF0001) + u32(0) + u32(payload) + u32(stored) + held
    whole = record(16, 16, "<ECSchema/>\0\0\0\0\0".encode("ascii"))
    chunk = u16(64) + bytes(range(62))
    continued = record(40 + 64, 40, bytes(40))
    return [b"\x00" + u8(0) + whole,
            b"\x00" + u8(1) + continued + chunk,
            b"\x00" + u8(2) + record(40 + 128, 40, bytes(40)) + chunk + chunk,
            b"\x00" + u8(0) + record(0xFFFFFFFF, 0xFFFFFFFF, b""),
            b"\x00" + u8(0) + record(8, 8, bytes(8), magic=0x74536574)]


def expression_fixtures():
    # Stored expressions: the name (UTF-16, ended by a 0 unit), the marker,
    # then the records from the root down, each its length, item code,
    # payload length and payload, operand count and the operands' offsets
    # from the root record.
    def record(code, payload=b"", offsets=()):
        return (u32(10 + len(payload) + 4 * len(offsets)) + u8(code) + u32(len(payload)) + payload +
                u8(len(offsets)) + b"".join(u32(o) for o in offsets))

    def name(text):
        return record(2, text.encode("utf-16-le") + b"\x00\x00")

    def integer(value):
        return record(1, u16(8) + struct.pack("<i", value))

    def tree(code, children, payload=b""):
        offsets, at = [], 10 + len(payload) + 4 * len(children)
        for child in children:
            offsets.append(at)
            at += len(child)
        return record(code, payload, offsets) + b"".join(children)

    def expression(label, root):
        return label.encode("utf-16-le") + b"\x00\x00" + b"\x01\x05\x00\x00\x00" + root

    seeds = [expression("w", tree(3, [name("a"), integer(2)]))]
    for code in (4, 5, 6, 7, 13, 14, 16, 17, 18):
        seeds.append(expression("", tree(code, [name("Variable_1"), integer(-7)])))
    for code in (8, 9, 15):
        seeds.append(expression("v", tree(code, [name("x")])))
    seeds.append(expression("", record(11, u32(3))))
    seeds.append(expression("", b""))
    return seeds


FIXTURES = {
    "fuzz_dgn_expressions": expression_fixtures,
    "fuzz_dgn_ec_schemas": ec_schema_fixtures,
    "fuzz_dgn_table_schemas": table_schema_fixtures,
    "fuzz_dgn_terrain": terrain_fixtures,
    "fuzz_dgn_material_text": material_text_fixtures,
    "fuzz_dgn_raster_headers": raster_header_fixtures,
    "fuzz_dgn_display_styles": display_style_fixtures,
    "fuzz_dgn_environment_maps": environment_fixtures,
    "fuzz_dgn_geo_linear": linear_fixtures,
    "fuzz_dgn_geo_bspline_curve": bspline_curve_fixtures,
    "fuzz_dgn_geometry_cache": geometry_cache_fixtures,
    "fuzz_gi_tessellate": tessellate_fixtures,
    "fuzz_dgn_print_styles": print_style_fixtures,
}


# Targets whose seeds are records of the real files rather than the files:
# the target's own program takes them out when started with
# VT_FUZZ_EXTRACT_SEEDS naming a folder and the files as its arguments
# (and writes fixtures of its own there too). The programs are looked for
# in VT_FUZZ_PROGRAMS, else in the fuzz build the test stage makes.
EXTRACTED = {
    # The variables lists' stored parameters of the sample drawings.
    "fuzz_dgn_variables_list": ["dgn/v8/mspython/CellsCountSample.dgn", "dgn/v8/mspython/*.cel"],
    # The shared cell definitions and references of the V8 drawings, each
    # alone and in a database of its own.
    "fuzz_dgn_shared_cells": ["dgn/v8/*/*"],
    # Small drawings of the elements the recording takes of each V8 drawing.
    "fuzz_dgn_cache_recording": ["dgn/v8/*/*"],
    # Small drawings of one element of each class, or of the styles, of
    # each V8 drawing, for the import.
    "fuzz_dgn_import": ["dgn/v8/*/*"],
    # Small drawings of one element of each class, and of the style
    # tables, of each V8 drawing, read as files.
    "fuzz_dgn_chunks": ["dgn/v8/*/*"],
    # Small drawings of one element of each class and line style, and of
    # the line style tables, of each V8 drawing.
    "fuzz_dgn_linestyle_draw": ["dgn/v8/*/*"],
    # Small drawings of the display style table of each V8 drawing.
    "fuzz_dgn_display_styles": ["dgn/v8/*/*"],
    # Small drawings of the material tables of the drawings with materials.
    "fuzz_dgn_material_text": ["dgn/v8/mspython/*aterial*", "dgn/v8/mspython/*081107*",
                               "dgn/v8/mspython/LevelAssignments.dgn"],
    # Small drawings of each schema-bearing element of the drawings with
    # schemas.
    "fuzz_dgn_ec_schemas": ["dgn/v8/mspython/GlassColor.dgn", "dgn/v8/mspython/AddURLLink_Test.dgn",
                            "dgn/v8/mspython/DisplaySetExample.dgn", "dgn/v8/mspython/SelectExample.dgn",
                            "dgn/v8/mspython/ExchangeDataBetweenExcelAndItemType.dgn",
                            "dgn/v8/mspython/exampleCells.cel"],
    # Small drawings of the surfaces and solids of each V8 drawing.
    "fuzz_dgn_solids": ["dgn/v8/*/*"],
    # The object maps, class lists and objects of every DWG drawing.
    "fuzz_dwg": ["dwg/*/*.dwg", "dwg/*/*/*.dwg"],
}


def extracted(target, testdata):
    if target not in EXTRACTED:
        return
    programs = os.environ.get("VT_FUZZ_PROGRAMS",
                              os.path.join(HERE, "..", "..", "build-fuzz", "tests", "fuzz"))
    program = os.path.join(programs, target)
    if not os.access(program, os.X_OK):
        raise SystemExit("%s is not built: its seeds are taken out by it" % program)
    files = []
    if os.path.isdir(testdata):
        for pattern in EXTRACTED[target]:
            files += sorted(p for p in glob.glob(os.path.join(testdata, pattern)) if os.path.isfile(p))
    with tempfile.TemporaryDirectory() as folder:
        env = dict(os.environ, VT_FUZZ_EXTRACT_SEEDS=folder, ASAN_OPTIONS="detect_leaks=0")
        subprocess.run([program] + files, env=env, check=True, stdout=subprocess.DEVNULL)
        for name in sorted(os.listdir(folder)):
            with open(os.path.join(folder, name), "rb") as f:
                yield f.read()


def regressions(target):
    folder = os.path.join(HERE, "regressions", target)
    if not os.path.isdir(folder):
        return
    for name in sorted(os.listdir(folder)):
        path = os.path.join(folder, name)
        if os.path.isfile(path):
            with open(path, "rb") as f:
                yield f.read()


def main():
    target, testdata, out, limit = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
    os.makedirs(out, exist_ok=True)
    largest = 0
    seeds = list(real_files(target, testdata, limit))
    seeds += FIXTURES.get(target, list)()
    seeds += list(extracted(target, testdata))
    seeds += list(regressions(target))
    for data in seeds:
        # Named by content, as libFuzzer names its own corpus files.
        with open(os.path.join(out, hashlib.sha1(data).hexdigest()), "wb") as f:
            f.write(data)
        largest = max(largest, len(data))
    print(largest)


if __name__ == "__main__":
    main()
