// Layer switches of the layer lists, the converter's layer operations and
// the CSV layer list.
#include "OdDbSymbolTable.h"
#include "OdDbSymbolTableRecord.h"
#include "RoadRig.h"

namespace
{
using roadtest::Road;

// Reads the states back from the layer table itself, keyed by UTF-8 name, so a test checks the
// drawing and not what the converter reports. Only isOff() counts: a layer that is frozen but not
// off comes back as true. The map is a copy, so call again after each change.
std::map<std::string, bool> layersOn(OdDbDatabase* db)
{
  std::map<std::string, bool> out;
  OdDbSymbolTablePtr table = OdDbSymbolTable::cast(db->getLayerTableId().openObject().get());
  for (OdDbSymbolTableIteratorPtr it = table->newIterator(); !it->done(); it->step())
  {
    OdDbLayerTableRecordPtr layer = OdDbLayerTableRecord::cast(it->getRecordId().openObject().get());
    out[odStringToUtf8(layer->getName())] = !layer->isOff();
  }
  return out;
}

TEST_F(Road, LayerListsSwitchExactlyTheLayersTheyName)
{
  const std::string plan = fixture("plan.dxf", roadtest::kPlan);
  if (plan.empty())
    FAIL() << "python3-ezdxf is missing; scripts/setup.sh installs it";
  // Layers of the plan: 0, A, B (off), C, AB.
  const struct
  {
    const char* what;
    const char* on;
    const char* off;
    const char* partOn;
    const char* partOff;
    // Holds the full outcome, so a layer switched by mistake fails as surely as one left alone. In
    // the part case, "B;C" on also matches AB by its B, while C, named in both lists, ends off.
    std::map<std::string, bool> expect;
  } cases[] = {
    {"layers-on shows only the listed layers", "B", "", "", "",
     {{"0", false}, {"A", false}, {"B", true}, {"C", false}, {"AB", false}}},
    {"layers-on names are whole names", "a", "", "", "",
     {{"0", false}, {"A", true}, {"B", false}, {"C", false}, {"AB", false}}},
    {"layers-on wins over layers-off", "A;C", "A", "", "",
     {{"0", false}, {"A", true}, {"B", false}, {"C", true}, {"AB", false}}},
    {"layers-off", "", "A;c", "", "", {{"0", true}, {"A", false}, {"B", false}, {"C", false}, {"AB", true}}},
    {"part on and off; a name in both ends off", "", "", "B;C", "C",
     {{"0", true}, {"A", true}, {"B", true}, {"C", false}, {"AB", true}}},
    {"no lists leave the drawing's states", "", "", "", "",
     {{"0", true}, {"A", true}, {"B", false}, {"C", true}, {"AB", true}}},
  };
  for (const auto& k : cases)
  {
    SCOPED_TRACE(k.what);
    CDrawingConverter c;
    // An empty string stands for a list that was not given, so the call is left out and the last
    // case runs with no lists.
    if (*k.on)
      c.AddLayersOn(OdString(k.on));
    if (*k.off)
      c.AddLayersOff(OdString(k.off));
    if (*k.partOn)
      c.AddPartOn(OdString(k.partOn));
    if (*k.partOff)
      c.AddPartOff(OdString(k.partOff));
    std::ostringstream sink;
    std::streambuf* saved = std::cout.rdbuf(sink.rdbuf());
    c.SetOutputFile(utf8ToOdString(path("x.svg")));
    ASSERT_EQ(c.ReadInputFile(utf8ToOdString(plan)), 0);
    // No conversion runs here, so the lists are applied by hand once the read has filled
    // drawingDb.
    c.ApplyLayerLists(drawingDb);
    std::cout.rdbuf(saved);
    const auto states = layersOn(drawingDb);
    for (const auto& e : k.expect)
    {
      // Checked first because at() throws on a missing name, which would hide which layer is gone.
      ASSERT_TRUE(states.count(e.first)) << e.first;
      EXPECT_EQ(states.at(e.first), e.second) << e.first;
    }
    // Each case reads the plan anew, so the switches of one case do not carry over to the next.
    c.ReleaseDatabase();
  }
}

TEST_F(Road, LayerOperationsKeepTheLayerStatesInStep)
{
  const std::string plan = fixture("plan.dxf", roadtest::kPlan);
  if (plan.empty())
    FAIL() << "python3-ezdxf is missing; scripts/setup.sh installs it";
  CDrawingConverter c;
  std::ostringstream sink;
  std::streambuf* saved = std::cout.rdbuf(sink.rdbuf());
  c.SetOutputFile(utf8ToOdString(path("x.svg")));
  ASSERT_EQ(c.ReadInputFile(utf8ToOdString(plan)), 0);
  // Names match without regard to case: "b" finds layer B.
  EXPECT_EQ(c.IsLayerKnown(OdString("b")), 1);
  EXPECT_EQ(c.IsLayerKnown(OdString("Z")), 0);
  // B is off in the plan, so finding it on shows that the call changed something.
  c.SetLayersOn({OdString("b")});
  EXPECT_TRUE(layersOn(drawingDb)["B"]);
  // A name the drawing lacks is passed over without disturbing the rest, and "A" is a whole name,
  // so AB stays on.
  c.SetLayersOff({OdString("A"), OdString("missing")});
  EXPECT_FALSE(layersOn(drawingDb)["A"]);
  EXPECT_TRUE(layersOn(drawingDb)["AB"]);
  c.SetAllLayersOff();
  for (const auto& l : layersOn(drawingDb))
    EXPECT_FALSE(l.second) << l.first;
  // The converter's own list has to follow the layer table, or later steps that rely on it would
  // see stale states.
  for (const auto& s : c.GetLayerStates())
    EXPECT_FALSE(s.second);
  c.SetAllLayersOn();
  std::cout.rdbuf(saved);
  for (const auto& l : layersOn(drawingDb))
    EXPECT_TRUE(l.second) << l.first;
}

TEST_F(Road, TheCsvLayerListQuotesNamesAndScalesAreasThroughBlocks)
{
  const std::string plan = fixture("layers.dxf", R"(
doc = ezdxf.new('R2010')
msp = doc.modelspace()
walls = doc.layers.add('Walls')
walls.freeze()
doc.layers.add('Doors, main')
inner = doc.blocks.new('INNER')
inner.add_lwpolyline([(0, 0), (5, 0), (5, 2.5), (0, 2.5)], close=True, dxfattribs={'layer': 'Walls'})
outer = doc.blocks.new('OUTER')
outer.add_blockref('INNER', (0, 0), dxfattribs={'xscale': 2, 'yscale': 3})
msp.add_blockref('OUTER', (0, 0), dxfattribs={'xscale': 0.5, 'yscale': 0.5})
msp.add_lwpolyline([(0, 0), (2, 0), (2, 2), (0, 2)], close=True, dxfattribs={'layer': 'Doors, main'})
doc.saveas(path)
)");
  if (plan.empty())
    FAIL() << "python3-ezdxf is missing; scripts/setup.sh installs it";
  // The callback switches the list on before the conversion. The CSV takes its name from the
  // output, plan.svg giving plan.csv, not from the input layers.dxf.
  const Outcome o = convert(plan, path("plan.svg"), 1016, [](CDrawingConverter& c) { c.SetCSV(); });
  ASSERT_EQ(o.read, 0) << o.log;
  const std::string csv = roadtest::readText(path("plan.csv"));
  // The search begins at the comma after the first field, so that field's value is left open.
  // Walls is frozen, not off, and still reads hidden.
  EXPECT_NE(csv.find(",Walls,0,1,hidden\n"), std::string::npos) << csv;
  // This name contains a comma, so it must be quoted to remain one field; Walls above goes without
  // quotes.
  EXPECT_NE(csv.find(",\"Doors, main\",0,1,visible\n"), std::string::npos) << csv;
  // 12.5 scaled by 2 x 3 inside, 0.5 x 0.5 outside: 18.75.
  EXPECT_NE(csv.find(",18.75,1,hidden\n"), std::string::npos) << csv;
  // The 2 by 2 square lies directly in model space, so no block scale applies, and its area is
  // written with two decimals.
  EXPECT_NE(csv.find(",4.00,1,visible\n"), std::string::npos) << csv;
  EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 6) << csv;   // layers 0, Defpoints, Walls, Doors; two polylines
}
} // namespace

