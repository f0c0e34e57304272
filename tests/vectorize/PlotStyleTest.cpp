// Plot style tables while the bridge draws a database: a colour-dependent
// table picks the pen by colour number, a named table by the plot style name
// of the entity or of its layer; the pen's colour, width and line type reach
// the device.
#include <cmath>
#include <map>

#include "DbSceneKit.h"
#include "OdError.h"
#include "OdFileStream.h"
#include "OdMemoryStream.h"
#include "OdPsPlotStyles.h"
#include "PlotStyleSheets.h"

using namespace vtest;

namespace
{
// Position (1-based, as a style stores it) of a width in a table's list.
double lineweightPlace(const OdPsPlotStyleTable& t, double mm)
{
  // The widths are doubles, so they are compared with a small tolerance. A width found at index 4
  // is returned as 5.
  for (unsigned i = 0; i < t.customLineweightCount(); ++i)
    if (std::fabs(t.customLineweight(i) - mm) < 1e-6)
      return double(i + 1);
  // ADD_FAILURE records the failure and goes on; FAIL would return without a value, which a
  // function returning double does not allow.
  ADD_FAILURE() << "no lineweight " << mm << " in the table";
  return -1.0;
}

// A colour-dependent table: every colour number keeps the object's colour
// unless `edit` changes its settings.
template <class Edit> OdPsPlotStyleTablePtr colorTable(Edit edit)
{
  OdPsPlotStyleTablePtr t = plotStyleServices()->newPlotStyleTable();
  t->setAciTableAvailable(true);
  // Colour numbers run from 1 to 255, and the style for number 7 is named Color_7.
  for (int aci = 1; aci <= 255; ++aci)
  {
    OdPsPlotStylePtr style = t->createPlotStyle(OdString(("Color_" + std::to_string(aci)).c_str()));
    // The settings are read into a local, changed and stored again; without setSettings the edit
    // would never reach the style.
    OdPsPlotStyleSettings s;
    style->settings(s);
    // The table is passed along so that an edit can look up a width's place in this very table's
    // list.
    edit(aci, *t, s);
    style->setSettings(s);
  }
  return t;
}

// The style's own colour (colour policy bit 4).
void ownColor(OdPsPlotStyleSettings& s, int r, int g, int b)
{
  s.color = OdCmEntityColor(OdUInt8(r), OdUInt8(g), OdUInt8(b));
  // The bit is added to the policy and the others stay: a policy of 1 becomes 5. Setting the
  // colour without the bit would not make it the style's own.
  s.colorPolicy = OdInt16(s.colorPolicy | 4);
}

std::string writeTable(const OdPsPlotStyleTable& t, const std::string& name)
{
  const std::string path = sceneFolder() + "/" + name;
  // An existing file of that name is replaced. The stream is local, so it is released when the
  // function returns, before the caller loads the path.
  OdStreamBufPtr out(OdFileStream::create(utf8ToOdString(path), OdFileMode::kFileWrite, OdFileMode::kShareDenyNo,
                                          OdFileMode::kCreateAlways)
                       .get());
  plotStyleServices()->writePlotStyleTable(out.get(), &t);
  return path;
}

// What the tests compare for a row. Colour, weight and line type come from the first shape met
// there; later shapes just raise the count, so a dashed line shows as more than one piece.
struct Drawn
{
  DrawColor color;
  double weight;
  OdString lineType;
  int pieces;
};

// Each line of the last view by its row: the scenes draw horizontal lines
// at y 10, 20, 30 and 40 (the key is the same whichever way the device
// turns y).
std::map<int, Drawn> linesByRow(const TRANS_BASE2& d)
{
  std::map<int, Drawn> out;
  for (const DrawPath* p : Paths(d))
  {
    auto add = [&](double y, const DrawShape& shape) {
      // y 10 and y 90 both give key 10. This works as long as the scenes keep their rows below 50:
      // a line at y 60 would be counted with the row at 40.
      const int key = int(std::lround(std::min(y, 100.0 - y)));
      auto it = out.find(key);
      if (it != out.end())
      {
        ++it->second.pieces;
        return;
      }
      out[key] = Drawn{PathColor(d, *p), shape.Lineweight(), shape.LineType().get(), 1};
    };
    for (const DrawLineShape& l : p->lines)
      add(l.start.y, l);
    // An empty polyline has no first point to read. For the others one point is enough, since the
    // lines are horizontal.
    for (const DrawPolyShape& l : p->polylines)
      if (!l.points.empty())
        add(l.points.front().y, l);
  }
  return out;
}

// Python source that expects ezdxf and path to be defined by whatever runs it. The rows at y 10
// and 40 share colour 1 and differ in line type; the row at 20 carries line weight 50, which is
// 0.50 mm and the measure for the pen widths below.
const char* const kLines = R"(
doc = ezdxf.new('R2010', setup=True)
msp = doc.modelspace()
msp.add_line((10, 10), (20, 10), dxfattribs={'color': 1})
msp.add_line((10, 20), (20, 20), dxfattribs={'color': 3, 'lineweight': 50})
msp.add_line((10, 30), (20, 30), dxfattribs={'color': 5})
msp.add_line((10, 40), (20, 40), dxfattribs={'color': 1, 'linetype': 'DASHED'})
doc.saveas(path)
)";
} // namespace

