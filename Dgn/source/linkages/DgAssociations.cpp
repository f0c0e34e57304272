/*
 * Reads, writes and copies association records, and finds the elements they name. readAssociation
 * picks a class by the type byte and lets its readFields take the rest; writeAssociation puts the
 * type byte back and calls writeFields. No length is stored, so the two methods of a class must
 * step over the same bytes in the same order, or whatever follows the record is misread. In every
 * class the element id and the reference attachment id start 7 bytes after the type byte, which is
 * why the fields before them are padded to that width. collectAssociatedElements later resolves
 * these ids in a database.
 */
#include "linkages/DgAssociations.h"
#include "extensions/DgXAttributeBytes.h"

#include <cstring>

#include "database/DgDatabase.h"
#include "elements/DgElement.h"
#include "OdByteReader.h"
#include "OdError.h"

RX_NO_CONS_DEFINE_MEMBERS(OdDgAssocPointRoot, OdRxObject)

namespace
{
// A new association of the class; OdError(eNotInitializedYet) while the
// class is not registered (the module not started).
template <class T> OdSmartPtr<T> newAssociation()
{
  if (!T::desc())
    throw OdError(eNotInitializedYet);
  return T::createObject();
}
} // namespace

// A copy takes every field, also those the record keeps only in part (a
// key point above 16 bits, a non-finite double).
#define DG_ASSOC_DEFINE(Name)                                                                                          \
  RX_CONS_DEFINE_MEMBERS(Name, OdDgAssocPointRoot, Name)                                                               \
  OdDgAssocPointRootPtr Name::clone() const                                                                            \
  {                                                                                                                    \
    if (!Name::desc())                                                                                                 \
      throw OdError(eNotInitializedYet);                                                                               \
    return OdDgAssocPointRootPtr(static_cast<OdDgAssocPointRoot*>(new OdRxObjectImpl<Name>(*this)), kOdRxAttach);     \
  }
// A new kind of association needs a line here for its class members and clone(), and also a case
// in readAssociation. Without the case its records would be read as unknown ones.
DG_ASSOC_DEFINE(OdDgUnknownAssociation)
DG_ASSOC_DEFINE(OdDgLinearAssociation)
DG_ASSOC_DEFINE(OdDgIntersectAssociation)
DG_ASSOC_DEFINE(OdDgArcAssociation)
DG_ASSOC_DEFINE(OdDgMultilineAssociation)
DG_ASSOC_DEFINE(OdDgBSplineCurveAssociation)
DG_ASSOC_DEFINE(OdDgProjectionAssociation)
DG_ASSOC_DEFINE(OdDgOriginAssociation)
DG_ASSOC_DEFINE(OdDgIntersect2Association)
DG_ASSOC_DEFINE(OdDgMeshVertexAssociation)
DG_ASSOC_DEFINE(OdDgMeshEdgeAssociation)
DG_ASSOC_DEFINE(OdDgBSplineSurfaceAssociation)
#undef DG_ASSOC_DEFINE

namespace
{
typedef std::vector<OdUInt8> Bytes;

void put8(Bytes& out, OdUInt8 v)
{
  out.push_back(v);
}
// Stands in for the bytes that the matching readFields skips. Their former content is not kept, so
// a record that is read and written again has zeros there.
void zeros(Bytes& out, std::size_t n)
{
  out.insert(out.end(), n, 0);
}
} // namespace

// Unknown: the 39 bytes after the type byte, the ids among them.
void OdDgUnknownAssociation::readFields(OdByteReader& r)
{
  const std::size_t at = r.position();
  // Has to come before the copy, which takes 39 bytes straight from the buffer without going
  // through the reader's own read calls.
  r.requireCount(39, 1);
  m_bytes.assign(r.current(), r.current() + 39);
  r.skip(7);
  m_elementId = r.readU64();
  m_refAttachId = r.readU64();
  // The ids end at byte 7 + 8 + 8 = 23, so the seek passes the remaining 16 bytes and leaves the
  // reader right behind the record.
  r.seek(at + 39);
}
void OdDgUnknownAssociation::writeFields(Bytes& out) const
{
  // The two ids are not written on their own, since they already lie inside m_bytes at the place
  // they were read from.
  out.insert(out.end(), m_bytes.begin(), m_bytes.end());
}

// The layout is 1 unused byte and three 16-bit values, which makes the 7 bytes before the ids,
// then 16 bytes of ids, the 16-bit count and 14 unused bytes: 39 in all.
void OdDgLinearAssociation::readFields(OdByteReader& r)
{
  r.skip(1);
  m_vertex = r.readU16();
  m_numerator = r.readU16();
  // Goes through the setter while the other fields are stored directly, so a divisor from a file
  // gets the same handling as one set by code.
  setDivisor(r.readU16());
  m_elementId = r.readU64();
  m_refAttachId = r.readU64();
  m_count = r.readU16();
  r.skip(14);
}
void OdDgLinearAssociation::writeFields(Bytes& out) const
{
  put8(out, 0);
  dgxattr::putU16(out, m_vertex);
  dgxattr::putU16(out, m_numerator);
  dgxattr::putU16(out, m_divisor);
  dgxattr::putU64(out, m_elementId);
  dgxattr::putU64(out, m_refAttachId);
  dgxattr::putU16(out, m_count);
  zeros(out, 14);
}

