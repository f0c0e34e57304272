// What the B-spline curve tests share: a database with a curve in it, point
// list builders, and a recording drawing whose traits remember what they
// were given.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "../dgn_testkit/DgRecordingDraw.h"
#include "geometry/DgBSplineCurveRecord.h"
#include "database/DgDatabase.h"
#include "elements/DgElement.h"
#include "module/DgModule.h"
#include "OdGeKnotVector.h"
#include "geometry/DgBSplineCurveElements.h"
#include "elements/DgOwnRecordElements.h"
#include "text/DgTextElements.h"
#include "levels/DgColorBookElement.h"
#include "dimensions/DgDimension.h"
#include "linestyles/DgTableRecordClasses.h"

namespace bsctest
{
inline OdGePoint3dArray pts3(std::vector<OdGePoint3d> v)
{
  OdGePoint3dArray a;
  for (const OdGePoint3d& p : v)
    a.append(p);
  return a;
}
inline OdGePoint2dArray pts2(std::vector<OdGePoint2d> v)
{
  OdGePoint2dArray a;
  for (const OdGePoint2d& p : v)
    a.append(p);
  return a;
}
inline OdGeKnotVector knots(std::vector<double> v) { return OdGeKnotVector(int(v.size()), v.data()); }
inline OdGeDoubleArray doubles(std::vector<double> v)
{
  OdGeDoubleArray a;
  for (double d : v)
    a.append(d);
  return a;
}

using dgntest::KeepingDraw;
using dgntest::KeepingTraits;

// A database with one 3D and one 2D curve in it, both open for write.
class CurveInDatabase : public ::testing::Test
{
protected:
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  OdDgBSplineCurve3dPtr curve = OdDgBSplineCurve3d::createObject();
  OdDgBSplineCurve2dPtr curve2d = OdDgBSplineCurve2d::createObject();

  void SetUp() override
  {
    db->addElement(curve.get(), 0x5000);
    db->addElement(curve2d.get(), 0x5100);
    curve->setOpenMode(kDgForWrite);
    curve2d->setOpenMode(kDgForWrite);
  }

  // The component of a type, or null.
  OdDgElementPtr child(const OdDgElement& e, int type) const
  {
    for (const OdDgElementId& id : e.childIds())
      if (!id.isErased())
        if (OdDgElementPtr c = id.openObject())
          if (c->getElementType() == type)
            return c;
    return OdDgElementPtr();
  }
  std::vector<OdGePoint3d> polesOf(const OdDgElement& e) const
  {
    OdDgElementPtr c = child(e, 21);
    return c.isNull() ? std::vector<OdGePoint3d>() : dynamic_cast<OdDgBSplinePolesElement&>(*c).getPoles();
  }
  std::vector<double> valuesOf(const OdDgElement& e, int type) const
  {
    OdDgElementPtr c = child(e, type);
    return c.isNull() ? std::vector<double>() : dynamic_cast<OdDgBSplineValuesElement&>(*c).getValues();
  }
  // Pole count and knot count of the header.
  OdUInt32 headerCount(const OdDgElement& e, int which) const
  {
    const std::size_t at = OdDgBSplineCurveImpl::wordAt(e) + 4 + 4 * std::size_t(which);
    const OdDgByteArray& r = e.recordBytes();
    return OdUInt32(r[at]) | (OdUInt32(r[at + 1]) << 8) | (OdUInt32(r[at + 2]) << 16) | (OdUInt32(r[at + 3]) << 24);
  }
  OdUInt32 word(const OdDgElement& e) const
  {
    const std::size_t at = OdDgBSplineCurveImpl::wordAt(e);
    const OdDgByteArray& r = e.recordBytes();
    return OdUInt32(r[at]) | (OdUInt32(r[at + 1]) << 8) | (OdUInt32(r[at + 2]) << 16) | (OdUInt32(r[at + 3]) << 24);
  }
  // An open cubic through six poles with interior knots 0.3 and 0.6.
  void makeOpenCubic()
  {
    ASSERT_EQ(curve->setControlPoints(4, false, false,
                                      pts3({{0, 0, 0}, {1, 2, 0}, {2, 0, 1}, {3, 2, 0}, {4, 0, 0}, {5, 2, 0}}),
                                      knots({0.3, 0.6}), OdGeDoubleArray()),
              eOk);
  }
};
} // namespace bsctest
