// Entities: layer and line type by id or name, and block references with
// their registration in the definition they place.

#include "OdDbEntity.h"

#include "DbLineWeights.h"
#include "OdDbBlockTableRecord.h"
#include "OdDbDatabase.h"
#include "OdDbStub.h"
#include "OdDbSymbolTable.h"
#include "OdError.h"
#include "OdRxClass.h"
#include "DbBlockWalk.h"
#include "DbEntityHelpers.h"
#include "OdDbEntities.h"
#include "OdDbSpatialFilter.h"

#include <algorithm>
#include <cmath>
#include <vector>

// Gives entities their layer, line type, colour, weight and similar properties, and places blocks
// through references that can be moved, measured and exploded. The properties live in member
// fields, while a reference's position, scale, rotation and normal live in DXF groups under the
// kInsert section. A reference also enters its id in the block it places: addedToDatabase does so
// when the reference joins a database, setBlockTableRecord when its block changes afterwards.
// Setters by name find the id and pass it to the setter by id, which checks it before storing.
// Extents, transforms and explode are all worked out from blockTransform.
RX_DEFINE_BUILTIN_MEMBERS(OdDbEntity, OdDbObject, nullptr)
DB_DEFINE_MEMBERS(OdDbBlockReference, OdDbEntity)

namespace
{
// The object behind an id without opening it (the database's own look).
OdDbObject* objectOf(const OdDbObjectId& id)
{
  // Null comes back for a null id and also for an id whose stub holds no object, so callers test
  // the result before they use it.
  return id.stub() ? id.stub()->object : nullptr;
}

// An id that an entity of pDb may refer to as a record of class pClass.
void checkReference(const OdDbObjectId& id, OdDbDatabase* pDb, OdRxClass* pClass)
{
  // A null id is refused outright. The database is compared only when the entity has one, and the
  // class only when there is an object to ask, so an id with no object behind it passes the class
  // test.
  if (id.isNull())
    throw OdError(eNullObjectId);
  if (pDb && id.database() != pDb)
    throw OdError(eWrongDatabase);
  const OdDbObject* pObject = objectOf(id);
  if (pObject && !pObject->isKindOf(pClass))
    throw OdError(eWrongObjectType);
}

// Backs layer() and linetype(). An id that is null, has no object or leads to something other than
// a table record gives an empty string instead of an exception.
OdString recordName(const OdDbObjectId& id)
{
  OdDbSymbolTableRecord* pRecord = nullptr;
  if (OdDbObject* pObject = objectOf(id))
    if (pObject->isKindOf(OdDbSymbolTableRecord::desc()))
      pRecord = static_cast<OdDbSymbolTableRecord*>(pObject);
  return pRecord ? pRecord->getName() : OdString();
}

// The record of that name in the table of the entity's database.
OdDbObjectId lookUp(OdDbDatabase* pDb, const OdDbObjectId& tableId, const OdString& name)
{
  // Tested before the table is opened: the setters by name pass a null table id when the entity
  // has no database, and eNoDatabase names the cause. A name missing from the table ends in
  // eKeyNotFound; no record is made for it.
  if (!pDb)
    throw OdError(eNoDatabase);
  OdDbSymbolTablePtr pTable = tableId.safeOpenObject();
  const OdDbObjectId id = pTable->getAt(name);
  if (id.isNull())
    throw OdError(eKeyNotFound);
  return id;
}
} // namespace

// ---------------------------------------------------------------------------
// OdDbEntity

OdDbEntity::OdDbEntity() = default;

OdDbObjectId OdDbEntity::layerId() const
{
  return m_layerId;
}

OdString OdDbEntity::layer() const
{
  return recordName(m_layerId);
}

// The field changes last, after write access and the id have been checked, so a refused id leaves
// the old layer in place.
void OdDbEntity::setLayer(const OdDbObjectId& layerId)
{
  assertWriteEnabled();
  checkReference(layerId, database(), OdDbLayerTableRecord::desc());
  m_layerId = layerId;
}

