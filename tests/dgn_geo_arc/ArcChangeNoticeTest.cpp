// Every change through an arc's own setters tells the associative region
// that uses the arc as a boundary and marks the arc's graphics changed.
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
class RegionReactor : public OdDgAssocRegionItemReactor
{
};

template <class Arc> void expectEveryChangeTells(Arc& arc, const std::vector<std::pair<const char*, std::function<void(Arc&)>>>& changes)
{
  for (const auto& change : changes)
  {
    SCOPED_TRACE(change.first);
    OdSmartPtr<RegionReactor> region = OdRxObjectImpl<RegionReactor>::createObject();
    arc.addReactor(region.get());
    arc.setRecordFlags(OdDgRecordFlags::kGraphicsChanged, false);
    change.second(arc);
    EXPECT_TRUE(region->isBoundaryChanged());
    EXPECT_TRUE(arc.isGraphicsChanged());
    arc.removeReactor(region.get());
  }
}
} // namespace

TEST(ArcChangeNotice, Arc2dSettersTellTheRegionAndMarkGraphics)
{
  OdDgModuleScope module;
  OdSmartPtr<OdDgArc2d> arc = OdDgArc2d::createObject();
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
