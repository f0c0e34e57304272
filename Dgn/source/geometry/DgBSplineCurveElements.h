// B-spline curves (element type 27) and their knot (26) and weight (28)
// components. A curve header keeps a property word and two counts; its
// poles, knots and weights live in component elements that follow it. The
// curve loads them on first use into a working copy (OdDgBSplineCurveImpl,
// DgBSplineCurveRecord.h), answers every geometric question from a cached
// geometry-library NURBS curve, and writes changes back into the header
// bytes and the components at once. Unedited curves and components keep
// their bytes untouched.
#pragma once

#include <memory>
#include <vector>

#include "OdGeDoubleArray.h"
#include "OdGePoint2dArray.h"
#include "OdGePoint3dArray.h"
#include "OdGeVector2d.h"
#include "OdGeVector3d.h"
#include "elements/DgElement.h"
#include "geometry/DgCurveElement.h"
#include "database/DgRecordHooks.h"

class OdDgBSplineCurveImpl;
class OdGeKnotVector;
class OdGeNurbCurve2d;
class OdGeNurbCurve3d;

// Knots and weights: 8-byte doubles filling the whole space between the
// head and the linkages, with no count; a remainder under 8 bytes is not a
// value. Accessors throw OdError(eInvalidIndex) at or past the count.
class OdDgBSplineValuesElement : public OdDgElement
{
public:
  OdUInt32 getNumValues() const;
  double getValueAt(OdUInt32 index) const;
  void setValueAt(OdUInt32 index, double value);
  // Resizes (new values take the kind's fill value, surplus ones go); the
  // record is rebuilt around the values, its linkages kept.
  // OdError(eInvalidInput) when the record cannot hold that many.
  void setNumValues(OdUInt32 count);
  std::vector<double> getValues() const;
  // The whole list at once; eInvalidInput (nothing changed) when the
  // record cannot hold it.
  OdResult setValues(const std::vector<double>& values);
  // Where the values start in the record.
  std::size_t valuesAt() const;

protected:
  virtual double fillValue() const = 0;
  OdResult transformRecord(const OdGeMatrix3d& xform) override;
};

class OdDgBSplineKnots : public OdDgBSplineValuesElement
{
  DG_DECLARE_ELEMENT_MEMBERS(OdDgBSplineKnots);

public:
  OdDgBSplineKnots();
  void getKnotAt(OdUInt32 index, double& knot) const { knot = getValueAt(index); }
  void setKnotAt(OdUInt32 index, double knot) { setValueAt(index, knot); }
  OdUInt32 getNumberOfKnots() const { return getNumValues(); }
  void setNumberOfKnots(OdUInt32 count) { setNumValues(count); }
  OdUInt32 getNumKnots() const { return getNumValues(); }
  void setNumKnots(OdUInt32 count) { setNumValues(count); }
  // Uniform knots for the pole count and order; OdError(eInvalidInput)
  // for a request that has none (nothing changed).
  void generateKnots(bool closed, bool full, int poleCount, int order);

protected:
  double fillValue() const override { return 0.0; }
};

class OdDgBSplineWeights : public OdDgBSplineValuesElement
{
  DG_DECLARE_ELEMENT_MEMBERS(OdDgBSplineWeights);

public:
  OdDgBSplineWeights();
  double getWeightAt(OdUInt32 index) const { return getValueAt(index); }
  void setWeightAt(OdUInt32 index, double weight) { setValueAt(index, weight); }
  OdUInt32 getNumberOfWeights() const { return getNumValues(); }
  void setNumberOfWeights(OdUInt32 count) { setNumValues(count); }
  OdUInt32 getNumWeights() const { return getNumValues(); }
  void setNumWeights(OdUInt32 count) { setNumValues(count); }

protected:
  double fillValue() const override { return 1.0; }
};