void OdDbEntity::setLayer(const OdString& layerName)
{
  OdDbDatabase* pDb = database();
  setLayer(lookUp(pDb, pDb ? pDb->getLayerTableId() : OdDbObjectId(), layerName));
}

OdDbObjectId OdDbEntity::linetypeId() const
{
  return m_linetypeId;
}

OdString OdDbEntity::linetype() const
{
  return recordName(m_linetypeId);
}

void OdDbEntity::setLinetype(const OdDbObjectId& linetypeId)
{
  assertWriteEnabled();
  checkReference(linetypeId, database(), OdDbLinetypeTableRecord::desc());
  m_linetypeId = linetypeId;
}

void OdDbEntity::setLinetype(const OdString& linetypeName)
{
  OdDbDatabase* pDb = database();
  setLinetype(lookUp(pDb, pDb ? pDb->getLinetypeTableId() : OdDbObjectId(), linetypeName));
}

void OdDbEntity::subAddToDatabase(OdDbDatabase* pDb)
{
  // Ids set while the entity was in no database must belong to the one it
  // joins; missing ones take the database's defaults.
  if (!m_layerId.isNull() && m_layerId.database() != pDb)
    throw OdError(eWrongDatabase);
  // Both tests for foreign ids run before either default is filled in, so a refusal leaves the
  // entity's ids as they were.
  if (!m_linetypeId.isNull() && m_linetypeId.database() != pDb)
    throw OdError(eWrongDatabase);
  if (m_layerId.isNull())
    m_layerId = pDb->getCLAYER();
  if (m_linetypeId.isNull())
    m_linetypeId = pDb->getLinetypeByLayerId();
}

// ---------------------------------------------------------------------------
// OdDbBlockReference

OdDbBlockReference::OdDbBlockReference() = default;

OdDbObjectId OdDbBlockReference::blockTableRecord() const
{
  return m_blockId;
}

// Keeps the blocks' lists of references in step with m_blockId: the reference leaves the old
// block's list before the field changes and enters the new one's after. Setting the same block
// again returns early, so the reference is not listed twice.
void OdDbBlockReference::setBlockTableRecord(const OdDbObjectId& blockId)
{
  assertWriteEnabled();
  OdDbDatabase* pDb = database();
  if (!pDb)
  {
    // Outside a database nothing is registered and the id is stored unchecked; subAddToDatabase
    // checks it and addedToDatabase registers it later.
    m_blockId = blockId;
    return;
  }
  checkReference(blockId, pDb, OdDbBlockTableRecord::desc());
  if (blockId == m_blockId)
    return;
  if (OdDbObject* pOld = objectOf(m_blockId))
    static_cast<OdDbBlockTableRecord*>(pOld)->removeReferenceId(objectId());
  m_blockId = blockId;
  if (OdDbObject* pNew = objectOf(m_blockId))
    static_cast<OdDbBlockTableRecord*>(pNew)->addReferenceId(objectId());
}

void OdDbBlockReference::subAddToDatabase(OdDbDatabase* pDb)
{
  if (!m_blockId.isNull())
    checkReference(m_blockId, pDb, OdDbBlockTableRecord::desc());
  OdDbEntity::subAddToDatabase(pDb);
}

void OdDbBlockReference::addedToDatabase()
{
  if (OdDbObject* pBlock = objectOf(m_blockId))
    static_cast<OdDbBlockTableRecord*>(pBlock)->addReferenceId(objectId());
}

// ---------------------------------------------------------------------------
// Common entity properties

OdCmEntityColor OdDbEntity::entityColor() const
{
  return m_color;
}

