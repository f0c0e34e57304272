// What the surface and solid tests of several folders build bodies from:
// new children of a body, in the element class each is to play.
#pragma once

#include <vector>

#include "elements/DgElement.h"
#include "geometry/DgLinearElements.h"
#include "OdError.h"

namespace dgntest
{
// A new child of `owner` of class T in `elementClass`; an owner that takes
// no children stops the test with the error rather than a null child.
template <class T> OdSmartPtr<T> newChild(const OdDgElementPtr& owner, OdUInt32 elementClass)
{
  OdSmartPtr<T> child = OdSmartPtr<T>(owner->addNewChild(T::desc()).get());
  if (child.isNull())
    throw OdError(eNullObjectPointer);
  child->setElementClass(elementClass, false);
  return child;
}

// A shape through the points, as a boundary (class 0).
inline void addShapeChild(const OdDgElementPtr& owner, const std::vector<OdGePoint3d>& points)
{
  OdSmartPtr<OdDgShape3d> s = newChild<OdDgShape3d>(owner, 0);
  for (const OdGePoint3d& p : points)
    s->addVertex(p);
}

// A line from a to b, as a primary rule (class 4).
inline void addLineRule(const OdDgElementPtr& owner, const OdGePoint3d& a, const OdGePoint3d& b)
{
  OdSmartPtr<OdDgLine3d> l = newChild<OdDgLine3d>(owner, 4);
  l->setStartPoint(a);
  l->setEndPoint(b);
}
} // namespace dgntest