// The members both curve classes share, with the point and vector types of
// their dimension. Changing operations check write access first
// (OdError(eNotOpenForWrite)); a change that leaves no buildable curve is
// undone and its code returned.
#define DG_BSPLINE_CURVE_MEMBERS(Point, Vector, PointArray, NurbCurve)                                       \
public:                                                                                                      \
  int getOrder() const;                                                                                      \
  bool getCurveDisplayFlag() const;                                                                          \
  void setCurveDisplayFlag(bool on);                                                                         \
  bool getPolygonDisplayFlag() const;                                                                        \
  void setPolygonDisplayFlag(bool on);                                                                       \
  bool isRational() const;                                                                                   \
  bool getFitFlagBit21() const;                                                                              \
  void setFitFlagBit21(bool on);                                                                             \
  bool getFitFlagBit22() const;                                                                              \
  void setFitFlagBit22(bool on);                                                                             \
  bool getFitFlagBit23() const;                                                                              \
  void setFitFlagBit23(bool on);                                                                             \
  bool isInterpolationCurve() const;                                                                         \
  bool isDegenerate() const;                                                                                 \
  bool getCurvePropertyBit15() const { return getPropertyBit15(); }                                          \
  void setCurvePropertyBit15(bool on);                                                                       \
  bool getClosedFlag() const { return isClosed(); }                                                          \
  OdResult setClosedFlag(bool closed);                                                                       \
  /* The cached curve, always in 3D (z = 0 for 2D); `curve` stays as it was without one. */                 \
  void getNurbCurve(OdGeNurbCurve3d& curve) const;                                                           \
  int numControlPoints() const;                                                                              \
  OdResult getControlPointAt(int index, Point& point) const;                                                 \
  OdResult setControlPointAt(int index, const Point& point);                                                 \
  OdResult getControlPoints(int& order, bool& rational, bool& closed, PointArray& poles,                     \
                            OdGeKnotVector& knots, OdGeDoubleArray& weights) const;                          \
  OdResult setControlPoints(int order, bool rational, bool closed, const PointArray& poles,                  \
                            const OdGeKnotVector& knots, const OdGeDoubleArray& weights);                    \
  /* The same definition, named for the converters that hand over a whole NURBS curve. */                \
  OdResult setNurbsData(int order, bool rational, bool closed, const PointArray& poles,                      \
                        const OdGeKnotVector& knots, const OdGeDoubleArray& weights);                        \
  int numFitPoints() const;                                                                                  \
  OdResult getFitPointAt(int index, Point& point) const;                                                     \
  OdResult setFitPointAt(int index, const Point& point);                                                     \
  OdResult insertFitPointAt(int index, const Point& point);                                                  \
  OdResult removeFitPointAt(int index);                                                                      \
  OdResult getFitTangents(Vector& start, Vector& end) const;                                                 \
  OdResult setFitTangents(const Vector& start, const Vector& end);                                           \
  OdResult getFitData(PointArray& fitPoints, int& order, bool& tangentsGiven, Vector& start,                 \
                      Vector& end) const;                                                                    \
  OdResult getFitData(PointArray& fitPoints, int& order, bool& tangentsGiven, Vector& start, Vector& end,    \
                      bool& uniformKnots) const;                                                             \
  OdResult setFitData(const PointArray& fitPoints, const Vector& start, const Vector& end, bool closed,      \
                      bool uniformKnots = false);                                                            \
  OdResult removeFitData();                                                                                  \
  OdGeKnotVector getKnots() const;                                                                           \
  double getWeightAt(int index) const;                                                                       \
  OdResult setWeightAt(int index, double weight);                                                            \
  OdResult insertKnot(double knot);                                                                          \
  OdResult addControlPointAt(const Point& point, double param, double weight = 1.0);                         \
  OdResult deleteControlPointAt(int index);                                                                  \
  OdResult elevateDegree(int value);                                                                         \
  bool isClosed() const override;                                                                            \
  bool isPeriodic() const override;                                                                          \
  OdResult getStartParam(double& param) const override;                                                      \
  OdResult getEndParam(double& param) const override;                                                        \
  OdResult getStartPoint(Point& point) const override;                                                       \
  OdResult getEndPoint(Point& point) const override;                                                         \
  OdResult getPointAtParam(double param, Point& point) const override;                                       \
  OdResult getParamAtPoint(const Point& point, double& param) const override;                                \
  OdResult getDistAtParam(double param, double& dist) const override;                                        \
  OdResult getParamAtDist(double dist, double& param) const override;                                        \
  OdResult getFirstDeriv(double param, Vector& deriv) const override;                                        \
  OdResult getSecondDeriv(double param, Vector& deriv) const override;                                       \
  OdResult getArea(double& area) const override;                                                             \
  OdResult getSplitCurvesAtParams(const OdGeDoubleArray& params, OdDgObjectArray& pieces) const override;    \
  OdResult reverseCurve() override;                                                                          \
  /* The element in the other dimension (2D: z = 0; 3D to 2D: z dropped). */                                 \
  OdDgElementPtr convertTo2d() const;                                                                        \
  OdDgElementPtr convertTo3d() const;                                                                        \
  /* The working copy behind the element. */                                                                 \
  OdDgBSplineCurveImpl& impl() const;                                                                        \
  /* Drawing, extents and the record behind it. */                                                           \
  OdUInt32 subSetAttributes(OdGiSubEntityTraits* traits) const override;                                     \
  bool subWorldDraw(OdGiWorldDraw* wd) const override;                                                       \
  OdResult subGetGeomExtents(OdGeExtents3d& extents) const override;                                         \
  void readRecord(const OdDgRecordKey& key, const OdUInt8* record, OdUInt32 size) override;                  \
  void copyRecordFrom(const OdDgElement& other) override;                                                    \
  /* Undo keeps the working geometry beside the record bytes: what the components held may be gone. */     \
  void preWriteFields(OdDgFiler* filer) const override;                                                      \
  void postReadFields(OdDgFiler* filer) override;                                                            \
  /* The curve follows its new model's units. */                                                            \
  void moveToModel(const OdDgElementId& modelId) override;                                                   \
  /* Attaching looks the components up at once; every call brings up to date whether the curve */         \
  /* crosses itself. */                                                                                      \
  void setLevelFromModel(bool attach, bool children, const OdDgElementId* modelId) override;                 \
  /* A curve given its geometry outside a database writes its components when it is saved. */              \
  void prepareForSave() override;                                                                            \
                                                                                                             \