// Folds the colour methods into one number: 256 for by layer, 0 for by block, the stored index for
// an ACI colour. A true colour is turned into an ACI value from its red, green and blue, so detail
// can be lost. What is left reads as 256.
OdInt16 OdDbEntity::colorIndex() const
{
  if (m_color.isByLayer())
    return 256;
  if (m_color.isByBlock())
    return 0;
  if (m_color.isByACI())
    return m_color.colorIndex();
  if (m_color.isByColor())
    return OdInt16(OdCmEntityColor::lookUpACI(m_color.red(), m_color.green(), m_color.blue()));
  return 256;
}

void OdDbEntity::setColor(const OdCmEntityColor& color)
{
  assertWriteEnabled();
  m_color = color;
  if (!color.isByColor())
    m_colorName = OdString();
}

// 256 and 0 become methods instead of being stored as ACI numbers, so that colorIndex() gives the
// same value back: 256 goes in as kByLayer and comes out as 256, while 7 goes in as kByACI with
// index 7.
void OdDbEntity::setColorIndex(OdInt16 colorIndex)
{
  assertWriteEnabled();
  OdCmEntityColor c;
  if (colorIndex == 256)
    c.setColorMethod(OdCmEntityColor::kByLayer);
  else if (colorIndex == 0)
    c.setColorMethod(OdCmEntityColor::kByBlock);
  else
  {
    c.setColorMethod(OdCmEntityColor::kByACI);
    c.setColorIndex(colorIndex);
  }
  m_color = c;
  m_colorName = OdString();
}

OdString OdDbEntity::colorName() const
{
  return m_colorName;
}

void OdDbEntity::setColorName(const OdString& bookAndName)
{
  assertWriteEnabled();
  m_colorName = bookAndName;
}

double OdDbEntity::linetypeScale() const
{
  return m_linetypeScale;
}

void OdDbEntity::setLinetypeScale(double scale)
{
  assertWriteEnabled();
  // The negated test also refuses NaN, for which every comparison is false. Infinity passes it and
  // is caught by isfinite.
  if (!(scale > 0.0) || !std::isfinite(scale))
    throw OdError(eInvalidInput);
  m_linetypeScale = scale;
}

// Turns a plain number into a line weight the enumeration holds. The special values from
// kLnWtByLwDefault to kLnWtByLayer are cast directly; another number must equal an entry of
// kDbLineWeights, without rounding to a neighbour, or the caller's fallback comes back.
OdDb::LineWeight odDbLineWeightOf(OdInt64 value, OdDb::LineWeight otherwise)
{
  if (value >= OdDb::kLnWtByLwDefault && value <= OdDb::kLnWtByLayer)
    return OdDb::LineWeight(value);
  for (int w : kDbLineWeights)
    if (value == w)
      return OdDb::LineWeight(w);
  return otherwise;
}

OdDb::LineWeight OdDbEntity::lineWeight() const
{
  return m_lineWeight;
}

void OdDbEntity::setLineWeight(OdDb::LineWeight weight)
{
  assertWriteEnabled();
  m_lineWeight = weight;
}

OdCmTransparency OdDbEntity::transparency() const
{
  return m_transparency;
}

void OdDbEntity::setTransparency(const OdCmTransparency& transparency)
{
  assertWriteEnabled();
  m_transparency = transparency;
}

OdDb::Visibility OdDbEntity::visibility() const
{
  return m_visibility;
}

void OdDbEntity::setVisibility(OdDb::Visibility visibility)
{
  assertWriteEnabled();
  m_visibility = visibility;
}

OdDbObjectId OdDbEntity::plotStyleNameId() const
{
  return m_plotStyleId;
}

void OdDbEntity::setPlotStyleNameId(const OdDbObjectId& id)
{
  assertWriteEnabled();
  m_plotStyleId = id;
}

