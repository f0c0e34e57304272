#include "dimensions/DgnDimensionKindSupport.h"

#include "OdDbBlockTableRecord.h"
#include "OdDbEntities.h"
#include "OdGeLine3d.h"
#include "dimensions/DgDimRotation.h"
#include "dimensions/DgDimension.h"
#include "dimensions/DgnDimensionImport.h"
#include "dimensions/DgnDimensionKindImport.h"
#include "dimensions/DgDimensionExportPE.h"

namespace TD_DGN_IMPORT
{
OdDgDimensionExportPE* getDimensionExportPE(const OdDgElement* element)
{
  if (!element)
    return nullptr;
  OdDgDimensionExportPE* pe =
    static_cast<OdDgDimensionExportPE*>(element->isA()->getX(OdDgDimensionExportPE::desc()).get());
  if (!pe)
    throw OdError(eNotThatKindOfClass);
  return pe;
}

namespace dimkind
{
OdGeVector3d unitOr(const OdGeVector3d& v, const OdGeVector3d& fallback)
{
  const double l = v.length();
  return l > kZero ? v / l : fallback;
}

OdGeVector3d turned(const OdGeVector3d& v, double angle, const OdGeVector3d& axis)
{
  if (axis.length() <= kZero)
    return v;
  OdGeVector3d r = v;
  r.rotateBy(angle, axis);
  return r;
}

double angleBetween(const OdGeVector3d& a, const OdGeVector3d& b)
{
  if (a.length() <= kZero || b.length() <= kZero)
    return 0.0;
  return a.angleTo(b);
}

double ccwAngle(const OdGeVector3d& a, const OdGeVector3d& b, const OdGeVector3d& normal)
{
  const double u = angleBetween(a, b);
  if (a.crossProduct(b).dotProduct(normal) < -kZero)
    return 2 * kPi - u;
  return u;
}

OdGePoint3d projectedAlong(const OdGePoint3d& p, const OdGePoint3d& origin, const OdGeVector3d& z)
{
  const OdGeVector3d n = unitOr(z, OdGeVector3d::kZAxis);
  return p - (p - origin).dotProduct(n) * n;
}

OdGeVector3d projectedOnto(const OdGeVector3d& v, const OdGeVector3d& n)
{
  const OdGeVector3d u = unitOr(n, OdGeVector3d::kZAxis);
  return v - v.dotProduct(u) * u;
}

bool meet(const OdGePoint3d& p, const OdGeVector3d& u, const OdGePoint3d& q, const OdGeVector3d& v, OdGePoint3d& at)
{
  return OdGeLine3d(p, u).intersectWith(OdGeLine3d(q, v), at);
}

void dimensionRotation(const OdDgDimension* dgDimension, OdDgDimRotation& rotation)
{
  rotation.setFromDimension(*dgDimension);
}

void viewRotation(const OdDgDimension* dgDimension, OdDgDimRotation& rotation)
{
  rotation.setIdentity();
  getDimensionViewRotation(dgDimension, rotation);
}

OdRxObjectPtr createThroughClass(OdRxClass* cls, const char* name)
{
  if (!cls)
    throw OdError(OdString("OdDb") + OdString(name) + OdString("is not loaded"));
  return cls->create();
}

OdDgAssocPointRootPtr rootOf(const AssocRoots& roots, OdUInt32 index)
{
  const auto it = roots.find(index);
  return it == roots.end() ? OdDgAssocPointRootPtr() : it->second;
}

OdDbObjectId appendDimension(OdDbDimension* dimension, OdDbBlockTableRecord* owner)
{
  return owner->appendOdDbEntity(dimension);
}

void finishDimension(OdDgDimension* dgDimension, OdDbDimension* dimension, OdUInt32 explodeSelector,
                     const OdGeVector3d& normal)
{
  setDimensionBlockFromElement(dgDimension, explodeSelector, normal, dimension, dimension->database());
}
} // namespace dimkind
} // namespace TD_DGN_IMPORT
