// The auxiliary coordinate system element: its 104 bytes of own fields
// read and written through the one checked reader, name and description
// in string linkages.
#include "elements/DgRecordOnlyElements.h"

#include "elements/DgRecordFields.h"
#include "record/DgRecordView.h"
#include "OdByteReader.h"
#include "OdByteWriter.h"

namespace
{
// Keeps an auxiliary coordinate system's rotation, origin and type word in the element's record
// bytes, not in members. Getters decode the record through fields(); setters check write access,
// decode all fields, change one and hand the whole set to store(), so untouched values, the
// reserved words included, are written back. The one exception is the rotation last set, which is
// also held in memory until a record is read or copied in.
constexpr std::size_t kFieldsAt = OdDgRecord::kHeaderSize;
constexpr OdUInt32 kNameKey = 1;
constexpr OdUInt32 kDescriptionKey = 2;
constexpr OdUInt16 kTypeBits = 0x7;

OdGeMatrix3d matrixOf(const OdDgACS::Fields& f)
{
  // Rows and columns beyond the stored 3 by 3 are the identity's.
  OdGeMatrix3d m;
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col)
      m.entry[row][col] = f.rotation[row * 3 + col];
  return m;
}
} // namespace

OdDgACS::OdDgACS()
{
  initNewRecord(5, 3, false);
  store(Fields());
}

OdDgACS::Fields OdDgACS::fields() const
{
  Fields f;
  const std::size_t end = OdDgRecordFields::fieldsEnd(*this);
  // Both the end of the own fields and the bytes really held are checked before the pointer is
  // formed; a shorter record yields the default Fields.
  if (end < kFieldsAt + kFieldsSize || recordBytes().size() < end)
    return f;
  OdByteReader r(recordBytes().data() + kFieldsAt, kFieldsSize);
  for (double& v : f.rotation)
    v = r.readDouble();
  for (double& v : f.origin)
    v = r.readDouble();
  f.typeWord = r.readU16();
  for (OdUInt16& w : f.reserved)
    w = r.readU16();
  return f;
}

void OdDgACS::store(const Fields& f)
{
  // The write order must mirror fields(): nine rotation doubles fill bytes 0 to 71, three origin
  // doubles 72 to 95, the type word 96 and 97, then the reserved words.
  std::vector<OdUInt8> bytes(kFieldsSize, 0);
  OdByteWriter w(bytes.data(), bytes.size());
  std::size_t at = 0;
  for (double v : f.rotation)
  {
    w.doubleAt(at, v);
    at += 8;
  }
  for (double v : f.origin)
  {
    w.doubleAt(at, v);
    at += 8;
  }
  w.u16At(at, f.typeWord);
  at += 2;
  for (OdUInt16 v : f.reserved)
  {
    w.u16At(at, v);
    at += 2;
  }
  const OdResult r = rebuildOwnFields(kFieldsAt, bytes);
  if (r != eOk)
    throw OdError(r);
}

OdString OdDgACS::getName() const { return getStringLinkageText(kNameKey); }
OdString OdDgACS::getDescription() const { return getStringLinkageText(kDescriptionKey); }

OdGePoint3d OdDgACS::getOrigin() const
{
  const Fields f = fields();
  return OdGePoint3d(f.origin[0], f.origin[1], f.origin[2]);
}

// The kept matrix also returns entries outside the 3 by 3, which the record cannot hold.
OdGeMatrix3d OdDgACS::getRotation() const { return m_rotationKept ? m_rotation : matrixOf(fields()); }

OdUInt16 OdDgACS::getType() const { return static_cast<OdUInt16>(fields().typeWord & kTypeBits); }

void OdDgACS::setName(const OdString& name)
{
  assertWriteEnabled();
  setStringLinkageText(kNameKey, name);
}

void OdDgACS::setDescription(const OdString& description)
{
  assertWriteEnabled();
  setStringLinkageText(kDescriptionKey, description);
}

void OdDgACS::setOrigin(const OdGePoint3d& origin)
{
  assertWriteEnabled();
  Fields f = fields();
  f.origin[0] = origin.x;
  f.origin[1] = origin.y;
  f.origin[2] = origin.z;
  store(f);
}

void OdDgACS::setRotation(const OdGeMatrix3d& rotation)
{
  assertWriteEnabled();
  Fields f = fields();
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col)
      f.rotation[row * 3 + col] = rotation.entry[row][col];
  // Stored first, so that a throw leaves the previously kept matrix in place.
  store(f);
  m_rotation = rotation;
  m_rotationKept = true;
}

void OdDgACS::setType(OdUInt16 type)
{
  assertWriteEnabled();
  Fields f = fields();
  // Only the low three bits change: type 2 over a word of 0x000D gives 0x000A, and a type of 9 is
  // stored as 1.
  f.typeWord = static_cast<OdUInt16>((f.typeWord & ~kTypeBits) | (type & kTypeBits));
  store(f);
}

void OdDgACS::readRecord(const OdDgRecordKey& key, const OdUInt8* record, OdUInt32 size)
{
  OdDgElement::readRecord(key, record, size);
  m_rotationKept = false;
}

void OdDgACS::copyRecordFrom(const OdDgElement& other)
{
  OdDgElement::copyRecordFrom(other);
  const OdDgACS* acs = dynamic_cast<const OdDgACS*>(&other);
  // A source of another class makes the cast null, which drops the kept matrix.
  m_rotationKept = acs && acs->m_rotationKept;
  if (m_rotationKept)
    m_rotation = acs->m_rotation;
}

void OdDgACS::scaleProperties(double factor)
{
  OdDgElement::scaleProperties(factor);
  Fields f = fields();
  // Only the origin is a length; rotation and type word go back unscaled.
  for (double& v : f.origin)
    v *= factor;
  store(f);
}

OdResult OdDgACS::transformRecord(const OdGeMatrix3d&) { return eOk; }
