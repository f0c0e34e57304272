// Extended graphics elements under new units and moves: their actions, the
// scale they have taken on, their stored range, and what copies carry.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "../dgn_testkit/DgModelUnits.h"
#include "../dgn_testkit/LevelDatabaseFixture.h"
#include "cells/DgCellHeaderElements.h"
#include "elements/DgHatchPatterns.h"
#include "geometry/DgLinearElements.h"
#include "extensions/DgGeometryCacheXAttribute.h"
#include "OdGeMatrix3d.h"
#include "OdGeScale3d.h"
#include "extensions/DgExtendedGraphicsElement.h"

namespace
{
typedef OdSmartPtr<OdDgPolyline3dGeometryCacheAction> LinePtr;

LinePtr line(std::initializer_list<double> xs)
{
  LinePtr a = OdDgPolyline3dGeometryCacheAction::cast(createGeometryCacheAction(1).get());
  for (double x : xs)
    a->addVertex(OdGePoint3d(x, 2 * x, 0));
  return a;
}

std::vector<double> xsOf(const OdDgGeometryCacheActionPtr& action)
{
  std::vector<double> xs;
  LinePtr a = OdDgPolyline3dGeometryCacheAction::cast(action.get());
  for (OdUInt32 i = 0; !a.isNull() && i < a->getVertexCount(); ++i)
    xs.push_back(a->getVertexAt(i).x);
  return xs;
}

std::vector<OdInt64> rangeOf(const OdDgElement& e)
{
  const CDGDispHeader* disp = e.getDisplayHeaderIfBlock();
  if (!disp || !disp->isRangeSet())
    return {};
  OdInt64 r[6];
  disp->getRawRange(r);
  return std::vector<OdInt64>(r, r + 6);
}

// The extents of the cell the element is drawn with, built when pending.
OdResult drawnExtents(OdDgElement& e, OdGeExtents3d& extents)
{
  e.buildGeometryCacheElements(&e);
  OdDgElementPtr cell = e.getGeometryCacheCell();
  return cell.isNull() ? eNullObjectPointer : cell->getGeomExtents(extents);
}

class ExtendedGraphicsScale : public levelfixture::DatabaseTest
{
protected:
  // An element of the default model with one action of the points given,
  // written once so that its X-attributes hold what it holds.
  OdDgExtendedGraphicsElementPtr saved(std::initializer_list<double> xs)
  {
    OdDgModelPtr model = OdDgModel::cast(db->getDefaultModelId().openObject().get());
    EXPECT_FALSE(model.isNull());
    OdDgExtendedGraphicsElementPtr e = OdDgExtendedGraphicsElement::createObject();
    e->addAction(line(xs));
    if (!model.isNull())
      model->addElement(e.get());
    e->prepareForSave();
    return e;
  }
};
} // namespace

