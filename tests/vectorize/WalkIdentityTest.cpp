// The walk's identity and switches per drawable: which drawables are walked
// at all, the record handles a hatch hands on, the current layer's entity,
// multileaders drawn as their fragments, the wipeout flag, the line width of
// texts and the extents kept while model space, a viewport or a DWF drawing
// is drawn.
#include <string>
#include <vector>

#include "DbEntityFacts.h"
#include "DriverState.h"
#include "DbSceneKit.h"
#include "ExGsSimpleDevice.h"
#include "OdDbSymbolTable.h"
#include "OdDbSymbolTableRecord.h"
#include "OdDbEntities.h"

using namespace vtest;

namespace
{
// Joins the handles in drawing order with a semicolon after each, so one comparison checks count,
// order and owner of the lines.
std::string handles(const std::vector<DrawLineShape>& lines)
{
  std::string out;
  for (const DrawLineShape& l : lines)
    out += l.handle + ";";
  return out;
}
} // namespace

TEST(WalkIdentity, OnlyObjectsOfTheDrawingAreWalked)
{
  Rig rig;
  auto loose = Line(0, 0, 10, 10);
  // An empty handle is what marks the line as no object of the drawing. Its class and kind are the
  // same as those of the line that is kept.
  loose->entityHandle = "";
  loose->cls = "AcDbLine";
  auto kept = Line(0, 20, 10, 30);
  rig.Draw({loose.get(), kept.get()});
  EXPECT_EQ(0, loose->draws) << "a line that is no object of the drawing is not drawn";
  EXPECT_EQ(1, kept->draws);
  EXPECT_EQ("2A;", handles(Lines(*rig.out)));
}

TEST(WalkIdentity, DrawablesOfNoDrawingAreReportedInDebugOnly)
{
  // A plain drawable without entity facts, so the walk has no handle or kind to go by. It counts
  // its draws, which must stay at 0 with and without debug output.
  struct Loose : OdGiDrawable
  {
    mutable int draws = 0;
    OdUInt32 setAttributes(OdGiDrawableTraits*) const override { return 0; }
    bool worldDraw(OdGiWorldDraw*) const override { return ++draws, true; }
  };
  for (bool debug : {false, true})
  {
    Rig rig;
    OdSmartPtr<Loose> loose(new OdRxObjectImpl<Loose>(), kOdRxAttach);
    // The rig's constructor switches debug mode off, so it is set afterwards, and switched off
    // again once the output is captured.
    debugMode = debug;
    testing::internal::CaptureStdout();
    rig.Draw({loose.get()});
    const std::string out = testing::internal::GetCapturedStdout();
    debugMode = false;
    EXPECT_EQ(0, loose->draws) << debug;
    EXPECT_EQ(debug, out.find("Invalid Drawable Object:  ") != std::string::npos) << out;
    if (debug)
      EXPECT_NE(out.find("   " + std::to_string(int(OdGiDrawable::kGeometry)) + "   "), std::string::npos) << out;
  }
}

TEST(WalkIdentity, TheLoopsOfAHatchCarryItsHandleUntilItsQueueRunsEmpty)
{
  Rig rig;
  // Starts at -1, a value the nesting does not take, so a body that was not run cannot pass for a
  // count.
  int nestingAtStart = -1;
  // The first line stands for a hatch that left two loops to come.
  auto hatchEnd = Line(0, 0, 10, 0);
  hatchEnd->entityHandle = "L0";
  hatchEnd->body = [&](OdGiWorldDraw* wd, const FakeEntity&) {
    const OdGePoint3d p[2] = {OdGePoint3d(0, 0, 0), OdGePoint3d(10, 0, 0)};
    wd->rawGeometry().polyline(2, p);
    ViewDrawState& s = viewDrawState();
    s.hatchHandle = "H9";
    // One entry per loop still to come. Together with the raised nesting below, this is the state
    // in which the following drawables count as loops of H9.
    s.hatchHandleQueue = {"0", "0"};
    currentOutputDevice->RaiseSkippedHatches();
    nestingAtStart = currentOutputDevice->skippedHatches;
  };
  std::vector<FakeEntityPtr> after;
  for (int i = 1; i <= 3; ++i)
  {
    after.push_back(Line(0, 10.0 * i, 10, 10.0 * i));
    after.back()->entityHandle = "L" + std::to_string(i);
  }
  // L0 is recorded before the queue exists. L1 uses up the first entry and L2 the second, both as
  // H9. L3 finds the queue empty and keeps its own handle.
  rig.Draw({hatchEnd.get(), after[0].get(), after[1].get(), after[2].get()});
  EXPECT_EQ(1, nestingAtStart);
  // The drawable that empties the queue still carries the hatch's handle.
  EXPECT_EQ("L0;H9;H9;L3;", handles(Lines(*rig.out)));
  EXPECT_TRUE(viewDrawState().hatchHandle.empty());
  EXPECT_TRUE(viewDrawState().hatchHandleQueue.empty());
  EXPECT_EQ(0, rig.out->skippedHatches) << "the last loop ended the hatch";
}

TEST(WalkIdentity, ASolidHatchsLoopsTakeItsQueueAndLeaveTheNestingAsItWas)
{
  // Runs once outside any hatch and once as if inside one. Comparing the nesting with its starting
  // value catches a missing lowering as well as one too many.
  for (int outer : {0, 1})
  {
    Rig rig;
    rig.out->skippedHatches = outer;
    auto hatch = Entity(EntityFacts::kHatch, "HATCH");
    hatch->entityHandle = "H1";
    hatch->solid = true;
    EntityFacts::HatchLoop a, b;
    a.outer = true;
    // Builds both loops in one pass. The outer corners span 0 to 40, and the inner ones are scaled
    // by a quarter and shifted by 10, so they span 10 to 20 and lie inside.
    for (auto xy : {std::pair<double, double>(0, 0), {40, 0}, {40, 40}, {0, 40}})
    {
      EntityFacts::Vertex v;
      v.point = OdGePoint2d(xy.first, xy.second);
      a.vertices.push_back(v);
      v.point = OdGePoint2d(10 + xy.first / 4, 10 + xy.second / 4);
      b.vertices.push_back(v);
    }
    // The order matters: the outer loop comes first, then the one within it.
    hatch->loops = {a, b};
    auto line = Line(50, 50, 60, 60);
    line->entityHandle = "L1";
    rig.Draw({hatch.get(), line.get()});
    const auto fills = Fills(*rig.out);
    ASSERT_EQ(2u, fills.size()) << outer;
    EXPECT_EQ("H1", fills[0].handle);
    EXPECT_EQ("H1", fills[1].handle);
    EXPECT_EQ("L1;", handles(Lines(*rig.out))) << "what follows the hatch carries its own handle";
    EXPECT_TRUE(viewDrawState().hatchHandleQueue.empty());
    EXPECT_EQ(outer, rig.out->skippedHatches) << "the hatch's loops raise and lower the nesting once";
  }
}

