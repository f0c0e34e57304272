// Dimension associations, kept as the groups of their file record.

#include "OdDbDimAssoc.h"

#include <cmath>

#include "OdDbDatabase.h"
#include "OdDbDictionary.h"
#include "OdError.h"
#include "OdRxClass.h"
#include "OdRxObjectImpl.h"

namespace
{
const char* const kDimAssoc = "AcDbDimAssoc";
const char* const kOsnapRefClass = "AcDbOsnapPointRef";
// The key under which post() files an association in the dimension's extension dictionary and
// dimAssocOf() looks it up; the two must agree.
const OdChar* const kDictionaryKey = L"ACAD_DIMASSOC";

OdRxObjectPtr newOsnapPointRef()
{
  return OdRxObjectPtr(OdRxObjectImpl<OdDbOsnapPointRef>::createObject());
}

// Writes one path as its ids, then the subentity type and index. The caller gives the codes
// because the main path uses 331, 73 and 91 and the intersection path 332, 74 and 92.
void appendPath(OdDbDxfGroups& g, int idCode, int typeCode, int indexCode, const OdDbFullSubentPath& path)
{
  // A null id is written as handle 0 rather than left out, so the path keeps its length; parsed()
  // turns the 0 back into a null id.
  for (unsigned i = 0; i < path.objectIds().size(); ++i)
    g.appendHandle(idCode, path.objectIds()[i].isNull() ? 0 : OdUInt64(path.objectIds()[i].handle()));
  g.append(typeCode, OdInt64(path.subentId().type()));
  g.append(indexCode, OdInt64(path.subentId().index()));
}

// Numbers from a file may lie outside the enumeration, so they are checked before the cast and
// become kNullSubentType when out of range.
OdDb::SubentType subentTypeOf(OdInt64 value)
{
  return value >= OdDb::kNullSubentType && value <= OdDb::kVertexSubentType ? OdDb::SubentType(value)
                                                                           : OdDb::kNullSubentType;
}
} // namespace

bool OdDbFullSubentPath::operator==(const OdDbFullSubentPath& o) const
{
  // The lengths are compared first so that one index is valid for both lists in the loop. The
  // order of the ids matters.
  if (!(m_subent == o.m_subent) || m_ids.size() != o.m_ids.size())
    return false;
  for (unsigned i = 0; i < m_ids.size(); ++i)
    if (m_ids[i] != o.m_ids[i])
      return false;
  return true;
}

RX_DEFINE_BUILTIN_MEMBERS(OdDbPointRef, OdRxObject, nullptr)
RX_DEFINE_BUILTIN_MEMBERS(OdDbOsnapPointRef, OdDbPointRef, &newOsnapPointRef)

OdDbOsnapPointRefPtr OdDbOsnapPointRef::createObject()
{
  return OdRxObjectImpl<OdDbOsnapPointRef>::createObject();
}

DB_DEFINE_MEMBERS(OdDbDimAssoc, OdDbObject)

// The body starts empty, as readers expect of a new object: the first
// change writes the whole record.
OdDbDimAssoc::OdDbDimAssoc() = default;

OdString OdDbDimAssoc::dxfName() const { return L"DIMASSOC"; }

OdDbObjectId OdDbDimAssoc::dimObjId() const
{
  const OdUInt64 h = m_groups.getHandle(330, kDimAssoc);
  OdDbDatabase* pDb = database();
  return h && pDb ? pDb->getOdDbObjectId(OdDbHandle(h)) : OdDbObjectId();
}

// Follows the pattern of the simple setters here: read the current fields, change one, and rewrite
// the record with the references it already has.
void OdDbDimAssoc::setDimObjId(const OdDbObjectId& dimId)
{
  assertWriteEnabled();
  Fields f = fields();
  f.dimension = dimId.isNull() ? 0 : OdUInt64(dimId.handle());
  rewrite(parsed().refs, f);
}

// One bit per point reference; rewrite() works it out from the references present, so there is no
// setter for it.
OdInt32 OdDbDimAssoc::assocFlag() const { return OdInt32(m_groups.getInt(90, 0, kDimAssoc)); }

int OdDbDimAssoc::rotatedDimType() const { return int(m_groups.getInt(71, 0, kDimAssoc)); }

