// OdDbSpatialFilter: the clip of a block reference (DXF "SPATIAL_FILTER"),
// kept in the reference's extension dictionary under "ACAD_FILTER" /
// "SPATIAL". The reference is drawn cut to the boundary while the filter is
// enabled.
#pragma once

#include "OdDbObject.h"
#include "OdGeMatrix3d.h"
#include "OdGePoint2d.h"
#include "OdGePoint3d.h"
#include "OdGeVector3d.h"
#include "OdGiGeometry.h"

class OdDbBlockReference;

class OdDbSpatialFilter : public OdDbObject
{
  DB_DECLARE_MEMBERS(OdDbSpatialFilter)
public:
  OdString dxfName() const override;

  // The boundary: its points in clip space (two make a rectangle, else at
  // least three; finite, at most 65535), the plane (normal and origin), the
  // front and back clips, the inverse of the block transform at the time
  // of clipping and the transform from block coordinates into clip space.
  // Bad boundaries throw OdError(eInvalidInput) and change nothing. Needs
  // write access.
  void setDefinition(const OdGiClipBoundary& boundary, bool enabled = true);
  // False when the filter holds no usable boundary.
  bool getDefinition(OdGiClipBoundary& boundary) const;
  bool isEnabled() const;
  void setEnabled(bool enabled);
  // An inverted clip keeps what lies outside the boundary. The file record
  // has no group for it: the flag lives with the object. Needs write access.
  bool isInverted() const { return m_inverted; }
  void setInverted(bool inverted);

  // The filter of a block reference: its extension dictionary's
  // "ACAD_FILTER" / "SPATIAL" entry; null when there is none (or the entry
  // is of another class).
  static OdDbObjectId filterOf(const OdDbBlockReference* pReference);
  // That filter, made (with the dictionaries on the way) when missing or of
  // another class; the reference must be in a database and open for write.
  static OdSmartPtr<OdDbSpatialFilter> createFilterOf(OdDbBlockReference* pReference);

protected:
  OdDbSpatialFilter();

private:
  bool m_inverted = false;
};
typedef OdSmartPtr<OdDbSpatialFilter> OdDbSpatialFilterPtr;
