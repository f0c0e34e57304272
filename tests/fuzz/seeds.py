#!/usr/bin/env python3
"""Builds one fuzz target's seed corpus into a folder.

    seeds.py <target> <test data folder> <out folder> <largest file in bytes>

The real files come from the rows of seeds.txt that name the target, each
with the row's prefix in front; a missing test data folder gives none.
Fixtures of our own, made below, seed the targets that read record fields
rather than files. Prints the size of the largest seed written (0 for
none), which the fuzz stage takes as the run's -max_len.
"""
import glob
import hashlib
import math
import os
import struct
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


def table_rows(target):
    with open(os.path.join(HERE, "seeds.txt"), encoding="utf-8") as f:
        for line in f:
            fields = line.split("#", 1)[0].split()
            if len(fields) >= 3 and fields[0] == target:
                yield (b"" if fields[1] == "-" else bytes.fromhex(fields[1])), fields[2:]


def real_files(target, testdata, limit):
    if not os.path.isdir(testdata):
        return
    for prefix, globs in table_rows(target):
        for pattern in globs:
            for path in sorted(glob.glob(os.path.join(testdata, pattern))):
                if os.path.isfile(path) and os.path.getsize(path) <= limit:
                    with open(path, "rb") as f:
                        yield prefix + f.read()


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