void OdDbDimAssoc::setRotatedDimType(int type)
{
  assertWriteEnabled();
  Fields f = fields();
  f.rotatedType = type;
  rewrite(parsed().refs, f);
}

bool OdDbDimAssoc::isTransSpatial() const { return m_groups.getInt(70, 0, kDimAssoc) != 0; }

void OdDbDimAssoc::setTransSpatial(bool transSpatial)
{
  assertWriteEnabled();
  Fields f = fields();
  f.transSpatial = transSpatial ? 1 : 0;
  rewrite(parsed().refs, f);
}

// The references follow the flags in number order, each opened by its
// class name (group 1); groups of a reference of another class, and
// references past the flags' count, are passed over.
const OdDbDimAssoc::Parsed& OdDbDimAssoc::parsed() const
{
  // The decoded references are kept along with the version of the body they came from and are
  // decoded again only when that version differs. The result refers to m_parsed, so a later decode
  // or rewrite changes what the caller sees.
  if (m_parsed.version == bodyVersion())
    return m_parsed;
  Parsed out;
  out.version = bodyVersion();
  const OdDbDxfGroups& g = m_groups;
  const OdDbDxfGroups::Section s = g.section(kDimAssoc);
  const OdInt32 flags = assocFlag();
  OdDbDatabase* pDb = database();
  // An unreadable or zero handle, or no database, gives a null id. The cases below append it all
  // the same, so the ids after it keep their places in the path.
  auto idOf = [pDb](std::string_view text) {
    OdUInt64 h = 0;
    if (!pDb || !OdDbDxfGroups::parseHandle(text, h) || !h)
      return OdDbObjectId();
    return pDb->getOdDbObjectId(OdDbHandle(h));
  };
  int slot = -1;
  OdDbOsnapPointRefPtr current;
  // Finds the next set bit after the current slot. With flags 5 (bits 0 and 2) the first reference
  // goes to slot 0 and the second to slot 2; when no bits are left it returns kMaxPointRefs, which
  // means no slot.
  auto nextSlot = [&]() {
    for (int k = slot + 1; k < kMaxPointRefs; ++k)
      if (flags & (1 << k))
        return k;
    return int(kMaxPointRefs);
  };
  // Stopping at the extended data matters because its groups are not part of the references.
  if (s.found())
    for (std::size_t pos = s.begin; pos < s.end && pos < g.xdataOffset(); pos = g.next(pos))
    {
      const OdDbDxfGroups::Group grp = g.at(pos);
      if (grp.code == 1)
      {
        // The slot advances even for a reference of another class, so that the ones after it still
        // match their own bits.
        slot = nextSlot();
        current.release();
        if (slot < kMaxPointRefs && grp.value == kOsnapRefClass)
        {
          current = OdDbOsnapPointRef::createObject();
          // current and the slot share one object, so the groups that follow fill in the stored
          // reference directly.
          out.refs[slot] = current;
        }
        continue;
      }
      // Skips the flags and handles before the first reference, and the groups of a reference that
      // is being passed over.
      if (current.isNull())
        continue;
      OdInt64 n = 0;
      double d = 0.0;
      // Local copies of the paths: a case that changes one has to set it back on the reference, or
      // the change is lost.
      OdDbFullSubentPath main = current->mainEntity();
      OdDbFullSubentPath second = current->intersectEntity();
      switch (grp.code)
      {
      case 72:
        if (OdDbDxfGroups::parseInt(grp.value, n))
          current->setOsnapType(OdDbPointRef::OsnapType(n));
        break;
      case 331:
        main.objectIds().append(idOf(grp.value));
        current->setIdPath(main);
        break;
      case 73:
        OdDbDxfGroups::parseInt(grp.value, n);
        main.subentId().setType(subentTypeOf(n));
        current->setIdPath(main);
        break;
      case 91:
        OdDbDxfGroups::parseInt(grp.value, n);
        main.subentId().setIndex(OdInt32(n));
        current->setIdPath(main);
        break;
      case 332:
        second.objectIds().append(idOf(grp.value));
        current->setIntIdPath(second);
        break;
      case 74:
        OdDbDxfGroups::parseInt(grp.value, n);
        second.subentId().setType(subentTypeOf(n));
        current->setIntIdPath(second);
        break;
      case 92:
        OdDbDxfGroups::parseInt(grp.value, n);
        second.subentId().setIndex(OdInt32(n));
        current->setIntIdPath(second);
        break;
      case 40:
        if (OdDbDxfGroups::parseDouble(grp.value, d) && std::isfinite(d))
          current->setNearPointParam(d);
        break;
      case 10:
      case 20:
      case 30:
        if (OdDbDxfGroups::parseDouble(grp.value, d) && std::isfinite(d))
        {
          // The coordinates arrive as separate groups, so each case changes one and keeps the
          // other two.
          OdGePoint3d p = current->point();
          (grp.code == 10 ? p.x : grp.code == 20 ? p.y : p.z) = d;
          current->setPoint(p);
        }
        break;
      default:
        break;
      }
    }
  m_parsed = out;
  return m_parsed;
}