TEST(WalkIdentity, TheEntityThatChangesTheLayerIsKept)
{
  Rig rig;
  auto walls = Line(0, 0, 10, 0);
  walls->layer = OdString(L"Walls");
  // Handles are hexadecimal text, and the device keeps the number: "1F" is compared as 0x1F below.
  walls->entityHandle = "1F";
  auto sameLayer = Line(0, 10, 10, 10);
  sameLayer->layer = OdString(L"WALLS");
  sameLayer->entityHandle = "20";
  // The second line names the same layer in capitals. It must neither rename the layer nor take
  // over as the entity that set it, so 0x1F stays and not 0x20.
  rig.Draw({walls.get(), sameLayer.get()});
  EXPECT_TRUE(rig.out->GetLayerName() == OdString(L"Walls"));
  EXPECT_EQ(0x1Fu, rig.out->GetCurrentLayerObject()) << "a layer name differing in case only changes nothing";
  EXPECT_FALSE(viewDrawState().colorForced);

  // A layer the device was switched to elsewhere is read back from it.
  rig.out->SetLayerName(OdString(L"Doors"));
  // The last walked entity was on Walls too. A walk that compared with its own memory instead of
  // the device would see no change and leave Doors current.
  auto again = Line(0, 20, 10, 20);
  again->layer = OdString(L"Walls");
  again->entityHandle = "21";
  rig.Draw({again.get()});
  EXPECT_TRUE(rig.out->GetLayerName() == OdString(L"Walls"));
  EXPECT_EQ(0x21u, rig.out->GetCurrentLayerObject());
}

TEST(WalkIdentity, AMultileaderIsDrawnAsItsExplodedEntitiesOnly)
{
  Rig rig;
  auto fragment = Line(0, 0, 10, 10);
  fragment->entityHandle = "P1";
  fragment->layer = OdString(L"Elsewhere");
  // The leader gets a line of its own at (50, 50). If it were drawn as well as its fragment, the
  // count of one line below would fail.
  auto leader = Entity(EntityFacts::kMLeader, "MULTILEADER", [](OdGiWorldDraw* wd, const FakeEntity&) {
    const OdGePoint3d p[2] = {OdGePoint3d(50, 50, 0), OdGePoint3d(60, 60, 0)};
    wd->rawGeometry().polyline(2, p);
  });
  leader->entityHandle = "M1";
  leader->layer = OdString(L"Notes");
  // The list shares the fragment with the local pointer, so its draw count can still be read after
  // the drawing.
  leader->fragments = {OdGiDrawablePtr(fragment.get())};
  rig.Draw({leader.get()});
  EXPECT_EQ(0, leader->draws) << "the leader itself is not drawn";
  EXPECT_EQ(1, fragment->draws);
  // The fragment was drawn by the base drawing, not walked: it is recorded as
  // the leader, on the leader's layer.
  const auto lines = Lines(*rig.out);
  ASSERT_EQ(1u, lines.size());
  EXPECT_EQ("M1", lines[0].handle);
  EXPECT_TRUE(rig.out->GetLayerName() == OdString(L"Notes"));
}

TEST(WalkIdentity, DrawingMultileadersAndWipeoutsOfADrawing)
{
  const std::string file = ezdxfDrawing("leaders.dxf", R"(
from ezdxf.math import Vec2
from ezdxf.render import mleader
doc = ezdxf.new('R2010', setup=True)
msp = doc.modelspace()
ml = msp.add_multileader_mtext('Standard')
ml.set_content('Note', char_height=2.0)
ml.add_leader_line(mleader.ConnectionSide.left, [Vec2(10, 10), Vec2(20, 30)])
ml.build(insert=Vec2(40, 40))
msp.add_wipeout([(60, 60), (80, 60), (80, 80), (60, 80)])
doc.saveas(path)
)");
  if (file.empty())
    FAIL() << "python3-ezdxf is missing; scripts/setup.sh installs it";
  DbScene scene(file);
  ASSERT_FALSE(scene.db.isNull());
  OdDbMLeaderPtr leader;
  OdDbWipeoutPtr wipeout;
  OdDbBlockTableRecordPtr model = scene.modelSpace();
  // Keeps the first entity of each kind. The cast gives null for any other class, so a pointer
  // stays null until its entity turns up.
  for (OdDbObjectIteratorPtr it = model->newIterator(); !it->done(); it->step())
  {
    OdDbEntityPtr e = it->entity();
    if (leader.isNull())
      leader = OdDbMLeader::cast(e.get());
    if (wipeout.isNull())
      wipeout = OdDbWipeout::cast(e.get());
  }
  ASSERT_FALSE(leader.isNull());
  ASSERT_FALSE(wipeout.isNull());
  EXPECT_EQ(EntityFacts::kWipeout, dbEntityFacts(wipeout.get(), nullptr)->kind());
  const std::unique_ptr<EntityFacts> facts = dbEntityFacts(leader.get(), nullptr);
  ASSERT_EQ(EntityFacts::kMLeader, facts->kind());
  // Checked apart from the drawing below, so a failure shows whether the explosion or the
  // recording went wrong.
  const std::vector<OdGiDrawablePtr> fragments = facts->explodedEntities();
  ASSERT_FALSE(fragments.empty());
  size_t lines = 0, texts = 0;
  for (const OdGiDrawablePtr& p : fragments)
  {
    lines += OdDbLine::cast(p.get()).isNull() ? 0 : 1;
    texts += OdDbMText::cast(p.get()).isNull() ? 0 : 1;
  }
  EXPECT_GE(lines, 1u);
  EXPECT_EQ(1u, texts);

  Rig rig;
  scene.draw(rig);
  const std::string own = facts->handle();
  size_t fromLeader = 0;
  // A leader line may reach the device as a line or as a polyline, so both are searched for the
  // leader's handle.
  for (const DrawLineShape& l : Lines(*rig.out))
    fromLeader += l.handle == own ? 1 : 0;
  for (const DrawPolyShape& p : Polylines(*rig.out))
    fromLeader += p.handle == own ? 1 : 0;
  EXPECT_GE(fromLeader, 1u) << "the leader lines are recorded as the multileader";
  bool note = false;
  for (const DrawText& t : Texts(*rig.out))
    note = note || std::wstring(t.text.c_str()).find(L"Note") != std::wstring::npos;
  EXPECT_TRUE(note) << "the contents are drawn too";
}

