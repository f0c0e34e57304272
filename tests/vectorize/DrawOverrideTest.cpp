// The walk's drawing switches on database entities (no widths, a continuous
// line type the device dashes, the default line weight of circles, filled-in
// text fields and percent placement) hold for that drawing only: the drawing
// is the same, byte for byte, before and after.
#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "DbSceneKit.h"
#include "OdDbDxfGroups.h"
#include "OdDbEntities.h"
#include "ProcessState.h"
#include "Variables.h"

using namespace vtest;

namespace
{
// Every stored group of every model space entity (and 2D polyline vertex).
std::string snapshot(DbScene& scene)
{
  std::string out;
  auto groups = [&out](const OdDbObject* o) {
    for (const OdDbDxfGroups::Group g : o->dxfGroups())
      out += std::to_string(g.code) + "=" + std::string(g.value) + "\n";
    out += "--\n";
  };
  OdDbBlockTableRecordPtr model = scene.modelSpace();
  for (OdDbObjectIteratorPtr it = model->newIterator(); !it->done(); it->step())
  {
    OdDbEntityPtr e = it->entity();
    groups(e.get());
    if (const OdDb2dPolyline* pl = OdDb2dPolyline::cast(e.get()).get())
    {
      const OdDbObjectIdArray ids = pl->vertexIds();
      for (unsigned i = 0; i < ids.length(); ++i)
        groups(ids[i].openObject().get());
    }
  }
  return out;
}

const char* const kScene = R"(
doc = ezdxf.new('R2010', setup=True)
msp = doc.modelspace()
msp.add_lwpolyline([(10, 10), (40, 10), (40, 20)], dxfattribs={'const_width': 2, 'linetype': 'DASHED'})
p = msp.add_polyline2d([(10, 30), (40, 30)], dxfattribs={'default_start_width': 1.5, 'default_end_width': 1.5})
msp.add_circle((70, 70), 5, dxfattribs={'lineweight': 70})
msp.add_text('$$$USERNAME$$$', dxfattribs={'height': 2}).set_placement((10, 50))
msp.add_text('%% USE PERCENT %%Legend', dxfattribs={'height': 2}).set_placement((50, 50))
msp.add_mtext('%%%USERNAME%%%', dxfattribs={'char_height': 2, 'insert': (10, 60)})
doc.saveas(path)
)";
} // namespace

TEST(DrawOverrides, DrawingLeavesTheDatabaseAsItWas)
{
  const std::string file = ezdxfDrawing("overrides.dxf", kScene);
  if (file.empty())
    FAIL() << "python3-ezdxf is missing; scripts/setup.sh installs it";
  DbScene scene(file);
  ASSERT_FALSE(scene.db.isNull());
  const std::string before = snapshot(scene);
  ASSERT_NE(before.find("$$$USERNAME$$$"), std::string::npos);
  for (int pass = 0; pass < 2; ++pass)
  {
    SCOPED_TRACE(pass);
    Rig rig;
    // The device knows the dashes: the vectorizer draws the line solid.
    linetypeDashTable = {{"DASHED", {0.5, -0.25}}};
    scene.draw(rig);
    EXPECT_EQ(snapshot(scene), before);

    // The widths became the device's line width: thin centre lines, no
    // filled bands; the dashed polyline came as one piece for the device
    // to dash.
    EXPECT_TRUE(Fills(*rig.out).empty());
    int dashedPieces = 0, wide = 0;
    for (const DrawPolyShape& p : Polylines(*rig.out))
    {
      if (p.LineType().get() == OdString(L"DASHED"))
        ++dashedPieces;
      if (p.Lineweight() > 0.0)
        ++wide;
    }
    EXPECT_EQ(dashedPieces, 1);
    EXPECT_GE(wide, 2);

    // Fields show their values, the percent text its remainder.
    std::vector<std::string> texts;
    for (const DrawText& t : Texts(*rig.out))
      texts.push_back(odStringToUtf8(t.text));
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "Lumvero"), 2) << ::testing::PrintToString(texts);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "Legend"), 1) << ::testing::PrintToString(texts);
  }
  // Drawn without the walk, the drawing shows its own text and widths.
  {
    OdDbBlockTableRecordPtr model = scene.modelSpace();
    EXPECT_EQ(snapshot(scene), before);
  }
}

