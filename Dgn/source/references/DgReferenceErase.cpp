#include "references/DgReferenceErase.h"

#include <algorithm>

#include "OdError.h"
#include "OdGiPathNode.h"
#include "OdGsDevice.h"
#include "OdSelectionSet.h"
#include "database/DgDatabase.h"
#include "elements/DgGsPath.h"
#include "elements/DgRecordOnlyElements.h"
#include "elements/DgSelectionSet.h"
#include "levels/DgLevelClasses.h"
#include "levels/DgLevelMaskGroupElement.h"
#include "linkages/DgLinkageKinds.h"
#include "linkages/DgValueLinkages.h"
#include "models/DgViewClasses.h"
#include "models/DgViewTables.h"
#include "references/DgReferenceRecord.h"

namespace
{
// Whether `child` of a view of the host model exists only for `attachment`.
// The tests go in this order; an element of the wrong class where one is
// required raises eNotThatKindOfClass.
bool keptForAttachment(const OdDgElement& child, const OdDgElement& attachment)
{
  const OdDgElementId self = attachment.elementId();
  if (const OdDgLevelMask* mask = dynamic_cast<const OdDgLevelMask*>(&child))
    return mask->getReferenceAttachId() == self;
  if (self.isNull())
    return false;
  const OdUInt64 handle = self.getHandle();
  if (const auto* group = dynamic_cast<const OdDgReferenceAttachmentLevelMaskGroup*>(&child))
    return group->getReferenceAttachHandle() == handle;
  if (dynamic_cast<const OdDgComplexProxyElement*>(&child) &&
      child.hasLinkage(OdDgReferenceAttachmentLevelMaskGroup::kAttachPathLinkageId))
  {
    OdDgReferenceAttachPathLinkagePtr path = OdDgReferenceAttachPathLinkage::cast(
        odDgLinkageAt(child, OdDgReferenceAttachmentLevelMaskGroup::kAttachPathLinkageId, 0).get());
    if (path.isNull())
      throw OdError(eNotThatKindOfClass);
    return path->getCount() != 0 && path->getId(path->getCount() - 1) == handle;
  }
  return false;
}

// The live children of the views of the attachment's host model that exist
// only for it.
std::vector<OdDgElementPtr> dependantsInViews(const OdDgElement& attachment, OdDgDatabase* db)
{
  std::vector<OdDgElementPtr> found;
  const OdDgElementId hostModel = attachment.getRootModelId();
  for (const OdDgElementId& groupId : odDgViewGroupIds(db))
  {
    if (groupId.isErased())
      continue;
    OdDgElementPtr groupElement = groupId.openObject();
    const OdDgViewGroup* group = dynamic_cast<const OdDgViewGroup*>(groupElement.get());
    if (!group)
      throw OdError(eNotThatKindOfClass);
    for (const OdDgElementId& viewId : std::vector<OdDgElementId>(group->childIds()))
    {
      if (viewId.isNull() || viewId.isErased())
        continue;
      OdDgElementPtr viewElement = viewId.openObject();
      const OdDgView* view = dynamic_cast<const OdDgView*>(viewElement.get());
      if (!view)
        throw OdError(eNotThatKindOfClass);
      if (!(view->getModelId() == hostModel))
        continue;
      for (const OdDgElementId& childId : std::vector<OdDgElementId>(view->childIds()))
      {
        if (childId.isNull() || childId.isErased())
          continue;
        OdDgElementPtr child = childId.openObject(true);
        if (child.isNull())
          throw OdError(eNotThatKindOfClass);
        if (keptForAttachment(*child, attachment))
          found.push_back(child);
      }
    }
  }
  return found;
}

// The level table the host keeps for the attachment, open for write (made
// empty first when it has none). The getter opens live tables only, so the
// table that an erase took is opened here, erased included, for the
// unerase to bring back.
OdDgElementPtr levelTableToErase(const OdDgReferenceAttachmentHeader& attachment, bool erasing)
{
  OdDgDatabase* db = attachment.database();
  if (!db)
    return OdDgElementPtr();
  if (!erasing)
  {
    OdDgElementPtr kept = db->getReferenceLevelTable(attachment.elementId());
    if (!kept.isNull() && kept->isErased())
      return kept->elementId().openObject(true);
  }
  return attachment.getLevelTable(kDgForWrite);
}
} // namespace

OdResult OdDgReferenceAttachmentHeader::subErase(bool erasing)
{
  // The level table the host keeps for the attachment goes and comes with
  // it (made empty first when it has none).
  OdDgElementPtr levels = levelTableToErase(*this, erasing);
  if (!levels.isNull())
    levels->erase(erasing);
  if (OdDgDatabasePtr db = database())
  {
    if (erasing)
    {
      // Only what this erase takes is remembered: a dependant erased before
      // stays erased when the attachment comes back.
      std::vector<OdDgElementId> taken;
      for (const OdDgElementPtr& dependant : dependantsInViews(*this, db.get()))
        if (dependant->erase(true) == eOk)
          taken.push_back(dependant->elementId());
      m_erasedDependants = taken;
    }
    else
    {
      // The views' dependants were erased with the attachment, so a walk
      // over the live ones would find none of them: bring back what the
      // erase took instead.
      const std::vector<OdDgElementId> taken = std::move(m_erasedDependants);
      m_erasedDependants.clear();
      for (const OdDgElementId& id : taken)
      {
        if (id.isNull() || !id.isErased())
          continue;
        OdDgElementPtr dependant = id.openObject(true);
        if (!dependant.isNull())
          dependant->erase(false);
      }
    }
  }
  return OdDgElement::subErase(erasing);
}

void OdDgReferenceAttachmentHeader::subHighlight(bool on, const OdDbBaseFullSubentPath* subentPath, bool all) const
{
  odDgHighlightReferenceAttachment(*this, on, subentPath, all);
}

void odDgHighlightReferenceAttachment(const OdDgReferenceAttachmentHeader& attachment, bool on,
                                      const OdDbBaseFullSubentPath* subentPath, bool all)
{
  if (!odDgReferenceGetLayoutSetupFlag(attachment))
  {
    attachment.OdDgElement::subHighlight(on, subentPath, all);
    return;
  }
  OdDgDatabase* db = attachment.database();
  if (!db)
    return;
  // The open state stays as it is: without a node there is nothing to
  // highlight through, and ending write access would change what the
  // caller holds.
  OdGsCache* node = attachment.gsNode();
  if (subentPath || !node || !node->model())
    return;
  OdDgElementPtr layout = db->getReferenceLayout(attachment.elementId());
  if (!layout.isNull() && !dynamic_cast<const OdDgReferenceLayout*>(layout.get()))
    throw OdError(eNotThatKindOfClass);
  // Both nodes carry their objects as well as their ids: the layout object
  // is what draws the attachment, so the model must reach it as drawn.
  OdDgGsPath path;
  if (!layout.isNull())
    path.addNode(layout.get(), layout->elementId(), 0);
  path.addNode(const_cast<OdDgReferenceAttachmentHeader*>(&attachment), attachment.elementId(), 0);
  node->model()->highlight(*path.leafNode(), on, 0, nullptr);
}
