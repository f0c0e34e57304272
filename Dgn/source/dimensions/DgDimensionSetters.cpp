// The one-value settings of a dimension and its point values: flags,
// alternate symbology, mode byte, rotation, scale, text format, geometry
// and the points with their associations.
#include <cmath>
#include <cstdio>

#include "database/DgDatabase.h"
#include "dimensions/DgDimension.h"
#include "linkages/DgDependencyKinds.h"
#include "OdError.h"

namespace
{
constexpr OdUInt16 kDependencyLinkage = 0x56D0;
// The dependency that glues dimension points: application id and value.
constexpr OdUInt16 kDimensionAppId = 10000;
constexpr OdUInt16 kDimensionAppValue = 1;

typedef OdSmartPtr<OdDgDepLinkageAssocPointIImpl> AssocPointIPtr;

AssocPointIPtr indexedPoints(const OdDgLinkageBytes& raw)
{
  OdDgAttributeLinkagePtr l = OdDgAttributeLinkage::createFromRawData(raw.data(), raw.size());
  return OdDgDepLinkageAssocPointIImpl::cast(l.get());
}
} // namespace

// --- OdDgDimension ------------------------------------------------------------

void OdDgDimension::changeRecordQuietly(const std::function<void(EDimension&)>& change)
{
  assertWriteEnabled();
  EDimension r = dimensionRecord();
  change(r);
  if (setDimensionRecord(r) != eOk)
    throw OdError(eInvalidInput);
}

void OdDgDimension::changeRecord(const std::function<void(EDimension&)>& change)
{
  changeRecordQuietly(change);
  recordChanged();
}

void OdDgDimension::setAltColor(OdUInt32 color)
{
  changeRecord([&](EDimension& r) { r.setColor(color); });
}

void OdDgDimension::setAltLineStyle(OdUInt32 style)
{
  changeRecord([&](EDimension& r) { r.setLineStyle(style); });
}

void OdDgDimension::setAltLineWeight(OdUInt32 weight)
{
  // The record's own setter holds the weight range (-2 by layer, -1 by cell, 0..31); a refused weight leaves the
  // record and its modified mark as they were.
  changeRecord([&](EDimension& r) {
    if (r.setLineWeight(static_cast<OdInt32>(weight)) != eOk)
      throw OdError(eInvalidInput);
  });
}

OdResult OdDgDimension::setModeByte(OdUInt32 mode)
{
  if (mode > 7)
    return eInvalidInput;
  changeRecord([&](EDimension& r) { r.setAuxByte(mode); });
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
  {
    // A refused scale keeps the old one, but the dimension still hears of
    // the attempt as of any setting.
    assertWriteEnabled();
    recordChanged();
    return eInvalidInput;
  }
  changeRecord([&](EDimension& r) { r.setScaleFactor(scale); });
  return eOk;
}

void OdDgDimension::getDimTextFormat(OdDgDimTextFormatData& format) const
{
  const EDimension r = dimensionRecord();
  format.setPrimaryAccuracy(r.getPrimaryAccuracy());
  format.setSecondaryAccuracy(r.getSecondaryAccuracy());
  format.setFlags(r.getTextFormatFlags());
}

bool odDgDimIsAccuracyCode(OdUInt32 code) { return EDimension::isValidAccuracy(code); }

void OdDgDimension::setDimTextFormat(const OdDgDimTextFormatData& format)
{
  // An accuracy the formatting does not know keeps the stored one; the
  // other accuracy and the flags still go in.
  changeRecord([&](EDimension& r) {
    r.setPrimaryAccuracy(format.getPrimaryAccuracy());
    r.setSecondaryAccuracy(format.getSecondaryAccuracy());
    r.setTextFormatFlags(format.getFlags());
  });
}

void OdDgDimension::getDimGeometry(OdDgDimGeometrySettings& geometry) const
{
  const EDimension r = dimensionRecord();
  for (int i = 0; i < OdDgDimGeometrySettings::kCount; ++i)
    geometry.setDistance(i, r.getGeometryDistance(i + 1));
  geometry.setUseMinLeader(r.getNumberedInfoFlag(EDimension::kUseMinLeaderFlag, true));
}

void OdDgDimension::setDimGeometry(const OdDgDimGeometrySettings& geometry)
{
  changeRecord([&](EDimension& r) {
    for (int i = 0; i < OdDgDimGeometrySettings::kCount; ++i)
      r.setGeometryDistance(i + 1, geometry.getDistance(i));
    r.setNumberedInfoFlag(EDimension::kUseMinLeaderFlag, geometry.getUseMinLeader(), true);
  });
}

