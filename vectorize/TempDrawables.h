#pragma once
// Drawables the walk makes for one drawing and never stores: the extents
// probe, substitute circles and hatch loops.

#include <vector>

#include "OdGiDrawable.h"
#include "OdGiGeometry.h"
#include "OdGePoint3d.h"
#include "OdRxObjectImpl.h"

class TempPolyline : public OdGiDrawable
{
public:
  std::vector<OdGePoint3d> points;
  bool closed = false;
  int colorIndex = -1;
  // A true colour (red in the lowest byte) instead of the index.
  bool hasTrueColor = false;
  unsigned trueColor = 0;
  OdDbStub* layer = nullptr;
  // Null: the layer's line type.
  OdDbStub* lineType = nullptr;

  OdUInt32 setAttributes(OdGiDrawableTraits* traits) const override
  {
    if (traits && hasTrueColor)
      traits->setTrueColor(
        OdCmEntityColor(OdUInt8(trueColor & 0xFF), OdUInt8((trueColor >> 8) & 0xFF), OdUInt8((trueColor >> 16) & 0xFF)));
    else if (traits && colorIndex >= 0)
      traits->setColor(OdUInt16(colorIndex));
    if (traits && layer)
      traits->setLayer(layer);
    if (traits && lineType)
      traits->setLineType(lineType);
    return kDrawableIsAnEntity;
  }
  bool worldDraw(OdGiWorldDraw* wd) const override
  {
    if (points.empty())
      return true;
    if (closed)
      wd->rawGeometry().polygon(OdInt32(points.size()), points.data());
    else
      wd->rawGeometry().polyline(OdInt32(points.size()), points.data());
    return true;
  }
};

class TempCircle : public OdGiDrawable
{
public:
  OdGePoint3d center;
  OdGeVector3d normal = OdGeVector3d::kZAxis;
  double radius = 0.0;
  int colorIndex = -1;
  // The entity the circle stands in for: its layer, line type and scale,
  // weight and plot style carry over, so a dashed ellipse stays dashed.
  const OdGiDrawable* standsFor = nullptr;

  OdUInt32 setAttributes(OdGiDrawableTraits* traits) const override
  {
    OdUInt32 flags = kDrawableIsAnEntity;
    if (traits && standsFor)
      flags |= standsFor->setAttributes(traits) & kDrawableIsInvisible;
    if (traits && colorIndex >= 0)
      traits->setColor(OdUInt16(colorIndex));
    return flags;
  }
  bool worldDraw(OdGiWorldDraw* wd) const override
  {
    wd->rawGeometry().circle(center, radius, normal);
    return true;
  }
};

template <class T>
OdSmartPtr<T> makeTemp()
{
  return OdSmartPtr<T>(new OdRxObjectImpl<T>(), kOdRxAttach);
}
