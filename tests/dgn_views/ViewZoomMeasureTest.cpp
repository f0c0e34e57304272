// Zooming a view that does not look along a world axis measures what the
// view shows by drawing the model: invisible elements and elements on
// levels that are off or frozen do not count. A view along an axis takes
// the model's extents as they are.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "../dgn_testkit/DgnV8TestFiles.h"
#include "database/DgDatabase.h"
#include "elements/DgGiContextForDgDatabase.h"
#include "models/DgGiExtCalcSkipInvisible.h"
#include "database/DgHostAppServices.h"
#include "levels/DgLevelClasses.h"
#include "module/DgModule.h"
#include "elements/DgOverrules.h"
#include "tables/DgTables.h"
#include "models/DgViewClasses.h"
#include "models/DgViewExtensions.h"
#include "models/DgViewRecord.h"
#include "models/DgModelLists.h"
#include "references/DgReferencedFiles.h"
#include "geometry/DgLinearElements.h"

namespace
{
class ViewZoomMeasure : public ::testing::Test
{
protected:
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db;
  OdDgModelPtr model;
  OdDgViewPtr view;
  OdDgLevelTableRecordPtr level;

  void SetUp() override
  {
    db = services->createDatabase();
    db->initialize();
    model = db->models().front();
    model->graphicElementIds().clear();
    view = OdDgView::createObject();
    db->addElement(view.get(), 0);
    view->setModelIndex(static_cast<OdInt32>(model->getEntryId()));
    OdDgLevelTablePtr table = db->getLevelTable(kDgOpenForWrite);
    ASSERT_FALSE(table.isNull());
    OdDgLevelTableRecordPtr made = OdDgLevelTableRecord::cast(odDgCreateLevelRecord(OdString("Far"), 0).get());
    ASSERT_FALSE(made.isNull());
    const OdDgElementId id = table->add(made.get());
    level = OdDgLevelTableRecord::cast(id.openObject().get());
    ASSERT_FALSE(level.isNull());
  }

  OdSmartPtr<OdDgLine3d> line(const OdGePoint3d& a, const OdGePoint3d& b)
  {
    OdSmartPtr<OdDgLine3d> l = OdDgLine3d::createObject();
    l->setStartPoint(a);
    l->setEndPoint(b);
    // A range as the file would have it: an element never given one shows
    // nothing.
    const OdInt64 range[6] = {OdInt64(std::min(a.x, b.x)), OdInt64(std::min(a.y, b.y)), OdInt64(std::min(a.z, b.z)),
                              OdInt64(std::fabs(b.x - a.x)), OdInt64(std::fabs(b.y - a.y)), OdInt64(std::fabs(b.z - a.z))};
    EXPECT_EQ(eOk, l->setRange(range, false));
    model->addElement(l.get());
    return l;
  }

  // The view's field after a zoom with factor 1.
  OdGePoint2d zoomedField(const std::array<double, 9>& rotation)
  {
    view->setRotation(rotation);
    view->zoomExtents(1.0);
    const OdDgViewParameters p = view->getViewParameters();
    return OdGePoint2d(p.fieldWidth, p.fieldHeight);
  }
};

// Turned 60 degrees about the world x axis: the view's z axis lies along
// no world axis.
const double kC = 0.5, kS = std::sqrt(3.0) / 2;
const std::array<double, 9> kTilted = {{1, 0, 0, 0, kC, kS, 0, -kS, kC}};
// Turned about the world z axis only: still a view along an axis.
const std::array<double, 9> kTurnedPlan = {{kC, kS, 0, -kS, kC, 0, 0, 0, 1}};
const std::array<double, 9> kPlan = {{1, 0, 0, 0, 1, 0, 0, 0, 1}};
} // namespace

TEST_F(ViewZoomMeasure, ATiltedViewLeavesOutWhatItDoesNotShow)
{
  line(OdGePoint3d(0, 0, 0), OdGePoint3d(10, 4, 0));
  OdSmartPtr<OdDgLine3d> far = line(OdGePoint3d(100, 100, 100), OdGePoint3d(110, 100, 100));
  OdSmartPtr<OdDgLine3d> hidden = line(OdGePoint3d(-50, -50, 0), OdGePoint3d(-40, -50, 0));
  ASSERT_EQ(eOk, hidden->setInvisibleFlag(true, false));
  far->setLevelEntryId(level->getEntryId());

  struct Case
  {
    const char* what;
    bool displayed, frozen;
    bool farCounts;
  } cases[] = {
    {"level on", true, false, true},
    {"level off", false, false, false},
    {"level frozen", true, true, false},
  };
  for (const Case& c : cases)
  {
    level->setIsDisplayed(c.displayed);
    level->setFlagBit14(c.frozen);  // frozen
    const OdGePoint2d field = zoomedField(kTilted);
    if (c.farCounts)
    {
      // From x 0 to 110; in view y from the near line's 0 up to the far
      // line's 100c + 100s.
      EXPECT_NEAR(field.x, 110.0, 1e-6) << c.what;
      EXPECT_NEAR(field.y, 100 * kC + 100 * kS, 1e-6) << c.what;
    }
    else
    {
      // Only the near line: the invisible one never counts.
      EXPECT_NEAR(field.x, 10.0, 1e-6) << c.what;
      EXPECT_NEAR(field.y, 4 * kC, 1e-6) << c.what;
    }
  }
}

