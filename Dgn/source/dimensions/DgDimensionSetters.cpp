// The one-value settings of a dimension and its point values: flags,
// alternate symbology, mode byte, rotation, scale, text format, geometry
// and the points with their associations.
#include <cmath>

#include "dimensions/DgDimension.h"
#include "linkages/DgDependencyKinds.h"
#include "OdError.h"

namespace
{
constexpr OdUInt16 kDependencyLinkage = 0x56D0;
// The dependency that glues dimension points: application id and value.
constexpr OdUInt16 kDimensionAppId = 10000;
constexpr OdUInt16 kDimensionAppValue = 0;

typedef OdSmartPtr<OdDgDepLinkageAssocPointIImpl> AssocPointIPtr;

AssocPointIPtr indexedPoints(const OdDgLinkageBytes& raw)
{
  OdDgAttributeLinkagePtr l = OdDgAttributeLinkage::createFromRawData(raw.data(), raw.size());
  return OdDgDepLinkageAssocPointIImpl::cast(l.get());
}
} // namespace

// --- OdDgDimPoint -----------------------------------------------------------

void OdDgDimPoint::setFlagBits1to2(OdUInt32 value)
{
  m_flags = static_cast<OdUInt16>((m_flags & ~0x6u) | ((value & 3u) << 1));
}

OdUInt32 OdDgDimPoint::getJustification() const
{
  switch ((m_flags >> 6) & 3u)
  {
  case 1: return 1;
  case 2: return (m_flags & 0x4000u) ? 3 : 2;
  case 3: return 4;
  default: return 0;
  }
}

void OdDgDimPoint::setJustification(OdUInt32 code)
{
  OdUInt32 stored = 0;
  switch (code)
  {
  case 0: stored = 0; break;
  case 1: stored = 1; break;
  case 2:
  case 3: stored = 2; break;
  case 4: stored = 3; break;
  default: return;
  }
  OdUInt32 f = (m_flags & ~0xC0u) | (stored << 6);
  if (code == 2)
    f &= ~0x4000u;
  else if (code == 3)
    f |= 0x4000u;
  m_flags = static_cast<OdUInt16>(f);
}

OdString OdDgDimPoint::getText(int which) const
{
  if (which < 0 || which >= 6)
    return OdString();
  return m_texts[static_cast<std::size_t>(which)];
}

void OdDgDimPoint::setText(int which, const OdString& text)
{
  m_texts[static_cast<std::size_t>(which)] = text;
  m_flags = static_cast<OdUInt16>(m_flags | (0x100u << which));
}

// --- OdDgDimGeometrySettings ------------------------------------------------

double OdDgDimGeometrySettings::getDistance(int index) const
{
  if (index < 0 || index >= kCount)
    throw OdError(eInvalidIndex);
  return m_d[static_cast<std::size_t>(index)];
}

void OdDgDimGeometrySettings::setDistance(int index, double value)
{
  if (index < 0 || index >= kCount)
    throw OdError(eInvalidIndex);
  m_d[static_cast<std::size_t>(index)] = value;
}

// --- OdDgDimension ------------------------------------------------------------

template <class Change>
void OdDgDimension::changeRecord(Change change)
{
  assertWriteEnabled();
  EDimension r = dimensionRecord();
  change(r);
  if (setDimensionRecord(r) != eOk)
    throw OdError(eInvalidInput);
}

void OdDgDimension::setAltColor(OdUInt32 color)
{
  changeRecord([&](EDimension& r) { r.fixedPartForChange().color = color; });
}

void OdDgDimension::setAltLineStyle(OdUInt32 style)
{
  changeRecord([&](EDimension& r) { r.fixedPartForChange().lineStyle = style; });
}

void OdDgDimension::setAltLineWeight(OdUInt32 weight)
{
  changeRecord([&](EDimension& r) { r.fixedPartForChange().lineWeight = weight; });
}

OdResult OdDgDimension::setModeByte(OdUInt32 mode)
{
  if (mode > 7)
    return eInvalidInput;
  changeRecord([&](EDimension& r) { r.fixedPartForChange().auxByte = static_cast<OdUInt8>(mode); });
  return eOk;
}

void OdDgDimension::setRotation2d(const OdGeMatrix3d& rotation)
{
  changeRecord([&](EDimension& r) { r.setRotationMatrix(rotation); });
}

void OdDgDimension::setRotation3d(const OdGeQuaternion& rotation)
{
  changeRecord([&](EDimension& r) { r.setRotationQuaternion({{rotation.w, rotation.x, rotation.y, rotation.z}}); });
}

OdResult OdDgDimension::setScaleFactor(double scale)
{
  if (!(scale > 0.0) || !std::isfinite(scale))
    return eInvalidInput;
  changeRecord([&](EDimension& r) { r.setScaleFactor(scale); });
  return eOk;
}

void OdDgDimension::getDimTextFormat(OdDgDimTextFormatData& format) const
{
  const EDimension r = dimensionRecord();
  format.setFirstCode(r.fixedPart().accuracy & 0xFFu);
  format.setSecondCode((r.fixedPart().accuracy >> 8) & 0xFFu);
  format.setFlags(r.fixedPart().textFormatFlags);
}

void OdDgDimension::setDimTextFormat(const OdDgDimTextFormatData& format)
{
  changeRecord([&](EDimension& r) {
    EDimensionFixedPart& f = r.fixedPartForChange();
    f.accuracy = static_cast<OdUInt16>((format.getFirstCode() & 0xFFu) | ((format.getSecondCode() & 0xFFu) << 8));
    f.textFormatFlags = format.getFlags();
  });
}

