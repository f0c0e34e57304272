// What the per-kind dimension importers share: the plane geometry they
// compute definition points with, the creation of a drawing dimension
// through its run-time class, and the filing of a finished one (appended,
// associations recorded, "*D" block from the DGN graphics).
#pragma once

#include <cmath>
#include <map>

#include "OdDbObjectId.h"
#include "OdError.h"
#include "OdGePoint3d.h"
#include "OdGeVector3d.h"
#include "OdRxClass.h"
#include "OdString.h"
#include "linkages/DgAssociations.h"

class OdDbBlockTableRecord;
class OdDbDimension;
class OdDgDimension;
class OdDgDimRotation;

namespace TD_DGN_IMPORT
{
namespace dimkind
{
constexpr double kPi = 3.14159265358979323846;
constexpr double kZero = 1e-10;

// The point associations of a dimension by point number.
typedef std::map<OdUInt32, OdDgAssocPointRootPtr> AssocRoots;

inline bool isZero(double v) { return std::fabs(v) <= kZero; }

// `v` divided by its length, or `fallback` when it is shorter than 1e-10.
OdGeVector3d unitOr(const OdGeVector3d& v, const OdGeVector3d& fallback);
// `v` turned right-handedly about `axis` by `angle`.
OdGeVector3d turned(const OdGeVector3d& v, double angle, const OdGeVector3d& axis);
// The unsigned angle in [0, pi], 0 when either vector is shorter than
// 1e-10; the counter-clockwise angle about `normal` in [0, 2pi).
double angleBetween(const OdGeVector3d& a, const OdGeVector3d& b);
double ccwAngle(const OdGeVector3d& a, const OdGeVector3d& b, const OdGeVector3d& normal);
// An angle above pi/2 folded to pi minus it.
inline double folded(double angle) { return angle > kPi / 2 ? kPi - angle : angle; }
// `p` moved along `z` into the plane through `origin` with normal `z`.
OdGePoint3d projectedAlong(const OdGePoint3d& p, const OdGePoint3d& origin, const OdGeVector3d& z);
// `v` without its component along the unit normal `n`.
OdGeVector3d projectedOnto(const OdGeVector3d& v, const OdGeVector3d& n);
// Where the line through `p` along `u` meets the line through `q` along
// `v`, at the drawing kit's default tolerance; false when they do not.
bool meet(const OdGePoint3d& p, const OdGeVector3d& u, const OdGePoint3d& q, const OdGeVector3d& v, OdGePoint3d& at);

// The dimension's own rotation and the rotation of its view (identity
// without a view option).
void dimensionRotation(const OdDgDimension* dgDimension, OdDgDimRotation& rotation);
void viewRotation(const OdDgDimension* dgDimension, OdDgDimRotation& rotation);

// A new drawing dimension of class `T` through its run-time class:
// OdError("OdDb" + `name` + "is not loaded") while the class is not
// registered, OdError(eNotThatKindOfClass) when its constructor gives
// another class.
OdRxObjectPtr createThroughClass(OdRxClass* cls, const char* name);
template <class T> OdSmartPtr<T> newDrawingDimension(const char* name)
{
  OdRxObjectPtr made = createThroughClass(T::desc(), name);
  T* typed = dynamic_cast<T*>(made.get());
  if (!typed)
    throw OdError(eNotThatKindOfClass);
  return OdSmartPtr<T>(typed);
}

// The root of a point number, null when there is none.
OdDgAssocPointRootPtr rootOf(const AssocRoots& roots, OdUInt32 index);

// A drawing dimension whose settings are done goes into `owner` (its
// object id names it in the association record), and then takes as its
// "*D" block the DGN graphics of part `explodeSelector` in the plane of
// `normal`: the block needs the database the dimension joined.
OdDbObjectId appendDimension(OdDbDimension* dimension, OdDbBlockTableRecord* owner);
void finishDimension(OdDgDimension* dgDimension, OdDbDimension* dimension, OdUInt32 explodeSelector,
                     const OdGeVector3d& normal);
} // namespace dimkind
} // namespace TD_DGN_IMPORT