TEST(WalkIdentity, TheWipeoutFlagHoldsWhileAWipeoutIsDrawn)
{
  struct Case
  {
    const char* name;
    EntityFacts::Kind kind;
    bool pendingBefore;
    bool flag;
  };
  const Case cases[] = {
    {"wipeout", EntityFacts::kWipeout, false, true},
    {"raster image", EntityFacts::kRasterImage, false, false},
    {"line after a mask was asked for", EntityFacts::kLine, true, true},
    {"plain line", EntityFacts::kLine, false, false},
  };
  for (const Case& c : cases)
  {
    Rig rig;
    // Starts as the opposite of what is expected. If the body did not run, the value would stay
    // wrong and the row would fail.
    bool seen = !c.flag;
    // The request is made while a drawable before the tested one is drawn, so the walk meets it
    // when it comes to the next drawable. For a plain line it must then raise the flag just as for
    // a wipeout.
    auto asker = Line(0, 0, 1, 1);
    asker->entityHandle = "A0";
    asker->body = [&](OdGiWorldDraw*, const FakeEntity&) { viewDrawState().wipeoutPending = c.pendingBefore; };
    bool contrast = !c.flag;
    auto e = Entity(c.kind, "X", [&](OdGiWorldDraw*, const FakeEntity&) {
      seen = viewDrawState().wipeoutFlag;
      contrast = forceContrastColor;
    });
    e->entityHandle = "E1";
    // Preset to the wrong value, so the walk has to write it in both directions, on for a masked
    // entity and off for the others.
    forceContrastColor = !c.flag;
    rig.Draw({asker.get(), e.get()});
    EXPECT_EQ(1, e->draws) << c.name;
    EXPECT_EQ(c.flag, seen) << c.name;
    EXPECT_EQ(c.flag, contrast) << c.name << ": the device is asked for the contrast colour";
    EXPECT_FALSE(viewDrawState().wipeoutPending) << c.name << ": the walk took the request";
  }
}

TEST(WalkIdentity, TextsTakeTheirOwnLineWeightRule)
{
  struct Case
  {
    const char* name;
    EntityFacts::Kind kind;
    int weight;
    int layerWeight;
    double width;
  };
  // A weight of 50 is a width of 0.50. A text of the default weight gets 0.15 even on a layer of
  // weight 50, so the layer has no say there. By layer, the layer's 30 gives 0.30, but a layer of
  // the default weight gives 0.0 and not 0.15. The line shows that the 0.15 is for texts.
  const Case cases[] = {
    {"text of the default weight", EntityFacts::kText, -3, -3, 0.15},
    {"multiline text of the default weight", EntityFacts::kMText, -3, 50, 0.15},
    {"text by layer", EntityFacts::kText, -1, 30, 0.30},
    {"text by a layer of the default weight", EntityFacts::kText, -1, -3, 0.0},
    {"text of its own weight", EntityFacts::kText, 50, -3, 0.50},
    {"line of the default weight", EntityFacts::kLine, -3, -3, 0.0},
  };
  for (const Case& c : cases)
  {
    Rig rig;
    double seen = -1.0;
    auto e = Entity(c.kind, c.kind == EntityFacts::kLine ? "LINE" : "TEXT",
                    [&](OdGiWorldDraw*, const FakeEntity&) { seen = viewDrawState().lineWidth; });
    e->weight = c.weight;
    e->layerWeight = c.layerWeight;
    e->content = OdString(L"Room");
    rig.Draw({e.get()});
    EXPECT_NEAR(c.width, seen, 1e-12) << c.name;
  }
  Rig rig;
  auto byBlock = Entity(EntityFacts::kText, "TEXT");
  // By block: the weight comes from the block being drawn, held in the view state. The view is
  // asked directly, without a drawing.
  byBlock->weight = -2;
  viewDrawState().blockLineWeight = 40;
  EXPECT_EQ(40, rig.simpleView().textLineWeight(*byBlock));
}

TEST(WalkIdentity, TextDiagnosticsNameTheStyleFiles)
{
  Rig rig;
  auto text = Entity(EntityFacts::kText, "TEXT");
  text->content = OdString(L"Plan");
  // Given without an extension and expected as "romans.shx" in the output, whereas "txt.shx" below
  // must not get a second one.
  text->styleFile = OdString(L"romans");
  text->styleBigFont = OdString(L"extfont2.shx");
  auto mtext = Entity(EntityFacts::kMText, "MTEXT");
  mtext->content = OdString(L"Notes");
  mtext->styleFile = OdString(L"txt.shx");
  debugMode = true;
  testing::internal::CaptureStdout();
  rig.Draw({text.get(), mtext.get()});
  const std::string out = testing::internal::GetCapturedStdout();
  debugMode = false;
  // Searched one by one, so the order of the lines in the output is not checked.
  for (const char* line : {"*** Text String: Plan\n", "*** Text FileName: romans.shx\n",
                           "*** Text BigFileName: extfont2.shx\n", "*** Use BigFont: false\n",
                           "*** Text String: Notes\n", "*** MText FileName: txt.shx\n", "*** MText BigFileName: \n",
                           "*** MText String: Notes\n"})
    EXPECT_NE(out.find(line), std::string::npos) << line << " in\n" << out;
}