protected:                                                                                                   \
  OdResult transformRecord(const OdGeMatrix3d& xform) override;                                              \
                                                                                                             \
private:                                                                                                     \
  mutable std::shared_ptr<OdDgBSplineCurveImpl> m_impl;

class OdDgBSplineCurve2d : public OdDgCurveElement2d, public OdDgSavePreparation
{
  DG_DECLARE_ELEMENT_MEMBERS(OdDgBSplineCurve2d);

public:
  OdDgBSplineCurve2d();
  ~OdDgBSplineCurve2d() override;
  OdResult getOdGeCurve(OdGeCurve2d*& curve, const OdGeTol& tol = OdGeGlobals::tolerance) const override;
  OdResult setFromOdGeCurve(const OdGeCurve2d& curve, const OdGeTol& tol = OdGeGlobals::tolerance) override;
  virtual OdResult setFromNurbCurve(const OdGeNurbCurve2d& curve, double tolerance = 1e-10,
                                    bool keepOpenForm = false);
  DG_BSPLINE_CURVE_MEMBERS(OdGePoint2d, OdGeVector2d, OdGePoint2dArray, OdGeNurbCurve2d)
};

class OdDgBSplineCurve3d : public OdDgCurveElement3d, public OdDgSavePreparation
{
  DG_DECLARE_ELEMENT_MEMBERS(OdDgBSplineCurve3d);

public:
  OdDgBSplineCurve3d();
  ~OdDgBSplineCurve3d() override;
  OdResult getOdGeCurve(OdGeCurve3d*& curve, const OdGeTol& tol = OdGeGlobals::tolerance) const override;
  OdResult setFromOdGeCurve(const OdGeCurve3d& curve, const void* hint = nullptr,
                            const OdGeTol& tol = OdGeGlobals::tolerance) override;
  virtual OdResult setFromNurbCurve(const OdGeNurbCurve3d& curve, const OdGeVector3d* normal = nullptr,
                                    double tolerance = 1e-10, bool keepOpenForm = false);
  DG_BSPLINE_CURVE_MEMBERS(OdGePoint3d, OdGeVector3d, OdGePoint3dArray, OdGeNurbCurve3d)
};

#undef DG_BSPLINE_CURVE_MEMBERS

typedef OdSmartPtr<OdDgBSplineCurve2d> OdDgBSplineCurve2dPtr;
typedef OdSmartPtr<OdDgBSplineCurve3d> OdDgBSplineCurve3dPtr;

// New curve elements through their classes: OdError(eNotInitializedYet)
// while the classes are not registered.
OdDgBSplineCurve2dPtr odDgCreateBSplineCurve2d();
OdDgBSplineCurve3dPtr odDgCreateBSplineCurve3d();
// The cached curve of a 3D curve element (the curve as it was without one).
void getNurbCurveOf3dCurve(const OdDgBSplineCurve3dPtr& element, OdGeNurbCurve3d& curve);