OdDbObjectId OdDbEntity::blockId() const
{
  // Vertices and attributes belong to their polyline or reference; the
  // block is that one's owner.
  OdDbObjectId owner = ownerId();
  // Climbs from owner to owner until a block table record is met. For a vertex the first owner is
  // its polyline and the second the block, so two passes do; the limit of four ends the climb when
  // damaged ownership runs in a circle. An owner with no object to ask is returned as it stands.
  for (int depth = 0; depth < 4 && !owner.isNull(); ++depth)
  {
    OdDbObject* pOwner = objectOf(owner);
    if (!pOwner || pOwner->isKindOf(OdDbBlockTableRecord::desc()))
      return owner;
    owner = pOwner->ownerId();
  }
  return owner;
}

std::vector<OdDbEntity::Hyperlink> OdDbEntity::hyperlinks() const
{
  // "PE_URL" data: 1000 URL, then a 1002 "{" list with 1000 description,
  // a further 1002 "{" list with 1000 sub-location, closing braces.
  std::vector<Hyperlink> links;
  // Asked of every entity drawn; most have no extended data at all.
  if (!hasXData())
    return links;
  const OdDbDxfGroups data = xData(L"PE_URL");
  Hyperlink* pCurrent = nullptr;
  int depth = 0;
  int textsAtDepth = 0;
  for (auto it = data.begin(); it != data.end(); ++it)
  {
    const OdDbDxfGroups::Group g = *it;
    if (g.code == 1002)
    {
      if (g.value == "{")
      {
        ++depth;
        textsAtDepth = 0;
      }
      else if (depth > 0)
        --depth;
      continue;
    }
    if (g.code != 1000)
      continue;
    const OdString text = odDbDxfDecodeText(g.value);
    if (depth == 0)
    {
      links.push_back(Hyperlink());
      // Taken afresh after each push_back, because a vector that grows moves its links and would
      // leave an older pointer dangling. Texts inside braces go to this link; those before any
      // name are dropped, as the pointer is still null.
      pCurrent = &links.back();
      pCurrent->name = text;
    }
    else if (pCurrent)
    {
      if (depth == 1 && textsAtDepth == 0)
        pCurrent->description = text;
      else if (depth >= 1 && textsAtDepth <= 1 && pCurrent->subLocation.isEmpty() && depth == 2)
        pCurrent->subLocation = text;
      ++textsAtDepth;
    }
  }
  return links;
}

// Writes the nesting that hyperlinks() reads by depth: name at 0, description at 1, sub-location
// at 2. The last two are written even when empty, so that each text keeps its place.
void OdDbEntity::setHyperlinks(const std::vector<Hyperlink>& links)
{
  OdDbDxfGroups data;
  data.append(1001, std::string_view("PE_URL"));
  for (const Hyperlink& link : links)
  {
    data.append(1000, odDbDxfUtf8(link.name));
    data.append(1002, std::string_view("{"));
    data.append(1000, odDbDxfUtf8(link.description));
    data.append(1002, std::string_view("{"));
    data.append(1071, OdInt64(0));
    data.append(1000, odDbDxfUtf8(link.subLocation));
    data.append(1002, std::string_view("}"));
    data.append(1002, std::string_view("}"));
  }
  setXData(data);
}

OdResult OdDbEntity::getGeomExtents(OdGeExtents3d&) const
{
  return eInvalidExtents;
}

OdResult OdDbEntity::transformBy(const OdGeMatrix3d&)
{
  return eNotApplicable;
}

OdResult OdDbEntity::explode(OdRxObjectPtrArray&) const
{
  return eNotApplicable;
}

void OdDbEntity::setPropertiesFrom(const OdDbEntity* pSource)
{
  assertWriteEnabled();
  if (!pSource)
    throw OdError(eNullObjectPointer);
  // Ids hold within one database, so they are copied when both entities share it or the target has
  // none yet. In the second case subAddToDatabase still refuses a layer or line type of another
  // database. Colour, scale, weight and visibility are plain values and are copied regardless.
  if (database() == pSource->database() || !database())
  {
    m_layerId = pSource->m_layerId;
    m_linetypeId = pSource->m_linetypeId;
    m_plotStyleId = pSource->m_plotStyleId;
  }
  m_color = pSource->m_color;
  m_colorName = pSource->m_colorName;
  m_linetypeScale = pSource->m_linetypeScale;
  m_lineWeight = pSource->m_lineWeight;
  m_transparency = pSource->m_transparency;
  m_visibility = pSource->m_visibility;
  if (database() == pSource->database() || !database())
  {
    const OdDbObjectId material = pSource->materialId();
    if (material != materialId())
      setMaterial(material);
  }
}