TEST(WalkIdentity, ExtentsAreKeptInModelSpaceViewportsAndDwfDrawings)
{
  struct Case
  {
    const char* name;
    bool modelSpace;
    bool dwf;
    bool kept;
  };
  const Case cases[] = {
    {"model space", true, false, true},
    {"paper space", false, false, false},
    {"paper space of a DWF drawing", false, true, true},
  };
  for (const Case& c : cases)
  {
    Rig rig;
    // The rig's constructor makes model space active, so the choice has to come after it.
    modelSpaceActive = c.modelSpace;
    viewDrawState().dwfInput = c.dwf;
    auto a = Line(0, 0, 10, 5);
    // A box must be set, because without a valid one the entity reports no extents and every row
    // would look like the one that keeps none.
    a->box = OdGeExtents3d(OdGePoint3d(0, 0, 0), OdGePoint3d(10, 5, 0));
    rig.Draw({a.get()});
    EXPECT_EQ(c.kept, !viewDrawState().entityExtents.empty()) << c.name;
    viewDrawState().dwfInput = false;
    modelSpaceActive = true;
  }
}

TEST(WalkIdentity, EntitiesThatWidenTheExtentsAreLoggedInDebug)
{
  Rig rig;
  auto a = Line(0, 0, 10, 5);
  a->box = OdGeExtents3d(OdGePoint3d(0, 0, 0), OdGePoint3d(10, 5, 0));
  auto inside = Line(1, 1, 2, 2);
  inside->box = OdGeExtents3d(OdGePoint3d(1, 1, 0), OdGePoint3d(2, 2, 0));
  auto outside = Line(20, 20, 30, 40);
  // The 30.04 checks the rounding: the log shows one decimal, so 30.0 is expected.
  outside->box = OdGeExtents3d(OdGePoint3d(20, 20, 0), OdGePoint3d(30.04, 40, 0));
  debugMode = true;
  testing::internal::CaptureStdout();
  // The first box starts the extents and the second lies inside it, so neither may be logged. The
  // same rig draws the third line afterwards, and its box is measured against the extents kept
  // from here.
  rig.Draw({a.get(), inside.get()});
  const std::string quiet = testing::internal::GetCapturedStdout();
  testing::internal::CaptureStdout();
  rig.Draw({outside.get()});
  const std::string loud = testing::internal::GetCapturedStdout();
  debugMode = false;
  EXPECT_EQ(quiet.find("Entity Extents"), std::string::npos) << quiet;
  EXPECT_NE(loud.find("Entity Extents Min: [20.0 20.0 0.0]"), std::string::npos) << loud;
  EXPECT_NE(loud.find("Entity Extents Max: [30.0 40.0 0.0]"), std::string::npos) << loud;
}

TEST(WalkIdentity, PolylinesHandTheirAreaToTheDevice)
{
  auto vertex = [](double x, double y, double bulge) {
    EntityFacts::Vertex v;
    v.point = OdGePoint2d(x, y);
    // The bulge is the tangent of a quarter of the arc's angle, so 1 is a half circle. A positive
    // one turns counterclockwise, which on a counterclockwise outline bends outwards.
    v.bulge = bulge;
    return v;
  };
  struct Case
  {
    const char* name;
    EntityFacts::Kind kind;
    bool closed;
    bool areas;
    double bulge;
    double area;
  };
  // A half circle on a side of length 10 has radius 5 and an area of about 39.27. The bulged
  // squares therefore measure about 139.27 and 60.73.
  const double halfDisc = 3.14159265358979323846 * 25.0 / 2.0;
  // The first row is not flagged closed and still has an area, while the open 2D polyline has
  // none: the flag counts for the old kind and not for the lightweight one.
  const Case cases[] = {
    {"square", EntityFacts::kPolyline, false, true, 0.0, 100.0},
    {"square with a half circle outwards", EntityFacts::kPolyline, true, true, 1.0, 100.0 + halfDisc},
    {"square with a half circle inwards", EntityFacts::kPolyline, true, true, -1.0, 100.0 - halfDisc},
    {"closed 2D polyline", EntityFacts::k2dPolyline, true, true, 0.0, 100.0},
    {"open 2D polyline", EntityFacts::k2dPolyline, false, true, 0.0, 0.0},
    {"areas not asked for", EntityFacts::kPolyline, true, false, 0.0, 0.0},
  };
  for (const Case& c : cases)
  {
    Rig rig;
    rig.out->SetExportAreas(c.areas);
    // Every row draws the same five points. Differences in area can therefore come just from the
    // facts: kind, closed flag, bulge and the export switch.
    auto e = Entity(c.kind, c.kind == EntityFacts::kPolyline ? "LWPOLYLINE" : "POLYLINE",
                    [](OdGiWorldDraw* wd, const FakeEntity&) {
                      const OdGePoint3d p[5] = {OdGePoint3d(0, 0, 0), OdGePoint3d(10, 0, 0), OdGePoint3d(10, 10, 0),
                                                OdGePoint3d(0, 10, 0), OdGePoint3d(0, 0, 0)};
                      wd->rawGeometry().polyline(5, p);
                    });
    e->entityHandle = "3B";
    e->isClosed = c.closed;
    // Just the first side carries the bulge, so one half disc is added or taken away.
    e->verts = {vertex(0, 0, c.bulge), vertex(10, 0, 0), vertex(10, 10, 0), vertex(0, 10, 0)};
    rig.Draw({e.get()});
    const auto polys = Polylines(*rig.out);
    ASSERT_EQ(1u, polys.size()) << c.name;
    EXPECT_NEAR(c.area, polys[0].area, 1e-9) << c.name;
  }
}