TEST(DrawOverrides, TextsBecomeMultiLineTextsWithoutChangingTheDrawing)
{
  const std::string file = ezdxfDrawing("t2m.dxf", R"(
doc = ezdxf.new('R2010', setup=True)
msp = doc.modelspace()
msp.add_text('$$$JOB$$$', dxfattribs={'height': 2}).set_placement((10, 50))
msp.add_text('TOPRIGHT', dxfattribs={'height': 2}).set_placement((60, 20), align=ezdxf.enums.TextEntityAlignment.TOP_RIGHT)
doc.saveas(path)
)");
  if (file.empty())
    FAIL() << "python3-ezdxf is missing; scripts/setup.sh installs it";
  CVariable job;
  job.name = "JOB";
  job.prefix = "Job: ";
  job.value = "42/nB";
  job.AddVariable();
  struct Restore
  {
    ~Restore()
    {
      variableList.clear();
      t2mMode = false;
    }
  } restore;

  DbScene scene(file);
  ASSERT_FALSE(scene.db.isNull());
  const std::string before = snapshot(scene);
  auto drawn = [&] {
    Rig rig;
    scene.draw(rig);
    std::map<std::string, DrawPoint> out;
    for (const DrawText& t : Texts(*rig.out))
      out[odStringToUtf8(t.text)] = t.position;
    return out;
  };

  // A field value of two paragraphs is laid out as two lines of text.
  auto texts = drawn();
  ASSERT_TRUE(texts.count("Job: 42") && texts.count("B")) << ::testing::PrintToString(texts.size());
  EXPECT_NEAR(texts["Job: 42"].x, texts["B"].x, 1e-6) << "both lines start at the left";
  EXPECT_GT(std::fabs(texts["Job: 42"].y - texts["B"].y), 1.0) << "one under the other";
  ASSERT_TRUE(texts.count("TOPRIGHT"));
  const DrawPoint single = texts["TOPRIGHT"];

  // T2M: the top right text becomes a multi-line text attached at its top
  // right, where the single-line text was: the same place within a line.
  t2mMode = true;
  texts = drawn();
  ASSERT_TRUE(texts.count("TOPRIGHT"));
  EXPECT_NEAR(texts["TOPRIGHT"].x, single.x, 1.0);
  EXPECT_NEAR(texts["TOPRIGHT"].y, single.y, 2.0);
  EXPECT_TRUE(texts.count("$$$JOB$$$")) << "texts made multi-line texts are not fields";
  EXPECT_EQ(snapshot(scene), before);
}