TEST(PlotStyles, ColorDependentPenTurnsColourOneBlackAndHalfAMillimetreWide)
{
  const std::string file = ezdxfDrawing("ctb_lines.dxf", kLines);
  if (file.empty())
    FAIL() << "python3-ezdxf is missing; scripts/setup.sh installs it";
  // Just colour 1 is edited. The pens of colours 3 and 5 stay as created and show that the others
  // are left alone.
  const OdPsPlotStyleTablePtr table = colorTable([](int aci, OdPsPlotStyleTable& t, OdPsPlotStyleSettings& s) {
    if (aci == 1)
    {
      ownColor(s, 0, 0, 0);
      // A style stores the place in the table's list, not the millimetres.
      s.lineweight = lineweightPlace(t, 0.5);
      s.linetype = 0;
    }
  });
  const std::string ctb = writeTable(*table, "black.ctb");

  // Without the table: red stays red and thin, the dashed line is dashed.
  {
    // The scene lives in its own block and the styled drawing below opens the file again, so
    // nothing carries over from one to the other.
    DbScene scene(file);
    ASSERT_FALSE(scene.db.isNull());
    Rig rig;
    scene.draw(rig);
    const auto lines = linesByRow(*rig.out);
    // Checked first because at() throws for a row that was not drawn.
    ASSERT_TRUE(lines.count(10) && lines.count(20) && lines.count(30) && lines.count(40));
    EXPECT_TRUE(lines.at(10).color.Equals(255, 0, 0));
    EXPECT_LT(lines.at(10).weight, lines.at(20).weight);
    // Dashes reach the device as separate shapes, so a count above 1 means the pattern was
    // applied.
    EXPECT_GT(lines.at(40).pieces, 1) << "its own dashes";
  }
  DbScene scene(file);
  ASSERT_TRUE(loadPlotStyleTable(scene.context.get(), scene.db, scene.services, utf8ToOdString(ctb)));
  Rig rig;
  scene.draw(rig);
  const auto lines = linesByRow(*rig.out);
  ASSERT_TRUE(lines.count(10) && lines.count(20) && lines.count(30) && lines.count(40));
  EXPECT_TRUE(lines.at(10).color.Equals(0, 0, 0));
  // Row 10 gets its width from the pen and row 20 from the entity, so equal weights show that both
  // routes turn half a millimetre into the same device width.
  EXPECT_DOUBLE_EQ(lines.at(10).weight, lines.at(20).weight) << "0.5 mm, as the 0.50 mm line weight draws";
  EXPECT_TRUE(lines.at(20).color.Equals(0, 255, 0)) << "colour 3 keeps the object's colour";
  EXPECT_TRUE(lines.at(30).color.Equals(0, 0, 255));
  // The pen's solid line type replaces the entity's dashes.
  EXPECT_TRUE(lines.at(40).color.Equals(0, 0, 0));
  EXPECT_EQ(lines.at(40).pieces, 1);
}