void OdDgDimension::getDimGeometry(OdDgDimGeometrySettings& geometry) const
{
  const EDimension r = dimensionRecord();
  for (int i = 0; i < OdDgDimGeometrySettings::kCount; ++i)
    geometry.setDistance(i, r.fixedPart().geometryDistances[i]);
}

void OdDgDimension::setDimGeometry(const OdDgDimGeometrySettings& geometry)
{
  changeRecord([&](EDimension& r) {
    for (int i = 0; i < OdDgDimGeometrySettings::kCount; ++i)
      r.fixedPartForChange().geometryDistances[i] = geometry.getDistance(i);
  });
}

std::map<OdUInt32, OdDgAssocPointRootPtr> OdDgDimension::pointAssociations() const
{
  std::map<OdUInt32, OdDgAssocPointRootPtr> out;
  for (const OdDgLinkageBytes* raw : linkages().linkages(kDependencyLinkage))
  {
    AssocPointIPtr l = raw ? indexedPoints(*raw) : AssocPointIPtr();
    if (l.isNull())
      continue;
    // A later item for a point replaces an earlier one.
    for (OdUInt32 i = 0; i < l->getCount(); ++i)
    {
      const OdDgDepAssocPointI item = l->getAt(i);
      if (!item.association.isNull())
        out[item.pointIndex] = item.association;
    }
  }
  return out;
}

void OdDgDimension::writePointAssociations(const std::map<OdUInt32, OdDgAssocPointRootPtr>& associations)
{
  // The new linkage is built first: an association that cannot be stored
  // leaves the linkages as they were.
  OdDgLinkageBytes fresh;
  if (!associations.empty())
  {
    AssocPointIPtr l = OdDgDepLinkageAssocPointIImpl::createObject();
    l->setApplicationId(kDimensionAppId);
    l->setApplicationValue(kDimensionAppValue);
    for (const auto& entry : associations)
    {
      OdDgDepAssocPointI item;
      item.association = entry.second;
      item.pointIndex = entry.first;
      l->append(item);
    }
    l->getData(fresh);
  }
  assertWriteEnabled();
  const std::vector<const OdDgLinkageBytes*> stored = linkages().linkages(kDependencyLinkage);
  for (std::size_t n = stored.size(); n-- > 0;)
    if (stored[n] && !indexedPoints(*stored[n]).isNull())
    {
      m_linkages.removeAt(kDependencyLinkage, n);
      m_linkagesChanged = true;
    }
  forgetLinkageCaches(kDependencyLinkage);
  if (!fresh.empty())
    addRawLinkage(kDependencyLinkage, fresh.data(), fresh.size());
  setModified(true);
}

OdDgDimPoint OdDgDimension::getPoint(OdUInt32 index) const
{
  if (index >= m_record->points().size())
    throw OdError(eInvalidIndex);
  const CDGDimensionPoint& p = *m_record->points()[index];
  OdDgDimPoint out;
  out.setPoint(p.location());
  out.setOffset(p.offset());
  out.setOffsetAcross(p.secondOffset());
  out.setFlags(static_cast<OdUInt16>(p.flags() & ~0x3F00u));
  typedef void (OdDgDimPoint::*TextSetter)(const OdString&);
  static const TextSetter kSetters[6] = {&OdDgDimPoint::setText0, &OdDgDimPoint::setText1, &OdDgDimPoint::setText2,
                                         &OdDgDimPoint::setText3, &OdDgDimPoint::setText4, &OdDgDimPoint::setText5};
  for (int t = 0; t < 6; ++t)
    if (p.hasText(t))
      (out.*kSetters[t])(p.text(t));
  const std::map<OdUInt32, OdDgAssocPointRootPtr> associations = pointAssociations();
  const auto it = associations.find(index);
  if (it != associations.end())
    out.setDimAssociation(it->second);
  return out;
}

namespace
{
void fillStoredPoint(CDGDimensionPoint& p, const OdDgDimPoint& point)
{
  p.setLocation(point.getPoint());
  p.setOffset(point.getOffset());
  p.setSecondOffset(point.getOffsetAcross());
  p.clearTexts();
  p.setFlags(static_cast<OdUInt16>(point.getFlags() & ~0x3F00u));
  for (int t = 0; t < 6; ++t)
    if (point.hasText(t))
      p.setText(t, point.getText(t));
}
} // namespace

void OdDgDimension::setPoint(OdUInt32 index, const OdDgDimPoint& point)
{
  if (index >= m_record->points().size())
    throw OdError(eInvalidIndex);
  changeRecord([&](EDimension& r) { fillStoredPoint(r.point(index), point); });
  std::map<OdUInt32, OdDgAssocPointRootPtr> associations = pointAssociations();
  const bool had = associations.count(index) != 0;
  if (point.getDimAssociation().isNull())
  {
    if (!had)
      return;
    associations.erase(index);
  }
  else
    associations[index] = point.getDimAssociation();
  writePointAssociations(associations);
}

void OdDgDimension::appendPoint(const OdDgDimPoint& point)
{
  const OdUInt32 index = static_cast<OdUInt32>(m_record->points().size());
  changeRecord([&](EDimension& r) {
    CDGDimensionPoint p;
    fillStoredPoint(p, point);
    if (r.appendPoint(p) != eOk)
      throw OdError(eInvalidInput);
  });
  if (!point.getDimAssociation().isNull())
  {
    std::map<OdUInt32, OdDgAssocPointRootPtr> associations = pointAssociations();
    associations[index] = point.getDimAssociation();
    writePointAssociations(associations);
  }
}
