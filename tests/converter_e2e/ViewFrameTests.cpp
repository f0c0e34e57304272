// Every view the program writes says which box of the drawing it shows: the
// extents file names the box in drawing units with the scale onto the raster,
// and the SVG states how its corners sit on that box, so that the web viewer
// turns a click into drawing coordinates. Checked through the program on real
// drawings against what ezdxf and GDAL measure, and on a small drawing of our
// own whose boxes are known by construction.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "E2eRig.h"

using namespace e2e;

namespace
{
// Reads what the tests compare, one "key<TAB>value" line each: the metadata
// texts and the first circle of an SVG, the views of an extents file (both
// JSON, nested keys joined by dots), the bounding box ezdxf gives a DXF's
// model space (with the drawing's UCS origin and header extents), or the
// extent GDAL gives a DGN.
const char* kProbe = R"py(import json, logging, re, subprocess, sys
import xml.etree.ElementTree as ET
logging.disable(logging.CRITICAL)

def flat(key, value, out):
    if isinstance(value, dict):
        for k, v in value.items():
            flat(key + '.' + k if key else k, v, out)
    elif isinstance(value, list):
        for i, v in enumerate(value):
            flat(key + '.' + str(i), v, out)
    else:
        out[key] = value if isinstance(value, str) else repr(float(value))

out = {}
kind, path = sys.argv[1], sys.argv[2]
if kind == 'svg':
    root = ET.parse(path).getroot()
    box = root.get('viewBox').split()
    out['viewBox.width'], out['viewBox.height'] = box[2], box[3]
    for e in root.iter():
        tag = e.tag.rsplit('}', 1)[-1]
        name = e.get('id', '')
        if tag == 'text' and name.startswith('lumvero_') and (e.text or '').strip().startswith('{'):
            flat(name[len('lumvero_'):], json.loads(e.text), out)
        elif tag == 'circle' and 'circle.r' not in out:
            for a in ('cx', 'cy', 'r'):
                out['circle.' + a] = e.get(a)
elif kind == 'pages':
    # The pages of a unified SVG keep their texts inside comments.
    text = open(path, encoding='utf-8').read().replace('&#x002D;', '-')
    for n, name, body in re.findall(r'<text id="lumvero_page(\d+)_(\w+)">\s*<!--(.*?)-->\s*</text>', text, re.S):
        body = body.strip()
        if body.startswith('{'):
            flat('page.' + n + '.' + name, json.loads(body), out)
        else:
            out['page.' + n + '.' + name] = body
elif kind == 'extents':
    flat('', json.load(open(path)), out)
elif kind == 'ezdxf':
    import ezdxf
    from ezdxf import bbox
    doc = ezdxf.readfile(path)
    b = bbox.extents(doc.modelspace())
    flat('box', {'min': {'x': b.extmin.x, 'y': b.extmin.y}, 'max': {'x': b.extmax.x, 'y': b.extmax.y}}, out)
    ucs = doc.header.get('$UCSORG', (0, 0, 0))
    flat('ucs', {'x': ucs[0], 'y': ucs[1]}, out)
    e = doc.header.get('$EXTMIN', (0, 0, 0))
    flat('extmin', {'x': e[0], 'y': e[1]}, out)
elif kind == 'ogr':
    text = subprocess.run(['/usr/bin/ogrinfo', '-ro', '-so', '-al', path], capture_output=True, text=True,
                          check=True).stdout
    n = r'(-?[0-9.eE+-]+)'
    x0, y0, x1, y1 = (float(v) for v in re.search(r'Extent: \(' + n + ', ' + n + r'\) - \(' + n + ', ' + n + r'\)',
                                                  text).groups())
    flat('box', {'min': {'x': x0, 'y': y0}, 'max': {'x': x1, 'y': y1}}, out)
for k, v in out.items():
    print(k + '\t' + v)
)py";

// Our own drawing: a grid of lines from (1000, 500) to (1200, 600), so that
// any window inside it is drawn to its edges, a circle, the named plan view
// WINDOW (1020, 520)-(1100, 570), and the layout Sheet: a border from (0, 0)
// to (300, 200) around a viewport of 200 by 100 that shows the grid at one
// paper unit a drawing unit, the circle then at (100, 90) of the paper.
const char* kGrid = R"(import ezdxf, sys
doc = ezdxf.new('R2010')
msp = doc.modelspace()
for i in range(11):
    msp.add_line((1000, 500 + 10 * i), (1200, 500 + 10 * i))
