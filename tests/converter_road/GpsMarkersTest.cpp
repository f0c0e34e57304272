// The geographic reference of a drawing: "GPS_MARKERS" block references in
// model space carry "latitude,longitude" attributes, which, set against their
// insertion points, give the output device its geolocation.
#include "RoadRig.h"
#include "TRANS_BASE2.h"

namespace
{
using roadtest::Road;

// The inserts are Python lines appended after the definition of marker(), so they must start
// without indentation. Saving comes last so that the markers are in the file.
std::string markersDrawing(const std::string& inserts)
{
  return R"(
doc = ezdxf.new('R2010')
msp = doc.modelspace()
doc.layers.add('GPS_MARKERS')
block = doc.blocks.new('GPS_MARKERS')
block.add_circle((0, 0), 1)
block.add_attdef('LATLON', (0, 0))
msp.add_line((0, 0), (100, 50))
def marker(x, y, text, layer='GPS_MARKERS'):
    ref = msp.add_blockref('GPS_MARKERS', (x, y), dxfattribs={'layer': layer})
    ref.add_attrib('LATLON', text, (x, y))
)" + inserts + "\ndoc.saveas(path)\n";
}

TEST_F(Road, GpsMarkersGiveTheGeolocation)
{
  struct Case
  {
    const char* what;
    std::string inserts;
    bool located;
    GeoLocation expected;
  };
  GeoLocation both;
  both.north = 45.75;
  both.east = -122.75;
  both.south = 45.5;
  both.west = -122.25;
  // Degrees per drawing unit: 0.5 degrees of longitude over 100 units and 0.25 degrees of latitude
  // over 50 units both give 0.005. The third marker of this case, on layer 0, would change these
  // values if it were counted.
  both.longitudeScale = 0.005;
  both.latitudeScale = 0.005;
  both.maxX = 100;
  both.maxY = 50;
  GeoLocation one;
  // With a single marker both spans are zero, so a scale would be zero divided by zero; the
  // expected scales keep their defaults.
  one.north = one.south = 45.5;
  one.east = one.west = -122.75;
  one.minX = one.maxX = 10;
  one.minY = one.maxY = 10;
  const Case cases[] = {
    {"two markers span both axes",
     "marker(0, 0, '45.5,-122.75')\nmarker(100, 50, '45.75,-122.25')\nmarker(50, 50, '1,2', layer='0')", true, both},
    {"one marker has no scale rather than an infinite one", "marker(10, 10, '45.5,-122.75')", true, one},
    {"markers without a number pair give nothing", "marker(0, 0, 'north,west')\nmarker(5, 5, '1,2,3')", false, {}},
    {"references on other layers are no markers", "marker(0, 0, '45.5,-122.75', layer='0')", false, {}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    // Subtracting the array's start from the element's address gives its index, 0 to 3, so each
    // case has its own files. This works only because c is a reference into cases.
    const std::string name = "gps" + std::to_string(&c - cases);
    const std::string drawing = fixture(name + ".dxf", markersDrawing(c.inserts));
    if (drawing.empty())
      FAIL() << "python3-ezdxf is missing; scripts/setup.sh installs it";
    std::ostringstream log;
    std::streambuf* saved = std::cout.rdbuf(log.rdbuf());
    CDrawingConverter converter;
    converter.SetOutputFile(utf8ToOdString(path(name + ".svg")));
    converter.SetOutputFormat(1016);
    converter.SetViewMode(1);
    converter.readyToConvert = true;
    const int read = converter.ReadInputFile(utf8ToOdString(drawing));
    // The -9999 merely stands for a conversion that was not run; the check of read below fails
    // first.
    const int converted = read == 0 ? converter.StartConversion() : -9999;
    // The stream must be restored before the assertions: a failing one returns from the test, and
    // std::cout would be left pointing at the destroyed log.
    std::cout.rdbuf(saved);
    ASSERT_EQ(read, 0) << log.str();
    ASSERT_EQ(converted, 0) << log.str();
    // The device keeps what the model space view gave it.
    const TRANS_BASE2* device = converter.GetOutputDevice();
    ASSERT_NE(device, nullptr);
    ASSERT_EQ(device->HasGeoLocation(), c.located);
    if (!c.located)
      continue;
    const GeoLocation& g = device->geoLocation;
    const double got[] = {g.north, g.east, g.south, g.west, g.longitudeScale, g.latitudeScale,
                          g.minX, g.minY, g.maxX, g.maxY};
    // Both arrays must keep the same order, since a failure names only the index: value 4 is the
    // longitude scale.
    const double want[] = {c.expected.north, c.expected.east, c.expected.south, c.expected.west,
                           c.expected.longitudeScale, c.expected.latitudeScale, c.expected.minX, c.expected.minY,
                           c.expected.maxX, c.expected.maxY};
    for (size_t i = 0; i < sizeof got / sizeof got[0]; ++i)
      EXPECT_NEAR(got[i], want[i], 1e-12) << "value " << i;
    converter.ReleaseDatabase();
  }
}
} // namespace
