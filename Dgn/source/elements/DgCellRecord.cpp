#include "DgCellRecord.h"

#include <vector>

#include "DgExtensionClasses.h"
#include "DgExtensionRegistries.h"
#include "DgRecordFields.h"
#include "OdByteReader.h"

using namespace OdDgRecordFields;

namespace
{
constexpr OdUInt16 kStringLinkage = 0x56D2;
constexpr OdUInt32 kNameStringId = 1;
} // namespace

bool OdDgCellRecord::read(const OdDgElement& element)
{
  if (element.getElementType() != 2)
    return false;
  const bool threeD = element.is3d();
  const std::size_t need = threeD ? k3dSize : k2dSize;
  const std::size_t end = fieldsEnd(element);
  if (end < kFieldsAt || end - kFieldsAt < need)
    return false;
  OdByteReader r(element.recordBytes().data() + kFieldsAt, need);
  OdDgCellRecord f(threeD);
  f.m_count = r.readU32();
  f.m_word1 = r.readU16();
  f.m_word2 = r.readU16();
  f.m_low = readPoint(r, threeD);
  f.m_high = readPoint(r, threeD);
  const unsigned n = threeD ? 3 : 2;
  for (unsigned row = 0; row < n; ++row)
    for (unsigned col = 0; col < n; ++col)
      f.m_transform(row, col) = r.readDouble();
  f.m_origin = readPoint(r, threeD);
  *this = f;
  return true;
}

std::vector<OdUInt8> OdDgCellRecord::toBytes() const
{
  std::vector<OdUInt8> out;
  putU32(out, m_count);
  putU16(out, m_word1);
  putU16(out, m_word2);
  putPoint(out, m_low, m_threeD);
  putPoint(out, m_high, m_threeD);
  const unsigned n = m_threeD ? 3 : 2;
  for (unsigned row = 0; row < n; ++row)
    for (unsigned col = 0; col < n; ++col)
      putDouble(out, m_transform(row, col));
  putPoint(out, m_origin, m_threeD);
  return out;
}

OdResult OdDgCellRecord::write(OdDgElement& element) const
{
  if (element.getElementType() != 2 || element.is3d() != m_threeD)
    return eInvalidInput;
  const std::vector<OdUInt8> bytes = toBytes();
  const std::size_t end = fieldsEnd(element);
  if (end < kFieldsAt || end - kFieldsAt < bytes.size())
    return eInvalidInput;
  element.assertWriteEnabled();
  // The component count belongs to the element's children: the stored one
  // stays.
  if (!element.patchRecord(kFieldsAt + 4, bytes.data() + 4, bytes.size() - 4))
    return eInvalidInput;
  element.setModified(true);
  return eOk;
}

bool OdDgCellRecord::isPlainCell(const OdDgElement& element)
{
  OdRxClass* cls = element.isA();
  return cls && (cls == OdDgCellHeader2d::desc() || cls == OdDgCellHeader3d::desc());
}

void OdDgCellRecord::setOrigin(const OdGePoint3d& origin)
{
  m_origin = origin;
  if (!m_threeD)
    m_origin.z = 0.0;
}

OdResult OdDgCellRecord::setRangeLow(const OdGePoint3d& p)
{
  m_low = p;
  if (!m_threeD)
    m_low.z = 0.0;
  return eOk;
}

OdResult OdDgCellRecord::setRangeHigh(const OdGePoint3d& p)
{
  m_high = p;
  if (!m_threeD)
    m_high.z = 0.0;
  return eOk;
}

OdGeMatrix2d OdDgCellRecord::getTransformation2d() const
{
  OdGeMatrix2d m;
  for (unsigned row = 0; row < 2; ++row)
    for (unsigned col = 0; col < 2; ++col)
      m(row, col) = m_transform(row, col);
  return m;
}

void OdDgCellRecord::applyUnitScale(double factor)
{
  for (OdGePoint3d* p : {&m_origin, &m_low, &m_high})
  {
    p->x *= factor;
    p->y *= factor;
    p->z *= factor;
  }
}

OdString OdDgCellRecord::getName(const OdDgElement& element)
{
  for (const OdDgLinkageBytes* raw : element.linkages().linkages(kStringLinkage))
  {
    OdDgAttributeLinkagePtr l = odDgCreateLinkage(raw->data(), raw->size());
    OdDgStringLinkagePtr s = OdDgStringLinkage::cast(l.get());
    if (s && s->getStringId() == kNameStringId)
      return s->getString();
  }
  return OdString();
}

OdResult OdDgCellRecord::setName(OdDgElement& element, const OdString& name)
{
  element.assertWriteEnabled();
  // Built aside first: the other string linkages go back as they were, the
  // name's goes last.
  std::vector<OdDgLinkageBytes> others;
  for (const OdDgLinkageBytes* raw : element.linkages().linkages(kStringLinkage))
  {
    OdDgAttributeLinkagePtr l = odDgCreateLinkage(raw->data(), raw->size());
    OdDgStringLinkagePtr s = OdDgStringLinkage::cast(l.get());
    if (!s || s->getStringId() != kNameStringId)
      others.push_back(OdDgLinkageBytes(raw->begin() + 4, raw->end()));
  }
  OdSmartPtr<OdDgStringLinkage> named = OdRxObjectImpl<OdDgStringLinkage>::createObject();
  named->setStringId(kNameStringId);
  named->setString(name);
  OdDgLinkageBytes data;
  named->getData(data);
  if (data.size() > 0xFFFFu * 2u)
    return eInvalidInput;
  element.removeLinkages(kStringLinkage);
  for (const OdDgLinkageBytes& d : others)
    element.addRawLinkage(kStringLinkage, d.data(), d.size());
  return element.addRawLinkage(kStringLinkage, data.data(), data.size());
}