for i in range(21):
    msp.add_line((1000 + 10 * i, 500), (1000 + 10 * i, 600))
msp.add_circle((1050, 540), 5)
doc.views.new('WINDOW', dxfattribs={'center': (1060, 545), 'width': 80, 'height': 50,
                                    'direction': (0, 0, 1), 'target': (0, 0, 0)})
sheet = doc.layouts.new('Sheet')
sheet.add_lwpolyline([(0, 0), (300, 0), (300, 200), (0, 200)], close=True)
sheet.add_viewport(center=(150, 100), size=(200, 100), view_center_point=(1100, 550), view_height=100)
if len(sys.argv) > 2:
    # Geographic markers at two corners of the grid, circles of radius 1
    # with a hidden "latitude,longitude".
    doc.layers.add('GPS_MARKERS')
    block = doc.blocks.new('GPS_MARKERS')
    block.add_circle((0, 0), 1)
    block.add_attdef('LATLON', (0, 0), dxfattribs={'flags': 1})
    for x, y, text in ((1000, 500, '45.5,-122.75'), (1200, 600, '45.75,-122.25')):
        ref = msp.add_blockref('GPS_MARKERS', (x, y), dxfattribs={'layer': 'GPS_MARKERS'})
        ref.add_attrib('LATLON', text, (x, y), dxfattribs={'flags': 1})
doc.saveas(sys.argv[1])
)";

class ViewFrames : public DrawingFolderTest
{
protected:
  ViewFrames() : DrawingFolderTest("frames") {}

  void SetUp() override
  {
    DrawingFolderTest::SetUp();
    if (HasFatalFailure())
      return;
    std::ofstream(dir + "/probe.py") << kProbe;
  }

  // The values the probe reads of a file; a probe that fails fails the test.
  std::map<std::string, std::string> probe(const std::string& kind, const std::string& file)
  {
    const RunResult r = run({"/usr/bin/python3", dir + "/probe.py", kind, file});
    EXPECT_EQ(r.status, 0) << kind << " " << file << "\n" << r.output;
    std::map<std::string, std::string> values;
    std::istringstream lines(r.output);
    std::string line;
    while (std::getline(lines, line))
    {
      const size_t tab = line.find('\t');
      if (tab != std::string::npos)
        values[line.substr(0, tab)] = line.substr(tab + 1);
    }
    return values;
  }

  std::string grid(bool markers = false)
  {
    const std::string file = dir + (markers ? "/markers.dxf" : "/grid.dxf");
    std::ofstream(dir + "/grid.py") << kGrid;
    std::vector<std::string> args = {"/usr/bin/python3", dir + "/grid.py", file};
    if (markers)
      args.push_back("markers");
    const RunResult r = run(args);
    EXPECT_EQ(r.status, 0) << r.output;
    return file;
  }

  // Converts with the options given; the output's path. Every view of the
  // run has its frame unless said otherwise.
  std::string convert(const std::string& input, const std::string& output, std::vector<std::string> options,
                      bool framed = true)
  {
    std::vector<std::string> args = {kProgram, input, dir + "/" + output};
    args.insert(args.end(), options.begin(), options.end());
    const RunResult r = run(args);
    EXPECT_TRUE(r.exited) << "signal " << r.signal << "\n" << r.output;
    EXPECT_EQ(r.status, 0) << r.output;
    if (framed)
    {
      EXPECT_EQ(r.output.find("without a frame"), std::string::npos) << r.output;
    }
    lastLog = r.output;
    return dir + "/" + output;
  }

  std::string lastLog;
};

double number(const std::map<std::string, std::string>& values, const std::string& key)
{
  const auto at = values.find(key);
  if (at == values.end())
  {
    ADD_FAILURE() << "no " << key;
    return std::nan("");
  }
  return std::strtod(at->second.c_str(), nullptr);
}

struct Box
{
  double minX, minY, maxX, maxY;
  double size() const { return std::max(maxX - minX, maxY - minY); }
};

Box boxOf(const std::map<std::string, std::string>& v, const std::string& lower, const std::string& upper)
{
  return {number(v, lower + ".x"), number(v, lower + ".y"), number(v, upper + ".x"), number(v, upper + ".y")};
}

void expectBox(const Box& got, const Box& want, double tolerance)
{
  EXPECT_NEAR(got.minX, want.minX, tolerance);
  EXPECT_NEAR(got.minY, want.minY, tolerance);
  EXPECT_NEAR(got.maxX, want.maxX, tolerance);
  EXPECT_NEAR(got.maxY, want.maxY, tolerance);
}

