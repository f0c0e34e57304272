// Underlay definitions and references of every kind over their DXF groups.
#include "OdDbUnderlay.h"

#include <cmath>

#include "DbDxfText.h"
#include "DbEntityHelpers.h"
#include "OdDbDatabase.h"
#include "OdError.h"
#include "OdRxClass.h"

namespace
{
// Subclass markers of the two sections. Every group access below passes one, because a code number
// alone is ambiguous: another section of the same object may use it for something else.
const char* const kDefinition = "AcDbUnderlayDefinition";
const char* const kReference = "AcDbUnderlayReference";

// NaN or infinity in any of the 16 entries makes the matrix unusable; setTransform asks this
// before it looks at the shape of the matrix.
bool finite(const OdGeMatrix3d& m)
{
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      if (!std::isfinite(m(r, c)))
        return false;
  return true;
}
} // namespace

RX_DEFINE_BUILTIN_MEMBERS(OdDbUnderlayDefinition, OdDbObject, nullptr)
OdDbUnderlayDefinition::OdDbUnderlayDefinition() = default;

// Text sits encoded in the groups: getters decode it, setters store UTF-8. Code that reads the
// groups directly has to decode as well.
OdString OdDbUnderlayDefinition::sourceFileName() const { return odDbDxfDecodeText(m_groups.getText(1, kDefinition)); }
void OdDbUnderlayDefinition::setSourceFileName(const OdString& path)
{
  assertWriteEnabled();
  dxfGroupsForWrite().set(1, odDbDxfUtf8(path), kDefinition);
}
OdString OdDbUnderlayDefinition::itemName() const { return odDbDxfDecodeText(m_groups.getText(2, kDefinition)); }
void OdDbUnderlayDefinition::setItemName(const OdString& name)
{
  assertWriteEnabled();
  dxfGroupsForWrite().set(2, odDbDxfUtf8(name), kDefinition);
}

RX_DEFINE_BUILTIN_MEMBERS(OdDbUnderlayReference, OdDbEntity, nullptr)
OdDbUnderlayReference::OdDbUnderlayReference() = default;

// Kind must be a string literal, since the empty wide literal in front joins with it: "PDF" gives
// L"PDFDEFINITION", L"ACAD_PDFDEFINITIONS" and L"PDFUNDERLAY".
#define OD_DB_DEFINE_UNDERLAY_KIND(Definition, Reference, Kind)                                        \
  DB_DEFINE_MEMBERS(Definition, OdDbUnderlayDefinition)                                                \
  Definition::Definition() = default;                                                                  \
  OdString Definition::dxfName() const { return L"" Kind "DEFINITION"; }                               \
  OdString Definition::dictionaryKey() { return L"ACAD_" Kind "DEFINITIONS"; }                         \
  DB_DEFINE_MEMBERS(Reference, OdDbUnderlayReference)                                                  \
  Reference::Reference() = default;                                                                    \
  OdString Reference::dxfName() const { return L"" Kind "UNDERLAY"; }

OD_DB_DEFINE_UNDERLAY_KIND(OdDbDgnDefinition, OdDbDgnReference, "DGN")
OD_DB_DEFINE_UNDERLAY_KIND(OdDbPdfDefinition, OdDbPdfReference, "PDF")
OD_DB_DEFINE_UNDERLAY_KIND(OdDbDwfDefinition, OdDbDwfReference, "DWF")
#undef OD_DB_DEFINE_UNDERLAY_KIND

OdDbObjectId OdDbUnderlayReference::definitionId() const
{
  const OdUInt64 handle = m_groups.getHandle(340, kReference);
  OdDbDatabase* db = database();
  // Handle 0 stands for no definition. A reference outside a database answers the null id too,
  // even when a handle is stored.
  return db && handle ? db->getOdDbObjectId(OdDbHandle(handle)) : OdDbObjectId();
}

void OdDbUnderlayReference::setDefinitionId(const OdDbObjectId& id)
{
  assertWriteEnabled();
  dxfGroupsForWrite().setHandle(340, id.isNull() ? 0 : OdUInt64(id.handle()), kReference);
}