// Returns null for an empty slot and throws for an index out of range.
OdDbPointRefPtr OdDbDimAssoc::pointRef(int pointIndex) const
{
  if (pointIndex < 0 || pointIndex >= kMaxPointRefs)
    throw OdError(eInvalidIndex);
  const OdDbOsnapPointRefPtr& ref = parsed().refs[pointIndex];
  if (ref.isNull())
    return OdDbPointRefPtr();
  // A copy: the caller may change it without changing the association.
  OdDbOsnapPointRefPtr copy = OdDbOsnapPointRef::createObject();
  copy->setOsnapType(ref->osnapType());
  copy->setNearPointParam(ref->nearPointParam());
  copy->setPoint(ref->point());
  copy->setIdPath(ref->mainEntity());
  copy->setIntIdPath(ref->intersectEntity());
  return OdDbPointRefPtr(copy.get());
}

// Replaces one reference, or clears it when pointRef is null. The index and class are checked
// before anything changes, so an exception from them leaves the record as it was.
void OdDbDimAssoc::setPointRef(int pointIndex, const OdDbPointRef* pointRef)
{
  if (pointIndex < 0 || pointIndex >= kMaxPointRefs)
    throw OdError(eInvalidIndex);
  assertWriteEnabled();
  const OdDbOsnapPointRef* osnap = nullptr;
  if (pointRef)
  {
    osnap = dynamic_cast<const OdDbOsnapPointRef*>(pointRef);
    if (!osnap)
      throw OdError_NotThatKindOfClass(pointRef->isA(), OdDbOsnapPointRef::desc());
  }
  OdDbOsnapPointRefPtr refs[kMaxPointRefs];
  const Parsed& now = parsed();
  for (int k = 0; k < kMaxPointRefs; ++k)
    refs[k] = now.refs[k];
  // Only the local array lets go of the reference here; m_parsed holds its own until rewrite()
  // replaces it.
  refs[pointIndex].release();
  if (osnap)
  {
    OdDbOsnapPointRefPtr copy = OdDbOsnapPointRef::createObject();
    copy->setOsnapType(osnap->osnapType());
    copy->setNearPointParam(osnap->nearPointParam());
    copy->setPoint(osnap->point());
    copy->setIdPath(osnap->mainEntity());
    copy->setIntIdPath(osnap->intersectEntity());
    refs[pointIndex] = copy;
  }
  rewrite(refs, fields());
}

OdDbDimAssoc::Fields OdDbDimAssoc::fields() const
{
  Fields f;
  f.dimension = m_groups.getHandle(330, kDimAssoc);
  f.transSpatial = m_groups.getInt(70, 0, kDimAssoc);
  f.rotatedType = m_groups.getInt(71, 0, kDimAssoc);
  return f;
}

