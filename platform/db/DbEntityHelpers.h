// Shared pieces of the entity classes: degrees, normals, copies.
#pragma once

#include <cmath>

#include "DbDxfText.h"
#include "OdDbDxfGroups.h"
#include "OdDbEntities.h"
#include "OdDbStub.h"
#include "OdError.h"
#include "OdGeMatrix3d.h"

// Files hold angles in degrees.
constexpr double kDegree = 3.14159265358979323846 / 180.0;

// The extrusion direction read from a body, normalised; the z axis when
// degenerate.
inline OdGeVector3d normalFrom(const OdGePoint3d& p)
{
  OdGeVector3d n(p.x, p.y, p.z);
  if (n.isZeroLength())
    return OdGeVector3d::kZAxis;
  // Components too large or too small for their length to be taken (or no
  // numbers at all) leave no direction: the plane of every coordinate
  // system built on it would be refused.
  const OdGeVector3d unit = n.normal();
  if (!std::isfinite(unit.x) || !std::isfinite(unit.y) || !std::isfinite(unit.z) || unit.isZeroLength())
    return OdGeVector3d::kZAxis;
  return unit;
}

// The extrusion direction (group 210), normalised; the z axis when missing
// or degenerate.
inline OdGeVector3d normalOf(const OdDbDxfGroups& groups, const char* marker)
{
  return normalFrom(groups.getPoint(210, OdGePoint3d(0, 0, 1), marker));
}

inline void setNormalOf(OdDbDxfGroups& groups, const OdGeVector3d& normal, const char* marker)
{
  OdGeVector3d n = normal;
  if (n.isZeroLength())
    throw OdError(eInvalidInput);
  n.normalize();
  groups.setPoint(210, OdGePoint3d(n.x, n.y, n.z), marker);
}

// Every point of one code in a section, in order (repeated vertex groups:
// code, code + 10, code + 20); appended to points.
void odDbPointsInSection(const OdDbDxfGroups& g, const char* marker, int code, OdGePoint3dArray& points);
// The same points in their plane (x and y), as clip boundaries keep them.
OdGePoint2dArray odDbPlanePointsInSection(const OdDbDxfGroups& g, const char* marker, int code);

inline OdDbObject* dbObjectOf(const OdDbObjectId& id)
{
  return id.stub() ? id.stub()->object : nullptr;
}

// A copy of the entity in no database: same class, body and common
// properties. Vertices and attributes (objects of their own) are not
// copied.
OdDbEntityPtr odDbCloneEntity(const OdDbEntity* pSource);
// Copies the text body of an attribute into a text (the text subclass
// groups only).
void odDbCopyTextBody(const OdDbText* pSource, OdDbText* pTarget);
// Lays the line families of a user-defined hatch pattern out again from its
// angle, spacing and double flag (DbHatchEdits.cpp).
void odDbLayUserPattern(OdDbHatch* pHatch);
// The modeler data section of a body entity ("AcDbModelerGeometry"): the
// lines of SAT text, encoded as files hold them, in place of any the
// entity had (DbRegion.cpp).
void odDbWriteModelerText(OdDbEntity* entity, const std::vector<std::string>& lines);
bool odDbHasModelerText(const OdDbEntity* entity);
// A record of a table of the database by name; null when missing.
OdDbObjectId odDbRecordByName(OdDbDatabase* pDb, const OdDbObjectId& tableId, std::string_view name);
// The record of the table that a header variable names (`$CELTYPE`,
// `$TEXTSTYLE`, ...); null when the variable is unset or empty or names
// none.
OdDbObjectId odDbRecordNamedByHeader(OdDbDatabase* pDb, const OdDbObjectId& tableId, const char* variable);

// Dimension styles and dimension overrides keep colours as DXF does: the
// colour number alone (0 by block, 256 by layer, a true colour as its
// nearest number).
inline int dimColorNumber(const OdCmEntityColor& color)
{
  if (color.isByLayer())
    return 256;
  if (color.isByBlock())
    return 0;
  if (color.isByColor())
    return OdCmEntityColor::lookUpACI(color.red(), color.green(), color.blue());
  if (color.isByACI())
    return color.colorIndex();
  return 0;
}

inline OdCmEntityColor dimColorOfNumber(OdInt64 number)
{
  if (number == 256)
    return OdCmEntityColor(OdCmEntityColor::kByLayer);
  if (number <= 0 || number > 256)
    return OdCmEntityColor(OdCmEntityColor::kByBlock);
  OdCmEntityColor color(OdCmEntityColor::kByACI);
  color.setColorIndex(OdInt16(number));
  return color;
}