TEST(DrawOverrides, ImportedDgnTextsSpaceTheirLinesWithoutChangingTheDrawing)
{
  auto drawing = [](const char* name, double factor) {
    return ezdxfDrawing(name, std::string(R"(
doc = ezdxf.new('R2010', setup=True)
msp = doc.modelspace()
msp.add_mtext('UPPER\\PLOWER', dxfattribs={'char_height': 2, 'insert': (10, 60), 'line_spacing_factor': )") +
                                    std::to_string(factor) + R"(})
doc.saveas(path)
)");
  };
  const std::string tight = drawing("dgn_tight.dxf", 0.5), usual = drawing("dgn_usual.dxf", 0.85);
  if (tight.empty() || usual.empty())
    FAIL() << "python3-ezdxf is missing; scripts/setup.sh installs it";
  // The height of what is drawn: DGN texts come stroked, others as texts.
  auto height = [](const std::string& file, bool dgn, std::string* snapshotAfter = nullptr) {
    DbScene scene(file);
    EXPECT_FALSE(scene.db.isNull());
    Rig rig;
    viewDrawState().dgnInput = dgn;
    scene.draw(rig);
    viewDrawState().dgnInput = false;
    if (snapshotAfter)
      *snapshotAfter = snapshot(scene);
    double lo = 1e300, hi = -1e300;
    for (const DrawPolyShape& p : Polylines(*rig.out))
      for (const DrawPoint& q : p.points)
      {
        lo = std::min(lo, q.y);
        hi = std::max(hi, q.y);
      }
    for (const DrawLineShape& l : Lines(*rig.out))
    {
      lo = std::min({lo, l.start.y, l.end.y});
      hi = std::max({hi, l.start.y, l.end.y});
    }
    for (const DrawText& t : Texts(*rig.out))
    {
      lo = std::min(lo, t.position.y);
      hi = std::max(hi, t.position.y);
    }
    return hi - lo;
  };
  EXPECT_LT(height(tight, false), height(usual, false)) << "as the drawings say";
  std::string after;
  EXPECT_NEAR(height(tight, true, &after), height(usual, true), 1e-6) << "imported: at least 0.85";
  DbScene fresh(tight);
  EXPECT_EQ(after, snapshot(fresh)) << "the drawing keeps its own factor";
}

// A full ellipse of equal axes is drawn as a circle; the circle keeps the
// ellipse's line type, whoever draws the dashes, and leaves no switch behind.
TEST(DrawOverrides, CircleForAFullEllipseKeepsItsLineType)
{
  const std::string file = ezdxfDrawing("round_ellipse.dxf", R"(
doc = ezdxf.new('R2010', setup=True)
msp = doc.modelspace()
msp.add_ellipse((50, 50), major_axis=(20, 0), ratio=1.0, dxfattribs={'linetype': 'DASHED', 'ltscale': 0.2})
doc.saveas(path)
)");
  if (file.empty())
    FAIL() << "python3-ezdxf is missing; scripts/setup.sh installs it";
  DbScene scene(file);
  ASSERT_FALSE(scene.db.isNull());
  OdDbBlockTableRecordPtr model = scene.modelSpace();
  OdDbObjectIteratorPtr it = model->newIterator();
  ASSERT_FALSE(it->done());
  const OdDbEntityPtr ellipse = it->entity();
  for (const bool deviceDashes : {false, true})
  {
    SCOPED_TRACE(deviceDashes ? "the device dashes" : "the vectorizer dashes");
    Rig rig;
    if (deviceDashes)
      linetypeDashTable = {{"DASHED", {0.5, -0.25}, false, false}};
    scene.draw(rig);
    size_t pieces = Polylines(*rig.out).size() + Lines(*rig.out).size();
    const auto circles = Ellipses(*rig.out);
    if (deviceDashes)
    {
      ASSERT_EQ(circles.size(), 1u);
      EXPECT_EQ(circles[0].LineType().get(), OdString(L"DASHED"));
      EXPECT_EQ(pieces, 0u) << "drawn whole for the device to dash";
    }
    else
    {
      EXPECT_TRUE(circles.empty()) << "a solid circle lost the dashes";
      EXPECT_GT(pieces, 10u);
    }
    EXPECT_EQ(rig.simpleView().drawOverridesOf(ellipse.get()), nullptr) << "no switch outlives the drawing";
  }
}

// The debug listing of a hatch, read from the drawing, in the order the
// listing has them: its pattern, spacing, scale, loop count and style; for a
// solid hatch also its loops as the drawing has them (type, contour kind,
// vertices and bulges of a polyline loop, the edge count of an edge loop),
// each loop's listing followed by its own segment and drawing lines.
TEST(DrawOverrides, TheDebugListingOfAHatchNamesWhatTheDrawingSays)
{
  struct Case
  {
    const char* name;
    const char* hatch; // ezdxf lines that give `hatch` its fill and loops
    std::vector<const char*> lines;
  };
  const Case cases[] = {
    {"pattern",
     "hatch.set_pattern_fill('ANSI31', scale=2.5, style=2)\n"
     "hatch.paths.add_polyline_path([(0, 0), (40, 0), (40, 30), (0, 30)], is_closed=True)\n"
     "hatch.paths.add_polyline_path([(10, 10), (20, 10), (20, 20)], is_closed=True)\n",
     {"   Hatch\n", "ANSI31\n", "Not Solid\n", "Pattern Scale: 2.5\n", "Number of Loops: 2\n", "HatchStyle: 2\n",
      "Handle: "}},
    {"solid",
     "hatch.paths.add_polyline_path([(0, 0, 0), (40, 0, 0.5), (40, 30, 0)], is_closed=True, flags=1)\n"
     "edges = hatch.paths.add_edge_path(flags=16)\n"
     "edges.add_line((10, 10), (20, 10))\n"
     "edges.add_line((20, 10), (20, 20))\n"
     "edges.add_arc((15, 15), 7.0710678118654755, 45, 225)\n",
     {"   *** Processing Hatch ***\n", "    LoopType #0: 3\n", "PolylineContourType: 1\n", "Loop Type kPolyline\n",
      "Number of Vertices: 3\n", "Number of bulges: 3\n", "   Bulge #1: 0.5\n", "Closed\n", "     Segment #0\n",
      "     Segment #: 1\n", "   vertex #2: 40,0\n", "Bulge: 0.5\n", "Start Point : 40,0\n", "End Point : 40,30\n",
      "Close the loop\n", "    LoopType #1: 16\n", "PolylineContourType: 2\n", "Edge Pointers\n",
      "    Number of EdgePtrs: 3\n", "PolylineContourType: 2\n", "Edge Counter: 0\n", "Edge Type: 1\n",
      "      Line Segment\n",
      "Edge Counter: 2\n", "Edge Type: 2\n", "      Circular Arc\n",
      // Two line starts, the arc's 48 sample points and the closing point.
      "Loop Type kOutermost: 51\n", "By Color: false\n", "*** Draw Polygon: 51\n", "    Number of Vertices: 0\n",
      "Done with Hatch"}},
    // A lone circle lists its 48 sample points and no closing point.
    {"circle",
     "edges = hatch.paths.add_edge_path(flags=1)\n"
     "edges.add_arc((0, 0), 5, 0, 360)\n",
     {"    LoopType #0: 1\n", "PolylineContourType: 1\n", "Edge Pointers\n", "    Number of EdgePtrs: 1\n",
      "PolylineContourType: 1\n", "      Circular Arc\n", "Loop Type kOutermost: 48\n", "By Color: false\n",
      "*** Draw Polygon: 48\n", "Done with Hatch"}},
    // The closing segment lists its angles within one turn from 0: its arc
    // runs from -45 degrees to 135, listed as 315 to 495.
    {"closing arc",
     "hatch.paths.add_polyline_path([(-5, 5, 0), (-10, -10, 0), (5, -5, 1)], is_closed=True, flags=1)\n",
     {"Close the loop\n", "Bulge: 1\n", "Start Point : 5,-5\n", "End Point : -5,5\n", "Center : ",
      "Radius: 7.07107\n", "Start Angle: 315\n", "End Angle: 495\n", "Difference: 180\n", "Done with Hatch"}},
  };
  for (const Case& c : cases)
  {
    const std::string file =
      ezdxfDrawing(std::string("hatch_") + c.name + ".dxf",
                   std::string("doc = ezdxf.new('R2010', setup=True)\nmsp = doc.modelspace()\n"
                               "hatch = msp.add_hatch(color=3)\n") +
                     c.hatch + "doc.saveas(path)\n");
    if (file.empty())
      FAIL() << "python3-ezdxf is missing; scripts/setup.sh installs it";
    DbScene scene(file);
    ASSERT_FALSE(scene.db.isNull()) << c.name;
    Rig rig;
    debugMode = true;
    testing::internal::CaptureStdout();
    scene.draw(rig);
    const std::string out = testing::internal::GetCapturedStdout();
    debugMode = false;
    size_t at = 0;
    for (const char* line : c.lines)
    {
      const size_t found = out.find(line, at);
      ASSERT_NE(found, std::string::npos) << c.name << ": " << line << " after " << at << " in\n" << out;
      at = found;
    }
  }
}