TEST_F(ViewZoomMeasure, AViewAlongAnAxisTakesTheModelsExtents)
{
  line(OdGePoint3d(0, 0, 0), OdGePoint3d(10, 4, 0));
  OdSmartPtr<OdDgLine3d> far = line(OdGePoint3d(100, 100, 0), OdGePoint3d(110, 100, 0));
  far->setLevelEntryId(level->getEntryId());
  level->setIsDisplayed(false);
  OdGeExtents3d world;
  ASSERT_EQ(eOk, model->getGeomExtentsForView(view->elementId(), world));
  ASSERT_TRUE(world.isValidExtents());
  const double w = world.maxPoint().x - world.minPoint().x, h = world.maxPoint().y - world.minPoint().y;
  ASSERT_GT(w, 100.0);
  const OdGePoint2d plan = zoomedField(kPlan);
  EXPECT_NEAR(plan.x, w, 1e-6);
  EXPECT_NEAR(plan.y, h, 1e-6);
  // Turned in its plane, the box's corners are turned with it.
  const OdGePoint2d turned = zoomedField(kTurnedPlan);
  EXPECT_NEAR(turned.x, w * kC + h * kS, 1e-6);
  EXPECT_NEAR(turned.y, w * kS + h * kC, 1e-6);
}

TEST_F(ViewZoomMeasure, TheCalculatorMeasuresAModelWithoutItsHiddenLevels)
{
  line(OdGePoint3d(1, 2, 3), OdGePoint3d(4, 6, 8));
  OdSmartPtr<OdDgLine3d> far = line(OdGePoint3d(500, 0, 0), OdGePoint3d(600, 0, 0));
  far->setLevelEntryId(level->getEntryId());
  OdGiContextForDgDatabasePtr context = OdRxObjectImpl<OdGiContextForDgDatabase>::createObject();
  context->setDatabase(db.get());
  auto measure = [&](OdGeExtents3d& e) {
    OdDgGiExtCalcSkipInvisible calc;
    calc.setDrawContext(context.get());
    calc.draw(model.get());
    return calc.getExtents(e);
  };
  OdGeExtents3d all;
  ASSERT_TRUE(measure(all));
  EXPECT_NEAR(all.maxPoint().x, 600.0, 1e-9);
  level->setIsDisplayed(false);
  OdGeExtents3d shown;
  ASSERT_TRUE(measure(shown));
  EXPECT_TRUE(shown.minPoint().isEqualTo(OdGePoint3d(1, 2, 3)));
  EXPECT_TRUE(shown.maxPoint().isEqualTo(OdGePoint3d(4, 6, 8)));
  // Nothing shown at all: no extents.
  OdSmartPtr<OdDgLine3d> near = OdDgLine3d::cast(model->graphicElementIds().front().openObject().get());
  ASSERT_FALSE(near.isNull());
  near->setLevelEntryId(level->getEntryId());
  OdGeExtents3d none;
  EXPECT_FALSE(measure(none));
}


namespace
{
// Lets every close of a view fail: the first change of the zoom goes
// through, the view is given back afterwards, and that fails.
class FailingClose : public OdDgElementOverrule
{
public:
  int closes = 0;
  bool isApplicable(const OdRxObject*) const override { return true; }
  OdResult close(OdDgElement*) override
  {
    ++closes;
    throw OdError(eNotOpenForWrite);
  }
};

bool sameParameters(const OdDgViewParameters& a, const OdDgViewParameters& b)
{
  return a.target == b.target && a.direction == b.direction && a.fieldWidth == b.fieldWidth &&
         a.fieldHeight == b.fieldHeight && a.frontClip == b.frontClip && a.backClip == b.backClip;
}
} // namespace

