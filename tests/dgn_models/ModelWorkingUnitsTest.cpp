// The unit kind a model works in: switching rescales the model with its
// elements, and with the move switch the content in master units is kept
// against the global origin.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "geometry/DgLinearElements.h"
#include "module/DgModule.h"
#include "elements/DgUnitDefinition.h"
#include "models/DgViewClasses.h"
#include "OdError.h"
#include "OdGeExtents3d.h"
#include "OdGeMatrix3d.h"
#include "OdGsLayoutHelper.h"
#include "OdRxObjectImpl.h"

namespace
{
class WorkingUnits : public ::testing::Test
{
protected:
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db;
  OdDgModelPtr model;
  OdSmartPtr<OdDgLine3d> line;

  void SetUp() override
  {
    db = services->createDatabase();
    db->initialize();
    ASSERT_FALSE(db->models().empty());
    model = db->models().front();
    // A foot of master units, inches of sub units, metres of storage with
    // 10000 UORs each: 30480 UORs are 10 feet.
    UnitDefinition feet;
    feet.base = 1;
    feet.system = 1;
    feet.numerator = 10000;
    feet.denominator = 3048;
    feet.label = OdString("ft");
    model->setMasterUnit(feet);
    UnitDefinition inches = feet;
    inches.denominator = 254;
    inches.label = OdString("in");
    model->setSubUnit(inches);
    OdDgStorageUnitDefinition storage;
    storage.base = 1;
    storage.system = 2;
    storage.numerator = 1;
    storage.denominator = 1;
    storage.uorPerStorage = 10000;
    model->setStorageUnit(storage);
    line = OdDgLine3d::createObject();
    line->setStartPoint(OdGePoint3d(30480, 0, 0));
    line->setEndPoint(OdGePoint3d(60960, 0, 0));
    model->addElement(line.get());
  }

  double startX() const { return line->getStartPoint().x; }
};

bool near(double a, double b)
{
  return std::fabs(a - b) <= 1e-6 * (1.0 + std::fabs(b));
}
} // namespace

TEST_F(WorkingUnits, SwitchingKindsRescalesElementsAndConversions)
{
  EXPECT_EQ(0, model->getWorkingUnitKind());
  ASSERT_EQ(eOk, model->setWorkingUnitKind(3));
  EXPECT_EQ(3, model->getWorkingUnitKind());
  EXPECT_TRUE(near(startX(), 10.0)) << startX();
  EXPECT_TRUE(near(line->getEndPoint().x, 20.0));
  // Conversions now speak of feet.
  EXPECT_TRUE(near(model->convertUORsToWorkingUnits(30480.0), 10.0));
  EXPECT_TRUE(near(model->convertWorkingUnitsToUORs(1.0), 3048.0));

  // The same kind again changes nothing; sub units are twelve per foot.
  ASSERT_EQ(eOk, model->setWorkingUnitKind(3));
  EXPECT_TRUE(near(startX(), 10.0));
  ASSERT_EQ(eOk, model->setWorkingUnitKind(4));
  EXPECT_TRUE(near(startX(), 120.0)) << startX();
  ASSERT_EQ(eOk, model->setWorkingUnitKind(0));
  EXPECT_TRUE(near(startX(), 30480.0)) << startX();

  // A kind that names no unit is refused.
  EXPECT_EQ(eInvalidInput, model->setWorkingUnitKind(7));
  EXPECT_EQ(eInvalidInput, model->setWorkingUnitKind(-1));
  EXPECT_EQ(0, model->getWorkingUnitKind());
  EXPECT_TRUE(near(startX(), 30480.0));
}

