// What the region tests share: the module, a database to put elements in,
// new elements of a class and the typical boundary geometry.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "database/DgDatabase.h"
#include "elements/DgElement.h"
#include "database/DgHostAppServices.h"
#include "module/DgModule.h"
#include "OdError.h"
#include "cells/DgAssocRegionElements.h"
#include "geometry/DgLinearElements.h"

namespace regions
{
template <class T> OdSmartPtr<T> make() { return OdSmartPtr<T>(T::desc()->create().get()); }

// Only OdError is turned into a code; anything else thrown escapes to the test. The result of f is
// dropped, so a call that merely returns false still gives eOk.
template <class F> OdResult errorOf(F f)
{
  try
  {
    f();
  }
  catch (const OdError& e)
  {
    return e.code();
  }
  return eOk;
}

class Fixture : public ::testing::Test
{
protected:
  // Members are built in this order and destroyed in reverse, so the module outlives the services
  // and the database made from them.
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
  OdSmartPtr<OdDgLine2d> line2(const OdGePoint2d& a, const OdGePoint2d& b)
  {
    OdSmartPtr<OdDgLine2d> l = make<OdDgLine2d>();
    l->setStartPoint(a);
    l->setEndPoint(b);
    return add(l);
  }
  // The four sides of the rectangle (x0, y0) - (x1, y1), counter-clockwise.
  std::vector<OdDgElementId> rectangle(double x0, double y0, double x1, double y1)
  {
    const OdGePoint3d p[4] = {{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}};
    std::vector<OdDgElementId> ids;
    // The modulo closes the outline: for (0, 0) - (4, 2), side 1 runs from (4, 0) to (4, 2) and
    // side 3 from (0, 2) back to (0, 0).
    for (int i = 0; i < 4; ++i)
      ids.push_back(line(p[i], p[(i + 1) % 4])->elementId());
    return ids;
  }
  OdSmartPtr<OdDgAssocRegion3d> region3(const std::vector<OdDgElementId>& boundaries)
  {
    // Added before its boundaries are set, so that it already has the element id by which the
    // boundaries' reactors name their region. No area is built here; tests call recalculate() for
    // that.
    OdSmartPtr<OdDgAssocRegion3d> r = add(make<OdDgAssocRegion3d>());
    r->setBoundaryIds(boundaries);
    return r;
  }
  std::vector<OdDgElementPtr> liveChildren(const OdDgElement& e)
  {
    std::vector<OdDgElementPtr> out;
    // Null and erased ids are passed over, so children replaced by a recalculation are not
    // counted.
    for (const OdDgElementId& id : e.childIds())
      if (!id.isNull() && !id.isErased())
        out.push_back(id.openObject());
    return out;
  }
};
} // namespace regions