# The distinct environment map documents of the V8 test data, as their
# tables hold them (each written by another program than ours: flags also
# as "false", short and long reals, another attribute order, no line end).
# Taken once through our reader from the files named; the data is too
# deep in the files (compressed X-attributes of one element) for a pattern.
REAL_ENVIRONMENT_DOCUMENTS = [
    # AddURLLink_Test.dgn
    ('<Environment Untitled="false" Enabled="true" VisCamera="true" VisIndirect="true" VisReflect='
     '"true" VisRefract="true" UseFog="false" UseEnvColorForFog="false" BackgroundEnabled="false" '
     'OverrideLights="false" UseIndirectLayer="false" UseEnvironmentLuxIntensity="false" UseIndire'
     'ctLuxIntensity="false" BackgroundMode="1" Index="4" IndirectLayerIndex="2" FogType="0" Inten'
     'sityExponent="0" IndirectIntensityExponent="0" FogDensity="10" FogStart="0" FogEnd="15" FogB'
     'rightness="1" EnvironmentLuxIntensity="179" IndirectLuxIntensity="179" Name="Modeling" Backg'
     'roundImage="" FogColor.R="0.25" FogColor.G="0.25" FogColor.B="0.25" BackgroundColor.R="0" Ba'
     'ckgroundColor.G="0" BackgroundColor.B="0"><SkyLight SolarSize="1"/><LightProbe Projection="8'
     '" TextureFilterType="1" EnvironmentGamma="1" AntialiasStrength="100" MirrorImage="0" AutoCor'
     'rectGamma="0" UseAntialiasing="1" File="" Origin.X="0" Origin.Y="0" Origin.Z="0" Rotation.X='
     '"0" Rotation.Y="0" Rotation.Z="0" Scale.X="0" Scale.Y="0" Scale.Z="0"/><Image Projection="4"'
     ' TextureFilterType="1" EnvironmentGamma="1" AntialiasStrength="100" MirrorImage="0" AutoCorr'
     'ectGamma="0" UseAntialiasing="1" File="" Origin.X="0" Origin.Y="0" Origin.Z="0" Rotation.X="'
     '0" Rotation.Y="0" Rotation.Z="0" Scale.X="0" Scale.Y="0" Scale.Z="0"/><ImageCube Rotation="0'
     '" EnvironmentGamma="1" AntialiasStrength="100" AutoCorrectGamma="0" UseAntialiasing="1" Text'
     'ureFilterType="1" File0="" File1="" File2="" File3="" File4="" File5=""/><Gradient Grad2="fa'
     'lse" GroundExponent="1" SkyExponent="1" ZenithColor.R="0.87451000000000001" ZenithColor.G="0'
     '.89803900000000003" ZenithColor.B="0.90196100000000001" NadirColor.R="0.28235300000000002" N'
     'adirColor.G="0.29019600000000001" NadirColor.B="0.29019600000000001" SkyColor.R="0.615685999'
     '99999996" SkyColor.G="0.63137299999999996" SkyColor.B="0.63137299999999996" GroundColor.R="0'
     '.61568599999999996" GroundColor.G="0.63137299999999996" GroundColor.B="0.63137299999999996"/'
     '><IndirectLayers><SkyLight SolarSize="1"/><LightProbe Projection="8" TextureFilterType="1" E'
     'nvironmentGamma="1" AntialiasStrength="100" MirrorImage="0" AutoCorrectGamma="0" UseAntialia'
     'sing="1" File="" Origin.X="0" Origin.Y="0" Origin.Z="0" Rotation.X="0" Rotation.Y="0" Rotati'
     'on.Z="0" Scale.X="0" Scale.Y="0" Scale.Z="0"/><Image Projection="4" TextureFilterType="1" En'
     'vironmentGamma="1" AntialiasStrength="100" MirrorImage="0" AutoCorrectGamma="0" UseAntialias'
     'ing="1" File="" Origin.X="0" Origin.Y="0" Origin.Z="0" Rotation.X="0" Rotation.Y="0" Rotatio'
     'n.Z="0" Scale.X="0" Scale.Y="0" Scale.Z="0"/><ImageCube Rotation="0" EnvironmentGamma="1" An'
     'tialiasStrength="100" AutoCorrectGamma="0" UseAntialiasing="1" TextureFilterType="1" File0="'
     '" File1="" File2="" File3="" File4="" File5=""/><Gradient Grad2="false" GroundExponent="8" S'
     'kyExponent="8" ZenithColor.R="0.12" ZenithColor.G="0.28000000000000003" ZenithColor.B="0.599'
     '99999999999998" NadirColor.R="0.16" NadirColor.G="0.20000000000000001" NadirColor.B="0.20000'
     '000000000001" SkyColor.R="0.52000000000000002" SkyColor.G="0.68000000000000005" SkyColor.B="'
     '1" GroundColor.R="0.34000000000000002" GroundColor.G="0.44" GroundColor.B="0.560000000000000'
     '05"/></IndirectLayers></Environment>'),
    # AnnotationAttachment_Section_Plan_Elevantion.dgn
    ('<Environment Untitled="true" VisCamera="true" VisIndirect="true" VisReflect="true" VisRefrac'
     't="true" BackgroundMode="1" Name="Untitled" Index="1" FogType="0" IntensityExponent="0.00000'
     '0" FogDensity="10.000000" FogStart="0.000000" FogEnd="15.000000" BackgroundImage="" Environm'
     'entLuxIntensity="179.000000" FogColor.R="0.250000" FogColor.G="0.250000" FogColor.B="0.25000'
     '0" BackgroundColor.R="0.000000" BackgroundColor.G="0.000000" BackgroundColor.B="0.000000"><S'
     'kyLight SolarSize="1.000000"/><LightProbe Projection="8" MirrorImage="0" EnvironmentGamma="1'
     '.000000" File="" Origin.X="0.000000" Origin.Y="0.000000" Origin.Z="0.000000" Rotation.X="0.0'
     '00000" Rotation.Y="0.000000" Rotation.Z="0.000000" Scale.X="0.000000" Scale.Y="0.000000" Sca'
     'le.Z="0.000000"/><Image Projection="4" MirrorImage="0" EnvironmentGamma="1.000000" File="" O'
     'rigin.X="0.000000" Origin.Y="0.000000" Origin.Z="0.000000" Rotation.X="0.000000" Rotation.Y='
     '"0.000000" Rotation.Z="0.000000" Scale.X="0.000000" Scale.Y="0.000000" Scale.Z="0.000000"/><'
     'ImageCube Rotation="0.000000" EnvironmentGamma="1.000000" File0="" File1="" File2="" File3="'
     '" File4="" File5=""/><Gradient GroundExponent="8.000000" SkyExponent="8.000000" ZenithColor.'
     'R="0.120000" ZenithColor.G="0.280000" ZenithColor.B="0.600000" NadirColor.R="0.160000" Nadir'
     'Color.G="0.200000" NadirColor.B="0.200000" SkyColor.R="0.520000" SkyColor.G="0.680000" SkyCo'
     'lor.B="1.000000" GroundColor.R="0.340000" GroundColor.G="0.440000" GroundColor.B="0.560000"/'
     '></Environment>'),
    # CellsCountSample.dgn
    ('<Environment Untitled="true" VisCamera="true" VisIndirect="true" VisReflect="true" VisRefrac'
     't="true" BackgroundMode="1" Name="Untitled" Index="1" IndirectLayerIndex="2" FogType="0" Int'
     'ensityExponent="0.000000" IndirectIntensityExponent="0.000000" FogDensity="10.000000" FogSta'
     'rt="0.000000" FogEnd="15.000000" FogBrightness="1.000000" BackgroundImage="" EnvironmentLuxI'
     'ntensity="179.000000" IndirectLuxIntensity="179.000000" FogColor.R="0.250000" FogColor.G="0.'
     '250000" FogColor.B="0.250000" BackgroundColor.R="0.000000" BackgroundColor.G="0.000000" Back'
     'groundColor.B="0.000000"><SkyLight SolarSize="1.000000"/><LightProbe Projection="8" MirrorIm'
     'age="0" AutoCorrectGamma="0" UseAntialiasing="1" TextureFilterType="1" EnvironmentGamma="1.0'
     '00000" AntialiasStrength="100.000000" File="" Origin.X="0.000000" Origin.Y="0.000000" Origin'
     '.Z="0.000000" Rotation.X="0.000000" Rotation.Y="0.000000" Rotation.Z="0.000000" Scale.X="0.0'
     '00000" Scale.Y="0.000000" Scale.Z="0.000000"/><Image Projection="4" MirrorImage="0" AutoCorr'
     'ectGamma="0" UseAntialiasing="1" TextureFilterType="1" EnvironmentGamma="1.000000" Antialias'
     'Strength="100.000000" File="" Origin.X="0.000000" Origin.Y="0.000000" Origin.Z="0.000000" Ro'
     'tation.X="0.000000" Rotation.Y="0.000000" Rotation.Z="0.000000" Scale.X="0.000000" Scale.Y="'
     '0.000000" Scale.Z="0.000000"/><ImageCube Rotation="0.000000" EnvironmentGamma="1.000000" Ant'
     'ialiasStrength="100.000000" AutoCorrectGamma="0" UseAntialiasing="1" TextureFilterType="1" F'
     'ile0="" File1="" File2="" File3="" File4="" File5=""/><Gradient GroundExponent="8.000000" Sk'
     'yExponent="8.000000" ZenithColor.R="0.120000" ZenithColor.G="0.280000" ZenithColor.B="0.6000'
     '00" NadirColor.R="0.160000" NadirColor.G="0.200000" NadirColor.B="0.200000" SkyColor.R="0.52'
     '0000" SkyColor.G="0.680000" SkyColor.B="1.000000" GroundColor.R="0.340000" GroundColor.G="0.'
     '440000" GroundColor.B="0.560000"/><IndirectLayers><SkyLight SolarSize="1.000000"/><LightProb'
     'e Projection="8" MirrorImage="0" AutoCorrectGamma="0" UseAntialiasing="1" TextureFilterType='
     '"1" EnvironmentGamma="1.000000" AntialiasStrength="100.000000" File="" Origin.X="0.000000" O'
     'rigin.Y="0.000000" Origin.Z="0.000000" Rotation.X="0.000000" Rotation.Y="0.000000" Rotation.'
     'Z="0.000000" Scale.X="0.000000" Scale.Y="0.000000" Scale.Z="0.000000"/><Image Projection="4"'
     ' MirrorImage="0" AutoCorrectGamma="0" UseAntialiasing="1" TextureFilterType="1" EnvironmentG'
     'amma="1.000000" AntialiasStrength="100.000000" File="" Origin.X="0.000000" Origin.Y="0.00000'
     '0" Origin.Z="0.000000" Rotation.X="0.000000" Rotation.Y="0.000000" Rotation.Z="0.000000" Sca'
     'le.X="0.000000" Scale.Y="0.000000" Scale.Z="0.000000"/><ImageCube Rotation="0.000000" Enviro'
     'nmentGamma="1.000000" AntialiasStrength="100.000000" AutoCorrectGamma="0" UseAntialiasing="1'
     '" TextureFilterType="1" File0="" File1="" File2="" File3="" File4="" File5=""/><Gradient Gro'
     'undExponent="8.000000" SkyExponent="8.000000" ZenithColor.R="0.120000" ZenithColor.G="0.2800'
     '00" ZenithColor.B="0.600000" NadirColor.R="0.160000" NadirColor.G="0.200000" NadirColor.B="0'
     '.200000" SkyColor.R="0.520000" SkyColor.G="0.680000" SkyColor.B="1.000000" GroundColor.R="0.'
     '340000" GroundColor.G="0.440000" GroundColor.B="0.560000"/></IndirectLayers></Environment>'),
    # DgnMaterialsLxoPreset_081107.dgn
    ('<Environment Untitled="true" VisCamera="true" VisIndirect="true" VisReflect="true" VisRefrac'
     't="true" BackgroundMode="1" Name="Untitled" Index="1" IntensityExponent="0.000000" FogDensit'
     'y="10.000000" BackgroundImage="" EnvironmentLuxIntensity="179.000000" FogColor.R="0.250000" '
     'FogColor.G="0.250000" FogColor.B="0.250000" BackgroundColor.R="0.000000" BackgroundColor.G="'
     '0.000000" BackgroundColor.B="0.000000"><SkyLight SolarSize="1.000000"/><LightProbe Projectio'
     'n="8" File="" Origin.X="0.000000" Origin.Y="0.000000" Origin.Z="0.000000" Rotation.X="0.0000'
     '00" Rotation.Y="0.000000" Rotation.Z="0.000000" Scale.X="0.000000" Scale.Y="0.000000" Scale.'
     'Z="0.000000"/><Image Projection="4" File="" Origin.X="0.000000" Origin.Y="0.000000" Origin.Z'
     '="0.000000" Rotation.X="0.000000" Rotation.Y="0.000000" Rotation.Z="0.000000" Scale.X="0.000'
     '000" Scale.Y="0.000000" Scale.Z="0.000000"/><ImageCube Rotation="0.000000" File0="" File1=""'
     ' File2="" File3="" File4="" File5=""/><Gradient GroundExponent="8.000000" SkyExponent="8.000'
     '000" ZenithColor.R="0.120000" ZenithColor.G="0.280000" ZenithColor.B="0.600000" NadirColor.R'
     '="0.160000" NadirColor.G="0.200000" NadirColor.B="0.200000" SkyColor.R="0.520000" SkyColor.G'
     '="0.680000" SkyColor.B="1.000000" GroundColor.R="0.340000" GroundColor.G="0.440000" GroundCo'
     'lor.B="0.560000"/></Environment>'),
    # Attach_081107.dgn
    ('<Environment Untitled="true" VisCamera="true" VisIndirect="true" VisReflect="true" VisRefrac'
     't="true" BackgroundMode="1" Name="Untitled" Index="1" IntensityExponent="0.000000" FogDensit'
     'y="10.000000" BackgroundImage="" FogColor.R="0.250000" FogColor.G="0.250000" FogColor.B="0.2'
     '50000" BackgroundColor.R="0.000000" BackgroundColor.G="0.000000" BackgroundColor.B="0.000000'
     '"><SkyLight SolarSize="1.000000"/><LightProbe Projection="8" File="" Origin.X="0.000000" Ori'
     'gin.Y="0.000000" Origin.Z="0.000000" Rotation.X="0.000000" Rotation.Y="0.000000" Rotation.Z='
     '"0.000000" Scale.X="0.000000" Scale.Y="0.000000" Scale.Z="0.000000"/><Image Projection="4" F'
     'ile="" Origin.X="0.000000" Origin.Y="0.000000" Origin.Z="0.000000" Rotation.X="0.000000" Rot'
     'ation.Y="0.000000" Rotation.Z="0.000000" Scale.X="0.000000" Scale.Y="0.000000" Scale.Z="0.00'
     '0000"/><ImageCube Rotation="0.000000" File0="" File1="" File2="" File3="" File4="" File5=""/'
     '><Gradient GroundExponent="8.000000" SkyExponent="8.000000" ZenithColor.R="0.120000" ZenithC'
     'olor.G="0.280000" ZenithColor.B="0.600000" NadirColor.R="0.160000" NadirColor.G="0.200000" N'
     'adirColor.B="0.200000" SkyColor.R="0.520000" SkyColor.G="0.680000" SkyColor.B="1.000000" Gro'
     'undColor.R="0.340000" GroundColor.G="0.440000" GroundColor.B="0.560000"/></Environment>'),
]