// A view that fails half-way through taking the new volume keeps what it
// took (the new target and field, not the clipping), and the zoom itself
// reports no error.
TEST_F(ViewZoomMeasure, AFailedUpdateEndsTheZoomQuietlyWithWhatWasTaken)
{
  line(OdGePoint3d(0, 0, 0), OdGePoint3d(40, 10, 0));
  OdDgViewPtr twin = OdDgView::createObject();
  db->addElement(twin.get(), 0);
  twin->setModelIndex(static_cast<OdInt32>(model->getEntryId()));
  view->setRotation(kPlan);
  twin->setRotation(kPlan);
  const OdDgViewParameters before = twin->getViewParameters();
  view->zoomExtents(3.0);
  const OdDgViewParameters whole = view->getViewParameters();
  // The clipping the zoom sets differs from what the view had, so a lost
  // clip setting shows.
  ASSERT_NE(whole.frontClip, before.frontClip);
  ASSERT_NE(whole.backClip, before.backClip);
  ASSERT_FALSE(sameParameters(before, whole));

  OdSmartPtr<FailingClose> failing = OdRxObjectImpl<FailingClose>::createObject();
  OdRxOverrule::addOverrule(OdDgView::desc(), failing.get());
  OdRxOverrule::setIsOverruling(true);
  // Open for read, the view is opened for write for each change and given
  // back after it.
  twin->setOpenMode(kDgForRead);
  EXPECT_NO_THROW(odDgViewZoomExtents(twin.get(), 3.0));
  OdRxOverrule::setIsOverruling(false);
  OdRxOverrule::removeOverrule(OdDgView::desc(), failing.get());
  // Only the first change ran: nothing after the failure was tried.
  EXPECT_EQ(failing->closes, 1);
  const OdDgViewParameters partial = twin->getViewParameters();
  for (int i = 0; i < 3; ++i)
  {
    EXPECT_NEAR(partial.target[i], whole.target[i], 1e-9) << i;
    EXPECT_NEAR(partial.direction[i], whole.direction[i], 1e-9) << i;
  }
  EXPECT_NEAR(partial.fieldWidth, whole.fieldWidth, 1e-9);
  EXPECT_NEAR(partial.fieldHeight, whole.fieldHeight, 1e-9);
  EXPECT_NE(partial.frontClip, whole.frontClip);
  EXPECT_NE(partial.backClip, whole.backClip);
}

// Without the abstract view extension the view cannot be changed: the
// zoom leaves it as it was and reports nothing.
TEST_F(ViewZoomMeasure, WithoutTheViewExtensionTheViewStaysAsItWas)
{
  line(OdGePoint3d(0, 0, 0), OdGePoint3d(40, 10, 0));
  view->setRotation(kPlan);
  const OdDgViewParameters before = view->getViewParameters();
  OdRxObjectPtr extension = OdDgView::desc()->delX(OdAbstractViewPE::desc());
  ASSERT_FALSE(extension.isNull());
  EXPECT_NO_THROW(view->zoomExtents(1.0));
  const OdDgViewParameters after = view->getViewParameters();
  OdDgView::desc()->addX(OdAbstractViewPE::desc(), extension.get());
  EXPECT_TRUE(sameParameters(before, after));
  // Back in place, the same zoom changes the view.
  view->zoomExtents(1.0);
  EXPECT_FALSE(sameParameters(before, view->getViewParameters()));
}


namespace
{
bool measureModel(OdDgDatabase* db, const OdDgModel& model, OdGeExtents3d& box)
{
  OdGiContextForDgDatabasePtr context = OdRxObjectImpl<OdGiContextForDgDatabase>::createObject();
  context->setDatabase(db);
  OdDgGiExtCalcSkipInvisible calc;
  calc.setDrawContext(context.get());
  calc.draw(&model);
  return calc.getExtents(box);
}
} // namespace

// Whether a control element of the model is an attachment whose model is
// found.
static bool showsAReferencedModel(const OdDgModel& model)
{
  for (OdDgElementIteratorPtr it = odDgCreateModelIterator(&model, false); !it->done(); it->step())
  {
    OdDgElementPtr e = it->item().openObject();
    if (!e.isNull() && e->getElementType() == 100 && !odDgReferenceGetReferencedModel(*e).isNull())
      return true;
  }
  return false;
}

// On the test drawings: what a model shows is measured, and with every
// level of the drawing switched off nothing of its own elements remains.
TEST(ViewZoomMeasureFiles, LevelsSwitchedOffLeaveNothingToMeasure)
{
  if (dgntest::v8TestFiles().empty())
    GTEST_SKIP() << "no DGN V8 test data below " << VT_TESTDATA;
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  std::size_t measured = 0;
  for (const std::string& path : dgntest::v8TestFiles())
  {
    SCOPED_TRACE(path);
    OdDgDatabasePtr db = services->createDatabase();
    db->readFile(OdString(path));
    std::vector<OdDgModelPtr> shown;
    for (const OdDgModelPtr& model : db->models())
    {
      OdGeExtents3d box;
      if (!measureModel(db.get(), *model, box))
        continue;
      EXPECT_TRUE(box.isValidExtents());
      shown.push_back(model);
    }
    if (shown.empty())
      continue;
    OdDgLevelTablePtr table = db->getLevelTable(kDgOpenForWrite);
    ASSERT_FALSE(table.isNull());
    for (const OdDgElementId& id : table->childIds())
      if (OdDgLevelTableRecordPtr level = OdDgLevelTableRecord::cast(id.openObject().get()); !level.isNull())
        level->setIsDisplayed(false);
    for (const OdDgModelPtr& model : shown)
    {
      // An attachment that shows a model (of this file or another) draws it
      // under the attachment's own level table, which the host's level
      // switches do not reach; other attachments draw nothing without their
      // files, and the attachments themselves lie on no level.
      if (showsAReferencedModel(*model))
        continue;
      OdGeExtents3d box;
      EXPECT_FALSE(measureModel(db.get(), *model, box)) << "model " << model->getEntryId();
      ++measured;
    }
  }
  EXPECT_GT(measured, 0u);
}
