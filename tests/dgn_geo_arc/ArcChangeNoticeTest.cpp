// Every change through an arc's or an ellipse's own setters tells the
// associative region that uses the curve as a boundary and marks the
// curve's graphics changed.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "ArcFixtures.h"
#include "OdGeCircArc2d.h"
#include "OdGeCircArc3d.h"
#include "OdGeEllipArc2d.h"
#include "OdGeEllipArc3d.h"
#include "OdRxObjectImpl.h"
#include "geometry/DgArcElements.h"
#include "geometry/DgCurveElement.h"

using namespace geoarc;

namespace
{
// Adds nothing to its base; it gives OdRxObjectImpl a class to derive from, which supplies the
// reference counting and the createObject call used below.
class RegionReactor : public OdDgAssocRegionItemReactor
{
};

// Runs the changes in list order on one shared arc, so each entry starts from the state its
// predecessors left: in the 2D arc list the reversal meets an arc that already has axes 3 and 2
// and a sweep of 1.5. Moving an entry changes the starting point of those behind it.
template <class Arc> void expectEveryChangeTells(Arc& arc, const std::vector<std::pair<const char*, std::function<void(Arc&)>>>& changes)
{
  for (const auto& change : changes)
  {
    SCOPED_TRACE(change.first);
    // A new region for each change, because nothing here resets isBoundaryChanged: a region kept
    // from the entry before could still answer true for a setter that told it nothing.
    OdSmartPtr<RegionReactor> region = OdRxObjectImpl<RegionReactor>::createObject();
    arc.addReactor(region.get());
    // The mark left by the previous change, or by creating the arc, has to go first; otherwise the
    // graphics check below would pass without the change doing anything.
    arc.setRecordFlags(OdDgRecordFlags::kGraphicsChanged, false);
    change.second(arc);
    EXPECT_TRUE(region->isBoundaryChanged());
    EXPECT_TRUE(arc.isGraphicsChanged());
    // Detached before the smart pointer leaves scope at the end of the pass, so the next change
    // reports to its own region alone.
    arc.removeReactor(region.get());
  }
}
} // namespace

TEST(ArcChangeNotice, Arc2dSettersTellTheRegionAndMarkGraphics)
{
  // Declared before the arc so that it is destroyed after it: locals go in reverse order, and the
  // arc must be created and released while the module is loaded.
  OdDgModuleScope module;
  OdSmartPtr<OdDgArc2d> arc = OdDgArc2d::createObject();
  // The entry that sets the same sweep again must stay behind the one that sets 1.5: it writes 1.5
  // over 1.5, which pins down that an equal value still counts as a change.
  expectEveryChangeTells<OdDgArc2d>(
      *arc, {
                {"primary axis", [](OdDgArc2d& a) { a.setPrimaryAxis(3.0); }},
                {"secondary axis", [](OdDgArc2d& a) { a.setSecondaryAxis(2.0); }},
                {"rotation", [](OdDgArc2d& a) { a.setRotationAngle(0.5); }},
                {"origin", [](OdDgArc2d& a) { a.setOrigin(OdGePoint2d(1, 2)); }},
                {"start angle", [](OdDgArc2d& a) { a.setStartAngle(0.25); }},
                {"sweep angle", [](OdDgArc2d& a) { a.setSweepAngle(1.5); }},
                {"the same sweep again", [](OdDgArc2d& a) { a.setSweepAngle(a.getSweepAngle()); }},
                {"reversed", [](OdDgArc2d& a) { a.reverseCurve(); }},
                {"set from a circular arc",
                 [](OdDgArc2d& a) { a.setFromOdGeCurve(OdGeCircArc2d(OdGePoint2d(0, 0), 2.0, 0.0, 1.0)); }},
                {"set from an elliptical arc",
                 [](OdDgArc2d& a) {
                   // Radii 3 and 1 over the angles 0 to 2 replace the circle of radius 2 left by
                   // the entry above, so this step changes the shape and not just the angles.
                   a.setFromOdGeCurve(OdGeEllipArc2d(OdGePoint2d(0, 0), OdGeVector2d::kXAxis, OdGeVector2d::kYAxis, 3.0,
                                                     1.0, 0.0, 2.0));
                 }},
            });
}

TEST(ArcChangeNotice, Arc3dSettersTellTheRegionAndMarkGraphics)
{
  OdDgModuleScope module;
  OdSmartPtr<OdDgArc3d> arc = OdDgArc3d::createObject();
  expectEveryChangeTells<OdDgArc3d>(
      *arc, {
                {"primary axis", [](OdDgArc3d& a) { a.setPrimaryAxis(3.0); }},
                {"secondary axis", [](OdDgArc3d& a) { a.setSecondaryAxis(2.0); }},
                {"rotation", [](OdDgArc3d& a) { a.setRotation(OdGeQuaternion(0, 0, 0, 1)); }},
                {"origin", [](OdDgArc3d& a) { a.setOrigin(OdGePoint3d(1, 2, 3)); }},
                {"start angle", [](OdDgArc3d& a) { a.setStartAngle(0.25); }},
                {"sweep angle", [](OdDgArc3d& a) { a.setSweepAngle(1.5); }},
                {"reversed", [](OdDgArc3d& a) { a.reverseCurve(); }},
                {"set from a circular arc",
                 [](OdDgArc3d& a) {
                   a.setFromOdGeCurve(OdGeCircArc3d(OdGePoint3d(0, 0, 0), OdGeVector3d::kZAxis, 2.0));
                 }},
            });
}