OdGePoint3d OdDbUnderlayReference::position() const { return m_groups.getPoint(10, OdGePoint3d(), kReference); }
OdGeScale3d OdDbUnderlayReference::scaleFactors() const
{
  // A missing factor counts as 1, so absent groups leave the underlay unscaled instead of
  // collapsing it to zero.
  return OdGeScale3d(m_groups.getDouble(41, 1.0, kReference), m_groups.getDouble(42, 1.0, kReference),
                     m_groups.getDouble(43, 1.0, kReference));
}
// Files hold the angle in degrees.
double OdDbUnderlayReference::rotation() const { return m_groups.getDouble(50, 0.0, kReference) * kDegree; }
OdGeVector3d OdDbUnderlayReference::normal() const
{
  const OdGePoint3d n = m_groups.getPoint(210, OdGePoint3d(0, 0, 1), kReference);
  return OdGeVector3d(n.x, n.y, n.z);
}

OdGeMatrix3d OdDbUnderlayReference::transform() const
{
  const OdGeScale3d s = scaleFactors();
  OdGeMatrix3d scale;
  scale(0, 0) = s.sx;
  scale(1, 1) = s.sy;
  scale(2, 2) = s.sz;
  // Applied from right to left: scale, turn about z, tilt into the plane of the normal, move. With
  // scale 2, rotation 90 degrees, normal z and position (10,0,0), the point (1,0,0) goes to
  // (2,0,0), (0,2,0), then (10,2,0).
  return OdGeMatrix3d::translation(position().asVector()) * OdGeMatrix3d::planeToWorld(normal()) *
         OdGeMatrix3d::rotation(rotation(), OdGeVector3d::kZAxis) * scale;
}

void OdDbUnderlayReference::setTransform(const OdGeMatrix3d& xform)
{
  assertWriteEnabled();
  // All checks come before the first group is written, so a refused matrix leaves the placement as
  // it was.
  if (!finite(xform) || !xform.isUniScaledOrtho())
    throw OdError(eInvalidInput);
  OdGePoint3d origin;
  OdGeVector3d x, y, z;
  xform.getCoordSystem(origin, x, y, z);
  const double s = x.length();
  if (!(s > 0.0))
    throw OdError(eInvalidInput);
  // A mirror is a negative x scale: the axes left then turn as usual.
  const bool mirrored = x.crossProduct(y).dotProduct(z) < 0.0;
  // Mirror example: axes (-1,0,0), (0,1,0), (0,0,1) have triple product -1, so sx is -1, x flips
  // to (1,0,0), the normal is +z and the angle 0.
  const double sx = mirrored ? -s : s;
  if (mirrored)
    x = -x;
  // Taken after the flip; with the mirrored x it would point against z.
  const OdGeVector3d n = x.crossProduct(y).normal();
  OdGeVector3d inPlane = x;
  // The angle counts from the plane's own x axis, which transform() restores from the same normal.
  inPlane.transformBy(OdGeMatrix3d::worldToPlane(n));
  OdDbDxfGroups& g = dxfGroupsForWrite();
  g.setPoint(10, origin, kReference);
  g.setDouble(41, sx, kReference);
  // The length of x serves y and z too, which holds only because unequal scales were refused
  // above.
  g.setDouble(42, s, kReference);
  g.setDouble(43, s, kReference);
  g.setDouble(50, std::atan2(inPlane.y, inPlane.x) / kDegree, kReference);
  g.setPoint(210, OdGePoint3d(n.x, n.y, n.z), kReference);
}

// Bit 2 is the on switch, and a missing group counts as on: 3 is on, 1 is off.
bool OdDbUnderlayReference::isOn() const { return (m_groups.getInt(280, 2, kReference) & 2) != 0; }

OdGePoint2dArray OdDbUnderlayReference::clipBoundary() const
{
  return odDbPlanePointsInSection(m_groups, kReference, 11);
}