TEST(WalkIdentity, SolidHatchesOfATrueColourAreFilledWithIt)
{
  for (bool byColor : {false, true})
  {
    Rig rig;
    auto hatch = Entity(EntityFacts::kHatch, "HATCH");
    hatch->entityHandle = "H5";
    hatch->solid = true;
    // Both rounds carry index 3, so the true-colour round also shows that the colour value wins
    // over the index.
    hatch->color = 3;
    hatch->hasRgb = byColor;
    hatch->rgb = 0x2040C0; // red C0 (the lowest byte), green 40, blue 20
    EntityFacts::HatchLoop loop;
    loop.outer = true;
    for (auto xy : {std::pair<double, double>(0, 0), {40, 0}, {40, 40}})
    {
      EntityFacts::Vertex v;
      v.point = OdGePoint2d(xy.first, xy.second);
      loop.vertices.push_back(v);
    }
    hatch->loops = {loop};
    rig.Draw({hatch.get()});
    // Looks for the path that carries the fill, since other paths may exist without one. It points
    // into the device's records, so nothing may be drawn before it is read.
    const DrawPath* filled = nullptr;
    for (const DrawPath* p : Paths(*rig.out))
      if (!p->fills.empty())
        filled = p;
    ASSERT_NE(nullptr, filled) << byColor;
    const DrawColor c = PathColor(*rig.out, *filled);
    if (byColor)
      EXPECT_TRUE(c.Equals(0xC0, 0x40, 0x20)) << c.red << "," << c.green << "," << c.blue;
    else
      EXPECT_EQ(3, filled->color);
  }
}

TEST(WalkIdentity, AHatchsColourKeepsItsBookAndNameAndComesFromItsLayerByLayer)
{
  OdDbDatabasePtr db = OdDbDatabase::createObject();
  OdDbLayerTablePtr layers = db->getLayerTableId().safeOpenObject(OdDb::kForWrite);
  OdDbLayerTableRecordPtr paint = OdDbLayerTableRecord::createObject();
  paint->setName(L"Paint");
  paint->setColor(OdCmEntityColor(10, 20, 30));
  // The layer has to be in the table before the hatches are made, because they refer to it by this
  // id.
  const OdDbObjectId paintId = layers->add(paint);
  OdDbBlockTableRecordPtr model = db->getModelSpaceId().safeOpenObject(OdDb::kForWrite);
  // The hatch joins the model space first, so it belongs to the database whose layer id it is then
  // given. No colour is set, which leaves it by layer.
  auto hatchOnPaint = [&] {
    OdDbHatchPtr hatch = OdDbHatch::createObject();
    model->appendOdDbEntity(hatch);
    hatch->setLayer(paintId);
    return hatch;
  };

  // A colour of a colour book: the entity colour holds the value only, the
  // hatch's colour its book and name as well.
  OdDbHatchPtr booked = hatchOnPaint();
  booked->setColor(OdCmEntityColor(200, 100, 50));
  // The dollar sign parts the book from the colour's name, as the two checks at the end of this
  // block expect.
  booked->setColorName(L"RAL$3020");
  const HatchColor own = readHatchColor(*dbEntityFacts(booked.get()));
  // A true colour still has an index: the entry of the colour table looked up for its value.
  EXPECT_EQ(own.index, int(OdCmEntityColor::lookUpACI(200, 100, 50)));
  EXPECT_TRUE(own.byColor);
  EXPECT_EQ(own.color.entityColor(), OdCmEntityColor(200, 100, 50));
  EXPECT_EQ(own.color.bookName(), OdString(L"RAL"));
  EXPECT_EQ(own.color.colorName(), OdString(L"3020"));

  // By layer: number, colour and true-colour flag are the layer's.
  OdDbHatchPtr byLayer = hatchOnPaint();
  const HatchColor layered = readHatchColor(*dbEntityFacts(byLayer.get()));
  EXPECT_EQ(layered.index, int(OdCmEntityColor::lookUpACI(10, 20, 30)));
  EXPECT_TRUE(layered.byColor);
  EXPECT_EQ(layered.color.entityColor(), OdCmEntityColor(10, 20, 30));
  EXPECT_TRUE(layered.color.bookName().isEmpty());

  // A colour number is no true colour, by layer or not.
  OdDbHatchPtr numbered = hatchOnPaint();
  numbered->setColorIndex(5);
  const HatchColor five = readHatchColor(*dbEntityFacts(numbered.get()));
  EXPECT_EQ(five.index, 5);
  EXPECT_FALSE(five.byColor);
  EXPECT_TRUE(five.color.isByACI());
  OdCmEntityColor three;
  three.setColorIndex(3);
  // The layer's colour is changed after a hatch on it has been read. Reading the same hatch again
  // must give the new index 3 and no true colour, so the result follows the layer as it is now.
  paint->setColor(three);
  const HatchColor green = readHatchColor(*dbEntityFacts(byLayer.get()));
  EXPECT_EQ(green.index, 3);
  EXPECT_FALSE(green.byColor);
}

TEST(WalkIdentity, SplineEdgesOfHatchesFollowTheCurve)
{
  const std::string file = ezdxfDrawing("spline_hatch.dxf", R"(
doc = ezdxf.new('R2010')
msp = doc.modelspace()
hatch = msp.add_hatch(color=1)
edges = hatch.paths.add_edge_path()
edges.add_spline(control_points=[(0, 0), (10, 20), (20, 0)], degree=2, knot_values=[0, 0, 0, 1, 1, 1])
edges.add_line((20, 0), (0, 0))
doc.saveas(path)
)");
  if (file.empty())
    FAIL() << "python3-ezdxf is missing; scripts/setup.sh installs it";
  DbScene scene(file);
  ASSERT_FALSE(scene.db.isNull());
  OdDbHatchPtr hatch;
  OdDbBlockTableRecordPtr model = scene.modelSpace();
  // Stops at the first hatch, the only one the script adds.
  for (OdDbObjectIteratorPtr it = model->newIterator(); !it->done() && hatch.isNull(); it->step())
    hatch = OdDbHatch::cast(it->entity().get());
  ASSERT_FALSE(hatch.isNull());
  const std::vector<EntityFacts::HatchLoop> loops = dbEntityFacts(hatch.get(), nullptr)->hatchLoops();
  ASSERT_EQ(1u, loops.size());
  // The quadratic arch through (0, 0), (10, 10) and (20, 0): its control
  // point (10, 20) lies off the curve, and no point of the loop may reach it.
  double top = -1.0;
  for (const EntityFacts::Vertex& v : loops[0].vertices)
  {
    // With these control points x is 20t and y is 40t(1 - t), so t follows from x. At x = 10, t is
    // 0.5 and y is 10, the top of the arch.
    const double t = v.point.x / 20.0;
    // Points at height 0 are the ends of the curve or lie on the closing line, where the formula
    // does not apply.
    if (v.point.y > 1e-9)
      EXPECT_NEAR(v.point.y, 40.0 * t * (1.0 - t), 0.02) << v.point.x;
    top = std::max(top, v.point.y);
  }
  EXPECT_LE(top, 10.0 + 1e-9);
  // The loop must have a point close to the top, so a curve cut into a few coarse chords would
  // fail here.
  EXPECT_GE(top, 9.9);
  EXPECT_GT(loops[0].vertices.size(), 8u);
}