// The extents file and the SVG of model space, zoomed to extents, name the
// box of the drawing: the bounding box ezdxf gives the DXF (for a DWG the box
// of the DXF that was saved from the same drawing), or the extent GDAL reads
// of a DGN. The extents file's model space is measured from the UCS origin;
// its raster scale is the raster's size over the box's.
TEST_F(ViewFrames, RealDrawingsAreFramedByTheirBoundingBox)
{
  if (!fs::is_directory(kTestdata))
    GTEST_SKIP() << "no test data at " << kTestdata;
  ASSERT_TRUE(tool("/usr/bin/ogrinfo")) << "ogrinfo is missing; scripts/setup.sh installs gdal-bin";
  const struct
  {
    const char* drawing;
    const char* reference; // "ezdxf" or "ogr"
    const char* measured;  // the file measured, when it is not the drawing
  } cases[] = {
    {"dxf/libredwg/sample_2000.dxf", "ezdxf", nullptr},
    {"dxf/libredwg/example_2000.dxf", "ezdxf", nullptr},
    {"dxf/libredwg/2010/Leader.dxf", "ezdxf", nullptr},
    {"dxf/libredwg/r2.6/dim.dxf", "ezdxf", nullptr},
    {"dxf/tika/testDXF_ascii.dxf", "ezdxf", nullptr},
    {"dxf/libredwg/2007/circle.dxf", "ezdxf", nullptr},
    {"dwg/libredwg/sample_2000.dwg", "ezdxf", "dxf/libredwg/sample_2000.dxf"},
    {"dwg/libredwg/2000/circle.dwg", "ezdxf", "dxf/libredwg/2007/circle.dxf"},
    {"dgn/v7/tika/frtking24k.dgn", "ogr", nullptr},
    {"dgn/v7/tika/cities.dgn", "ogr", nullptr},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.drawing);
    const std::string drawing = kTestdata + "/" + c.drawing;
    const std::string measured = kTestdata + "/" + (c.measured ? c.measured : c.drawing);
    ASSERT_TRUE(fs::exists(drawing) && fs::exists(measured));
    const auto reference = probe(c.reference, measured);
    const Box box = boxOf(reference, "box.min", "box.max");
    ASSERT_GT(box.size(), 0.0);
    const double ucsX = reference.count("ucs.x") ? number(reference, "ucs.x") : 0.0;
    const double ucsY = reference.count("ucs.y") ? number(reference, "ucs.y") : 0.0;
    // Text is measured by two font engines; the extents file prints six digits.
    const double tolerance = 0.005 * box.size();

    const auto extents = probe("extents", convert(drawing, "d.extents", {"-F=EXT", "-EXT"}));
    EXPECT_EQ(extents.at("Views.0.View_Name"), "ModelSpace");
    const Box framed = boxOf(extents, "Views.0.DWG_Min_Point", "Views.0.DWG_Max_Point");
    expectBox(framed, {box.minX - ucsX, box.minY - ucsY, box.maxX - ucsX, box.maxY - ucsY}, tolerance);
    EXPECT_NEAR(number(extents, "Views.0.Scale_X") * (framed.maxX - framed.minX),
                number(extents, "Views.0.Raster_Width"), 1.0 + 1e-4 * number(extents, "Views.0.Raster_Width"));
    EXPECT_NEAR(number(extents, "Views.0.Scale_Y") * (framed.maxY - framed.minY),
                number(extents, "Views.0.Raster_Height"), 1.0 + 1e-4 * number(extents, "Views.0.Raster_Height"));

    const auto svg = probe("svg", convert(drawing, "d.svg", {"-F=SVG", "-EXT", "-QUIET"}));
    expectBox(boxOf(svg, "drawingCoordinates.DWG.lowerLeft", "drawingCoordinates.DWG.upperRight"), box, tolerance);
  }
}

