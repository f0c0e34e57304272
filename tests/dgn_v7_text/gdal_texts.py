# Prints the Text value of every text feature (element type 17) the GDAL
# DGN reader finds in a file, one line each, as hexadecimal code points
# ("-" for an empty text). Bytes GDAL cannot decode come back as surrogate
# escapes and are printed as the byte they stand for. With "--levels" each
# line starts with the text's level and a space. Exit status 3 when the
# GDAL bindings are missing.
import sys

try:
    from osgeo import gdal, ogr
except ImportError:
    sys.exit(3)

gdal.PushErrorHandler("CPLQuietErrorHandler")
source = ogr.Open(sys.argv[1])
levels = sys.argv[2:3] == ["--levels"]
if source is None:
    sys.exit(2)
for layer in source:
    for feature in layer:
        if feature.GetField("Type") != 17:
            continue
        text = feature.GetField("Text") or ""
        points = []
        for c in text:
            code = ord(c)
            if 0xDC80 <= code <= 0xDCFF:
                code -= 0xDC00
            points.append("%x" % code)
        line = " ".join(points) if points else "-"
        print("%d %s" % (feature.GetField("Level"), line) if levels else line)