// ---------------------------------------------------------------------------
// OdDbBlockReference: placement

namespace
{
const char* const kInsert = "AcDbBlockReference";
} // namespace

OdString OdDbBlockReference::dxfName() const
{
  static const OdString name(L"INSERT");
  return name;
}

OdGePoint3d OdDbBlockReference::position() const
{
  // Files hold the position in the object coordinate system of the normal.
  OdGePoint3d p = m_groups.getPoint(10, OdGePoint3d(), kInsert);
  return p.transformBy(OdGeMatrix3d::planeToWorld(normal()));
}

void OdDbBlockReference::setPosition(const OdGePoint3d& position)
{
  OdGePoint3d p = position;
  p.transformBy(OdGeMatrix3d::worldToPlane(normal()));
  dxfGroupsForWrite().setPoint(10, p, kInsert);
}

OdGeScale3d OdDbBlockReference::scaleFactors() const
{
  return OdGeScale3d(m_groups.getDouble(41, 1.0, kInsert), m_groups.getDouble(42, 1.0, kInsert),
                     m_groups.getDouble(43, 1.0, kInsert));
}

void OdDbBlockReference::setScaleFactors(const OdGeScale3d& scale)
{
  // A zero factor would flatten the block and leave blockTransform without an inverse. Negative
  // factors, which mirror, are accepted.
  if (scale.sx == 0.0 || scale.sy == 0.0 || scale.sz == 0.0)
    throw OdError(eInvalidInput);
  OdDbDxfGroups& g = dxfGroupsForWrite();
  g.setDouble(41, scale.sx, kInsert);
  g.setDouble(42, scale.sy, kInsert);
  g.setDouble(43, scale.sz, kInsert);
}

double OdDbBlockReference::rotation() const
{
  return m_groups.getDouble(50, 0.0, kInsert) * kDegree;
}

void OdDbBlockReference::setRotation(double angle)
{
  dxfGroupsForWrite().setDouble(50, angle / kDegree, kInsert);
}

OdGeVector3d OdDbBlockReference::normal() const
{
  return normalOf(m_groups, kInsert);
}

// The stored point is relative to the plane of the normal, so the world position is read before
// the normal changes and written back after it; otherwise the block would jump to another place.
void OdDbBlockReference::setNormal(const OdGeVector3d& normal)
{
  const OdGePoint3d p = position();
  setNormalOf(dxfGroupsForWrite(), normal, kInsert);
  setPosition(p);
}

// Each step is multiplied on the left, so the one applied first in the code acts first. With base
// (1,0,0), scale 2, rotation 90 degrees and position (10,10,0) in the world plane, the block point
// (3,0,0) goes to (2,0,0), (4,0,0), (0,4,0) and at last (10,14,0).
OdGeMatrix3d OdDbBlockReference::blockTransform() const
{
  OdGePoint3d base;
  if (OdDbObject* pBlock = objectOf(m_blockId))
    base = static_cast<OdDbBlockTableRecord*>(pBlock)->origin();
  const OdGeScale3d s = scaleFactors();
  const OdGeVector3d n = normal();
  // In the object coordinate system: move the base point to the origin,
  // scale, rotate about z, move to the position; then to world.
  OdGeMatrix3d m = OdGeMatrix3d::translation(OdGePoint3d::kOrigin - base);
  m = OdGeMatrix3d::scaling(s) * m;
  m = OdGeMatrix3d::rotation(rotation(), OdGeVector3d::kZAxis) * m;
  // Read raw rather than through position(), which would already have applied the normal's plane;
  // that is done once, in the last step.
  OdGePoint3d ocsPos = m_groups.getPoint(10, OdGePoint3d(), kInsert);
  m = OdGeMatrix3d::translation(ocsPos - OdGePoint3d::kOrigin) * m;
  return OdGeMatrix3d::planeToWorld(n) * m;
}