namespace
{
// Corners run counterclockwise from (x0, y0), and each side gets the same bulge. Bit 0x1 of the
// type marks an outer loop and bit 0x2 a polyline loop. So 0x3 is an outer polyline loop, 0x1 an
// outer edge loop and 0x0 an edge loop without the outer mark.
EntityFacts::HatchLoop squareLoop(int type, double x0, double y0, double side, double bulge = 0.0)
{
  EntityFacts::HatchLoop loop;
  loop.type = type;
  loop.outer = (type & 0x1) != 0;
  for (auto xy : {std::pair<double, double>(0, 0), {1, 0}, {1, 1}, {0, 1}})
  {
    EntityFacts::Vertex v;
    v.point = OdGePoint2d(x0 + xy.first * side, y0 + xy.second * side);
    v.bulge = bulge;
    loop.vertices.push_back(v);
  }
  return loop;
}
} // namespace

// A hatch of one loop is an outer boundary on the device like the first loop
// of any other hatch, so the device starts its area as it does for them.
TEST(WalkIdentity, TheOnlyLoopOfASolidHatchIsItsOuterLoop)
{
  // The last type has no outer bit, yet the loop must still be numbered 1, because it is the first
  // and only one of its hatch.
  for (int type : {0x3, 0x1, 0x0})
  {
    Rig rig;
    auto hatch = Entity(EntityFacts::kHatch, "HATCH");
    hatch->solid = true;
    hatch->loops = {squareLoop(type, 0, 0, 40)};
    rig.Draw({hatch.get()});
    const auto fills = Fills(*rig.out);
    ASSERT_EQ(1u, fills.size()) << type;
    EXPECT_EQ(1, fills[0].hatchLoop) << type;
  }
}

// A polyline loop is an area of its own: no line weight and a line type
// scale of 1, whatever the drawable before the hatch left set.
TEST(WalkIdentity, PolylineLoopsOfAHatchHaveNoLineWeight)
{
  Rig rig;
  auto line = Line(50, 50, 60, 60);
  line->weight = 50;
  auto hatch = Entity(EntityFacts::kHatch, "HATCH");
  hatch->entityHandle = "H1";
  hatch->solid = true;
  hatch->loops = {squareLoop(0x3, 0, 0, 40), squareLoop(0x2, 10, 10, 10)};
  // A scale other than 1 is put into the shared state, so the 1.0 expected of the fills cannot be
  // there by chance.
  viewDrawState().lineTypeScale = 3.0;
  rig.Draw({line.get(), hatch.get()});
  const auto lines = Lines(*rig.out);
  ASSERT_EQ(1u, lines.size());
  // If the line had no width, fills of width 0 would prove nothing about what is carried over.
  ASSERT_GT(lines[0].Lineweight(), 0.0) << "the rig gives weight 50 a width";
  const auto fills = Fills(*rig.out);
  ASSERT_EQ(2u, fills.size());
  // The outer and the inner loop are both polyline loops, so the rule holds for each of them and
  // not just the first.
  for (const DrawPolyShape& fill : fills)
  {
    EXPECT_EQ(0.0, fill.Lineweight());
    EXPECT_EQ(1.0, fill.LineTypeScale());
  }
}

// An edge loop's fill takes the hatch's own line weight and line type
// scale, not those of the weighted line drawn just before it.
TEST(WalkIdentity, EdgeLoopsOfAHatchTakeTheHatchsOwnLineWeight)
{
  struct Case
  {
    const char* name;
    int hatchWeight;
    int layerWeight;
    double hatchScale;
  };
  // None of the effective weights is 50, the weight of the line drawn before, so a width carried
  // over would show. The scales also differ from the line's 3.0.
  const Case cases[] = {
    {"default weight", -3, -3, 1.0},
    {"own weight", 25, -3, 2.0},
    {"weight of its layer", -1, 35, 0.5},
  };
  for (const Case& c : cases)
  {
    // A lone line of the hatch's weight: its width is what the fills carry.
    double ownWidth = -1.0;
    {
      Rig alone;
      auto own = Line(50, 50, 60, 60);
      own->weight = c.hatchWeight;
      own->layerWeight = c.layerWeight;
      alone.Draw({own.get()});
      const auto ownLines = Lines(*alone.out);
      ASSERT_EQ(1u, ownLines.size()) << c.name;
      ownWidth = ownLines[0].Lineweight();
    }
    Rig rig;
    auto line = Line(50, 50, 60, 60);
    line->weight = 50;
    line->lineScale = 3.0;
    auto hatch = Entity(EntityFacts::kHatch, "HATCH");
    hatch->solid = true;
    hatch->weight = c.hatchWeight;
    hatch->layerWeight = c.layerWeight;
    hatch->lineScale = c.hatchScale;
    hatch->loops = {squareLoop(0x1, 0, 0, 40), squareLoop(0x0, 10, 10, 10)};
    // What the line leaves behind in the shared state.
    viewDrawState().lineTypeScale = 3.0;
    // Set on the second rig, after its constructor has reset the state that the first one used.
    viewDrawState().widthIsOwn = 1;
    rig.Draw({line.get(), hatch.get()});
    const auto lines = Lines(*rig.out);
    ASSERT_EQ(1u, lines.size()) << c.name;
    const double lineWidth = lines[0].Lineweight();
    ASSERT_GT(lineWidth, 0.0) << c.name;
    const auto fills = Fills(*rig.out);
    ASSERT_EQ(2u, fills.size()) << c.name;
    for (const DrawPolyShape& fill : fills)
    {
      // This tells a carried-over width from the right one. The next check then ties the fill to
      // the width measured for a lone line.
      EXPECT_NE(lineWidth, fill.Lineweight()) << c.name;
      EXPECT_DOUBLE_EQ(ownWidth, fill.Lineweight()) << c.name;
      EXPECT_DOUBLE_EQ(c.hatchScale, fill.LineTypeScale()) << c.name;
    }
  }
}