// The intersections keep their four ids in the order of every other record:
// element, reference attachment, then the second pair.
void OdDgIntersectAssociation::readFields(OdByteReader& r)
{
  r.skip(1);
  m_index = r.readU8();
  r.skip(5);
  m_elementId = r.readU64();
  m_refAttachId = r.readU64();
  // The second pair starts at byte 23, where the classes that follow a single element keep their
  // own values or padding. With it the 39 bytes are full, so no padding follows.
  m_second = r.readU64();
  m_secondRef = r.readU64();
}
void OdDgIntersectAssociation::writeFields(Bytes& out) const
{
  put8(out, 0);
  put8(out, m_index);
  zeros(out, 5);
  dgxattr::putU64(out, m_elementId);
  dgxattr::putU64(out, m_refAttachId);
  dgxattr::putU64(out, m_second);
  dgxattr::putU64(out, m_secondRef);
}

void OdDgArcAssociation::readFields(OdByteReader& r)
{
  r.skip(1);
  m_key = r.readU16();
  r.skip(4);
  m_elementId = r.readU64();
  m_refAttachId = r.readU64();
  m_angle = dgxattr::checkedDouble(r);
  r.skip(8);
}
void OdDgArcAssociation::writeFields(Bytes& out) const
{
  put8(out, 0);
  // The record has 16 bits for the key point, so a larger m_key loses its upper part: 0x10002 is
  // written as 2.
  dgxattr::putU16(out, static_cast<OdUInt16>(m_key));
  zeros(out, 4);
  dgxattr::putU64(out, m_elementId);
  dgxattr::putU64(out, m_refAttachId);
  dgxattr::putDouble(out, m_angle);
  zeros(out, 8);
}

void OdDgMultilineAssociation::readFields(OdByteReader& r)
{
  r.skip(1);
  m_vertex = r.readU16();
  m_line = static_cast<OdUInt16>(r.readU16() & 0x3FF);
  r.skip(2);
  m_elementId = r.readU64();
  m_refAttachId = r.readU64();
  m_offset = dgxattr::checkedDouble(r);
  m_extra = r.readU16();
  r.skip(6);
}
void OdDgMultilineAssociation::writeFields(Bytes& out) const
{
  put8(out, 0);
  dgxattr::putU16(out, m_vertex);
  // The mask is repeated here so that the upper six bits go out as zero whatever m_line holds.
  dgxattr::putU16(out, static_cast<OdUInt16>(m_line & 0x3FF));
  zeros(out, 2);
  dgxattr::putU64(out, m_elementId);
  dgxattr::putU64(out, m_refAttachId);
  dgxattr::putDouble(out, m_offset);
  dgxattr::putU16(out, m_extra);
  zeros(out, 6);
}

// This class has nothing to store before the ids, so all 7 bytes there are padding.
void OdDgBSplineCurveAssociation::readFields(OdByteReader& r)
{
  r.skip(7);
  m_elementId = r.readU64();
  m_refAttachId = r.readU64();
  m_parameter = dgxattr::checkedDouble(r);
  r.skip(8);
}
void OdDgBSplineCurveAssociation::writeFields(Bytes& out) const
{
  zeros(out, 7);
  dgxattr::putU64(out, m_elementId);
  dgxattr::putU64(out, m_refAttachId);
  dgxattr::putDouble(out, m_parameter);
  zeros(out, 8);
}

void OdDgProjectionAssociation::readFields(OdByteReader& r)
{
  r.skip(1);
  m_vertex = r.readU16();
  // A 16-bit value of the projection itself. In the intersection classes the member of the same
  // name is the id of a second element, so the two must not be treated alike.
  m_second = r.readU16();
  r.skip(2);
  m_elementId = r.readU64();
  m_refAttachId = r.readU64();
  m_fraction = dgxattr::checkedDouble(r);
  r.skip(8);
}
void OdDgProjectionAssociation::writeFields(Bytes& out) const
{
  put8(out, 0);
  dgxattr::putU16(out, m_vertex);
  dgxattr::putU16(out, m_second);
  zeros(out, 2);
  dgxattr::putU64(out, m_elementId);
  dgxattr::putU64(out, m_refAttachId);
  dgxattr::putDouble(out, m_fraction);
  zeros(out, 8);
}