def environment_fixtures():
    # Road 0: a document's text; roads 1 and 3: the stored bytes of an entry
    # X-attribute (the plain form 2 and the compressed form 3 of 16-bit
    # units), 3 with an entry of the table's own between two copies.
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
    texts = REAL_ENVIRONMENT_DOCUMENTS + [ours] + small
    out = [u8(0) + t.encode("utf-8") for t in texts]
    for t in REAL_ENVIRONMENT_DOCUMENTS[:2] + [ours, small[3]]:
        units = t.encode("utf-16-le") + b"\0\0"
        plain = u32(2) + u32(len(units)) + units
        packed = u32(3) + u32(len(units)) + zlib.compress(units)
        out += [u8(1) + plain, u8(3) + packed]
    return out


FIXTURES = {
    "fuzz_dgn_environment_maps": environment_fixtures,
    "fuzz_dgn_geo_linear": linear_fixtures,
    "fuzz_dgn_geometry_cache": geometry_cache_fixtures,
    "fuzz_gi_tessellate": tessellate_fixtures,
}


def main():
    target, testdata, out, limit = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
    os.makedirs(out, exist_ok=True)
    largest = 0
    seeds = list(real_files(target, testdata, limit))
    seeds += FIXTURES.get(target, list)()
    for data in seeds:
        # Named by content, as libFuzzer names its own corpus files.
        with open(os.path.join(out, hashlib.sha1(data).hexdigest()), "wb") as f:
            f.write(data)
        largest = max(largest, len(data))
    print(largest)


if __name__ == "__main__":
    main()
