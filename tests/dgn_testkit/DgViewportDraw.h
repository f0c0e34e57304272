// A viewport drawing for tests that is its own geometry and its own
// viewport: a view without bounds, one pixel a drawing unit, looking down
// the z axis, whose traits keep what is set on them. It keeps nothing it
// is given: a test's recorder derives from it and overrides the calls it
// wants to see.
#pragma once

#include "OdGiDrawable.h"
#include "OdGiGeometry.h"

namespace dgntest
{
class ViewportDraw : public OdGiViewportDraw, public OdGiViewportGeometry, public OdGiViewport
{
public:
  mutable OdGiDummyTraitsOf<OdGiSubEntityTraits> traits;
  // The drawing's context: none unless the test gives one.
  OdGiContext* drawContext = nullptr;

  OdGiContext* context() const override { return drawContext; }
  OdGiViewport& viewport() const override { return const_cast<ViewportDraw&>(*this); }
  OdGiViewportGeometry& geometry() const override { return const_cast<ViewportDraw&>(*this); }
  OdGiGeometry& rawGeometry() const override { return const_cast<ViewportDraw&>(*this); }
  OdGiRegenType regenType() const override { return kOdGiStandardDisplay; }
  OdGiSubEntityTraits& subEntityTraits() const override { return traits; }

  void polyline(OdInt32, const OdGePoint3d*, const OdGeVector3d*, const OdGeVector3d*, OdGiSelectionMarker) override
  {
  }
  void circularArc(const OdGePoint3d&, const OdGePoint3d&, const OdGePoint3d&, OdGiArcType,
                   const OdGeVector3d*) override
  {
  }
  void circle(const OdGePoint3d&, double, const OdGeVector3d&, const OdGeVector3d*) override {}

  OdGeMatrix3d getModelToEyeTransform() const override { return OdGeMatrix3d(); }
  OdGeMatrix3d getEyeToModelTransform() const override { return OdGeMatrix3d(); }
  OdGeMatrix3d getWorldToEyeTransform() const override { return OdGeMatrix3d(); }
  OdGeMatrix3d getEyeToWorldTransform() const override { return OdGeMatrix3d(); }
  OdGePoint3d getCameraLocation() const override { return OdGePoint3d(0, 0, 1); }
  OdGePoint3d getCameraTarget() const override { return OdGePoint3d::kOrigin; }
  OdGeVector3d getCameraUpVector() const override { return OdGeVector3d::kYAxis; }
  OdUInt32 viewportId() const override { return 1; }
  void getNumPixelsInUnitSquare(const OdGePoint3d&, OdGePoint2d& area) const override { area.set(1, 1); }
  bool getViewportDcCorners(OdGePoint2d&, OdGePoint2d&) const override { return false; }
};
} // namespace dgntest
