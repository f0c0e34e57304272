// OdGeCompositeCurve3d: curves joined end to end into one. Piece i takes
// the parameters [S(i), S(i) + length of its own interval], S(0) = 0, each
// piece running over its own parameterisation shifted there. The composite
// keeps its own copies of the pieces: the lists given in and handed out are
// copies, so no outside change can move a piece under it.
#pragma once

#include <memory>

#include "OdArray.h"
#include "OdGeCurve3d.h"

typedef OdArray<std::shared_ptr<OdGeCurve3d>> OdGeCurve3dPtrArray;

class OdGeCompositeCurve3d : public OdGeCurve3d
{
public:
  OdGeCompositeCurve3d() = default;
  // Null pieces and pieces with an unbounded interval throw
  // OdError(eInvalidInput); nothing changes then.
  explicit OdGeCompositeCurve3d(const OdGeCurve3dPtrArray& curves);
  OdGeCompositeCurve3d(const OdGeCompositeCurve3d& other);
  OdGeCompositeCurve3d& operator=(const OdGeCompositeCurve3d& other);

  OdGeCompositeCurve3d& setCurveList(const OdGeCurve3dPtrArray& curves);
  void getCurveList(OdGeCurve3dPtrArray& curves) const;
  int numCurves() const { return int(m_curves.size()); }

  OdGe::EntityId type() const override { return OdGe::kCompositeCrv3d; }
  OdGeCompositeCurve3d* copy() const override { return new OdGeCompositeCurve3d(*this); }
  OdGeCompositeCurve3d& transformBy(const OdGeMatrix3d& m) override;
  OdGeCompositeCurve3d& reverseParam() override;

  // The piece holding the composite parameter, and the piece's own
  // parameter there; -1 for an empty composite.
  int globalToLocalParam(double param, double& localParam) const;
  double localToGlobalParam(double localParam, int piece) const;

  void getInterval(OdGeInterval& interval) const override;
  using OdGeCurve3d::evalPoint;
  OdGePoint3d evalPoint(double param, int numDeriv, OdGeVector3dArray& derivs) const override;
  using OdGeCurve3d::length;
  double length(double fromParam, double toParam, double tol = 1.e-9) const override;
  // Each piece samples itself (arcs in closed form), joined without
  // repeating the shared end points.
  void getSamplePoints(double fromParam, double toParam, double approxEps,
                       OdGePoint3dArray& points, OdGeDoubleArray& params) const override;
  using OdGeCurve3d::getGeomExtents;
  OdGeExtents3d getGeomExtents(double fromParam, double toParam) const override;

protected:
  void getBreakParams(double fromParam, double toParam, OdGeDoubleArray& params) const override;

private:
  void rebuildStarts();

  OdGeCurve3dPtrArray m_curves;
  OdGeDoubleArray m_starts;   // S(i) per piece, then the end of the last
};