OdDbObjectIdArray OdDbBlockReference::attributeIds() const
{
  OdDbObjectIdArray ids;
  for (const OdDbObjectId& id : m_attributes)
    ids.append(id);
  return ids;
}

OdDbObjectId OdDbBlockReference::appendAttribute(OdDbAttribute* pAttribute)
{
  assertWriteEnabled();
  OdDbDatabase* pDb = database();
  if (!pDb)
    throw OdError(eNoDatabase);
  if (!pAttribute)
    throw OdError(eNullObjectPointer);
  OdDbObject* pObject = reinterpret_cast<OdDbObject*>(pAttribute);
  OdDbObjectId id;
  // An attribute that is in the database already (made there to take its
  // layer and styles before it was complete) is only listed, once; one of
  // another database or owner cannot follow this reference.
  if (OdDbDatabase* pOwn = pObject->database())
  {
    if (pOwn != pDb)
      throw OdError(eWrongDatabase);
    id = pObject->objectId();
    if (pObject->ownerId() != objectId())
      throw OdError(eWrongObjectType);
    if (std::find(m_attributes.begin(), m_attributes.end(), id) != m_attributes.end())
      return id;
  }
  else
    id = pDb->addOdDbObject(pObject, objectId());
  m_attributes.push_back(id);
  // The first attribute brings the sequence end with it, made once and owned by the reference.
  if (m_seqEnd.isNull())
  {
    OdDbSequenceEndPtr pEnd = OdDbSequenceEnd::createObject();
    m_seqEnd = pDb->addOdDbObject(pEnd, objectId());
  }
  m_groups.setInt(66, 1, kInsert);
  return id;
}

namespace
{
// A clipped reference covers no more of its block than its clip shows:
// where the clip is seen along the world's z axis (the usual case), the box
// is cut to the boundary's in x and y. False when nothing is left.
bool clippedExtents(const OdDbBlockReference* pRef, const OdGeMatrix3d& xform, OdGeExtents3d& box)
{
  if (pRef->extensionDictionary().isNull())
    return true;
  OdDbSpatialFilterPtr pFilter = OdDbSpatialFilter::cast(OdDbSpatialFilter::filterOf(pRef).openObject().get());
  OdGiClipBoundary clip;
  // An inverted clip hides only what lies inside: the box stays whole.
  if (pFilter.isNull() || !pFilter->isEnabled() || pFilter->isInverted() || !pFilter->getDefinition(clip))
    return true;
  // The boundary is stored for the placement the reference had when it was clipped. It is brought
  // back to block coordinates first and then through the present placement, so a reference moved
  // since then carries its clip along.
  OdGeMatrix3d blockAtClip, clipToBlock;
  if (!clip.m_xInverseBlockRefXForm.inverse(blockAtClip, 1e-12) ||
      !(clip.m_xToClipSpace * blockAtClip).inverse(clipToBlock, 1e-12))
    return true;
  const OdGeMatrix3d clipToWorld = xform * clipToBlock;
  const OdGeVector3d z = clipToWorld * OdGeVector3d::kZAxis;
  const double len = z.length();
  // A cut in world x and y holds only while the clip's z axis stays parallel to the world's. A
  // tilted clip leaves the box whole, which is too large but loses nothing.
  if (!(len > 0) || std::fabs(z.x) > 1e-9 * len || std::fabs(z.y) > 1e-9 * len)
    return true;
  std::vector<OdGePoint2d> pts(clip.m_Points.asArrayPtr(), clip.m_Points.asArrayPtr() + clip.m_Points.length());
  // Two points are opposite corners of a rectangle. The other two are added because a rotated
  // placement turns the rectangle, and two corners would no longer bound it.
  if (pts.size() == 2)
    pts = {pts[0], OdGePoint2d(pts[1].x, pts[0].y), pts[1], OdGePoint2d(pts[0].x, pts[1].y)};
  OdGeExtents3d cut;
  for (const OdGePoint2d& p : pts)
    cut.addPoint(clipToWorld * OdGePoint3d(p.x, p.y, 0.0));
  if (!cut.isValidExtents())
    return true;
  const OdGePoint3d lo(std::max(box.minPoint().x, cut.minPoint().x), std::max(box.minPoint().y, cut.minPoint().y),
                       box.minPoint().z);
  const OdGePoint3d hi(std::min(box.maxPoint().x, cut.maxPoint().x), std::min(box.maxPoint().y, cut.maxPoint().y),
                       box.maxPoint().z);
  if (lo.x > hi.x || lo.y > hi.y)
    return false;
  box = OdGeExtents3d(lo, hi);
  return true;
}
} // namespace