void OdDgOriginAssociation::readFields(OdByteReader& r)
{
  r.skip(1);
  m_option = r.readU16();
  r.skip(4);
  m_elementId = r.readU64();
  m_refAttachId = r.readU64();
  r.skip(16);
}
void OdDgOriginAssociation::writeFields(Bytes& out) const
{
  put8(out, 0);
  // Only the low 16 bits of m_option fit into the record.
  dgxattr::putU16(out, static_cast<OdUInt16>(m_option));
  zeros(out, 4);
  dgxattr::putU64(out, m_elementId);
  dgxattr::putU64(out, m_refAttachId);
  zeros(out, 16);
}

// Unlike its neighbours this record has no unused byte at the start: three single bytes and two
// 16-bit segments fill the 7 bytes before the ids.
void OdDgIntersect2Association::readFields(OdByteReader& r)
{
  m_firstCount = r.readU8();
  m_index = r.readU8();
  m_secondCount = r.readU8();
  // The record gives a segment 16 bits but the member holds 8, so 0x0105 is kept as 5. Writing
  // widens it again with a zero upper byte.
  m_firstSegment = static_cast<OdUInt8>(r.readU16());
  m_secondSegment = static_cast<OdUInt8>(r.readU16());
  m_elementId = r.readU64();
  m_refAttachId = r.readU64();
  m_second = r.readU64();
  m_secondRef = r.readU64();
}
void OdDgIntersect2Association::writeFields(Bytes& out) const
{
  put8(out, m_firstCount);
  put8(out, m_index);
  put8(out, m_secondCount);
  dgxattr::putU16(out, m_firstSegment);
  dgxattr::putU16(out, m_secondSegment);
  dgxattr::putU64(out, m_elementId);
  dgxattr::putU64(out, m_refAttachId);
  dgxattr::putU64(out, m_second);
  dgxattr::putU64(out, m_secondRef);
}

// The index takes 32 bits here, so 3 bytes of padding are enough to reach the ids. The 8 bytes
// skipped after them are where the mesh edge record has its fraction, which puts m_count at byte
// 31 in both.
void OdDgMeshVertexAssociation::readFields(OdByteReader& r)
{
  r.skip(3);
  m_vertex = r.readU32();
  m_elementId = r.readU64();
  m_refAttachId = r.readU64();
  r.skip(8);
  m_count = r.readU32();
  r.skip(4);
}
void OdDgMeshVertexAssociation::writeFields(Bytes& out) const
{
  zeros(out, 3);
  dgxattr::putU32(out, m_vertex);
  dgxattr::putU64(out, m_elementId);
  dgxattr::putU64(out, m_refAttachId);
  zeros(out, 8);
  dgxattr::putU32(out, m_count);
  zeros(out, 4);
}

void OdDgMeshEdgeAssociation::readFields(OdByteReader& r)
{
  r.skip(3);
  m_edge = r.readU32();
  m_elementId = r.readU64();
  m_refAttachId = r.readU64();
  m_fraction = dgxattr::checkedDouble(r);
  m_count = r.readU32();
  r.skip(4);
}
void OdDgMeshEdgeAssociation::writeFields(Bytes& out) const
{
  zeros(out, 3);
  dgxattr::putU32(out, m_edge);
  dgxattr::putU64(out, m_elementId);
  dgxattr::putU64(out, m_refAttachId);
  dgxattr::putDouble(out, m_fraction);
  dgxattr::putU32(out, m_count);
  zeros(out, 4);
}

void OdDgBSplineSurfaceAssociation::readFields(OdByteReader& r)
{
  r.skip(7);
  m_elementId = r.readU64();
  m_refAttachId = r.readU64();
  m_u = dgxattr::checkedDouble(r);
  m_v = dgxattr::checkedDouble(r);
  r.skip(4);
}
void OdDgBSplineSurfaceAssociation::writeFields(Bytes& out) const
{
  zeros(out, 7);
  dgxattr::putU64(out, m_elementId);
  dgxattr::putU64(out, m_refAttachId);
  dgxattr::putDouble(out, m_u);
  dgxattr::putDouble(out, m_v);
  zeros(out, 4);
}

// ---------------------------------------------------------------------------