// A hatch seen from below (its normal pointing down) places all its loops
// through the same plane transform: an edge loop inside a polyline loop
// stays inside it.
TEST(WalkIdentity, TheLoopsOfAHatchWithADownwardNormalStayTogether)
{
  Rig rig;
  auto hatch = Entity(EntityFacts::kHatch, "HATCH");
  hatch->solid = true;
  // A normal pointing down mirrors X: the outer square lands at -40 to 0 and the inner one at -20
  // to -10. If just one loop went through the transform, the two would lie on opposite sides of
  // zero.
  hatch->n = OdGeVector3d(0, 0, -1);
  hatch->loops = {squareLoop(0x3, 0, 0, 40), squareLoop(0x0, 10, 10, 10)};
  rig.Draw({hatch.get()});
  const auto fills = Fills(*rig.out);
  ASSERT_EQ(2u, fills.size());
  const DrawBox& outer = fills[0].box;
  const DrawBox& inner = fills[1].box;
  // Makes sure the outer box has a width before it is used as a frame for the inner one.
  ASSERT_LT(outer.minX, outer.maxX);
  EXPECT_LT(outer.minX, inner.minX);
  EXPECT_GT(outer.maxX, inner.maxX);
  EXPECT_LT(outer.minY, inner.minY);
  EXPECT_GT(outer.maxY, inner.maxY);
}

// The facts of a drawing's own hatch give its plane, as those of the
// polyline it fills do: a hatch facing down (the fill of a shape in a
// mirrored block) lands on its outline, not on the outline's mirror image.
TEST(WalkIdentity, AHatchAndItsOutlineLieInTheSamePlane)
{
  OdDbDatabasePtr db = OdDbDatabase::createObject();
  OdDbBlockTableRecordPtr model = db->getModelSpaceId().safeOpenObject(OdDb::kForWrite);
  // Down, up and sideways: the upward normal is the plain case, the other two need a real change
  // of axes.
  for (const OdGeVector3d& normal : {OdGeVector3d(0, 0, -1), OdGeVector3d(0, 0, 1), OdGeVector3d(1, 0, 0)})
  {
    OdDbPolylinePtr outline = OdDbPolyline::createObject();
    model->appendOdDbEntity(outline);
    outline->setNormal(normal);
    // A height other than 0 shows whether the elevation is applied along the normal in the same
    // way for both entities.
    outline->setElevation(5.0);
    OdDbHatchPtr hatch = OdDbHatch::createObject();
    model->appendOdDbEntity(hatch);
    hatch->setNormal(normal);
    hatch->setElevation(5.0);
    const std::unique_ptr<EntityFacts> outlineFacts = dbEntityFacts(outline.get());
    const std::unique_ptr<EntityFacts> hatchFacts = dbEntityFacts(hatch.get());
    EXPECT_TRUE(hatchFacts->normal().isEqualTo(normal)) << normal.x << "," << normal.z;
    EXPECT_DOUBLE_EQ(5.0, hatchFacts->elevation());
    const OdGeMatrix3d outlinePlane = entityPlaneToWorld(outlineFacts->normal(), outlineFacts->elevation());
    const OdGeMatrix3d hatchPlane = entityPlaneToWorld(hatchFacts->normal(), hatchFacts->elevation());
    // Points away from the Y axis, because one with x = 0 would land in the same place whether the
    // plane is mirrored or not.
    for (const OdGePoint3d& p : {OdGePoint3d(7, 0, 0), OdGePoint3d(-3, 2, 0)})
    {
      // transformBy changes the point it is called on, so a copy is transformed and p stays fit
      // for the second plane.
      const OdGePoint3d a = OdGePoint3d(p).transformBy(outlinePlane), b = OdGePoint3d(p).transformBy(hatchPlane);
      EXPECT_TRUE(a.isEqualTo(b)) << normal.z << ": " << a.x << " vs " << b.x;
    }
  }
}

// A loop that leaves a single point draws nothing, and that point does not
// become part of the next loop's polygon.
TEST(WalkIdentity, ALoopOfOnePointDoesNotJoinTheNextLoop)
{
  Rig rig;
  auto hatch = Entity(EntityFacts::kHatch, "HATCH");
  hatch->solid = true;
  EntityFacts::HatchLoop lone;
  lone.type = 0x1;
  lone.outer = true;
  EntityFacts::Vertex v;
  // Far outside the square that follows. If the point slipped into the next polygon, the smallest
  // x of its box would be -100.
  v.point = OdGePoint2d(-100, -100);
  lone.vertices.push_back(v);
  hatch->loops = {lone, squareLoop(0x1, 0, 0, 40)};
  rig.Draw({hatch.get()});
  const auto fills = Fills(*rig.out);
  ASSERT_EQ(1u, fills.size());
  EXPECT_EQ(1, fills[0].hatchLoop) << "the first loop drawn leads";
  EXPECT_GE(fills[0].box.minX, 0.0);
  EXPECT_GE(fills[0].box.minY, 0.0);
  EXPECT_TRUE(viewDrawState().hatchHandleQueue.empty());
}

// The radius of a bulged segment's arc is the drawing's circle radius while
// its loop is drawn.
TEST(WalkIdentity, ABulgedLoopLeavesItsArcsRadius)
{
  Rig rig;
  auto hatch = Entity(EntityFacts::kHatch, "HATCH");
  hatch->solid = true;
  // Half circles on the sides of a square of side 10: radius 5.
  hatch->loops = {squareLoop(0x3, 0, 0, 10, 1.0)};
  rig.Draw({hatch.get()});
  ASSERT_EQ(1u, Fills(*rig.out).size());
  // Read after the drawing has ended: the radius of the arcs is still in the view state.
  EXPECT_NEAR(5.0, viewDrawState().circleRadius, 1e-9);
}

