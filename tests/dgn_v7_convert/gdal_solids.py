# The solids of a V7 design file as the outside reader sees them: per
# feature of element type 19 one "solid level colour parts" line, then one
# "x y z" line per part, the part's first point in master units less the
# global origin. Exit status 3 without the GDAL bindings.
import sys

try:
    from osgeo import ogr
except ImportError:
    sys.exit(3)

ds = ogr.Open(sys.argv[1])
if ds is None:
    sys.exit(2)
layer = ds.GetLayer(0)
for feature in layer:
    if feature.GetField("Type") != 19:
        continue
    geometry = feature.GetGeometryRef()
    parts = geometry.GetGeometryCount() if geometry is not None else 0
    print("solid %d %d %d" % (feature.GetField("Level"), feature.GetField("ColorIndex"), parts))
    for i in range(parts):
        x, y, z = geometry.GetGeometryRef(i).GetPoint(0)
        print("%r %r %r" % (x, y, z))