namespace
{
TEST_F(Road, RoomAndTextLayersAreShownWhateverTheDrawingSays)
{
  const std::string plan = fixture("plan.dxf", roadtest::kPlan);
  if (plan.empty())
    FAIL() << "python3-ezdxf is missing; scripts/setup.sh installs it";
  CDrawingConverter c;
  // Given before the read, because the read alone must turn B on: ApplyLayerLists is not called in
  // this test. B is off in the plan, and the lower-case name still has to find it.
  c.SetRLayers(OdString("b"));
  c.SetOutputFile(utf8ToOdString(path("x.svg")));
  std::ostringstream sink;
  std::streambuf* saved = std::cout.rdbuf(sink.rdbuf());
  ASSERT_EQ(c.ReadInputFile(utf8ToOdString(plan)), 0);
  std::cout.rdbuf(saved);
  EXPECT_TRUE(layersOn(drawingDb)["B"]);
  // Without this flag the test would pass when B is absent from the list, as the check in the loop
  // would never run.
  bool listed = false;
  for (const auto& s : c.GetLayerStates())
    if (odStringToUtf8(s.first) == "B")
    {
      listed = true;
      EXPECT_TRUE(s.second);
    }
  EXPECT_TRUE(listed);
  // The view and layout lists come from the drawing.
  bool sheet = false;
  for (const OdString& name : c.GetLayoutNames())
    sheet = sheet || odStringToUtf8(name) == "SHEET";
  EXPECT_TRUE(sheet);
}
} // namespace

