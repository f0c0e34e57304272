# The lines, line strings and shapes of a V7 design file as the outside
# reader sees them: one "type count x y z" line per feature of element type
# 3, 4 or 6 (a shape's outer ring), coordinates in master units less the
# global origin, as GDAL's DGN driver gives them. Exit status 3 without the
# GDAL bindings.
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
    kind = feature.GetField("Type")
    if kind not in (3, 4, 6):
        continue
    geometry = feature.GetGeometryRef()
    if geometry is None:
        continue
    if geometry.GetGeometryName() == "POLYGON":
        geometry = geometry.GetGeometryRef(0)
    if geometry.GetPointCount() == 0:
        continue
    x, y, z = geometry.GetPoint(0)
    print("%d %d %r %r %r" % (kind, geometry.GetPointCount(), x, y, z))
