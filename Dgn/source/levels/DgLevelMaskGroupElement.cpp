// The reference attachment level-mask group over its record.
#include "elements/DgElement.h"
#include "elements/DgOwnedChild.h"

#include "database/DgDatabase.h"
#include "elements/DgGraphicsElementPE.h"
#include "extensions/DgExtendedTypeXAttribute.h"
#include "extensions/DgExtensionClasses.h"
#include "levels/DgLevelMaskGroup.h"
#include "linkages/DgLinkageKinds.h"
#include "linkages/DgValueLinkages.h"
#include "OdError.h"
#include "storage/DgElementIterator.h"
#include "levels/DgLevelClasses.h"
#include "levels/DgLevelMaskGroupElement.h"
#include "linestyles/DgTableRecordClasses.h"

namespace
{
// The handles of the group's first attach path; false when it has none.
bool firstPath(const OdDgElement& group, std::vector<OdUInt64>& path)
{
  OdDgReferenceAttachPathLinkagePtr l = OdDgReferenceAttachPathLinkage::cast(
      odDgLinkageAt(group, OdDgReferenceAttachmentLevelMaskGroup::kAttachPathLinkageId, 0).get());
  if (l.isNull())
    return false;
  path.clear();
  for (OdUInt32 i = 0; i < l->getCount(); ++i)
    path.push_back(l->getId(i));
  return true;
}

// The group's own fields: after the header and, for a record flagged
// complex, its component count.
OdDgReferenceAttachmentLevelMaskGroupImpl readGroup(const OdDgElement& group)
{
  OdDgReferenceAttachmentLevelMaskGroupImpl impl;
  const OdDgByteArray own = odDgElementOwnData(group);
  const std::size_t at = group.isComplex() ? 4 : 0;
  // A record too short for the value answers the value of a new group.
  if (own.size() >= at + 4)
    impl.readFields(own.data() + at, own.size() - at);
  return impl;
}
} // namespace

OdDgReferenceAttachmentLevelMaskGroup::OdDgReferenceAttachmentLevelMaskGroup()
{
  initNewRecord(107, 7, false);
  // A new group: level 0, header flag bits 10 and 14 set and 12 clear, and
  // the group value 1.
  m_disp.levelEntryId = 0;
  m_disp.flags = static_cast<OdUInt16>((m_disp.flags | 0x4400u) & ~0x1000u);
  m_disp.wordsToFollow = m_disp.attributeOffset = static_cast<OdUInt32>((CDGDispHeader::kHeaderSize + 4 - 4) / 2);
  m_header.flags = m_disp.flags;
  m_header.levelOrSubtype = 0;
  m_header.wordsToFollow = m_disp.wordsToFollow;
  m_header.attributeOffset = m_disp.attributeOffset;
  OdDgByteArray value;
  OdDgReferenceAttachmentLevelMaskGroupImpl().writeFields(value);
  m_record.assign(CDGDispHeader::kHeaderSize, 0);
  m_record.insert(m_record.end(), value.begin(), value.end());
  syncHeaderBytes();
}

void OdDgReferenceAttachmentLevelMaskGroup::readRecord(const OdDgRecordKey& key, const OdUInt8* record, OdUInt32 size)
{
  OdDgElement::readRecord(key, record, size);
  // A handle set since the group was read is still to be written.
  if (!m_handleSet)
    m_handle = 0;
}

OdUInt32 OdDgReferenceAttachmentLevelMaskGroup::getGroupValue() const
{
  return readGroup(*this).getGroupValue();
}

OdUInt64 OdDgReferenceAttachmentLevelMaskGroup::getReferenceAttachHandle() const
{
  if (m_handleSet)
    return m_handle;
  OdDgReferenceAttachmentLevelMaskGroupImpl impl;
  std::vector<OdUInt64> path;
  impl.readPath(firstPath(*this, path) ? &path : nullptr);
  return impl.getReferenceAttachHandle();
}

void OdDgReferenceAttachmentLevelMaskGroup::setReferenceAttachHandle(OdUInt64 handle)
{
  assertWriteEnabled();
  m_handle = handle;
  m_handleSet = true;
}

void OdDgReferenceAttachmentLevelMaskGroup::add(OdDgLevelMask* mask)
{
  odDgAddOwnedChild(*this, mask);
}

OdSmartPtr<OdDgElementIterator> OdDgReferenceAttachmentLevelMaskGroup::createIterator(bool atBeginning,
                                                                                       bool skipErased) const
{
  // The group's children are its masks: it walks them whatever the element
  // core counts as a complex kind.
  return odDgCreateElementIterator(&childIds(), atBeginning, skipErased);
}

OdDgElementPtr OdDgReferenceAttachmentLevelMaskGroup::clone() const
{
  OdDgElementPtr copy = odDgCopyOfElement(*this);
  OdDgReferenceAttachmentLevelMaskGroup* made = dynamic_cast<OdDgReferenceAttachmentLevelMaskGroup*>(copy.get());
  if (!made)
    throw OdError(eNotThatKindOfClass);
  // A handle set since the group was read is not in its record yet.
  made->m_handle = m_handle;
  made->m_handleSet = m_handleSet;
  if (!odDgFileOwnerCopy(*this, *made))
    return copy;
  odDgForEachOwnedChild(*this, [&](const OdDgElement& child) {
    if (const OdDgLevelMask* mask = OdDgLevelMask::cast(&child).get())
    {
      OdDgElementPtr maskCopy = odDgCopyOfElement(*mask);
      made->add(OdDgLevelMask::cast(maskCopy.get()).get());
    }
  });
  return copy;
}

void OdDgReferenceAttachmentLevelMaskGroup::prepareForSave()
{
  // The X-attribute is made before anything changes, so that a missing
  // class leaves the group as it was.
  OdSmartPtr<OdDgExtendedElementTypeXAttribute> type;
  if (!hasXAttribute(kExtendedTypeHandlerId))
    type = odDgNewExtendedTypeXAttribute(kExtendedTypeId);
  if (m_handleSet)
  {
    OdDgReferenceAttachmentLevelMaskGroupImpl impl;
    impl.setReferenceAttachHandle(m_handle);
    std::vector<OdUInt64> path, written;
    const bool hasPath = firstPath(*this, path);
    if (impl.pathToWrite(hasPath ? &path : nullptr, written))
    {
      OdSmartPtr<OdDgReferenceAttachPathLinkageImpl> l = OdDgReferenceAttachPathLinkageImpl::createObject();
      for (OdUInt64 h : written)
        l->addId(h);
      removeLinkages(kAttachPathLinkageId);
      if (odDgAppendLinkage(*this, *l) != eOk)
        throw OdError(eInvalidInput);
    }
  }
  if (!type.isNull())
    addXAttribute(kExtendedTypeHandlerId, 0, type->getData());
}