// Inside a block, entities on layer "0" take the insert's layer: layer "0"
// switched off (by the layers-on list or in the drawing) or frozen hides
// what lies on it directly, not block contents whose insert is shown. An
// insert on a hidden layer hides its block whole.
TEST_F(Road, LayerZeroInsideABlockFollowsTheInsertsLayer)
{
  // Each text is a marker to search for in the SVG. nestedzero sits two blocks deep: layer 0 in
  // INNER, inserted on 0 in BLK, which is inserted on A, so A decides. hiddenzero hangs on B,
  // which is off.
  const std::string body = R"(
doc = ezdxf.new('R2010')
msp = doc.modelspace()
doc.layers.add('A')
doc.layers.add('B').off()
inner = doc.blocks.new('INNER')
inner.add_text('nestedzero', dxfattribs={'layer': '0', 'height': 2}).set_placement((0, 5))
blk = doc.blocks.new('BLK')
blk.add_text('blockzero', dxfattribs={'layer': '0', 'height': 2}).set_placement((0, 0))
blk.add_text('blockonA', dxfattribs={'layer': 'A', 'height': 2}).set_placement((0, 10))
blk.add_blockref('INNER', (0, 0), dxfattribs={'layer': '0'})
msp.add_blockref('BLK', (0, 0), dxfattribs={'layer': 'A'})
hidden = doc.blocks.new('HIDDEN')
hidden.add_text('hiddenzero', dxfattribs={'layer': '0', 'height': 2}).set_placement((0, 0))
msp.add_blockref('HIDDEN', (50, 50), dxfattribs={'layer': 'B'})
msp.add_text('toplevelzero', dxfattribs={'layer': '0', 'height': 2}).set_placement((0, 30))
if path.endswith('_off.dxf'):
    doc.layers.get('0').off()
if path.endswith('_frozen.dxf'):
    doc.layers.get('0').freeze()
doc.saveas(path)
)";
  const struct
  {
    const char* what;
    // The name also picks the variant, since the script looks at how its path ends: zero_off.dxf
    // switches layer 0 off, zero_frozen.dxf freezes it, zero.dxf does neither.
    const char* file;
    const char* layersOn;
  } cases[] = {
    {"layers-on list without 0", "zero.dxf", "A"},
    {"0 off in the drawing", "zero_off.dxf", ""},
    {"0 frozen in the drawing", "zero_frozen.dxf", ""},
  };
  for (const auto& k : cases)
  {
    SCOPED_TRACE(k.what);
    const std::string input = fixture(k.file, body);
    if (input.empty())
      FAIL() << "python3-ezdxf is missing; scripts/setup.sh installs it";
    // Each case writes its own file, such as zero.dxf.svg, so it cannot pass on output left by the
    // case before.
    const std::string output = path(std::string(k.file) + ".svg");
    const std::string on = k.layersOn;
    const Outcome o = convert(input, output, 1016, [&](CDrawingConverter& c) {
      c.SetModelSpaceMode();
      // With no list the drawing's own states decide, which the off and frozen cases depend on.
      if (!on.empty())
        c.AddLayersOn(OdString(on.c_str()));
    });
    ASSERT_EQ(o.read, 0) << o.log;
    ASSERT_EQ(o.convert, 0) << o.log;
    const std::string svg = roadtest::readText(output);
    EXPECT_NE(svg.find("blockonA"), std::string::npos);
    EXPECT_NE(svg.find("blockzero"), std::string::npos);
    EXPECT_NE(svg.find("nestedzero"), std::string::npos);
    // Directly on layer 0 in model space there is no insert to take a layer from, so the text goes
    // with its layer.
    EXPECT_EQ(svg.find("toplevelzero"), std::string::npos);
    EXPECT_EQ(svg.find("hiddenzero"), std::string::npos);
  }
}