OdResult OdDbBlockReference::getGeomExtents(OdGeExtents3d& extents) const
{
  OdDbObject* pBlock = objectOf(m_blockId);
  if (!pBlock || !pBlock->isKindOf(OdDbBlockTableRecord::desc()))
    return eInvalidExtents;
  // A block met again inside itself adds nothing: following it would
  // multiply the work with every level of the cycle.
  DbBlockWalk walk(m_blockId);
  if (!walk.entered())
    return eInvalidExtents;
  const OdGeMatrix3d xform = blockTransform();
  OdGeExtents3d result;
  bool any = false;
  for (const OdDbObjectId& id : static_cast<OdDbBlockTableRecord*>(pBlock)->entityIds())
  {
    if (!walk.visit())
      return eInvalidExtents;
    OdDbObject* p = objectOf(id);
    if (!p || id.isErased() || !p->isKindOf(OdDbEntity::desc()) || p->isKindOf(OdDbAttributeDefinition::desc()))
      continue;
    OdGeExtents3d e;
    if (static_cast<OdDbEntity*>(p)->getGeomExtents(e) != eOk || !e.isValidExtents())
      continue;
    const OdGePoint3d a = e.minPoint(), b = e.maxPoint();
    // All eight corners go through the transform, since a rotation can bring any of them to the
    // outside. The bits of k choose the sides: 5 is binary 101, so it takes the greatest x, the
    // least y and the greatest z.
    for (int k = 0; k < 8; ++k)
    {
      OdGePoint3d c((k & 1) ? b.x : a.x, (k & 2) ? b.y : a.y, (k & 4) ? b.z : a.z);
      result.addPoint(c.transformBy(xform));
    }
    any = true;
  }
  // Extents of only part of the expansion are no extents.
  if (DbBlockWalk::budgetSpent())
    return eInvalidExtents;
  if (any && !clippedExtents(this, xform, result))
    any = false;
  // Attributes stand in world coordinates already, so their boxes are added without xform.
  for (const OdDbObjectId& id : m_attributes)
  {
    OdDbObject* p = objectOf(id);
    OdGeExtents3d e;
    if (p && !id.isErased() && p->isKindOf(OdDbEntity::desc()) &&
        static_cast<OdDbEntity*>(p)->getGeomExtents(e) == eOk && e.isValidExtents())
    {
      result.addExt(e);
      any = true;
    }
  }
  if (!any)
    return eInvalidExtents;
  extents = result;
  return eOk;
}