// Model space, model space zoomed to extents, a named view and a layout of
// our drawing: the SVG names the box the view shows (the frame), places its
// origin at the frame's corner, states the scale, and maps the frame's
// corners onto the corners of its own picture (y down). The circle the SVG
// draws lies where that mapping takes the drawing's circle. The simplified
// SVG says the same, with the scale (SVG units a drawing unit) alone.
TEST_F(ViewFrames, TheSvgMapsEachKindOfViewOntoItsPicture)
{
  const std::string drawing = grid();
  const struct
  {
    const char* format;
    const char* option;
    Box frame;
    double circleX, circleY; // in the frame's units
  } cases[] = {
    {"-F=SVG", "-MODEL", {1000, 500, 1200, 600}, 1050, 540},
    {"-F=SVG", "-EXT", {1000, 500, 1200, 600}, 1050, 540},
    {"-F=SVG", "-VIEW=WINDOW", {1020, 520, 1100, 570}, 1050, 540},
    // The paper: the sheet's page starts at the border's corner too. The
    // page is taller than the border: the drawing is centred on it.
    {"-F=SVG", "-LAYOUT=Sheet", {0, 0, 300, 200}, 100, 90},
    {"-F=SSVG", "-LAYOUT=Sheet", {0, 0, 300, 200}, 100, 90},
    {"-F=SSVG", "-VIEW=WINDOW", {1020, 520, 1100, 570}, 1050, 540},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(std::string(c.format) + " " + c.option);
    const bool simplified = std::string(c.format) == "-F=SSVG";
    const auto v = probe("svg", convert(drawing, "g.svg", {c.format, c.option, "-QUIET"}));
    const Box dwg = boxOf(v, "drawingCoordinates.DWG.lowerLeft", "drawingCoordinates.DWG.upperRight");
    expectBox(dwg, c.frame, 1e-4);
    EXPECT_NEAR(number(v, "worldUnits.globalOrigin.x"), c.frame.minX, 1e-4);
    EXPECT_NEAR(number(v, "worldUnits.globalOrigin.y"), c.frame.minY, 1e-4);

    // The picture's corners that stand for the frame's lower left and upper
    // right: (0, height) and (width, 0), y growing downwards.
    const double width = number(v, "viewBox.width"), height = number(v, "viewBox.height");
    const Box picture = boxOf(v, "drawingCoordinates.SVG.lowerLeft", "drawingCoordinates.SVG.upperRight");
    EXPECT_NEAR(picture.minX, 0.0, 0.01);
    EXPECT_NEAR(picture.minY, height, 0.01);
    EXPECT_NEAR(picture.maxX, width, 0.01);
    EXPECT_NEAR(picture.maxY, 0.0, 0.01);

    const double ratio = number(v, simplified ? "worldUnits.svgToWorldUnits" : "worldUnits.worldToSVGUnits");
    EXPECT_NEAR(ratio, width / (c.frame.maxX - c.frame.minX), 1e-4 * ratio);
    EXPECT_NEAR(ratio, height / (c.frame.maxY - c.frame.minY), 1e-4 * ratio);
    if (!simplified)
    {
      EXPECT_NEAR(number(v, "worldUnits.svgToWorldUnits"), 1.0 / ratio, 1e-6 + 1e-4 / ratio);
    }

    const double x = picture.minX + (c.circleX - dwg.minX) * (picture.maxX - picture.minX) / (dwg.maxX - dwg.minX);
    const double y = picture.minY + (c.circleY - dwg.minY) * (picture.maxY - picture.minY) / (dwg.maxY - dwg.minY);
    EXPECT_NEAR(number(v, "circle.cx"), x, 0.01);
    EXPECT_NEAR(number(v, "circle.cy"), y, 0.01);
    EXPECT_NEAR(number(v, "circle.r"), 5 * ratio, 0.01);
    EXPECT_EQ(v.count("geoLocation.North"), 0u) << "a drawing without markers has no place";
  }
}

