#include "hosting/DgHostAccessPE.h"

#include "levels/DgLevelRecord.h"
#include "OdByteReader.h"
#include "OdByteWriter.h"
#include "OdError.h"
#include "levels/DgLevelClasses.h"
#include "elements/DgOwnRecordElements.h"
#include "text/DgTextElements.h"
#include "levels/DgColorBookElement.h"
#include "dimensions/DgDimension.h"
#include "linestyles/DgTableRecordClasses.h"
#include "elements/DgRecordOnlyElements.h"
#include "cells/DgSharedCellElements.h"
#include "references/DgReferenceAttachment.h"

namespace
{
template <class T>
const OdDgElement* expect(const OdRxObject* object)
{
  if (!object)
    return nullptr;
  auto* element = dynamic_cast<const OdDgElement*>(object);
  if (!element || !element->isKindOf(T::desc()))
    throw OdError(eNotThatKindOfClass);
  return element;
}

// Where the flags word of a level lies in its record: after the element
// header, the entry id, two kept words.
constexpr std::size_t kLevelFlagsAt = OdDgRecord::kHeaderSize + 10;

void setLevelFlag(OdRxObject* object, OdUInt16 mask, bool on)
{
  auto* level = const_cast<OdDgElement*>(expect<OdDgLevelTableRecord>(object));
  if (!level)
    return;
  OdDgByteArray record = level->recordBytes();
  if (record.size() < kLevelFlagsAt + 2 || level->header().attributeStart() < kLevelFlagsAt + 2)
    throw OdError(eEndOfFile);
  const OdUInt16 flags = OdByteReader(record.data(), record.size()).u16At(kLevelFlagsAt);
  const OdUInt16 changed = static_cast<OdUInt16>(on ? (flags | mask) : (flags & ~mask));
  if (changed == flags)
    return;
  if (OdDgDatabase* db = level->elementId().database())
    db->recordChange(level->elementId());
  OdByteWriter(record.data(), record.size()).u16At(kLevelFlagsAt, changed);
  // Reading the record again resets what the element keeps beside it.
  const OdDgByteArray xattr = level->xAttributeSet();
  const std::vector<OdDgElementId> children = level->childIds();
  OdDgRecordKey key;
  key.read(record.data(), record.size(), level->getElementSubType());
  level->readRecord(key, record.data(), static_cast<OdUInt32>(record.size()));
  level->setXAttributeSet(xattr);
  if (level->childIds().empty())
    for (const OdDgElementId& child : children)
      level->appendChildId(child);
}
} // namespace

OdString OdDgBaseLayerPEImpl::getLayerName(const OdRxObject* layer) const
{
  return odDgTableRecordName(expect<OdDgLevelTableRecord>(layer));
}

bool OdDgBaseLayerPEImpl::isLayerOff(const OdRxObject* layer) const
{
  const OdDgElement* level = expect<OdDgLevelTableRecord>(layer);
  return level ? !odDgReadLevel(*level).getIsDisplayed() : false;
}

bool OdDgBaseLayerPEImpl::getLayerFlagBit14(const OdRxObject* layer) const
{
  const OdDgElement* level = expect<OdDgLevelTableRecord>(layer);
  return level ? odDgReadLevel(*level).getFlag(CDGLevel::kFrozen) : false;
}

void OdDgBaseLayerPEImpl::setLayerOff(OdRxObject* layer, bool off) const
{
  setLevelFlag(layer, CDGLevel::kDisplayed, !off);
}

void OdDgBaseLayerPEImpl::setLayerFlagBit14(OdRxObject* layer, bool on) const
{
  setLevelFlag(layer, CDGLevel::kFrozen, on);
}

bool OdDgBaseLayerPEImpl::getLayerLinetype(const OdRxObject* layer, OdDgBaseLinetype& linetype) const
{
  if (expect<OdDgLevelTableRecord>(layer))
  {
    linetype.patternLength = 0.0;
    linetype.flags &= ~(OdDgBaseLinetype::kByLayer | OdDgBaseLinetype::kByBlock);
    linetype.dashes.clear();
  }
  return false;
}

bool OdDgBaseBlockPEImpl::isBlockDatabaseResident(const OdRxObject* block) const
{
  auto* element = dynamic_cast<const OdDgElement*>(block);
  if (!element)
    return true;
  return element->elementId().database() && element->elementId().getHandle() != 0;
}

OdString OdDgBaseBlockPEImpl::getBlockName(const OdRxObject* block) const
{
  auto* model = dynamic_cast<const OdDgModel*>(block);
  return model ? model->getName() : OdString();
}

OdDgElementId OdDgBaseBlockRefPEImpl::getBlockId(const OdRxObject*) const
{
  return OdDgElementId();
}

OdGeMatrix3d OdDgBaseBlockRefPEImpl::getBlockTransform(const OdRxObject*) const
{
  return OdGeMatrix3d();
}

bool OdDgBaseBlockRefPEImpl::isBlockReference(const OdRxObject* reference) const
{
  auto* element = dynamic_cast<const OdDgElement*>(reference);
  return element && (element->isKindOf(OdDgSharedCellReference::desc()) ||
                     element->isKindOf(OdDgReferenceAttachmentHeader::desc()));
}

bool OdDgBaseBlockRefPEImpl::isReferenceKind(const OdRxObject* reference) const
{
  auto* element = dynamic_cast<const OdDgElement*>(reference);
  return element && (element->isKindOf(OdDgSharedCellReference::desc()) ||
                     element->isKindOf(OdDgDimension::desc()) ||
                     element->isKindOf(OdDgReferenceAttachmentHeader::desc()));
}

OdString OdDgBaseMaterialPEImpl::getMaterialName(const OdRxObject* material) const
{
  auto* element = dynamic_cast<const OdDgElement*>(material);
  if (!element || !element->isKindOf(OdDgMaterialTableRecord::desc()))
    return OdString();
  return odDgTableRecordName(element);
}

bool OdDgBaseMaterialPEImpl::isDefaultMaterial(const OdRxObject* material) const
{
  auto* element = dynamic_cast<const OdDgElement*>(material);
  return element && element->isKindOf(OdDgWhiteMaterial::desc());
}

OdDbBaseLayerPE* odDgLayerPE()
{
  static OdDgBaseLayerPEImpl instance;
  return &instance;
}

OdDbBaseBlockPE* odDgBlockPE()
{
  static OdDgBaseBlockPEImpl instance;
  return &instance;
}

OdDbBaseBlockRefPE* odDgBlockRefPE()
{
  static OdDgBaseBlockRefPEImpl instance;
  return &instance;
}

OdDbBaseMaterialPE* odDgMaterialPE()
{
  static OdDgBaseMaterialPEImpl instance;
  return &instance;
}
