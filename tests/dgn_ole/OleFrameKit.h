// OLE frames made in the test: a database with its default model, frames
// of either dimension with a rectangle shape child, and a geometry sink
// that keeps what a frame draws.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../dgn_testkit/DefaultModelFixture.h"
#include "../dgn_testkit/DgnDatabaseTestKit.h"
#include "geometry/DgLinearElements.h"
#include "ole/DgOle2Frame.h"
#include "OdFlatMemStream.h"
#include "OdGiGeometry.h"
#include "OdMemoryStream.h"

namespace oletest
{
using dbtest::codeOf;

// Bytes of a pattern that no two neighbouring chunks share.
inline std::vector<OdUInt8> patternBytes(std::size_t n, unsigned seed = 7)
{
  std::vector<OdUInt8> out(n);
  OdUInt32 x = seed;
  for (OdUInt8& b : out)
  {
    x = x * 1103515245u + 12345u;
    // Bits 16 to 23 are taken because the low bits of such a generator repeat after a few steps;
    // the lowest one merely alternates. With seed 7 the first x is 3429651764 after the 32-bit
    // wrap, which gives the byte 108.
    b = static_cast<OdUInt8>(x >> 16);
  }
  return out;
}

inline OdResult setBytes(OdDgOle2Frame& frame, const std::vector<OdUInt8>& bytes)
{
  OdSmartPtr<OdFlatMemStream> in = OdFlatMemStream::create(bytes.data(), bytes.size());
  return frame.setOleData(static_cast<OdUInt32>(bytes.size()), *in);
}

inline std::vector<OdUInt8> bytesOf(const OdDgOle2Frame& frame)
{
  // Sized in full first, since the stream below is laid over the vector's own memory and
  // getOleData fills it through that stream. A frame without bytes answers an empty vector and no
  // stream is made.
  std::vector<OdUInt8> out(frame.getOleDataSize());
  if (!out.empty())
  {
    OdSmartPtr<OdFlatMemStream> s = OdFlatMemStream::create(out.data(), out.size());
    frame.getOleData(*s);
  }
  return out;
}

class OleModel : public dgntest::DefaultModelFixture
{
protected:
  OleModel() : DefaultModelFixture("vt_dgn_ole") {}

  // A frame whose shape runs through `corners` (closed by a fifth
  // vertex), its cell origin at `origin`.
  OdDgOle2Frame2dPtr frame2d(const std::vector<OdGePoint2d>& corners, const OdGePoint3d& origin)
  {
    // Only the shape class is named; the pointer and point types follow from the arguments, so 2D
    // and 3D frames go through the same order of steps.
    return addFrame<OdDgShape2d>(OdDgOle2Frame2d::createObject(), corners, origin);
  }

  OdDgOle2Frame3dPtr frame3d(const std::vector<OdGePoint3d>& corners, const OdGePoint3d& origin)
  {
    return addFrame<OdDgShape3d>(OdDgOle2Frame3d::createObject(), corners, origin);
  }

private:
  template <class Shape, class FramePtr, class Point>
  FramePtr addFrame(FramePtr f, const std::vector<Point>& corners, const OdGePoint3d& origin)
  {
    model->addElement(f.get());
    // Placed before the shape is added: the frame's origin carries its
    // shapes with it.
    f->setOrigin(origin);
    // No corners means a frame with no shape child, which several tests ask for; the check also
    // keeps front() off an empty vector.
    if (!corners.empty())
    {
      OdSmartPtr<Shape> shape = Shape::createObject();
      for (const Point& p : corners)
        shape->addVertex(p);
      // The first corner again: four corners become five vertices, which is why tests expect five
      // points with the first equal to the last.
      shape->addVertex(corners.front());
      f->add(shape.get());
    }
    return f;
  }
};

// Keeps polylines, extents and owner-drawn rectangles.
class KeepingGeometry : public OdGiViewportGeometry
{
public:
  struct Owner
  {
    OdGePoint3d origin;
    OdGeVector3d u, v;
    const OdGiDrawable* drawable = nullptr;
  };
  std::vector<std::vector<OdGePoint3d>> polylines;
  std::vector<OdGePoint3d> extents;
  std::vector<Owner> owners;

  void polyline(OdInt32 n, const OdGePoint3d* v, const OdGeVector3d*, const OdGeVector3d*,
                OdGiSelectionMarker) override
  {
    // Copies the n points, so the record stays good after the caller's array is gone.
    polylines.emplace_back(v, v + n);
  }
  void circularArc(const OdGePoint3d&, const OdGePoint3d&, const OdGePoint3d&, OdGiArcType,
                   const OdGeVector3d*) override
  {
  }
  void circle(const OdGePoint3d&, double, const OdGeVector3d&, const OdGeVector3d*) override {}
  // Takes exactly two points from e and replaces the earlier pair, whereas polylines and owners
  // pile up over the life of the sink.
  void setExtents(const OdGePoint3d* e) override { extents.assign(e, e + 2); }
  void ownerDraw(const OdGePoint3d& origin, const OdGeVector3d& u, const OdGeVector3d& v,
                 const OdGiDrawable* drawable, bool, bool) override
  {
    owners.push_back({origin, u, v, drawable});
  }
};

class KeepingViewport : public OdGiViewport
{
public:
  // Serves as the world-to-eye matrix too, so model and world space are one here. A test that sets
  // it must keep it invertible, because the reverse directions are its inverse.
  OdGeMatrix3d modelToEye;
  OdGeMatrix3d getModelToEyeTransform() const override { return modelToEye; }
  OdGeMatrix3d getEyeToModelTransform() const override { return modelToEye.inverse(); }
  OdGeMatrix3d getWorldToEyeTransform() const override { return modelToEye; }
  OdGeMatrix3d getEyeToWorldTransform() const override { return modelToEye.inverse(); }
  OdGePoint3d getCameraLocation() const override { return OdGePoint3d(0, 0, 1); }
  OdGePoint3d getCameraTarget() const override { return OdGePoint3d(); }
  OdGeVector3d getCameraUpVector() const override { return OdGeVector3d(0, 1, 0); }
  OdUInt32 viewportId() const override { return 0; }
  void getNumPixelsInUnitSquare(const OdGePoint3d&, OdGePoint2d& area) const override { area = OdGePoint2d(1, 1); }
};

// One object stands for both draw interfaces, so it can go to subWorldDraw or to subViewportDraw,
// and either way the same sink is filled.
class KeepingDraw : public OdGiWorldDraw, public OdGiViewportDraw
{
public:
  explicit KeepingDraw(OdGiRegenType regen = kOdGiStandardDisplay) : m_regen(regen) {}
  mutable KeepingGeometry kept;
  mutable KeepingViewport view;
  OdGiViewportGeometry& geometry() const override { return kept; }
  OdGiGeometry& rawGeometry() const override { return kept; }
  OdGiRegenType regenType() const override { return m_regen; }
  OdGiViewport& viewport() const override { return view; }

private:
  OdGiRegenType m_regen;
};
} // namespace oletest
