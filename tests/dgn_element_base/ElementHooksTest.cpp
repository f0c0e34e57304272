// What the element base asks of the kinds (elements/DgElementHooks.h): the
// kinds fill every entry at module start-up, the module's stop empties them
// again, and an element base whose entries are empty still gives its own
// answers.
#include <gtest/gtest.h>

#include "elements/DgElement.h"
#include "elements/DgElementHooks.h"
#include "elements/DgTextLinkageValues.h"
#include "geometry/DgLinearElements.h"
#include "module/DgModule.h"

namespace
{
// The entries in declaration order, to check them all at once.
std::vector<bool> filled(const OdDgElementHooks& h)
{
  // The list is written by hand, so an entry added to OdDgElementHooks has to be added here too,
  // or the start and stop checks pass without looking at it.
  return {h.explodeThroughDrawing != nullptr,
          h.readTextLinkageValues != nullptr,
          h.transformPlaneNormal != nullptr,
          h.invalidateOwnerExtents != nullptr,
          h.addExplodedPiece != nullptr,
          h.placedDefinition != nullptr,
          h.idPathValues != nullptr,
          h.setIdPathValues != nullptr,
          h.scaleLineStyleModification != nullptr,
          h.scaleThicknessLinkage != nullptr,
          h.readGeometryCacheActions != nullptr,
          h.geometryCacheActionsModified != nullptr,
          h.writeGeometryCacheActions != nullptr,
          h.setGeometryCacheActionsUnmodified != nullptr,
          h.buildGeometryCacheCell != nullptr,
          h.isColorIndexValid != nullptr,
          h.colorIndexRgb != nullptr,
          h.colorIndexOfRgb != nullptr,
          h.convertDimension != nullptr,
          h.copiesByTransform != nullptr,
          h.curveLineStyleScale != nullptr,
          h.setCurveLineStyleScale != nullptr,
          h.curveLineStyleModifiers != nullptr,
          h.setCurveLineStyleModifiers != nullptr,
          h.levelAndViewShow != nullptr,
          h.modelUnitsAndOrigin != nullptr,
          h.modelUorsPerWorkingUnit != nullptr,
          h.levelValues != nullptr,
          h.lineStyleIdOf != nullptr,
          h.lineStyleRecordValues != nullptr,
          h.isClosedCurve != nullptr,
          h.drawElementPatterns != nullptr,
          h.graphicsDrawAttributes != nullptr};
}

// Empties every entry for its lifetime and puts the module's back after.
struct EmptyHooks
{
  // The table is copied in the initializer, before the body overwrites it; the other way round the
  // filled entries would be lost.
  EmptyHooks() : saved(odDgElementHooks()) { odDgElementHooks() = OdDgElementHooks(); }
  // Runs after a failed ASSERT as well, so a test that ends early still puts the entries back.
  ~EmptyHooks() { odDgElementHooks() = saved; }
  OdDgElementHooks saved;
};

OdSmartPtr<OdDgLineString3d> lineStringInPlaneZ3()
{
  OdSmartPtr<OdDgLineString3d> l = OdDgLineString3d::cast(OdDgLineString3d::desc()->create().get());
  // The path turns from +X to +Y at height 3: (4, 0, 0) x (0, 4, 0) = (0, 0, 16), so the unit
  // normal is +Z.
  l->addVertex(OdGePoint3d(0, 0, 3));
  l->addVertex(OdGePoint3d(4, 0, 3));
  l->addVertex(OdGePoint3d(4, 4, 3));
  return l;
}
} // namespace

TEST(DgElementHooks, TheKindsFillEveryEntryAtStartUpAndTheStopEmptiesThem)
{
  {
    // The inner block ends this scope before the entries are looked at again.
    OdDgModuleScope module;
    for (bool entry : filled(odDgElementHooks()))
      EXPECT_TRUE(entry);
  }
  // Another user may keep the module running; only a stopped module has
  // emptied them.
  if (!odDgIsInitialized())
    for (bool entry : filled(odDgElementHooks()))
      EXPECT_FALSE(entry);
}

TEST(DgElementHooks, TheKindsGiveThePlaneOfA3dElement)
{
  OdDgModuleScope module;
  OdSmartPtr<OdDgLineString3d> l = lineStringInPlaneZ3();
  OdGeVector3d n;
  ASSERT_TRUE(l->getTransformPlaneNormal(n));
  EXPECT_NEAR(n.z, 1.0, 1e-9);
  {
    EmptyHooks none;
    // No unit normal has these values, so finding them unchanged shows that a refused call leaves
    // its output alone.
    OdGeVector3d unset(7, 7, 7);
    EXPECT_FALSE(l->getTransformPlaneNormal(unset));
    EXPECT_EQ(unset, OdGeVector3d(7, 7, 7));
  }
  // The entries are back after the block, and the earlier refusal left nothing behind on the
  // element.
  ASSERT_TRUE(l->getTransformPlaneNormal(n));
}

TEST(DgElementHooks, WithoutTheKindsA2dElementStillLiesInTheXYPlane)
{
  OdDgModuleScope module;
  OdSmartPtr<OdDgLineString2d> l = OdDgLineString2d::cast(OdDgLineString2d::desc()->create().get());
  l->addVertex(OdGePoint2d(0, 0));
  l->addVertex(OdGePoint2d(3, 4));
  // Declared after the module scope, so it is destroyed first and the module stops with its own
  // entries in place. In the other order the saved entries would be put back after the stop had
  // emptied them.
  EmptyHooks none;
  OdGeVector3d n;
  ASSERT_TRUE(l->getTransformPlaneNormal(n));
  // Compared exactly, since the answer is the fixed Z axis and is not computed from the vertices.
  EXPECT_EQ(n, OdGeVector3d::kZAxis);
}

TEST(DgElementHooks, WithoutTheKindsAnElementShowsEverywhereAndIsDrawnAsAnEntity)
{
  OdDgModuleScope module;
  OdSmartPtr<OdDgLineString3d> l = lineStringInPlaneZ3();
  EmptyHooks none;
  EXPECT_TRUE(l->isVisibleInView(OdDgElementId()));
  const OdDgTextLinkageValues values = odDgReadTextLinkageValues(*l);
  // A missing reader is reported through flags that stay false, not through an error.
  EXPECT_FALSE(values.hasAnnotationScale);
  EXPECT_FALSE(values.hasIndentation);
  EXPECT_FALSE(values.hasWhiteSpace);
  // Only the lowest bit is tested, so other bits may be set; a null traits pointer is accepted
  // here.
  EXPECT_EQ(l->setAttributes(static_cast<OdGiSubEntityTraits*>(nullptr)) & 0x01u, 0x01u);
}
