// The shared drawing state: line types, entity extents, point texts, line
// weights and colour forwarding.
#include "VectorizeRig.h"

using namespace vtest;

TEST(DrawState, LineTypes)
{
  ViewDrawState& s = viewDrawState();
  // The state is shared by the whole program, so it is put back to its defaults before the test
  // relies on it.
  s = ViewDrawState();
  linetypeDashTable = {{"DASHED", {0.5, -0.25}, false, false}, {"BORDER", {1.0}, true, false}};
  complexLinetypeNames = {"GAS_LINE"};
  struct Case
  {
    const char* name;
    int result;
    const char* stateName;
    bool continuous;
    bool complex;
  };
  // Table names match in any case, and the state keeps the caller's spelling: "dashed" finds
  // DASHED but stays "dashed". Names of complex types must match exactly, so "gas_line" is not
  // complex. The continuous flag belongs to the short "continu" and to BORDER with its single
  // dash, not to the full word "CONTINUOUS".
  const Case cases[] = {
    {"continu", 0, "CONTINUOUS", true, false},     {"CONTINU", 0, "CONTINUOUS", true, false},
    {"CONTINUOUS", 0, "CONTINUOUS", false, false}, {"dashed", 1, "dashed", false, false},
    {"Border", 0, "CONTINUOUS", true, false},      {"GAS_LINE", 0, "GAS_LINE", false, true},
    {"gas_line", 0, "gas_line", false, false},     {"UNKNOWN", 0, "UNKNOWN", false, false},
  };
  for (const Case& c : cases)
  {
    EXPECT_EQ(c.result, SetLineType(OdString(c.name), 2.0)) << c.name;
    EXPECT_EQ(std::string(c.stateName), s.lineTypeName.toUtf8()) << c.name;
    EXPECT_EQ(c.continuous, s.lineTypeContinuous) << c.name;
    EXPECT_EQ(c.complex, s.lineTypeComplex) << c.name;
  }
  ResetLineType();
  // The loop left a scale of 2.0 behind, so 1.0 here comes from the reset.
  EXPECT_DOUBLE_EQ(1.0, s.lineTypeScale);
  // Both tables are globals; left filled, they would change the line types of later tests.
  linetypeDashTable.clear();
  complexLinetypeNames.clear();
}

TEST(DrawState, EntityExtentsPerViewport)
{
  ViewDrawState& s = viewDrawState();
  s = ViewDrawState();
  auto box = [](double x0, double y0, double x1, double y1) {
    return OdGeExtents3d(OdGePoint3d(x0, y0, 0), OdGePoint3d(x1, y1, 0));
  };
  s.currentSpace = 3;
  AddEntityExtents(box(0, 0, 1, 1));
  EXPECT_TRUE(s.entityExtents.empty()) << "the first entry belongs to viewport 0";
  s.currentSpace = 0;
  // The limit is 1e8: a corner one unit beyond it is refused, while the box below, exactly on it,
  // is accepted.
  AddEntityExtents(box(-100000001, 0, 1, 1));
  EXPECT_TRUE(s.entityExtents.empty());
  AddEntityExtents(box(-1e8, 0, 1, 1));
  ASSERT_EQ(1u, s.entityExtents.size());
  // A second box for the same viewport widens the entry: the upper y grows from 1 to 7, the lower
  // x stays at -1e8.
  AddEntityExtents(box(0, 0, 5, 7));
  EXPECT_DOUBLE_EQ(7, s.entityExtents[0].maxPoint().y);
  EXPECT_DOUBLE_EQ(-1e8, s.entityExtents[0].minPoint().x);
  // Default extents are empty, with no valid corners, and must not count as a box.
  AddEntityExtents(OdGeExtents3d());
  EXPECT_EQ(1u, s.entityExtents.size());
  s.currentSpace = 3;
  AddEntityExtents(box(2, 2, 3, 3));
  // Viewport 3 is accepted now that viewport 0 has its entry. It takes the next place, giving two
  // entries and not four, so the list is not indexed by viewport number.
  EXPECT_EQ(2u, s.entityExtents.size());
}

TEST(DrawState, PointTexts)
{
  EXPECT_EQ("[0.0 0.0 1.3]", traceText(OdGePoint3d(0.04, -0.03, 1.26)).toUtf8());
  // Plain rounding to one decimal would give 0.1 and -0.1 for x and y; they have to come out as
  // 0.0, without a minus sign, while 0.052 in z does become 0.1.
  EXPECT_EQ("[0.0 0.0 0.1]", traceText(OdGePoint3d(0.051, -0.051, 0.052)).toUtf8());
  EXPECT_EQ("[-0.1 0.0 1000000.0]", traceText(OdGePoint3d(-0.06, 0, 1000000)).toUtf8());
}

