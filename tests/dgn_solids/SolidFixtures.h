// Small bodies built in a fresh database: surfaces and solids with the
// boundary and rule elements a test names, by class and type.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "geometry/DgArcElements.h"
#include "geometry/DgComplexElements.h"
#include "geometry/DgLinearElements.h"
#include "module/DgModule.h"
#include "OdError.h"
#include "solids/DgSurfaceSolid.h"
#include "solids/DgSurfaceSolidAccessor.h"
#include "../dgn_testkit/BodyChildren.h"
#include "../platform_rx_values/ErrorCodeOf.h"

namespace soltest
{
using ::codeOf;

template <class T> OdSmartPtr<T> make() { return OdSmartPtr<T>(T::desc()->create().get()); }

class SolidFixture : public ::testing::Test
{
public:
  void SetUp() override { db = services->createDatabase(); }

  // A surface (18) or solid (19) in the database.
  OdSmartPtr<OdDg3dObject> body(int type)
  {
    OdDgElementPtr e = type == 18 ? OdDgElementPtr(make<OdDgSurface>().get()) : OdDgElementPtr(make<OdDgSolid>().get());
    db->addElement(e.get(), 0);
    return OdSmartPtr<OdDg3dObject>(dynamic_cast<OdDg3dObject*>(e.get()));
  }
  // A new child of `owner` of the class, in the element class given.
  template <class T> OdSmartPtr<T> child(const OdDgElementPtr& owner, OdUInt32 elementClass)
  {
    return dgntest::newChild<T>(owner, elementClass);
  }
  OdSmartPtr<OdDgLine3d> line(const OdDgElementPtr& owner, OdUInt32 cls, const OdGePoint3d& a, const OdGePoint3d& b)
  {
    OdSmartPtr<OdDgLine3d> l = child<OdDgLine3d>(owner, cls);
    l->setStartPoint(a);
    l->setEndPoint(b);
    return l;
  }
  OdSmartPtr<OdDgLineString3d> lineString(const OdDgElementPtr& owner, OdUInt32 cls, int vertices)
  {
    OdSmartPtr<OdDgLineString3d> s = child<OdDgLineString3d>(owner, cls);
    for (int i = 0; i < vertices; ++i)
      s->addVertex(OdGePoint3d(i, 0, 0));
    return s;
  }
  // A child of the element type, for layouts where only types and classes
  // count: 3 line, 4 line string, 6 shape, 12 complex string, 15 ellipse,
  // 16 arc.
  OdDgElementPtr ofType(const OdDgElementPtr& owner, int type, OdUInt32 cls)
  {
    switch (type)
    {
    case 3:
      return OdDgElementPtr(line(owner, cls, OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0)).get());
    case 4:
      return OdDgElementPtr(lineString(owner, cls, 2).get());
    case 6:
    {
      OdSmartPtr<OdDgShape3d> s = child<OdDgShape3d>(owner, cls);
      for (const OdGePoint3d& p : {OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0), OdGePoint3d(1, 1, 0), OdGePoint3d(0, 0, 0)})
        s->addVertex(p);
      return OdDgElementPtr(s.get());
    }
    case 12:
      return OdDgElementPtr(child<OdDgComplexString>(owner, cls).get());
    case 15:
    {
      OdSmartPtr<OdDgEllipse3d> e = child<OdDgEllipse3d>(owner, cls);
      e->setPrimaryAxis(1);
      e->setSecondaryAxis(1);
      return OdDgElementPtr(e.get());
    }
    case 16:
    {
      OdSmartPtr<OdDgArc3d> a = child<OdDgArc3d>(owner, cls);
      a->setPrimaryAxis(1);
      a->setSecondaryAxis(1);
      a->setSweepAngle(1.0);
      return OdDgElementPtr(a.get());
    }
    default:
      throw OdError(eInvalidInput);
    }
  }

  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db;
};
} // namespace soltest