TEST_F(WorkingUnits, VertexListsTakeTheUnitsWithTheirBreaksAndOrientationsKept)
{
  // A break in x lifts the pen and stays as stored; one in y alone is
  // scaled with the rest. Point strings keep their orientations, and the
  // ranges follow the vertices.
  const double kBreak = 1e101;
  OdSmartPtr<OdDgLineString3d> path = OdDgLineString3d::createObject();
  const std::vector<OdGePoint3d> points = {
      {30480, 0, 0}, {kBreak, 6096, 0}, {60960, kBreak, 3048}, {91440, 30480, -30480}};
  for (const OdGePoint3d& p : points)
    ASSERT_EQ(eOk, path->addVertex(p));
  model->addElement(path.get());
  OdSmartPtr<OdDgPointString3d> marks = OdDgPointString3d::createObject();
  const OdGeQuaternion turn(0.5, 0.5, -0.5, 0.5);
  ASSERT_EQ(eOk, marks->addVertex(OdGePoint3d(3048, -6096, 9144), turn));
  ASSERT_EQ(eOk, marks->addVertex(OdGePoint3d(-30480, 0, 30480)));
  model->addElement(marks.get());

  ASSERT_EQ(eOk, model->setWorkingUnitKind(3));
  const double f = 1.0 / 3048.0;
  ASSERT_EQ(path->getVerticesCount(), 4u);
  EXPECT_EQ(path->getVertexAt(1).x, kBreak);
  EXPECT_EQ(path->getVertexAt(1).y, 6096.0);
  for (OdUInt32 i : {0u, 2u, 3u})
    for (unsigned c = 0; c < 3; ++c)
      EXPECT_TRUE(near(path->getVertexAt(i)[c], points[i][c] * f)) << i << " " << c;
  ASSERT_EQ(marks->getVerticesCount(), 2u);
  EXPECT_TRUE(near(marks->getVertexAt(0).z, 3.0));
  EXPECT_TRUE(near(marks->getVertexAt(1).x, -10.0));
  const OdGeQuaternion kept = marks->getOrientationAt(0);
  EXPECT_EQ(kept.w, turn.w);
  EXPECT_EQ(kept.x, turn.x);
  EXPECT_EQ(kept.y, turn.y);
  EXPECT_EQ(kept.z, turn.z);
  OdGeExtents3d range;
  ASSERT_EQ(eOk, marks->getGeomExtents(range));
  EXPECT_TRUE(near(range.minPoint().x, -10.0) && near(range.maxPoint().z, 10.0));

  // And back: the UORs are those the elements started from.
  ASSERT_EQ(eOk, model->setWorkingUnitKind(0));
  EXPECT_TRUE(near(path->getVertexAt(3).z, -30480.0));
  EXPECT_EQ(path->getVertexAt(1).x, kBreak);
  EXPECT_TRUE(near(marks->getVertexAt(0).y, -6096.0));
}

TEST_F(WorkingUnits, ANewMasterUnitRescalesContentKeptInMasterUnits)
{
  ASSERT_EQ(eOk, model->setWorkingUnitKind(3));
  ASSERT_TRUE(near(startX(), 10.0));
  UnitDefinition inches = model->getSubUnit();
  model->setMasterUnit(inches);
  EXPECT_EQ(3, model->getWorkingUnitKind());
  EXPECT_TRUE(near(startX(), 120.0)) << startX();
  // A refused unit leaves kind and content as they were.
  UnitDefinition bad = inches;
  bad.denominator = 0;
  EXPECT_THROW(model->setMasterUnit(bad), OdError);
  EXPECT_EQ(3, model->getWorkingUnitKind());
  EXPECT_TRUE(near(startX(), 120.0)) << startX();
}

TEST_F(WorkingUnits, ContentInMasterUnitsIsKeptAgainstTheGlobalOrigin)
{
  model->setGlobalOrigin(OdGePoint3d(30480, 0, 0));
  model->setMoveContentWithOrigin(true);
  EXPECT_TRUE(model->getMoveContentWithOrigin());
  // In UORs the switch moves nothing.
  EXPECT_TRUE(near(startX(), 30480.0));

  ASSERT_EQ(eOk, model->setWorkingUnitKind(3));
  EXPECT_TRUE(near(model->getGlobalOrigin().x, 10.0));
  EXPECT_TRUE(near(startX(), 0.0)) << startX();

  // A moved origin takes the content along by the difference.
  model->setGlobalOrigin(OdGePoint3d(12, 0, 0));
  EXPECT_TRUE(near(startX(), -2.0)) << startX();
  model->setGlobalOrigin(OdGePoint3d(10, 0, 0));
  EXPECT_TRUE(near(startX(), 0.0)) << startX();

  // Clearing the switch puts the content back where the file has it.
  model->setMoveContentWithOrigin(false);
  EXPECT_TRUE(near(startX(), 10.0)) << startX();
  model->setMoveContentWithOrigin(true);
  EXPECT_TRUE(near(startX(), 0.0)) << startX();
}

TEST_F(WorkingUnits, LeavingMasterUnitsForAnyKindBringsTheContentBack)
{
  model->setGlobalOrigin(OdGePoint3d(30480, 0, 0));
  model->setMoveContentWithOrigin(true);
  ASSERT_EQ(eOk, model->setWorkingUnitKind(3));
  ASSERT_TRUE(near(startX(), 0.0));
  // Through sub units and back: the content must not drift by the origin.
  ASSERT_EQ(eOk, model->setWorkingUnitKind(4));
  EXPECT_TRUE(near(startX(), 120.0)) << startX();
  ASSERT_EQ(eOk, model->setWorkingUnitKind(3));
  EXPECT_TRUE(near(startX(), 0.0)) << startX();
  ASSERT_EQ(eOk, model->setWorkingUnitKind(0));
  EXPECT_TRUE(near(startX(), 30480.0)) << startX();
  EXPECT_TRUE(near(model->getGlobalOrigin().x, 30480.0));
}

