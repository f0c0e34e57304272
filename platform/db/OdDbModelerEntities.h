// Solids, bodies and surfaces: entities whose shape is a modeler's body
// (OdDbModelerGeometry.h). A body a modeler made is moved by the modeler;
// modeler data read from a file or a stream is kept as it is, which no
// transform can move (eNotApplicable), but which files written carry over.
#pragma once

#include "OdDbEntities.h"
#include "OdDbModelerGeometry.h"
#include "OdGeTol.h"

class OdStreamBuf;

// The operations every body entity has:
//   acisIn: SAT text from the stream's position to its end, kept as the
//     entity's modeler data (a body object dropped). eInvalidInput, nothing
//     kept, for no stream, no byte, bytes that are no SAT text, or more than
//     kOdDbMaxModelerDataBytes of them.
//   hasModelerData: whether the groups hold modeler data.
//   transformBy: the body moved by its modeler; eNotApplicable without one.
#define DB_DECLARE_MODELER_ENTITY_MEMBERS                                                             \
  OdResult acisIn(OdStreamBuf* stream);                                                              \
  bool hasModelerData() const;                                                                       \
  OdResult transformBy(const OdGeMatrix3d& xform) override;

constexpr OdUInt64 kOdDbMaxModelerDataBytes = 256u * 1024u * 1024u;

class OdDb3dSolid : public OdDbEntity, public OdDbModelerBody
{
  DB_DECLARE_ENTITY(OdDb3dSolid)
  DB_DECLARE_MODELER_ENTITY_MEMBERS
  // The solid swept by the profile (a region with a body, or a curve)
  // about the axis, through the creator published under
  // "OdModelerGeometryCreator". eNotInitializedYet without one, else the
  // modeler's answer; the solid is unchanged on failure.
  OdResult createRevolvedSolid(OdDbEntity* profile, const OdGePoint3d& axisPoint, const OdGeVector3d& axisDir,
                               double angle, double startAngle, const OdDbRevolveOptions& options);
};
typedef OdSmartPtr<OdDb3dSolid> OdDb3dSolidPtr;

class OdDbBody : public OdDbEntity, public OdDbModelerBody
{
  DB_DECLARE_ENTITY(OdDbBody)
  DB_DECLARE_MODELER_ENTITY_MEMBERS
};
typedef OdSmartPtr<OdDbBody> OdDbBodyPtr;

class OdDbSurface : public OdDbEntity, public OdDbModelerBody
{
  DB_DECLARE_ENTITY(OdDbSurface)
  DB_DECLARE_MODELER_ENTITY_MEMBERS
  // How many isolines the surface is drawn with along U and V.
  OdUInt16 uIsolineDensity() const;
  void setUIsolineDensity(OdUInt16 density);
  OdUInt16 vIsolineDensity() const;
  void setVIsolineDensity(OdUInt16 density);
};
typedef OdSmartPtr<OdDbSurface> OdDbSurfacePtr;

class OdDbRevolvedSurface : public OdDbSurface
{
  DB_DECLARE_ENTITY(OdDbRevolvedSurface)
  // The surface swept by the profile (a curve or a region) about the axis,
  // as OdDb3dSolid::createRevolvedSolid. `satData`: a body stored with the
  // surface to take instead of sweeping anew (not read here; null for none).
  OdResult createRevolvedSurface(OdDbEntity* profile, const OdGePoint3d& axisPoint, const OdGeVector3d& axisDir,
                                 double angle, double startAngle, const OdDbRevolveOptions& options,
                                 OdStreamBuf* satData = nullptr);
  OdGePoint3d axisPoint() const;
  OdGeVector3d axisVector() const;
  double revolveAngle() const;
  double startAngle() const;
};
typedef OdSmartPtr<OdDbRevolvedSurface> OdDbRevolvedSurfacePtr;

// A geometric curve as a drawing curve: a line segment as a line, a
// circular or elliptic arc as an ellipse (full or part), a NURBS curve as
// a spline. `normal` is the plane normal for curves that do not carry one.
// eNotApplicable, nothing made, for any other kind or a degenerate curve.
OdResult odDbCreateCurveFromGeCurve(const OdGeCurve3d& curve, OdDbCurvePtr& result, const OdGeVector3d* normal = nullptr,
                                    const OdGeTol& tol = OdGeGlobals::tolerance);