std::map<OdUInt32, OdDgAssocPointRootPtr> OdDgDimension::pointAssociations(bool report) const
{
  std::map<OdUInt32, OdDgAssocPointRootPtr> out;
  const std::size_t points = m_record->points().size();
  std::size_t negative = 0;
  for (const OdDgLinkageBytes* raw : linkages().linkages(kDependencyLinkage))
  {
    AssocPointIPtr l = raw ? indexedPoints(*raw) : AssocPointIPtr();
    if (l.isNull())
      continue;
    // A later item for a point replaces an earlier one. An item for no
    // point is left out, so that the next write of the associations drops
    // it instead of carrying it on.
    for (OdUInt32 i = 0; i < l->getCount(); ++i)
    {
      const OdDgDepAssocPointI item = l->getItemAt(i);
      if (static_cast<OdInt32>(item.pointIndex) < 0)
        ++negative;
      else if (item.pointIndex < points && !item.association.isNull())
        out[item.pointIndex] = item.association;
    }
  }
  if (report && negative && database())
  {
    char text[128];
    std::snprintf(text, sizeof text, "Dimension <%llX>: %u association(s) with a negative point index skipped",
                  static_cast<unsigned long long>(elementId().getHandle()), static_cast<unsigned>(negative));
    database()->warning(OdString(text));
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
    l->setAppId(kDimensionAppId);
    l->setAppValue(kDimensionAppValue);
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
  onLinkageChanged(kDependencyLinkage, false);
  if (!fresh.empty())
    addRawLinkage(kDependencyLinkage, fresh.data(), fresh.size());
  setModified(true);
}

OdDgDimPoint OdDgDimension::getPoint(OdUInt32 index) const
{
  std::shared_ptr<CDGDimensionPoint> shared;
  const OdResult res = m_record->getPoint(index, shared);
  if (res != eOk)
    throw OdError(res);
  const CDGDimensionPoint& p = *shared;
  OdDgDimPoint out;
  out.setPoint(p.getPoint());
  out.setOffset(p.getDimLineOffset());
  out.setTextOffset(p.getSecondOffset());
  for (int t = 0; t < CDGDimensionPoint::kTextCount; ++t)
    if (p.hasText(t))
      out.setText(t, p.text(t));
  // The stored word decides presence, also of a text that is empty; bit 15
  // is the record's alone.
  out.setFlags(static_cast<OdUInt16>(p.flags() & 0x7FFFu));
  const std::map<OdUInt32, OdDgAssocPointRootPtr> associations = pointAssociations();
  const auto it = associations.find(index);
  if (it != associations.end())
    out.setDimAssoc(it->second);
  return out;
}

namespace
{
constexpr OdUInt32 kPointPlainBits = 0x3Fu;     // bits 0-5
constexpr OdUInt32 kPointJustification = 0xC0u; // bits 6-7
constexpr OdUInt32 kPointPresence = 0x3F00u;    // bits 8-13
constexpr OdUInt32 kPointBit14 = 0x4000u;

// A value written over a stored point: its bits 0-5, its justification
// (bits 6-7 and 14) unless it has none (0 keeps the stored one), its
// presence bits; its texts where they are not empty (an empty one keeps
// the stored text). Bit 15 stays the stored point's.
void fillStoredPoint(CDGDimensionPoint& p, const OdDgDimPoint& point)
{
  p.setPoint(point.getPoint());
  p.setDimLineOffset(point.getOffset());
  p.setSecondOffset(point.getTextOffset());
  for (int t = 0; t < OdDgDimPoint::kTextCount; ++t)
    if (!point.getText(t).isEmpty())
      p.setText(t, point.getText(t));
  const OdUInt32 value = point.getFlags();
  OdUInt32 f = (p.flags() & ~(kPointPlainBits | kPointPresence)) | (value & kPointPlainBits) |
               (value & kPointPresence);
  // Bit 14 tells justification 3 from 2, so it goes with bits 6-7: a
  // value without a justification of its own keeps the stored one whole.
  if (point.getJustification() != 0)
    f = (f & ~(kPointJustification | kPointBit14)) | (value & (kPointJustification | kPointBit14));
  p.setFlags(static_cast<OdUInt16>(f));
}
} // namespace

void OdDgDimension::setPoint(OdUInt32 index, const OdDgDimPoint& point)
{
  assertWriteEnabled();
  if (index >= m_record->points().size())
    throw OdError(eInvalidIndex);
  changeRecordQuietly([&](EDimension& r) { fillStoredPoint(r.point(index), point); });
  std::map<OdUInt32, OdDgAssocPointRootPtr> associations = pointAssociations();
  const auto held = associations.find(index);
  const OdDgAssocPointRootPtr before = held == associations.end() ? OdDgAssocPointRootPtr() : held->second;
  if (before.get() != point.getDimAssoc().get())
  {
    // The reactors follow: off the elements only the old association
    // named, onto those of the new one.
    if (!before.isNull())
      detachReactorsForAssociation(*before, index);
    if (point.getDimAssoc().isNull())
      associations.erase(index);
    else
      associations[index] = point.getDimAssoc();
    writePointAssociations(associations);
    if (!point.getDimAssoc().isNull())
      attachReactorsForAssociation(*point.getDimAssoc());
  }
  recordChanged();
}

void OdDgDimension::appendPoint(const OdDgDimPoint& point)
{
  assertWriteEnabled();
  // At 255 points the record takes no more, and nothing changes.
  if (m_record->points().size() >= 255)
    return;
  changeRecordQuietly([&](EDimension& r) {
    if (r.appendPoint(CDGDimensionPoint()) != eOk)
      throw OdError(eInvalidInput);
  });
  setPoint(static_cast<OdUInt32>(m_record->points().size() - 1), point);
}