TEST_F(WorkingUnits, ViewsOfTheModelFollowItsContent)
{
  const OdDgElementId groupId = model->getViewGroup(true);
  OdDgViewGroupPtr group = OdDgViewGroup::cast(groupId.openObject().get());
  ASSERT_FALSE(group.isNull());
  OdDgViewPtr view = OdDgView::cast(group->getAt(0).openObject().get());
  ASSERT_FALSE(view.isNull());
  OdRxObjectPtr x = OdDgView::desc()->getX(OdAbstractViewPE::desc());
  OdAbstractViewPE* pe = static_cast<OdAbstractViewPE*>(x.get());
  ASSERT_NE(pe, nullptr);
  ASSERT_EQ(eOk, model->setWorkingUnitKind(3));
  model->setGlobalOrigin(OdGePoint3d(4, 0, 0));
  const OdGePoint3d before = pe->target(view.get());
  model->setMoveContentWithOrigin(true);
  const OdGePoint3d after = pe->target(view.get());
  EXPECT_TRUE(near(after.x - before.x, -4.0)) << before.x << " " << after.x;
  EXPECT_TRUE(near(after.y, before.y));
}

TEST_F(WorkingUnits, PlainFlagsAndSheetExtents)
{
  EXPECT_FALSE(model->getExtraFlag());
  model->setExtraFlag(true);
  EXPECT_TRUE(model->getExtraFlag());
  model->setFlags2Bit2(true);
  EXPECT_TRUE(model->getFlags2Bit2());
  EXPECT_FALSE(model->getFlags2Bit0());
  EXPECT_FALSE(model->getFlags2Bit1());
  EXPECT_FALSE(model->getFlags2Bit3());
  model->setFlags2Bit2(false);
  EXPECT_FALSE(model->getFlags2Bit2());

  // The host's values: one kept with the model (and its copies), one in
  // the database's header; the setters check write access.
  EXPECT_EQ(0u, model->getUserValue());
  model->setUserValue(0x1122334455667788ull);
  OdDgModelPtr copy = OdDgModel::createObject();
  copy->copyModelFieldsFrom(*model);
  EXPECT_EQ(0x1122334455667788ull, copy->getUserValue());
  EXPECT_EQ(0, model->getHeaderValue());
  model->setHeaderValue(-42);
  EXPECT_EQ(-42, model->getHeaderValue());
  EXPECT_EQ(-42, model->database()->getHeaderValue());
  // Without a database: 0, and nothing is kept.
  copy->setHeaderValue(7);
  EXPECT_EQ(0, copy->getHeaderValue());
  const OdDgOpenMode mode = model->openMode();
  model->setOpenMode(kDgForRead);
  EXPECT_THROW(model->setUserValue(1), OdError);
  EXPECT_THROW(model->setHeaderValue(1), OdError);
  EXPECT_EQ(-42, model->getHeaderValue());
  model->setOpenMode(mode);

  // The sheet of every model is 297 by 210: an invalid box becomes it.
  OdGeExtents3d box;
  ASSERT_EQ(eOk, model->getSheetBoundaryExtents(box));
  EXPECT_TRUE(box.isValidExtents());
  EXPECT_GT(box.maxPoint().x - box.minPoint().x, 0.0);
}

namespace
{
// A line that notes, as it takes its share of a change of units, whether
// its model says a change into master units is under way.
class ProbeLine : public OdDgLine3d
{
public:
  mutable std::vector<bool> marks;
  OdResult applyModelUnitScale(double factor) override
  {
    OdDgModelPtr owner = OdDgModel::cast(ownerId().openObject().get());
    marks.push_back(!owner.isNull() && owner->isUnitChangeInProgress());
    return OdDgLine3d::applyModelUnitScale(factor);
  }
};
} // namespace

// The model is marked while its content is rescaled into master units
// (kind 3), and for no other kind; the mark is gone afterwards.
TEST_F(WorkingUnits, TheModelIsMarkedOnlyWhileItIsRescaledIntoMasterUnits)
{
  OdSmartPtr<ProbeLine> probe(new OdRxObjectImpl<ProbeLine>(), kOdRxAttach);
  probe->setStartPoint(OdGePoint3d(0, 0, 0));
  probe->setEndPoint(OdGePoint3d(10000, 0, 0));
  model->addElement(probe.get());
  const struct
  {
    int kind;
    bool marked;
  } steps[] = {{3, true}, {4, false}, {3, true}, {1, false}, {0, false}};
  for (const auto& s : steps)
  {
    SCOPED_TRACE(s.kind);
    probe->marks.clear();
    ASSERT_EQ(eOk, model->setWorkingUnitKind(s.kind));
    ASSERT_FALSE(probe->marks.empty());
    EXPECT_EQ(probe->marks.front(), s.marked);
    EXPECT_FALSE(model->isUnitChangeInProgress());
  }
  // The units-mode switch of the unit-scale passes marks and unmarks the
  // same way; it leaves the elements alone.
  probe->marks.clear();
  EXPECT_NE(1.0, model->switchUnitsMode(3));
  EXPECT_TRUE(probe->marks.empty());
  EXPECT_FALSE(model->isUnitChangeInProgress());
  EXPECT_EQ(3, model->getWorkingUnitKind());
}