TEST_F(ExtendedGraphicsScale, AUnitScaleScalesTheActionsAndAccumulates)
{
  // factor, whether the cache must be written again, the points after.
  const struct
  {
    double factor;
    bool rewritten;
    std::vector<double> xs;
  } cases[] = {
    {2.0, true, {2, 4, 6}},
    {0.5, true, {0.5, 1, 1.5}},
    {1.0, false, {1, 2, 3}},
    {1.0 + 5e-11, false, {1 + 5e-11, 2 + 1e-10, 3 + 1.5e-10}},
    {1.0 - 5e-11, false, {1 - 5e-11, 2 - 1e-10, 3 - 1.5e-10}},
    {1.0 + 1e-9, true, {1 + 1e-9, 2 + 2e-9, 3 + 3e-9}},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.factor);
    OdDgExtendedGraphicsElementPtr e = saved({1, 2, 3});
    e->prepareForSave();
    ASSERT_TRUE(e->isStoredCacheUntouched());
    EXPECT_DOUBLE_EQ(e->getAccumulatedScale(), 1.0);

    ASSERT_EQ(e->applyUnitScale(c.factor), eOk);
    EXPECT_DOUBLE_EQ(e->getAccumulatedScale(), c.factor);
    const std::vector<double> xs = xsOf(e->getAction(0));
    ASSERT_EQ(xs.size(), c.xs.size());
    for (std::size_t i = 0; i < xs.size(); ++i)
      EXPECT_NEAR(xs[i], c.xs[i], 1e-15) << i;
    e->prepareForSave();
    EXPECT_EQ(e->isStoredCacheUntouched(), !c.rewritten);
    if (c.rewritten)
    {
      // The file gets the scaled points.
      OdUInt16 version = 0;
      std::vector<OdDgGeometryCacheActionPtr> stored = odDgReadGeometryCacheActions(*e, version);
      ASSERT_EQ(stored.size(), 1u);
      const std::vector<double> back = xsOf(stored[0]);
      ASSERT_EQ(back.size(), c.xs.size());
      for (std::size_t i = 0; i < back.size(); ++i)
        EXPECT_NEAR(back[i], c.xs[i], 1e-6 * c.xs[i]) << i;
    }
  }

  // Scales multiply up.
  OdDgExtendedGraphicsElementPtr e = saved({1});
  ASSERT_EQ(e->applyUnitScale(2.0), eOk);
  ASSERT_EQ(e->applyUnitScale(3.0), eOk);
  EXPECT_DOUBLE_EQ(e->getAccumulatedScale(), 6.0);
  EXPECT_EQ(xsOf(e->getAction(0)), std::vector<double>{6});
}

TEST_F(ExtendedGraphicsScale, AUnitScaleOfNothingOrNoNumberIsRefused)
{
  const double bad[] = {0.0, std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                        std::numeric_limits<double>::quiet_NaN()};
  for (double f : bad)
  {
    SCOPED_TRACE(f);
    OdDgExtendedGraphicsElementPtr e = saved({1, 2});
    e->OdDgElement::setThickness(4.0);
    EXPECT_EQ(e->applyUnitScale(f), eInvalidInput);
    EXPECT_EQ(xsOf(e->getAction(0)), (std::vector<double>{1, 2}));
    EXPECT_DOUBLE_EQ(e->getAccumulatedScale(), 1.0);
    EXPECT_DOUBLE_EQ(e->getThickness(), 4.0);
    e->prepareForSave();
    EXPECT_TRUE(e->isStoredCacheUntouched());
  }
}

TEST_F(ExtendedGraphicsScale, AUnitScaleTakesTheUnitsOnceAndTheDrawnElementsFollow)
{
  OdDgExtendedGraphicsElementPtr e = saved({1, 3});
  e->OdDgElement::setThickness(2.0);
  const double unitsBefore = e->getUnitsFactor();
  OdGeExtents3d before;
  ASSERT_EQ(drawnExtents(*e, before), eOk);

  ASSERT_EQ(e->applyUnitScale(10.0), eOk);
  // What the element measures in units follows; the factor the drawn
  // elements are made with does not, or they would be scaled twice.
  EXPECT_DOUBLE_EQ(e->getThickness(), 20.0);
  EXPECT_DOUBLE_EQ(e->getUnitsFactor(), unitsBefore);
  OdGeExtents3d after;
  ASSERT_EQ(drawnExtents(*e, after), eOk);
  EXPECT_NEAR(after.maxPoint().x - after.minPoint().x, 10.0 * (before.maxPoint().x - before.minPoint().x), 1e-9);
  EXPECT_NEAR(after.minPoint().x, 10.0 * before.minPoint().x, 1e-9);
}