// A named view of a real drawing shows what lies in its window: the frame
// is inside the window and reaches its edges where the drawing does; the
// origin is the corner of the drawing's header extents, the page of a named
// view; the extents file names the same box for the view.
TEST_F(ViewFrames, ARealNamedViewIsFramedInsideItsWindow)
{
  const std::string drawing = kTestdata + "/dxf/acadsharp/sample_AC1015_ascii.dxf";
  if (!fs::exists(drawing))
    GTEST_SKIP() << "no " << drawing;
  // The view's window: centre (65.6976, 15.9301), 234.122 by 106.916.
  const Box window = {65.69758915812605 - 234.1223927999529 / 2, 15.93009216545997 - 106.9158927119785 / 2,
                      65.69758915812605 + 234.1223927999529 / 2, 15.93009216545997 + 106.9158927119785 / 2};
  const auto v = probe("svg", convert(drawing, "v.svg", {"-F=SVG", "-VIEW=view_custom", "-QUIET"}));
  const Box frame = boxOf(v, "drawingCoordinates.DWG.lowerLeft", "drawingCoordinates.DWG.upperRight");
  EXPECT_GE(frame.minX, window.minX - 1e-4);
  EXPECT_GE(frame.minY, window.minY - 1e-4);
  EXPECT_LE(frame.maxX, window.maxX + 1e-4);
  EXPECT_LE(frame.maxY, window.maxY + 1e-4);
  // The drawing crosses the window from bottom to top.
  EXPECT_NEAR(frame.minY, window.minY, 1e-4);
  EXPECT_NEAR(frame.maxY, window.maxY, 1e-4);
  EXPECT_GT(frame.maxX - frame.minX, 0.5 * (window.maxX - window.minX));
  const auto header = probe("ezdxf", drawing);
  EXPECT_NEAR(number(v, "worldUnits.globalOrigin.x"), number(header, "extmin.x"), 1e-4);
  EXPECT_NEAR(number(v, "worldUnits.globalOrigin.y"), number(header, "extmin.y"), 1e-4);
  const double ratio = number(v, "worldUnits.worldToSVGUnits");
  EXPECT_NEAR(ratio, number(v, "viewBox.width") / (frame.maxX - frame.minX), 1e-4 * ratio);

  const auto extents = probe("extents", convert(drawing, "v.extents", {"-F=EXT", "-VIEW=view_custom"}));
  EXPECT_EQ(extents.at("Views.0.View_Name"), "view_custom");
  expectBox(boxOf(extents, "Views.0.DWG_Min_Point", "Views.0.DWG_Max_Point"), frame, 1e-3 * frame.size());
}

// Markers that give a drawing its place on the earth: the SVG carries the
// geolocation beside the frame, the markers' box and the bounds they name.
TEST_F(ViewFrames, AGeolocatedDrawingTellsItsPlace)
{
  const std::string drawing = grid(true);
  const auto v = probe("svg", convert(drawing, "m.svg", {"-F=SVG", "-MODEL", "-QUIET"}));
  // The grid with the markers' circles around two of its corners.
  expectBox(boxOf(v, "drawingCoordinates.DWG.lowerLeft", "drawingCoordinates.DWG.upperRight"),
            {999, 499, 1201, 601}, 1e-3);
  expectBox(boxOf(v, "geoLocation.GeoBoundingBox.lowerLeft", "geoLocation.GeoBoundingBox.upperRight"),
            {1000, 500, 1200, 600}, 1e-6);
  EXPECT_NEAR(number(v, "geoLocation.North"), 45.75, 1e-9);
  EXPECT_NEAR(number(v, "geoLocation.South"), 45.5, 1e-9);
  EXPECT_NEAR(number(v, "geoLocation.East"), -122.75, 1e-9);
  EXPECT_NEAR(number(v, "geoLocation.West"), -122.25, 1e-9);
  EXPECT_NEAR(number(v, "geoLocation.Longitude Scale"), 0.5 / 200, 1e-12);
  EXPECT_NEAR(number(v, "geoLocation.Latitude Scale"), 0.25 / 100, 1e-12);
}

// A unified SVG holds one page for each view the run converts, each page
// with the frame of its view.
TEST_F(ViewFrames, AUnifiedSvgHasOnePageForEachViewWithItsFrame)
{
  const std::string drawing = grid();
  const auto v = probe("pages", convert(drawing, "u.svg", {"-F=SVG", "-UNIFIED"}));
  std::vector<std::string> converted;
  std::istringstream lines(lastLog);
  std::string line;
  while (std::getline(lines, line))
    if (line.rfind("ViewName: ", 0) == 0)
      converted.push_back(line.substr(10));
  std::vector<std::string> pages;
  for (int n = 1; v.count("page." + std::to_string(n) + ".name"); ++n)
    pages.push_back(v.at("page." + std::to_string(n) + ".name"));
  ASSERT_GE(converted.size(), 2u) << lastLog;
  ASSERT_EQ(pages, converted);
  for (size_t i = 0; i < pages.size(); ++i)
  {
    SCOPED_TRACE(pages[i]);
    const std::string page = "page." + std::to_string(i + 1) + ".drawingCoordinates.DWG.";
    const Box frame = boxOf(v, page + "lowerLeft", page + "upperRight");
    if (pages[i] == "ModelSpace")
      expectBox(frame, {1000, 500, 1200, 600}, 1e-4);
    else if (pages[i] == "Sheet")
      expectBox(frame, {0, 0, 300, 200}, 1e-4);
    else
      EXPECT_GT(frame.size(), 0.0);
  }
}

