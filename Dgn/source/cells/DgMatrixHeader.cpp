#include "cells/DgMatrixHeader.h"

#include <algorithm>

#include "elements/DgElement.h"
#include "storage/DgFiler.h"
#include "elements/DgMatrixDoubleData.h"
#include "elements/DgModelMove.h"
#include "OdError.h"
#include "OdFlatMemStream.h"
#include "OdMemoryStream.h"
#include "geometry/DgComplexElements.h"
#include "geometry/DgMatrixElements.h"
#include "elements/DgOwnRecordElements.h"
#include "text/DgTextElements.h"
#include "levels/DgColorBookElement.h"
#include "dimensions/DgDimension.h"
#include "linestyles/DgTableRecordClasses.h"

void EMatrixHeader::readFields(OdDgFiler& filer)
{
  m_word = static_cast<OdUInt16>(filer.readInt16());
  filer.readBytes(m_block, sizeof m_block);
  for (OdUInt32& v : m_value)
    v = static_cast<OdUInt32>(filer.readInt32());
}

void EMatrixHeader::writeFields(OdDgFiler& filer) const
{
  filer.writeInt16(static_cast<OdInt16>(m_word));
  filer.writeBytes(m_block, sizeof m_block);
  for (OdUInt32 v : m_value)
    filer.writeInt32(static_cast<OdInt32>(v));
}

namespace
{
void setNonZero(OdUInt32& field, OdUInt32 v)
{
  if (v == 0)
    throw OdError(eInvalidInput);
  field = v;
}

// Where the type-101 fields start: after the element header (and display
// block, should a header carry one) and the component count.
std::size_t fieldsAt(const OdDgElement& e)
{
  return e.header().headSize() +
         (e.isComplex() ? 4 : 0);
}
} // namespace

void EMatrixHeader::setValue1(OdUInt32 v) { setNonZero(m_value[0], v); }
void EMatrixHeader::setValue2(OdUInt32 v) { setNonZero(m_value[1], v); }
void EMatrixHeader::setValue3(OdUInt32 v) { setNonZero(m_value[2], v); }

bool EMatrixHeader::fromElement(const OdDgElement& header, EMatrixHeader& out)
{
  const OdDgByteArray& record = header.recordBytes();
  const std::size_t at = fieldsAt(header);
  if (header.getElementType() != 101 || record.size() < at || record.size() - at < kFieldsSize)
    return false;
  try
  {
    OdStreamBufPtr s = OdFlatMemStream::create(record.data() + at, kFieldsSize);
    OdDgFileFilerPtr filer = OdDgFileFiler::createObject(s.get(), nullptr);
    EMatrixHeader read;
    read.readFields(*filer);
    out = read;
    return true;
  }
  catch (const OdError&)
  {
    return false;
  }
}

std::vector<OdUInt8> EMatrixHeader::toBytes() const
{
  OdMemoryStreamPtr s = OdMemoryStream::create();
  OdDgFileFilerPtr filer = OdDgFileFiler::createObject(s.get(), nullptr);
  writeFields(*filer);
  std::vector<OdUInt8> bytes(static_cast<std::size_t>(s->tell()));
  s->seek(0, OdDb::kSeekFromStart);
  if (!bytes.empty())
    s->getBytes(bytes.data(), bytes.size());
  return bytes;
}

namespace
{
// Each live child that opens, from the first. The header's list is copied
// first: a child's change must not disturb the walk.
// A child that refuses the change (not open for write) is passed over.
template <class F>
void forEachChild(OdDgElement& header, F f)
{
  const std::vector<OdDgElementId> ids = header.childIds();
  for (const OdDgElementId& id : ids)
  {
    if (id.isNull() || id.isErased())
      continue;
    try
    {
      OdDgElementPtr child = id.openObject();
      if (!child.isNull())
        f(*child);
    }
    catch (const OdError&)
    {
    }
  }
}
} // namespace

OdResult odDgMatrixHeaderApplyUnitScale(OdDgMatrixHeader& header, double factor)
{
  EMatrixHeader fields;
  if (EMatrixHeader::fromElement(header, fields) && fields.carriesChildren())
    forEachChild(header, [factor](OdDgElement& child) {
      // Integer tables hold indices, not lengths: only double tables scale.
      if (auto* d = dynamic_cast<OdDgMatrixDoubleData*>(&child))
        d->applyUnitScale(factor);
    });
  return header.applyUnitScale(factor);
}

void OdDgMatrixHeader::moveToModel(const OdDgElementId& modelId)
{
  odDgMoveToModelAdapting(*this, modelId, [this](double factor) { return odDgMatrixHeaderApplyUnitScale(*this, factor); });
}

OdResult OdDgMatrixHeader::transformRecord(const OdGeMatrix3d& xform)
{
  EMatrixHeader fields;
  if (!EMatrixHeader::fromElement(*this, fields) || !fields.carriesChildren())
    return eOk;
  forEachChild(*this, [&xform](OdDgElement& child) {
    // Every child takes the element transformation (a double table moves
    // its points through its own record); a child that cannot move stays
    // as it is without failing the header.
    child.subTransformBy(xform);
  });
  return eOk;
}

// ---------------------------------------------------------------------------
// Complex strings take their drawing traits from their members when all
// members draw alike, so a chain looks like the pieces it was built from.

OdUInt32 OdDgComplexString::subSetAttributes(OdGiSubEntityTraits* traits) const
{
  OdUInt32 flags = 0;
  bool taken = false;
  if (isSymbologyUniform())
  {
    for (const OdDgElementPtr& member : getMembers())
    {
      if (member.isNull())
        continue;
      if (member->isKindOf(OdDgGraphicsElement::desc()))
      {
        flags = member->setAttributes(traits);
        taken = true;
        break;
      }
    }
  }
  if (!taken)
    flags = OdDgGraphicsElement::subSetAttributes(traits);
  if (getPropertyBit7())
    flags |= 0x10;
  return flags;
}