TEST_F(ExtendedGraphicsScale, ACopyCarriesTheAccumulatedScaleWithoutScalingAgain)
{
  OdDgExtendedGraphicsElementPtr e = saved({1, 2});
  ASSERT_EQ(e->applyUnitScale(4.0), eOk);
  e->prepareForSave();
  // Saved: the stored cache now holds the scaled points and is left as is
  // at the next save.
  e->prepareForSave();
  ASSERT_TRUE(e->isStoredCacheUntouched());

  OdDgExtendedGraphicsElementPtr copy = OdDgExtendedGraphicsElement::createObject();
  copy->copyRecordFrom(*e);
  EXPECT_DOUBLE_EQ(copy->getAccumulatedScale(), 4.0);
  EXPECT_EQ(xsOf(copy->getAction(0)), (std::vector<double>{4, 8}));
  // A copy of something else starts over.
  OdDgExtendedGraphicsElementPtr other = OdDgExtendedGraphicsElement::createObject();
  copy->copyRecordFrom(*other);
  EXPECT_DOUBLE_EQ(copy->getAccumulatedScale(), 1.0);
}

TEST_F(ExtendedGraphicsScale, AMoveCarriesTheStoredRange)
{
  // transformation, range before (low x y z, sizes), range after.
  const struct
  {
    const char* what;
    OdGeMatrix3d xform;
    std::vector<OdInt64> before;
    std::vector<OdInt64> after;
  } cases[] = {
    {"a translation", OdGeMatrix3d::translation(OdGeVector3d(10, -5, 2)), {0, 0, 0, 4, 6, 1}, {10, -5, 2, 4, 6, 1}},
    {"a scaling", OdGeMatrix3d::scaling(2.0), {1, 2, 3, 4, 5, 6}, {2, 4, 6, 8, 10, 12}},
    {"a quarter turn", OdGeMatrix3d::rotation(1.5707963267948966, OdGeVector3d::kZAxis), {0, 0, 0, 4, 2, 1}, {-2, 0, 0, 2, 4, 1}},
    {"a mirror", OdGeMatrix3d::scaling(OdGeScale3d(-1, 1, 1)), {1, 0, 0, 3, 1, 1}, {-4, 0, 0, 3, 1, 1}},
  };
  // A cache of one point draws nothing: the moved element keeps its
  // stored range, carried by the move.
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.what);
    OdDgExtendedGraphicsElementPtr e = saved({1});
    ASSERT_EQ(e->setRange(c.before.data(), true), eOk);
    ASSERT_EQ(e->transformBy(c.xform), eOk);
    const std::vector<OdInt64> got = rangeOf(*e);
    ASSERT_EQ(got.size(), 6u);
    for (int i = 0; i < 6; ++i)
      EXPECT_NEAR(static_cast<double>(got[i]), static_cast<double>(c.after[i]), 1.0) << i;
    // The move reaches the actions too, and the next save writes them.
    e->prepareForSave();
    EXPECT_FALSE(e->isStoredCacheUntouched());
  }

  // One that draws takes the range of what it draws once moved, as any
  // moved element does: the line from (1, 2) to (2, 4), shifted.
  {
    OdDgExtendedGraphicsElementPtr drawn = saved({1, 2});
    ASSERT_EQ(drawn->setRange(cases[0].before.data(), true), eOk);
    ASSERT_EQ(drawn->transformBy(cases[0].xform), eOk);
    const std::vector<OdInt64> got = rangeOf(*drawn);
    const std::vector<OdInt64> expected = {11, -3, 2, 1, 2, 0};
    ASSERT_EQ(got.size(), 6u);
    for (int i = 0; i < 6; ++i)
      EXPECT_NEAR(static_cast<double>(got[i]), static_cast<double>(expected[i]), 1.0) << i;
  }

  // A range that would leave what its integers hold stays as it was.
  OdDgExtendedGraphicsElementPtr e = saved({1});
  const std::vector<OdInt64> big = {0, 0, 0, 1000, 1000, 1000};
  ASSERT_EQ(e->setRange(big.data(), true), eOk);
  ASSERT_EQ(e->transformBy(OdGeMatrix3d::scaling(1e17)), eOk);
  EXPECT_EQ(rangeOf(*e), big);
}

