// Associative dimensions: OdDbDimAssoc (DXF "DIMASSOC") ties the points of
// one dimension to the geometry they were taken from, one point reference
// per dimension point. It lives in the dimension's extension dictionary
// under "ACAD_DIMASSOC"; the dimension and every object a reference names
// carry it as a persistent reactor, so that a change of the geometry
// reaches the dimension.
//
// The association keeps its data as the groups of its file record (class
// marker "AcDbDimAssoc"), so DXF and DWG copies carry it as read: the
// dimension (330), the flags of the references present (90, bit n for
// reference n), the trans-space flag (70), the rotated-dimension type (71)
// and per reference, in number order, its class name (1) and fields.
#pragma once

#include "OdArray.h"
#include "OdDbObject.h"
#include "OdGePoint3d.h"
#include "OdRxObject.h"
#include "OdSmartPtr.h"

namespace OdDb
{
enum SubentType
{
  kNullSubentType = 0,
  kFaceSubentType = 1,
  kEdgeSubentType = 2,
  kVertexSubentType = 3
};
} // namespace OdDb

// A part of an entity: its kind and its number within the entity.
class OdDbSubentId
{
public:
  OdDbSubentId() = default;
  OdDbSubentId(OdDb::SubentType type, OdInt32 index) : m_type(type), m_index(index) {}
  OdDb::SubentType type() const { return m_type; }
  void setType(OdDb::SubentType type) { m_type = type; }
  OdInt32 index() const { return m_index; }
  void setIndex(OdInt32 index) { m_index = index; }
  bool operator==(const OdDbSubentId& o) const { return m_type == o.m_type && m_index == o.m_index; }

private:
  OdDb::SubentType m_type = OdDb::kNullSubentType;
  OdInt32 m_index = 0;
};

// The way to a part of an entity: the block references that hold it,
// outermost first, then the entity, and the part.
class OdDbFullSubentPath
{
public:
  OdDbFullSubentPath() = default;
  OdDbFullSubentPath(const OdDbObjectIdArray& ids, const OdDbSubentId& subent) : m_ids(ids), m_subent(subent) {}
  OdDbObjectIdArray& objectIds() { return m_ids; }
  const OdDbObjectIdArray& objectIds() const { return m_ids; }
  OdDbSubentId& subentId() { return m_subent; }
  const OdDbSubentId& subentId() const { return m_subent; }
  bool operator==(const OdDbFullSubentPath& o) const;

private:
  OdDbObjectIdArray m_ids;
  OdDbSubentId m_subent;
};

// A point of a dimension as the geometry gives it.
class OdDbPointRef : public OdRxObject
{
  RX_DECLARE_BUILTIN_MEMBERS(OdDbPointRef)
public:
  // The object snap modes a reference is made with.
  enum OsnapType
  {
    kOsModeEnd = 1,
    kOsModeMid = 2,
    kOsModeCen = 3,
    kOsModeNode = 4,
    kOsModeQuad = 5,
    kOsModeIntersec = 6,
    kOsModeIns = 7,
    kOsModePerp = 8,
    kOsModeTan = 9,
    kOsModeNear = 10,
    kOsModeApint = 11,
    kOsModePar = 12,
    kOsModeStart = 13
  };
  virtual OdGePoint3d point() const = 0;

protected:
  OdDbPointRef() = default;
};
typedef OdSmartPtr<OdDbPointRef> OdDbPointRefPtr;

// The object-snap point reference: the snap mode, the geometry (and for an
// intersection the second geometry), the parameter of the nearest point and
// the point itself.
class OdDbOsnapPointRef : public OdDbPointRef
{
  RX_DECLARE_BUILTIN_MEMBERS(OdDbOsnapPointRef)
public:
  static OdSmartPtr<OdDbOsnapPointRef> createObject();