TEST(DrawState, LineWeightsResolveByBlockAndLayer)
{
  Rig rig;
  ExSimpleView& view = rig.simpleView();
  ViewDrawState& s = viewDrawState();
  auto e = Line(0, 0, 1, 1);
  // Weights are hundredths of a millimetre, so 70 resolves to 0.70. Negative values are no widths:
  // -3 stands for the default, -2 for the block's weight and -1 for the layer's.
  s.blockLineWeight = 70;
  e->weight = -3;
  EXPECT_DOUBLE_EQ(0.0, view.entityLineWeight(*e));
  e->weight = 25;
  EXPECT_DOUBLE_EQ(0.25, view.entityLineWeight(*e));
  e->weight = -2;
  EXPECT_DOUBLE_EQ(0.70, view.entityLineWeight(*e));
  e->weight = -1; // by layer, outside a block: the layer's (default here)
  EXPECT_DOUBLE_EQ(0.0, view.entityLineWeight(*e));
  view.blockNameStack.push_back(OdString(L"B"));
  s.blockOnLayerZero = 0;
  // The weight is still by layer, but inside block B it now resolves to the block's 0.70 instead
  // of the layer's 0.0.
  EXPECT_DOUBLE_EQ(0.70, view.entityLineWeight(*e));
  view.blockNameStack.clear();
}

TEST(DrawState, ColoursAreSentOnlyWhenTheyChange)
{
  Rig rig;
  ExGsSimpleDevice& device = rig.device();
  ViewDrawState& s = viewDrawState();
  s.colorForced = false;
  // Sets the output's colour past the device, as a marker: a 1 afterwards shows that the device
  // sent its index, a remaining 3 that it sent nothing.
  rig.out->SetColor(3);
  device.setColorIndex(1);
  EXPECT_EQ(1, rig.out->currentColor);
  rig.out->SetColor(3);
  device.setColorIndex(1);
  EXPECT_EQ(3, rig.out->currentColor) << "the same index twice is sent once";
  device.setTrueColor(0x0000FF); // red
  device.setColorIndex(1);
  EXPECT_EQ(1, rig.out->currentColor) << "after a true colour the index is sent again";
  s.noColorChange = true;
  device.setColorIndex(5);
  // Index 5 is new to the device, so the switch alone keeps the 1 in place.
  EXPECT_EQ(1, rig.out->currentColor);
}

TEST(DrawState, ExtentsProbeProjectsABoxIntoDeviceCoordinates)
{
  Rig rig;
  rig.view->setView(OdGePoint3d(0, 0, 1), OdGePoint3d(0, 0, 0), OdGeVector3d::kYAxis, 200, 200);
  rig.out->SetLayerName(OdString(L"Walls"));
  rig.device().projectExtents(OdGeExtents3d(OdGePoint3d(-50, -20, 0), OdGePoint3d(50, 20, 0)));
  // Drawn on the layer no device writes, then the drawing's layer is back.
  EXPECT_TRUE(rig.out->GetLayerName() == OdString(L"Walls"));
  OdGeExtents3d box;
  ASSERT_TRUE(rig.device().getProjectedExtents(box));
  // 200 units of the view on 100 device units: half size, centred at 50.
  EXPECT_NEAR(25, box.minPoint().x, 1e-9);
  EXPECT_NEAR(75, box.maxPoint().x, 1e-9);
  // In y the box reaches from -20 to 20, which becomes 50 - 10 = 40 and 50 + 10 = 60.
  EXPECT_NEAR(40, box.minPoint().y, 1e-9);
  EXPECT_NEAR(60, box.maxPoint().y, 1e-9);
  EXPECT_FALSE(viewDrawState().probeArmed);
  EXPECT_TRUE(Lines(*rig.out).empty()) << "the probe is never drawn";
}

TEST(State, PolygonPointsAreAppendedUnlessTheyRepeatTheLast)
{
  std::vector<DrawPoint> points;
  struct Step
  {
    double x, y;
    int appended;
    size_t size;
  };
  // A point is compared with the last one, not with the whole list: (0, 0) is appended again after
  // (10, 0). The comparison has no room for rounding, as a step of 1e-12 counts as a new point.
  const Step steps[] = {{0, 0, 1, 1}, {0, 0, 0, 1}, {10, 0, 1, 2}, {0, 0, 1, 3}, {0, 0, 0, 3}, {0, 1e-12, 1, 4}};
  for (const Step& s : steps)
  {
    EXPECT_EQ(s.appended, AppendPointIfNew(points, s.x, s.y)) << s.x << "," << s.y;
    EXPECT_EQ(s.size, points.size());
  }
}