OdDgAssocPointRootPtr readAssociation(OdByteReader& r)
{
  // Once this byte is taken the reader stands inside the record, so a throw from here on does not
  // leave it at the start of the association.
  const OdUInt8 type = r.readU8();
  OdDgAssocPointRootPtr a;
  switch (type)
  {
  case 1: a = newAssociation<OdDgLinearAssociation>(); break;
  case 2: a = newAssociation<OdDgIntersectAssociation>(); break;
  case 3: a = newAssociation<OdDgArcAssociation>(); break;
  case 4: a = newAssociation<OdDgMultilineAssociation>(); break;
  case 5: a = newAssociation<OdDgBSplineCurveAssociation>(); break;
  case 6: a = newAssociation<OdDgProjectionAssociation>(); break;
  case 7: a = newAssociation<OdDgOriginAssociation>(); break;
  case 8: a = newAssociation<OdDgIntersect2Association>(); break;
  case 10: a = newAssociation<OdDgMeshVertexAssociation>(); break;
  case 11: a = newAssociation<OdDgMeshEdgeAssociation>(); break;
  case 13: a = newAssociation<OdDgBSplineSurfaceAssociation>(); break;
  default:
  {
    // A type without a case, such as 9 or 12, is no error. The type byte is kept beside the raw
    // bytes so that writeAssociation can give the record back. The typed pointer is needed because
    // setStoredType is called on the unknown class.
    OdSmartPtr<OdDgUnknownAssociation> u = newAssociation<OdDgUnknownAssociation>();
    u->setStoredType(type);
    a = u;
    break;
  }
  }
  a->readFields(r);
  return a;
}

// For a known class getType() has to give the number of its case in readAssociation; otherwise the
// record would come back as another class.
void writeAssociation(Bytes& out, const OdDgAssocPointRoot& a)
{
  // An unknown association goes back under the type it was read with.
  const OdDgUnknownAssociation* unknown = dynamic_cast<const OdDgUnknownAssociation*>(&a);
  put8(out, unknown ? unknown->getStoredType() : static_cast<OdUInt8>(a.getType()));
  a.writeFields(out);
}

// Gives at most two elements, the first one named in front. Without a database the list is empty,
// and an id that opens to null is left out. An OdError from opening an id is not caught here, so
// the caller then gets no list at all, not even the element already found;
// associatedElementsOrNone turns that into an empty one.
std::vector<OdDgElementPtr> collectAssociatedElements(const OdDgAssocPointRoot& a, OdDgDatabase* db)
{
  std::vector<OdDgElementPtr> out;
  if (!db)
    return out;
  auto open = [&](OdUInt64 element, OdUInt64 ref) -> OdDgElementPtr {
    // A nonzero attachment id takes the place of the element id: for element 0x51 seen through
    // attachment 0x40 the object opened is 0x40, and 0x51 is not looked up.
    return db->getElementId(ref ? ref : element).openObject();
  };
  OdDgElementPtr first = open(a.getElementId(), a.getRefAttachId());
  if (!first.isNull())
    out.push_back(first);
  OdUInt64 second = 0, secondRef = 0;
  // The two intersection classes are tested separately because each has its own accessors for the
  // second pair. Any other association names one element and returns below.
  if (const OdDgIntersectAssociation* i = dynamic_cast<const OdDgIntersectAssociation*>(&a))
  {
    second = i->getSecondElementId();
    secondRef = i->getSecondRefAttachId();
  }
  else if (const OdDgIntersect2Association* i2 = dynamic_cast<const OdDgIntersect2Association*>(&a))
  {
    second = i2->getSecondElementId();
    secondRef = i2->getSecondRefAttachId();
  }
  else
    return out;
  OdDgElementPtr other = open(second, secondRef);
  // Both pairs can lead to one object, for instance two elements seen through the same attachment,
  // and it is then listed once. The empty() test has to come first because back() needs an
  // element.
  if (!other.isNull() && (out.empty() || out.back().get() != other.get()))
    out.push_back(other);
  return out;
}

// ---------------------------------------------------------------------------
// Setters under the names association builders use.

void OdDgLinearAssociation::setVertexNumber(OdUInt16 vertex) { setVertexIndex(vertex); }
void OdDgLinearAssociation::setNVertices(OdUInt16 count) { setVertexCount(count); }

void OdDgMultilineAssociation::setVertexNumber(OdUInt16 vertex) { setVertexIndex(vertex); }
void OdDgMultilineAssociation::setLineNumber(OdUInt16 line) { setLineIndex(static_cast<OdUInt8>(line & 0xFFu)); }
void OdDgMultilineAssociation::setFlagBit8(bool on) { setFirstFlag(on); }
void OdDgMultilineAssociation::setFlagBit9(bool on) { setSecondFlag(on); }

void OdDgProjectionAssociation::setVertexNumber(OdUInt16 vertex) { setVertexIndex(vertex); }

// The segment is cut to eight bits, just as readFields does with the stored value, so 0x0105
// becomes 5.
void OdDgIntersect2Association::setSegment1(OdUInt16 segment) { setFirstSegment(static_cast<OdUInt8>(segment)); }
void OdDgIntersect2Association::setSegment2(OdUInt16 segment) { setSecondSegment(static_cast<OdUInt8>(segment)); }
void OdDgIntersect2Association::setNVertices1(OdUInt8 count) { setFirstVertexCount(count); }
void OdDgIntersect2Association::setNVertices2(OdUInt8 count) { setSecondVertexCount(count); }