// The whole record anew, so that its groups keep the order of the format
// whatever was changed; the references just written are what the new body
// says, which keeps the ids of an association outside any database (its
// groups name them by handles that only a database turns into ids).
void OdDbDimAssoc::rewrite(const OdDbOsnapPointRefPtr* given, const Fields& f)
{
  // The references are copied because given may point into m_parsed, which is assigned at the end.
  OdDbOsnapPointRefPtr refs[kMaxPointRefs];
  for (int k = 0; k < kMaxPointRefs; ++k)
    refs[k] = given[k];
  OdDbDxfGroups& g = dxfGroupsForWrite();
  OdInt32 flags = 0;
  // The bits come from the filled slots, so the flags and the references written below cannot
  // disagree: slots 0 and 2 give 1 + 4 = 5. Both loops run in slot order, which parsed() depends
  // on to match them.
  for (int k = 0; k < kMaxPointRefs; ++k)
    if (!refs[k].isNull())
      flags |= 1 << k;
  OdDbDxfGroups out;
  out.append(100, std::string_view(kDimAssoc));
  out.appendHandle(330, f.dimension);
  out.append(90, OdInt64(flags));
  out.append(70, f.transSpatial);
  out.append(71, f.rotatedType);
  for (int k = 0; k < kMaxPointRefs; ++k)
  {
    const OdDbOsnapPointRef* r = refs[k].get();
    if (!r)
      continue;
    out.append(1, std::string_view(kOsnapRefClass));
    out.append(72, OdInt64(r->osnapType()));
    appendPath(out, 331, 73, 91, r->mainEntity());
    out.append(40, r->nearPointParam());
    out.appendPoint(10, r->point());
    // The intersection path is written only when it has ids; on reading, its absence leaves that
    // path without ids.
    if (!r->intersectEntity().objectIds().empty())
      appendPath(out, 332, 74, 92, r->intersectEntity());
    out.append(75, OdInt64(0));
  }
  // Extended data stays with the record.
  for (std::size_t pos = g.xdataOffset(); pos < g.byteSize(); pos = g.next(pos))
    out.appendCopy(g, pos);
  g = std::move(out);
  Parsed kept;
  // Storing the version of the new body makes the next parsed() return these references without
  // decoding the groups.
  kept.version = bodyVersion();
  for (int k = 0; k < kMaxPointRefs; ++k)
    kept.refs[k] = refs[k];
  m_parsed = kept;
}

// Files a new association under its dimension, in place of the one that was there, and returns its
// id. The dimension's extension dictionary is created when needed. With isActive the association
// also becomes a persistent reactor of the dimension.
OdDbObjectId OdDbDimAssoc::post(const OdDbObjectId& dimId, bool isActive)
{
  if (database())
    throw OdError(eAlreadyInDb);
  OdDbObjectPtr pDim = dimId.safeOpenObject(OdDb::kForWrite);
  // A dictionary the dimension had and lost comes back, with what it held.
  const OdDbObjectId oldDictionary = pDim->extensionDictionary();
  if (!oldDictionary.isNull() && oldDictionary.isErased())
    if (OdDbObjectPtr pOld = oldDictionary.openObject(OdDb::kForWrite, true); !pOld.isNull())
      pOld->erase(false);
  OdDbDictionaryPtr pExt = OdDbDictionary::cast(pDim->createExtensionDictionary().openObject(OdDb::kForWrite).get());
  if (pExt.isNull())
    throw OdError(eWrongObjectType);
  // Has to be read before setAt(), which points the same entry at the new association and so loses
  // the old id.
  const OdDbObjectId previous = pExt->getAt(kDictionaryKey);
  setDimObjId(dimId);
  // The association has no id yet, so setAt() also adds it to the database, with the extension
  // dictionary as its owner.
  const OdDbObjectId id = pExt->setAt(kDictionaryKey, this);
  // The replaced association is erased and its reactor link removed; otherwise it would stay in
  // the database with no entry leading to it.
  if (!previous.isNull() && previous != id)
    if (OdDbObjectPtr pPrevious = previous.openObject(OdDb::kForWrite); !pPrevious.isNull())
    {
      pDim->removePersistentReactor(previous);
      pPrevious->erase();
    }
  if (isActive)
    pDim->addPersistentReactor(id);
  return id;
}

// Returns the id only when the entry opens as a dimension association. A null dimension, a missing
// dictionary or an object of another class gives a null id.
OdDbObjectId OdDbDimAssoc::dimAssocOf(const OdDbObject* pDimension)
{
  if (!pDimension)
    return OdDbObjectId();
  OdDbDictionaryPtr pExt = OdDbDictionary::cast(pDimension->extensionDictionary().openObject().get());
  if (pExt.isNull())
    return OdDbObjectId();
  const OdDbObjectId id = pExt->getAt(kDictionaryKey);
  OdDbObjectPtr p = id.openObject();
  return !p.isNull() && p->isKindOf(OdDbDimAssoc::desc()) ? id : OdDbObjectId();
}