// The vertices a polyline hands over one by one are those its list gives,
// in order, with the constant width standing in for widths of their own
// only where a vertex has none.
TEST(WalkIdentity, APolylinesVerticesOneByOneAreThoseOfItsList)
{
  OdDbDatabasePtr db = OdDbDatabase::createObject();
  OdDbBlockTableRecordPtr model = db->getModelSpaceId().safeOpenObject(OdDb::kForWrite);
  struct Want
  {
    double x, y, bulge, startWidth, endWidth;
  };
  // The second and fourth rows expect the constant width of 1.5. The third has an own start width
  // of 0, which is a real width and must not be replaced by the constant one.
  const Want lightWants[] = {{0, 0, 0.5, 2.0, 3.0}, {10, 0, 0, 1.5, 1.5}, {10, 10, -1.0, 0, 4.0}, {0, 10, 0, 1.5, 1.5}};
  OdDbPolylinePtr light = OdDbPolyline::createObject();
  model->appendOdDbEntity(light);
  light->setConstantWidth(1.5);
  // Odd positions pass -1, the value for no width of its own. Even ones pass the widths of the
  // table.
  for (unsigned i = 0; i < 4; ++i)
  {
    const Want& w = lightWants[i];
    // The second and the last vertex keep no width of their own.
    light->addVertexAt(i, OdGePoint2d(w.x, w.y), w.bulge, i % 2 ? -1.0 : w.startWidth, i % 2 ? -1.0 : w.endWidth);
  }
  // The old kind has no constant width set here, so zeros stay zeros.
  const Want oldWants[] = {{1, 2, 0.25, 0.5, 0.75}, {3, 4, 0, 0, 0}, {5, 6, -0.5, 1.0, 0}};
  OdDb2dPolylinePtr old = OdDb2dPolyline::createObject();
  model->appendOdDbEntity(old);
  for (const Want& w : oldWants)
  {
    OdDb2dVertexPtr v = OdDb2dVertex::createObject();
    v->setPosition(OdGePoint3d(w.x, w.y, 0));
    v->setBulge(w.bulge);
    v->setStartWidth(w.startWidth);
    v->setEndWidth(w.endWidth);
    old->appendVertex(v);
  }
  struct Case
  {
    const char* name;
    const OdDbEntity* entity;
    const Want* wants;
    size_t count;
  };
  // The rows hold plain pointers. The smart pointers light and old above keep the entities alive
  // throughout the loop.
  for (const Case& c : {Case{"lightweight", light.get(), lightWants, 4}, Case{"2D", old.get(), oldWants, 3}})
  {
    const std::unique_ptr<EntityFacts> facts = dbEntityFacts(c.entity);
    const std::vector<EntityFacts::Vertex> listed = facts->vertices();
    std::vector<EntityFacts::Vertex> handed;
    // The callback runs within the call, so capturing the local list by reference is enough.
    facts->forEachVertex([&handed](const EntityFacts::Vertex& v) { handed.push_back(v); });
    EXPECT_EQ(c.count, facts->vertexCount()) << c.name;
    EXPECT_TRUE(facts->mayHaveVertexWidths()) << c.name;
    // Both sizes are asserted before the loop indexes the two lists by the expected count.
    ASSERT_EQ(c.count, listed.size()) << c.name;
    ASSERT_EQ(c.count, handed.size()) << c.name;
    for (size_t i = 0; i < c.count; ++i)
    {
      const Want& w = c.wants[i];
      // One pass checks the listed and the handed-over vertex against the same row, so the two
      // ways are also equal to each other.
      for (const EntityFacts::Vertex& v : {listed[i], handed[i]})
      {
        EXPECT_EQ(OdGePoint2d(w.x, w.y), v.point) << c.name << " " << i;
        EXPECT_EQ(w.bulge, v.bulge) << c.name << " " << i;
        EXPECT_EQ(w.startWidth, v.startWidth) << c.name << " " << i;
        EXPECT_EQ(w.endWidth, v.endWidth) << c.name << " " << i;
      }
    }
  }
}

// Only a lightweight polyline without any width, constant or of a vertex's
// own, is known to draw every vertex without one.
TEST(WalkIdentity, APolylineWithoutWidthsSaysSo)
{
  struct Case
  {
    const char* name;
    double constantWidth;
    double ownWidth; // of the second vertex; -1 for none
    bool widths;
  };
  // An own width of 0 counts as no width, so the second row must give the same answer as the
  // first.
  const Case cases[] = {
    {"no widths", 0.0, -1.0, false},
    {"own widths of zero", 0.0, 0.0, false},
    {"a constant width", 0.5, -1.0, true},
    {"one vertex's own width", 0.0, 2.0, true},
  };
  for (const Case& c : cases)
  {
    // The polyline is not added to any database: its facts can be read without one.
    OdDbPolylinePtr pl = OdDbPolyline::createObject();
    pl->setConstantWidth(c.constantWidth);
    pl->addVertexAt(0, OdGePoint2d(0, 0));
    pl->addVertexAt(1, OdGePoint2d(5, 0), 0.0, c.ownWidth, c.ownWidth);
    pl->addVertexAt(2, OdGePoint2d(5, 5));
    const std::unique_ptr<EntityFacts> facts = dbEntityFacts(pl.get());
    EXPECT_EQ(c.widths, facts->mayHaveVertexWidths()) << c.name;
    EXPECT_EQ(3u, facts->vertexCount()) << c.name;
    // The quick answer is checked against the vertices themselves. Saying "no widths" while a
    // vertex carries one would be the harmful mistake, and this comparison catches both
    // directions.
    bool anyWidth = false;
    facts->forEachVertex([&anyWidth](const EntityFacts::Vertex& v) {
      anyWidth = anyWidth || v.startWidth != 0.0 || v.endWidth != 0.0;
    });
    EXPECT_EQ(c.widths, anyWidth) << c.name;
  }
}