// A drawing of one horizontal line has no height: the canvas gives its box
// one in the canvas' proportion, around the line, and the frame is that box,
// so the line lies across the middle of the picture where the frame says.
// A view that does not look straight down on the drawing has no frame at
// all: no two corners could say where its points lie.
TEST_F(ViewFrames, AFlatDrawingIsFramedAsItIsPlacedAndATiltedViewIsNot)
{
  const std::string flat = dir + "/flat.dxf", tilted = dir + "/tilted.dxf";
  std::ofstream(dir + "/edge.py") << "import ezdxf, sys\n"
                                     "doc = ezdxf.new('R2010')\n"
                                     "doc.modelspace().add_line((0, 0), (100, 0))\n"
                                     "doc.saveas(sys.argv[1])\n"
                                     "doc.modelspace().add_circle((50, 25), 10)\n"
                                     "view = doc.viewports.get('*Active')[0]\n"
                                     "view.dxf.direction = (1, 1, 1)\n"
                                     "doc.saveas(sys.argv[2])\n";
  ASSERT_EQ(run({"/usr/bin/python3", dir + "/edge.py", flat, tilted}).status, 0);

  const auto v = probe("svg", convert(flat, "f.svg", {"-F=SVG", "-MODEL", "-QUIET"}));
  const Box frame = boxOf(v, "drawingCoordinates.DWG.lowerLeft", "drawingCoordinates.DWG.upperRight");
  const double width = number(v, "viewBox.width"), height = number(v, "viewBox.height");
  EXPECT_NEAR(frame.minX, 0.0, 1e-4);
  EXPECT_NEAR(frame.maxX, 100.0, 1e-4);
  EXPECT_NEAR(frame.minY, -frame.maxY, 1e-4);
  EXPECT_NEAR(frame.maxY - frame.minY, 100.0 * height / width, 1e-3);
  const std::string svg = readFile(dir + "/f.svg");
  // The line's path starts at its left end.
  const size_t path = svg.find("d=\"M");
  ASSERT_NE(path, std::string::npos) << svg;
  double x = -1, y = -1;
  ASSERT_EQ(std::sscanf(svg.c_str() + path + 4, "%lf,%lf", &x, &y), 2) << svg.substr(path, 40);
  EXPECT_NEAR(x, 0.0, 0.01);
  EXPECT_NEAR(y, height / 2, 0.01);

  convert(tilted, "t.extents", {"-F=EXT"}, false);
  EXPECT_NE(lastLog.find("Extents view without a frame"), std::string::npos) << lastLog;
}

// A run over every view writes each view once, each with the box it shows.
TEST_F(ViewFrames, EveryViewOfARunIsWrittenOnceWithItsOwnFrame)
{
  const std::string drawing = grid();
  const auto v = probe("extents", convert(drawing, "all.extents", {"-F=EXT", "-ALL"}));
  std::vector<std::string> names;
  for (int i = 0; v.count("Views." + std::to_string(i) + ".View_Name"); ++i)
    names.push_back(v.at("Views." + std::to_string(i) + ".View_Name"));
  const std::vector<std::string> walked = {"Last Saved View", "ModelSpace", "WINDOW", "Layout1", "Sheet"};
  ASSERT_EQ(names, walked) << lastLog;
  const Box frames[] = {{1000, 500, 1200, 600}, {1000, 500, 1200, 600}, {1020, 520, 1100, 570}};
  for (int i = 0; i < 3; ++i)
  {
    SCOPED_TRACE(names[size_t(i)]);
    const std::string view = "Views." + std::to_string(i);
    expectBox(boxOf(v, view + ".DWG_Min_Point", view + ".DWG_Max_Point"), frames[i], 1e-3);
  }
  // Layout1 holds nothing and is shown through a viewport made for it; the
  // sheet has its border.
  const Box made = boxOf(v, "Views.3.DWG_Min_Point", "Views.3.DWG_Max_Point");
  EXPECT_GT(made.maxX - made.minX, 0.0);
  EXPECT_GT(made.maxY - made.minY, 0.0);
  expectBox(boxOf(v, "Views.4.DWG_Min_Point", "Views.4.DWG_Max_Point"), {0, 0, 300, 200}, 1e-3);
}
} // namespace