OdResult OdDbBlockReference::transformBy(const OdGeMatrix3d& xform)
{
  assertWriteEnabled();
  const OdGeMatrix3d m = xform * blockTransform();
  // Only transforms that keep the block's axes perpendicular fit a
  // reference; take the new axes from the product.
  OdGeVector3d x = OdGeVector3d::kXAxis, y = OdGeVector3d::kYAxis, z = OdGeVector3d::kZAxis;
  x.transformBy(m);
  y.transformBy(m);
  z.transformBy(m);
  const double sx = x.length(), sy = y.length(), sz = z.length();
  if (sx == 0.0 || sy == 0.0 || sz == 0.0)
    return eCannotScaleNonUniformly;
  // Whether the axes are parallel is a question of their directions: a
  // reference scaled far down (a cell placed in units of resolution has
  // scales of 1e-5 and below) has axes whose product is below any length
  // tolerance, and would refuse even a plain shift.
  OdGeVector3d n = (x / sx).crossProduct(y / sy);
  if (n.isZeroLength())
    return eCannotScaleNonUniformly;
  n.normalize();
  // A mirroring turns x cross y against the transformed z axis, and the sign goes into the z
  // scale. Mirroring an unscaled reference in x gives x (-1,0,0) and y (0,1,0), so n is (0,0,-1)
  // and the scales become 1, 1, -1; that plane has its own x axis at (-1,0,0), so the rotation
  // stays 0.
  const double zSign = n.dotProduct(z) < 0 ? -1.0 : 1.0;
  const OdGeMatrix3d toPlane = OdGeMatrix3d::worldToPlane(n);
  OdGeVector3d xo = x;
  xo.transformBy(toPlane);
  OdGePoint3d base;
  if (OdDbObject* pBlock = objectOf(m_blockId))
    base = static_cast<OdDbBlockTableRecord*>(pBlock)->origin();
  OdGePoint3d pos = base;
  // The position is where the block's base point lands, so the base goes through the whole
  // product. The normal must be stored before setPosition, which converts the point through it.
  pos.transformBy(m);
  setNormalOf(m_groups, n, kInsert);
  setPosition(pos);
  setScaleFactors(OdGeScale3d(sx, sy, sz * zSign));
  setRotation(std::atan2(xo.y, xo.x));
  for (const OdDbObjectId& id : m_attributes)
    if (OdDbObject* p = objectOf(id))
      static_cast<OdDbEntity*>(p)->transformBy(xform);
  return eOk;
}

OdResult OdDbBlockReference::explode(OdRxObjectPtrArray& entitySet) const
{
  OdDbObject* pBlock = objectOf(m_blockId);
  if (!pBlock)
    return eInvalidInput;
  const OdGeMatrix3d xform = blockTransform();
  for (const OdDbObjectId& id : static_cast<OdDbBlockTableRecord*>(pBlock)->entityIds())
  {
    OdDbObject* p = objectOf(id);
    if (!p || id.isErased() || !p->isKindOf(OdDbEntity::desc()) || p->isKindOf(OdDbAttributeDefinition::desc()))
      continue;
    OdDbEntityPtr pCopy = odDbCloneEntity(static_cast<OdDbEntity*>(p));
    if (pCopy.isNull())
      continue;
    // A copy that refuses the transform, such as a circle under unequal scales, is left out; the
    // others go on and the result is still eOk.
    if (pCopy->transformBy(xform) != eOk)
      continue;
    entitySet.append(OdRxObjectPtr(pCopy.get()));
  }
  for (const OdDbObjectId& id : m_attributes)
  {
    OdDbObject* p = objectOf(id);
    if (!p || id.isErased())
      continue;
    const OdDbAttribute* pAttr = static_cast<const OdDbAttribute*>(p);
    if (pAttr->isInvisible())
      continue;
    // A visible attribute is turned into a plain text. The body comes first, because
    // odDbCopyTextBody replaces all the groups of its target.
    OdDbTextPtr pText = OdDbText::createObject();
    odDbCopyTextBody(pAttr, pText.get());
    pText->setPropertiesFrom(pAttr);
    entitySet.append(OdRxObjectPtr(pText.get()));
  }
  return eOk;
}