TEST(PlotStyles, MonochromeAndGreyPensRecolourEveryColour)
{
  const std::string file = ezdxfDrawing("ctb_mono.dxf", kLines);
  if (file.empty())
    FAIL() << "python3-ezdxf is missing; scripts/setup.sh installs it";
  struct Case
  {
    const char* name;
    bool grey;
    int screen;
    DrawColor red, green, blue;
  };
  // The grey values can be traced by hand: red has a luminance of 0.299 x 255, about 76, which
  // lies 179 below white. Half of that, cut to 89, taken from 255 gives 166. At 100 percent a
  // colour is left as it is, so black stays black.
  const Case cases[] = {
    {"monochrome", false, 100, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
    // Grey by luminance, then screened half way to white.
    {"grey screened", true, 50, {166, 166, 166}, {203, 203, 203}, {142, 142, 142}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    const OdPsPlotStyleTablePtr table = colorTable([&](int, OdPsPlotStyleTable&, OdPsPlotStyleSettings& s) {
      if (!c.grey)
        ownColor(s, 0, 0, 0);
      else
        s.colorPolicy = OdInt16(s.colorPolicy | 2);
      s.screen = OdInt16(c.screen);
    });
    DbScene scene(file);
    ASSERT_FALSE(scene.db.isNull());
    // The pens are made from the table in memory and set directly, so this test does not depend on
    // writing or reading a table file.
    scene.context->setPlotStyleTable(plotStylePens(table.get()).get());
    Rig rig;
    scene.draw(rig);
    const auto lines = linesByRow(*rig.out);
    // Row 40 is left out, having the same colour number as row 10.
    ASSERT_TRUE(lines.count(10) && lines.count(20) && lines.count(30));
    const DrawColor r = lines.at(10).color, g = lines.at(20).color, b = lines.at(30).color;
    EXPECT_TRUE(r.Equals(c.red.red, c.red.green, c.red.blue)) << r.red << " " << r.green << " " << r.blue;
    EXPECT_TRUE(g.Equals(c.green.red, c.green.green, c.green.blue)) << g.red << " " << g.green << " " << g.blue;
    EXPECT_TRUE(b.Equals(c.blue.red, c.blue.green, c.blue.blue)) << b.red << " " << b.green << " " << b.blue;
  }
}

TEST(PlotStyles, NamedPenFollowsTheStyleNameOfTheEntityOrItsLayer)
{
  // Mode 0 makes this a drawing with named plot styles. Its three lines have the same colour 3 and
  // differ just in where the style comes from: the entity, nowhere, or the layer Pens.
  const std::string file = ezdxfDrawing("stb_lines.dxf", R"(
doc = ezdxf.new('R2010', setup=True)
doc.header['$PSTYLEMODE'] = 0
names = doc.rootdict.get('ACAD_PLOTSTYLENAME')
thick = doc.objects.add_placeholder(owner=names.dxf.handle)
names['Thick Red'] = thick
msp = doc.modelspace()
own = msp.add_line((10, 10), (20, 10), dxfattribs={'color': 3})
own.dxf.plotstyle_handle = thick.dxf.handle
msp.add_line((10, 20), (20, 20), dxfattribs={'color': 3})
pens = doc.layers.add('Pens')
pens.dxf.plotstyle_handle = thick.dxf.handle
msp.add_line((10, 30), (20, 30), dxfattribs={'color': 3, 'layer': 'Pens'})
doc.saveas(path)
)");
  if (file.empty())
    FAIL() << "python3-ezdxf is missing; scripts/setup.sh installs it";
  OdPsPlotStyleTablePtr table = plotStyleServices()->newPlotStyleTable();
  // Normal keeps its default settings; the line without a style of its own is expected to draw
  // with them.
  table->createPlotStyle(OdString(L"Normal"));
  OdPsPlotStylePtr thick = table->createPlotStyle(OdString(L"Thick Red"));
  OdPsPlotStyleSettings s;
  thick->settings(s);
  ownColor(s, 255, 0, 0);
  // The place is looked up in this table, as another table's list may be ordered differently.
  s.lineweight = lineweightPlace(*table, 1.0);
  thick->setSettings(s);
  const std::string stb = writeTable(*table, "named.stb");

  DbScene scene(file);
  ASSERT_FALSE(scene.db.isNull());
  ASSERT_TRUE(loadPlotStyleTable(scene.context.get(), scene.db, scene.services, utf8ToOdString(stb)));
  // Stops here if the table was taken for a colour-dependent one, since the checks below are about
  // names.
  ASSERT_FALSE(scene.context->plotStyleTable()->isColorDependent());
  Rig rig;
  scene.draw(rig);
  const auto lines = linesByRow(*rig.out);
  ASSERT_TRUE(lines.count(10) && lines.count(20) && lines.count(30));
  EXPECT_TRUE(lines.at(10).color.Equals(255, 0, 0)) << "its own style";
  EXPECT_TRUE(lines.at(20).color.Equals(0, 255, 0)) << "Normal keeps the object's colour";
  EXPECT_TRUE(lines.at(30).color.Equals(255, 0, 0)) << "its layer's style";
  // Without this the equality in the next check could hold simply because no pen width was applied
  // anywhere.
  EXPECT_GT(lines.at(10).weight, lines.at(20).weight);
  EXPECT_DOUBLE_EQ(lines.at(10).weight, lines.at(30).weight);
}

TEST(PlotStyles, TablesThatCannotBeReadLeaveTheDrawingUnstyled)
{
  const std::string bad = sceneFolder() + "/broken.ctb";
  {
    // The inner block closes the file before it is loaded.
    std::ofstream out(bad, std::ios::binary);
    // It starts like a table file and goes on with 40 bytes of 0xFF, so looking at the opening
    // text is not enough to refuse it.
    out << "PIAFILEVERSION_2.0,CTBVER1,compress\r\npmzlibcodec" << std::string(40, '\xff');
  }
  const std::string file = ezdxfDrawing("ctb_bad.dxf", kLines);
  if (file.empty())
    FAIL() << "python3-ezdxf is missing; scripts/setup.sh installs it";
  DbScene scene(file);
  ASSERT_FALSE(scene.db.isNull());
  // A damaged file, one that does not exist and an empty name. All must return false without
  // throwing and leave the context with no table.
  for (const std::string& name : {bad, sceneFolder() + "/absent.ctb", std::string()})
  {
    SCOPED_TRACE(name);
    EXPECT_FALSE(loadPlotStyleTable(scene.context.get(), scene.db, scene.services, utf8ToOdString(name)));
    EXPECT_EQ(scene.context->plotStyleTable(), nullptr);
  }
}

TEST(PlotStyles, RealTablesGiveThePensTheyHold)
{
  const std::string root = VT_TESTDATA;
  const std::string ctb = root + "/ctb/ezdxf/ctbtest.ctb", stb = root + "/stb/ezdxf/stbtest.stb";
  // Absent shared data skips the test, whereas an absent ezdxf fails it.
  if (!std::filesystem::exists(ctb) || !std::filesystem::exists(stb))
    GTEST_SKIP() << "the shared test data is absent";
  const std::string file = ezdxfDrawing("real_tables.dxf", kLines);
  if (file.empty())
    FAIL() << "python3-ezdxf is missing; scripts/setup.sh installs it";
  DbScene scene(file);
  ASSERT_FALSE(scene.db.isNull());

  ASSERT_TRUE(loadPlotStyleTable(scene.context.get(), scene.db, scene.services, utf8ToOdString(ctb)));
  const OdGiPlotStyleTable* pens = scene.context->plotStyleTable();
  ASSERT_TRUE(pens->isColorDependent());
  // The same object is filled again by each lookup that succeeds, so its fields have to be checked
  // before the next call.
  OdGiPlotStylePen pen;
  ASSERT_TRUE(pens->penForColor(1, pen));
  EXPECT_FALSE(pen.useObjectColor);
  EXPECT_EQ(pen.color.red(), 235);
  EXPECT_EQ(pen.color.green(), 135);
  EXPECT_EQ(pen.color.blue(), 20);
  EXPECT_TRUE(pen.grayscale);
  EXPECT_TRUE(pen.adaptiveLinetype);
  EXPECT_EQ(pen.fillStyle, 64);
  EXPECT_EQ(pen.endStyle, 1);
  EXPECT_EQ(pen.joinStyle, 2);
  EXPECT_EQ(pen.screening, 95);
  EXPECT_NEAR(pen.lineWeightMm, 0.70, 1e-6);
  EXPECT_EQ(pen.lineType, 1);
  ASSERT_TRUE(pens->penForColor(2, pen));
  // Colour 2 leaves everything to the object: the flag for the colour, a negative width for the
  // line weight and a constant of its own for each of the other settings.
  EXPECT_TRUE(pen.useObjectColor);
  EXPECT_LT(pen.lineWeightMm, 0.0);
  EXPECT_EQ(pen.lineType, OdGiPlotStylePen::kUseObjectLinetype);
  EXPECT_EQ(pen.fillStyle, OdGiPlotStylePen::kUseObjectFillStyle);
  EXPECT_EQ(pen.endStyle, OdGiPlotStylePen::kUseObjectEndStyle);
  EXPECT_EQ(pen.joinStyle, OdGiPlotStylePen::kUseObjectJoinStyle);
  // Number 0 has no pen, and a colour-dependent table does not answer to names, not even to
  // Normal.
  EXPECT_FALSE(pens->penForColor(0, pen));
  EXPECT_FALSE(pens->penForName(OdString(L"Normal"), pen));
  // Colour 1 drawn: grey of (235, 135, 20) is 152, screened to 95 percent.
  {
    // Drawn before the named table is loaded below, as that replaces the pens in the context.
    Rig rig;
    scene.draw(rig);
    const auto lines = linesByRow(*rig.out);
    ASSERT_TRUE(lines.count(10));
    // The grey 152 lies 103 below white; 95 percent of that is 97.85, and 255 - 97 = 158.
    EXPECT_TRUE(lines.at(10).color.Equals(158, 158, 158));
    EXPECT_GT(lines.at(10).pieces, 1) << "the pen's dashes";
  }

  ASSERT_TRUE(loadPlotStyleTable(scene.context.get(), scene.db, scene.services, utf8ToOdString(stb)));
  // Fetched again, because the context now holds another table and the earlier pointer refers to
  // the one before it.
  pens = scene.context->plotStyleTable();
  ASSERT_FALSE(pens->isColorDependent());
  ASSERT_TRUE(pens->penForName(OdString(L"MOZMAN"), pen)) << "names in any case";
  EXPECT_FALSE(pen.useObjectColor);
  EXPECT_EQ(pen.color.red(), 255);
  EXPECT_EQ(pen.color.blue(), 255);
  EXPECT_EQ(pen.screening, 90);
  EXPECT_EQ(pen.lineType, 4);
  EXPECT_NEAR(pen.lineWeightMm, 0.10, 1e-6);
  ASSERT_TRUE(pens->penForName(OdString(L"Normal"), pen));
  EXPECT_TRUE(pen.useObjectColor);
  // An unknown name gives no pen and does not fall back to Normal. Colour numbers are likewise
  // refused by a named table.
  EXPECT_FALSE(pens->penForName(OdString(L"Nothing"), pen));
  EXPECT_FALSE(pens->penForColor(1, pen));
}

// The context's own hook: a table read from a stream through the plot style
// services module draws its pens; a stream that holds no table throws and
// leaves no pens behind, not even those of the table before it.
TEST(PlotStyles, ContextLoadsATableFromAStream)
{
  const std::string file = ezdxfDrawing("ctb_stream.dxf", kLines);
  if (file.empty())
    FAIL() << "python3-ezdxf is missing; scripts/setup.sh installs it";
  // Has to come before the context reads a stream, since it finds the plot style services through
  // the registered module.
  registerPlotStyleServicesModule();
  const OdPsPlotStyleTablePtr table = colorTable([](int aci, OdPsPlotStyleTable&, OdPsPlotStyleSettings& s) {
    if (aci == 5)
      ownColor(s, 10, 200, 30);
  });
  OdSmartPtr<OdMemoryStream> stream = OdMemoryStream::create();
  plotStyleServices()->writePlotStyleTable(stream.get(), table.get());
  // Writing leaves the position at the end; without the rewind the context would find nothing to
  // read.
  stream->rewind();

  DbScene scene(file);
  ASSERT_FALSE(scene.db.isNull());
  scene.context->loadPlotStyleTable(stream.get());
  ASSERT_NE(scene.context->plotStyleTable(), nullptr);
  {
    Rig rig;
    scene.draw(rig);
    const auto lines = linesByRow(*rig.out);
    ASSERT_TRUE(lines.count(10) && lines.count(30));
    EXPECT_TRUE(lines.at(30).color.Equals(10, 200, 30)) << lines.at(30).color.red << " " << lines.at(30).color.green << " " << lines.at(30).color.blue;
    // Colour 1 was not edited, so red shows that the table changes just the pen it was told to.
    EXPECT_TRUE(lines.at(10).color.Equals(255, 0, 0));
  }

  OdSmartPtr<OdMemoryStream> junk = OdMemoryStream::create();
  // 34 is the length of the text without its closing zero.
  junk->putBytes("not a table at all, not even close", 34);
  junk->rewind();
  EXPECT_THROW(scene.context->loadPlotStyleTable(junk.get()), OdError);
  // The table loaded before was good, so a null here shows that the failed load cleared it.
  EXPECT_EQ(scene.context->plotStyleTable(), nullptr);
  // A null stream is reported in the same way as one without a table.
  EXPECT_THROW(scene.context->loadPlotStyleTable(nullptr), OdError);
  Rig rig;
  // The same scene as before with a new rig: colour 5 is plain blue again, so the drawing follows
  // the cleared context.
  scene.draw(rig);
  const auto lines = linesByRow(*rig.out);
  ASSERT_TRUE(lines.count(30));
  EXPECT_TRUE(lines.at(30).color.Equals(0, 0, 255)) << "no pens after the failed load";
}