TEST(ArcChangeNotice, Ellipse2dSettersTellTheRegionAndMarkGraphics)
{
  OdDgModuleScope module;
  OdSmartPtr<OdDgEllipse2d> ellipse = OdDgEllipse2d::createObject();
  expectEveryChangeTells<OdDgEllipse2d>(
      *ellipse, {
                    {"primary axis", [](OdDgEllipse2d& e) { e.setPrimaryAxis(3.0); }},
                    {"secondary axis", [](OdDgEllipse2d& e) { e.setSecondaryAxis(2.0); }},
                    {"rotation", [](OdDgEllipse2d& e) { e.setRotationAngle(0.5); }},
                    {"origin", [](OdDgEllipse2d& e) { e.setOrigin(OdGePoint2d(1, 2)); }},
                    {"reversed", [](OdDgEllipse2d& e) { e.reverseCurve(); }},
                    {"set from a circle",
                     [](OdDgEllipse2d& e) {
                       // The status is checked inside the change, so a refusal is reported under
                       // the entry's trace name. EXPECT lets the lambda finish, and the two notice
                       // checks still run after it.
                       EXPECT_EQ(e.setFromOdGeCurve(OdGeCircArc2d(OdGePoint2d(0, 0), 2.0)), eOk);
                     }},
                    {"set from an ellipse",
                     [](OdDgEllipse2d& e) {
                       // Given without angles, the curve is a whole ellipse with semi-axes 3 and
                       // 1.
                       EXPECT_EQ(e.setFromOdGeCurve(OdGeEllipArc2d(OdGePoint2d(0, 0), OdGeVector2d::kXAxis,
                                                                   OdGeVector2d::kYAxis, 3.0, 1.0)),
                                 eOk);
                     }},
                });
}

TEST(ArcChangeNotice, Ellipse3dSettersTellTheRegionAndMarkGraphics)
{
  OdDgModuleScope module;
  OdSmartPtr<OdDgEllipse3d> ellipse = OdDgEllipse3d::createObject();
  expectEveryChangeTells<OdDgEllipse3d>(
      *ellipse, {
                    {"primary axis", [](OdDgEllipse3d& e) { e.setPrimaryAxis(3.0); }},
                    {"secondary axis", [](OdDgEllipse3d& e) { e.setSecondaryAxis(2.0); }},
                    {"rotation", [](OdDgEllipse3d& e) { e.setRotation(OdGeQuaternion(0, 0, 0, 1)); }},
                    {"origin", [](OdDgEllipse3d& e) { e.setOrigin(OdGePoint3d(1, 2, 3)); }},
                    {"reversed", [](OdDgEllipse3d& e) { e.reverseCurve(); }},
                    {"set from a circle",
                     [](OdDgEllipse3d& e) {
                       EXPECT_EQ(e.setFromOdGeCurve(OdGeCircArc3d(OdGePoint3d(0, 0, 0), OdGeVector3d::kZAxis, 2.0)),
                                 eOk);
                     }},
                });
}

// The notice carries its flag: a change that is not to count as graphics
// still reaches the region, and clears the mark.
template <class Arc> void expectNoticeCarriesItsFlag()
{
  OdSmartPtr<Arc> arc = Arc::createObject();
  for (bool changed : {true, false})
  {
    SCOPED_TRACE(changed);
    OdSmartPtr<RegionReactor> region = OdRxObjectImpl<RegionReactor>::createObject();
    arc->addReactor(region.get());
    // Preset to the opposite of what the notice carries, so the mark has to move in both passes:
    // from clear to set for true, from set to clear for false. Without this the second pass could
    // not tell a cleared mark from one never set.
    arc->setRecordFlags(OdDgRecordFlags::kGraphicsChanged, !changed);
    arc->notifyGeometryChange(changed);
    EXPECT_TRUE(region->isBoundaryChanged());
    EXPECT_EQ(changed, arc->isGraphicsChanged());
    arc->removeReactor(region.get());
  }
}

TEST(ArcChangeNotice, TheGeometryNoticeTellsTheRegionAndSetsTheMarkItIsGiven)
{
  OdDgModuleScope module;
  expectNoticeCarriesItsFlag<OdDgArc2d>();
  expectNoticeCarriesItsFlag<OdDgArc3d>();
}
