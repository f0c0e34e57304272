// What the profile-curve and B-rep tests share: the module, a database, new
// elements of the curve kinds and surfaces and solids built from them.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "cells/DgCellHeaderElements.h"
#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "elements/DgElement.h"
#include "solids/DgSurfaceSolid.h"
#include "geometry/DgArcElements.h"
#include "geometry/DgComplexElements.h"
#include "geometry/DgLinearElements.h"
#include "module/DgModule.h"
#include "OdError.h"
#include "OdGeMatrix3d.h"
#include "solids/DgProfileCurves.h"
#include "../platform_rx_values/ErrorCodeOf.h"

namespace solbrep
{
template <class T> OdSmartPtr<T> make() { return OdSmartPtr<T>(T::desc()->create().get()); }

inline void expectPoint(const OdGePoint3d& got, const OdGePoint3d& want, double tol = 1e-9)
{
  EXPECT_NEAR(got.x, want.x, tol);
  EXPECT_NEAR(got.y, want.y, tol);
  EXPECT_NEAR(got.z, want.z, tol);
}

inline void expectVector(const OdGeVector3d& got, const OdGeVector3d& want, double tol = 1e-9)
{
  EXPECT_NEAR(got.x, want.x, tol);
  EXPECT_NEAR(got.y, want.y, tol);
  EXPECT_NEAR(got.z, want.z, tol);
}

inline OdGePoint3d startOf(const OdGeCurve3d& c)
{
  OdGePoint3d p;
  c.hasStartPoint(p);
  return p;
}

inline OdGePoint3d endOf(const OdGeCurve3d& c)
{
  OdGePoint3d p;
  c.hasEndPoint(p);
  return p;
}

class Fixture : public ::testing::Test
{
protected:
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();

  template <class T> OdSmartPtr<T> add(const OdSmartPtr<T>& e)
  {
    db->addElement(e.get(), 0);
    return e;
  }
  OdSmartPtr<OdDgLine3d> line(const OdGePoint3d& a, const OdGePoint3d& b)
  {
    OdSmartPtr<OdDgLine3d> l = make<OdDgLine3d>();
    l->setStartPoint(a);
    l->setEndPoint(b);
    return add(l);
  }
  OdSmartPtr<OdDgLineString3d> lineString(const std::vector<OdGePoint3d>& points)
  {
    OdSmartPtr<OdDgLineString3d> l = make<OdDgLineString3d>();
    for (const OdGePoint3d& p : points)
      l->addVertex(p);
    return add(l);
  }
  OdSmartPtr<OdDgShape3d> shape(const std::vector<OdGePoint3d>& points)
  {
    OdSmartPtr<OdDgShape3d> s = make<OdDgShape3d>();
    for (const OdGePoint3d& p : points)
      s->addVertex(p);
    return add(s);
  }
  // An arc in a plane parallel to XY, counter-clockwise seen from +z.
  OdSmartPtr<OdDgArc3d> arc(const OdGePoint3d& centre, double radius, double start, double sweep)
  {
    OdSmartPtr<OdDgArc3d> a = make<OdDgArc3d>();
    a->setOrigin(centre);
    a->setPrimaryAxis(radius);
    a->setSecondaryAxis(radius);
    a->setRotation(OdGeQuaternion(1, 0, 0, 0));
    a->setStartAngle(start);
    a->setSweepAngle(sweep);
    return add(a);
  }
  OdSmartPtr<OdDgEllipse3d> ellipse(const OdGePoint3d& centre, double major, double minor)
  {
    OdSmartPtr<OdDgEllipse3d> e = make<OdDgEllipse3d>();
    e->setOrigin(centre);
    e->setPrimaryAxis(major);
    e->setSecondaryAxis(minor);
    e->setRotation(OdGeQuaternion(1, 0, 0, 0));
    return add(e);
  }
  // The axis-parallel rectangle in the plane z = z0.
  std::vector<OdGePoint3d> square(double x0, double y0, double x1, double y1, double z0)
  {
    return {{x0, y0, z0}, {x1, y0, z0}, {x1, y1, z0}, {x0, y1, z0}, {x0, y0, z0}};
  }
  // A body (type 18 surface or 19 solid) whose children are `children`,
  // each given its element class.
  OdDgElementPtr body(bool solid, const std::vector<std::pair<OdDgElementPtr, OdUInt32>>& children)
  {
    OdDgElementPtr b;
    if (solid)
      b = make<OdDgSolid>();
    else
      b = make<OdDgSurface>();
    db->addElement(b.get(), 0);
    for (const auto& child : children)
    {
      child.first->setElementClass(child.second);
      if (child.first->elementId().isNull())
        db->addElement(child.first.get(), 0, b->elementId());
      else
        child.first->storeOwnerId(b->elementId());
      b->appendChildId(child.first->elementId());
    }
    return b;
  }
  // The box [0,w] x [0,h] x [z0,z1]: its two end squares as shapes, then
  // the four corner rules from the bottom up.
  std::vector<std::pair<OdDgElementPtr, OdUInt32>> boxChildren(double w, double h, double z0, double z1)
  {
    std::vector<std::pair<OdDgElementPtr, OdUInt32>> c;
    c.push_back({shape(square(0, 0, w, h, z0)), 0});
    c.push_back({shape(square(0, 0, w, h, z1)), 0});
    for (const OdGePoint3d& p : {OdGePoint3d(0, 0, 0), OdGePoint3d(w, 0, 0), OdGePoint3d(w, h, 0),
                                 OdGePoint3d(0, h, 0)})
      c.push_back({line(OdGePoint3d(p.x, p.y, z0), OdGePoint3d(p.x, p.y, z1)), 4});
    return c;
  }
};
} // namespace solbrep