  OsnapType osnapType() const { return m_osnap; }
  void setOsnapType(OsnapType mode) { m_osnap = mode; }
  double nearPointParam() const { return m_param; }
  void setNearPointParam(double param) { m_param = param; }
  OdGePoint3d point() const override { return m_point; }
  void setPoint(const OdGePoint3d& point) { m_point = point; }
  const OdDbFullSubentPath& mainEntity() const { return m_main; }
  void setIdPath(const OdDbFullSubentPath& path) { m_main = path; }
  // Empty ids for a reference without a second geometry.
  const OdDbFullSubentPath& intersectEntity() const { return m_intersect; }
  void setIntIdPath(const OdDbFullSubentPath& path) { m_intersect = path; }

protected:
  OdDbOsnapPointRef() = default;

private:
  OsnapType m_osnap = kOsModeEnd;
  double m_param = 0.0;
  OdGePoint3d m_point;
  OdDbFullSubentPath m_main;
  OdDbFullSubentPath m_intersect;
};
typedef OdSmartPtr<OdDbOsnapPointRef> OdDbOsnapPointRefPtr;

class OdDbDimAssoc : public OdDbObject
{
  DB_DECLARE_MEMBERS(OdDbDimAssoc)
public:
  OdString dxfName() const override;

  // The points of a dimension, as the references are numbered.
  enum Point
  {
    kXline1Point = 0,
    kXline2Point = 1,
    kOriginPoint = 0,
    kDefiningPoint = 1,
    kXline1Start = 0,
    kXline1End = 1,
    kXline2Start = 2,
    kXline2End = 3,
    kVertexPoint = 2,
    kChordPoint = 0,
    kCenterPoint = 1,
    kFarChordPoint = 1,
    kOverrideCenterPoint = 2,
    kAngLineStart = 2,
    kJogPoint = 3,
    kAngLineEnd = 3,
    kLeaderPoint = 0
  };
  enum { kMaxPointRefs = 4 };

  OdDbObjectId dimObjId() const;
  // Needs write access.
  void setDimObjId(const OdDbObjectId& dimId);
  // Bits of the references present (bit n: reference n).
  OdInt32 assocFlag() const;
  int rotatedDimType() const;
  void setRotatedDimType(int type);
  bool isTransSpatial() const;
  void setTransSpatial(bool transSpatial);

  // Reference n (0 to 3) as read from the groups; null when there is none.
  // Other numbers throw OdError(eInvalidIndex).
  OdDbPointRefPtr pointRef(int pointIndex) const;
  // Stores a copy of the reference under its number, replacing an earlier
  // one; a null reference removes it. Only object-snap references are kept
  // (another class throws OdError(eNotThatKindOfClass)). Needs write access.
  void setPointRef(int pointIndex, const OdDbPointRef* pointRef);

  // Ties the association to a dimension in the database (open for write):
  // the dimension's extension dictionary (made, or restored when erased)
  // takes it under "ACAD_DIMASSOC" in place of what was there, it records
  // the dimension, and the dimension gets it as a persistent reactor. The
  // association must not be in a database yet (OdError(eAlreadyInDb)).
  // `isActive` false leaves the dimension without the reactor. Answers the
  // association's new id.
  OdDbObjectId post(const OdDbObjectId& dimId, bool isActive = true);

  // The association of a dimension: its extension dictionary's
  // "ACAD_DIMASSOC" entry; null when there is none (or the entry is of
  // another class).
  static OdDbObjectId dimAssocOf(const OdDbObject* pDimension);

protected:
  OdDbDimAssoc();

private:
  // The references as last parsed from the body, kept until the body
  // changes.
  struct Parsed
  {
    OdUInt32 version = ~OdUInt32(0);
    OdDbOsnapPointRefPtr refs[kMaxPointRefs];
  };
  const Parsed& parsed() const;
  struct Fields
  {
    OdUInt64 dimension = 0;
    OdInt64 transSpatial = 0;
    OdInt64 rotatedType = 0;
  };
  Fields fields() const;
  void rewrite(const OdDbOsnapPointRefPtr* refs, const Fields& fields);
  mutable Parsed m_parsed;
};
typedef OdSmartPtr<OdDbDimAssoc> OdDbDimAssocPtr;
