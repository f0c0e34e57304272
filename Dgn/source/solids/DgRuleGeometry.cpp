// Rule directions, rule rotations and the side surfaces between arcs of
// successive profiles.
#include "solids/DgRuleGeometry.h"

#include "OdError.h"
#include "geometry/DgArcElements.h"
#include "geometry/DgLinearElements.h"
#include "solids/DgSolidGeometry.h"

namespace
{
// The direction one rule element yields, before it is reversed.
bool ruleDirection(const OdDgGraphicsElement& rule, bool atEnd, double tol, OdGeVector3d& d)
{
  const OdGeTol t(tol, tol);
  if (const OdDgLine3d* line = dynamic_cast<const OdDgLine3d*>(&rule))
  {
    d = line->getEndPoint() - line->getStartPoint();
    if (d.isZeroLength(t))
      return false;
    d.normalize(t);
    return true;
  }
  if (const OdDgArc3d* arc = dynamic_cast<const OdDgArc3d*>(&rule))
  {
    double param = 0.0;
    if ((atEnd ? arc->getEndParam(param) : arc->getStartParam(param)) != eOk)
      return false;
    if (arc->getFirstDeriv(param, d) != eOk || d.isZeroLength(t))
      return false;
    d.normalize(t);
    return true;
  }
  return false;
}

// The local z axis of a stored rotation: the third row of its matrix, as
// the arc and ellipse elements take their axes from the rows.
OdGeVector3d localZ(const OdGeQuaternion& q)
{
  const double stored[4] = {q.w, q.x, q.y, q.z};
  OdGeMatrix3d m;
  odDgQuaternionToMatrix(m, stored);
  return OdGeVector3d(m[2][0], m[2][1], m[2][2]);
}
} // namespace

bool odDgGetRuleDirection(const std::vector<OdSmartPtr<OdDgGraphicsElement>>& ruleElements,
                          OdGeVector3d& direction, bool atEnd, double tol)
{
  for (const OdSmartPtr<OdDgGraphicsElement>& rule : ruleElements)
  {
    OdGeVector3d d;
    if (!rule.isNull() && ruleDirection(*rule, atEnd, tol, d))
    {
      direction = -d;
      return true;
    }
  }
  direction = OdGeVector3d::kZAxis;
  return false;
}

bool odDgGetRuleRotation(const OdDgProfileElementPair& pair, OdGePoint3d& axisOrigin, OdGeVector3d& axisDirection,
                         double& angle)
{
  for (const OdSmartPtr<OdDgGraphicsElement>& rule : pair.ruleElements)
  {
    if (rule.isNull())
      continue;
    if (const OdDgEllipse2d* e = dynamic_cast<const OdDgEllipse2d*>(rule.get()))
    {
      const OdGePoint2d c = e->getOrigin();
      axisOrigin.set(c.x, c.y, 0.0);
      axisDirection = OdGeVector3d::kZAxis;
      angle = Od2PI;
      return true;
    }
    if (const OdDgEllipse3d* e = dynamic_cast<const OdDgEllipse3d*>(rule.get()))
    {
      axisOrigin = e->getOrigin();
      axisDirection = localZ(e->getRotation());
      angle = Od2PI;
      return true;
    }
    if (const OdDgArc2d* a = dynamic_cast<const OdDgArc2d*>(rule.get()))
    {
      const OdGePoint2d c = a->getOrigin();
      axisOrigin.set(c.x, c.y, 0.0);
      axisDirection = OdGeVector3d::kZAxis;
      angle = a->getSweepAngle();
      return true;
    }
    if (const OdDgArc3d* a = dynamic_cast<const OdDgArc3d*>(rule.get()))
    {
      axisOrigin = a->getOrigin();
      axisDirection = localZ(a->getRotation());
      angle = a->getSweepAngle();
      return true;
    }
  }
  return false;
}