// A cache placed from another element (an origin-and-rotation action and
// the element's dependency on the holder) is read as that element stores
// it: it takes the model's units and every unit scale applied to the
// element placing it, as that element's own actions do, and the holder's
// stored cache stays as it is.
TEST_F(ExtendedGraphicsScale, AReferencedCacheTakesTheUnitScaleOfTheElementPlacingIt)
{
  OdDgModelPtr model = dgntest::modelInMasterUnits(*db);
  const double f = model->convertUORsToWorkingUnits(1.0);
  ASSERT_GT(std::fabs(f - 1.0), 1e-6);

  OdDgExtendedGraphicsElementPtr holder = OdDgExtendedGraphicsElement::createObject();
  holder->addAction(line({1, 2}));
  model->addElement(holder.get());
  holder->prepareForSave();
  ASSERT_TRUE(holder->hasGeometryCache());

  OdDgExtendedGraphicsElementPtr placing = OdDgExtendedGraphicsElement::createObject();
  placing->addAction(line({5, 6}));
  OdSmartPtr<OdDgOriginAndRotationGeometryCacheAction> place =
    OdDgOriginAndRotationGeometryCacheAction::cast(createGeometryCacheAction(34).get());
  ASSERT_FALSE(place.isNull());
  place->setOrigin(OdGePoint3d(10, 0, 0));
  placing->addAction(place);
  OdDgElementIdDependency dependency;
  dependency.appValue = 17;
  dependency.roots.push_back(holder->elementId().getHandle());
  const OdDgLinkageBytes bytes = odDgMakeElementIdDependency(dependency);
  ASSERT_EQ(placing->addRawLinkage(0x56D0, bytes.data() + 4, bytes.size() - 4), eOk);
  model->addElement(placing.get());

  // The x of every vertex the cell's line strings have, in drawing order.
  auto drawnXs = [&]() {
    std::vector<std::vector<double>> out;
    placing->buildGeometryCacheElements(placing.get());
    const OdDgCellHeaderElement* cell = dynamic_cast<const OdDgCellHeaderElement*>(placing->getGeometryCacheCell().get());
    if (!cell)
      return out;
    for (const OdDgElementPtr& member : cell->members(false))
    {
      std::vector<double> xs;
      if (const OdDgMultiVertex3d* m = dynamic_cast<const OdDgMultiVertex3d*>(member.get()))
        for (OdUInt32 i = 0; i < m->getVerticesCount(); ++i)
          xs.push_back(m->getVertexAt(i).x);
      out.push_back(xs);
    }
    return out;
  };
  // scale applied, then the own line and the placed one.
  for (double by : {1.0, 2.0})
  {
    SCOPED_TRACE(by);
    if (by != 1.0)
      ASSERT_EQ(placing->applyUnitScale(by), eOk);
    const double s = placing->getAccumulatedScale() * f;
    const std::vector<std::vector<double>> xs = drawnXs();
    ASSERT_EQ(xs.size(), 2u);
    ASSERT_EQ(xs[0].size(), 2u);
    EXPECT_NEAR(xs[0][0], 5 * s, 1e-9);
    EXPECT_NEAR(xs[0][1], 6 * s, 1e-9);
    ASSERT_EQ(xs[1].size(), 2u);
    EXPECT_NEAR(xs[1][0], 11 * s, 1e-9);
    EXPECT_NEAR(xs[1][1], 12 * s, 1e-9);
  }
  OdUInt16 version = 0;
  const std::vector<OdDgGeometryCacheActionPtr> stored = odDgReadGeometryCacheActions(*holder, version);
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(xsOf(stored[0]), (std::vector<double>{1, 2}));
  EXPECT_EQ(xsOf(holder->getAction(0)), (std::vector<double>{1, 2}));
}
