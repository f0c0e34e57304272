#include "models/DgReferenceMerge.h"

#include <cmath>
#include <cstdio>
#include <set>
#include <unordered_map>

#include "cells/DgCellHeaderElements.h"
#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "elements/DgOwnedChild.h"
#include "geometry/DgExplodeThroughDrawing.h"
#include "elements/DgHatchPatterns.h"
#include "elements/DgRecordOnlyElements.h"
#include "storage/DgIdMapping.h"
#include "storage/DgElementIterator.h"
#include "levels/DgLevelClasses.h"
#include "models/DgModelCopy.h"
#include "symbology/DgDrawUtilities.h"
#include "models/DgModelLists.h"
#include "models/DgModelOperations.h"
#include "references/DgReferencedFiles.h"
#include "models/DgViewClasses.h"
#include "dimensions/DgDimTextLayoutsMultiline.h"
#include "OdByteReader.h"
#include "linkages/DgDependencyKinds.h"
#include "levels/DgLevelMaskGroupElement.h"
#include "linkages/DgLinkageKinds.h"
#include "registry/DgExtensionRegistries.h"
#include "extensions/DgExtensionClasses.h"
#include "elements/DgGraphicsElementPE.h"
#include "models/DgViewTables.h"
#include "references/DgReferenceAttachment.h"
#include "references/DgReferenceClip.h"
#include "OdError.h"
#include "linkages/DgValueLinkages.h"
#include "linestyles/DgTableRecordClasses.h"
#include "text/DgTextTableClasses.h"

namespace
{
constexpr OdUInt32 kIndexColorMethod = 199;
constexpr OdUInt32 kTrueColorMethod = 194;
constexpr OdUInt16 kDependencyLinkage = 0x56D0;
constexpr OdInt16 kTypeReferenceAttachment = 100;
constexpr OdUInt32 kOpaque = 0x020000FF;

bool isAttachment(const OdDgElement* e)
{
  return e && e->getElementType() == kTypeReferenceAttachment;
}

OdUInt32 entityColorOfIndex(OdUInt32 index)
{
  return (kIndexColorMethod << 24) | index;
}

// ODRGB order (red low) to the entity colour order (red in bits 16-23).
OdUInt32 trueColorOf(OdUInt32 rgb)
{
  const OdUInt32 r = rgb & 0xFF, g = (rgb >> 8) & 0xFF, b = (rgb >> 16) & 0xFF;
  return (kTrueColorMethod << 24) | (r << 16) | (g << 8) | b;
}

double nonZero(double v)
{
  return std::fabs(v) <= 1e-10 ? 1.0 : v;
}
} // namespace

bool odDgBuildMergeColorMap(const OdDgPalette& referenced, const OdDgPalette& host, OdDgMergeColorMap& colorMap)
{
  colorMap.clear();
  std::unordered_map<OdUInt32, OdUInt32> lookup;
  for (OdUInt32 i = 0; i < 256 && i < host.size(); ++i)
    lookup[host[i] & 0xFFFFFF] = i;  // a repeated colour keeps its last index
  bool identity = true;
  for (OdUInt32 i = 0; i < 256; ++i)
  {
    const OdUInt32 rgb = i < referenced.size() ? referenced[i] & 0xFFFFFF : 0;
    const auto at = lookup.find(rgb);
    if (at != lookup.end())
    {
      const OdUInt32 target = (i < host.size() && (host[i] & 0xFFFFFF) == rgb) ? i : at->second;
      colorMap[i] = entityColorOfIndex(target);
      if (identity && target != i && i >= 1 && i <= 254)
        identity = false;
    }
    else
    {
      colorMap[i] = trueColorOf(rgb);
      identity = false;
    }
  }
  return !identity;
}

void buildAdjustedColorTable(const OdDgReferenceAttachment& attachment, const OdDgDatabase* referenced,
                             OdDgPalette& table)
{
  table = odDgCurrentPalette(referenced);
  table.resize(256, 0);
  const OdDgReferenceAttachment::ColorAdjustment a = attachment.getColorAdjustment();
  odDgAdjustPalette(table, a.brightness, a.saturation, a.absolute ? 1 : 0, a.hueOn, a.hue);
}

double odDgReferenceEffectiveScale(const OdDgModel& host, const OdDgModel& referenced,
                                   const OdDgReferenceAttachment& attachment)
{
  const int u = attachment.getScaleUnitKind();
  double f = referenced.getUnitConversionFactor(referenced.getWorkingUnitKind(), u) *
             host.getUnitConversionFactor(u, host.getWorkingUnitKind());
  const double s = attachment.getScale();
  if (std::fabs(s) > 1e-10)
    f *= s;
  return f;
}

OdGeMatrix3d odDgReferencePlacement(const OdDgModel& referenced, const OdDgReferenceAttachment& attachment,
                                    double effectiveScale)
{
  const double k = referenced.getUnitConversionFactor(0, referenced.getWorkingUnitKind());
  const OdGePoint3d base = referenced.getSecondPoint();
  const OdGePoint3d r = attachment.getReferenceOrigin();
  const OdGeVector3d t(-(base.x + r.x) * k, -(base.y + r.y) * k, -(base.z + r.z) * k);
  return OdGeMatrix3d::translation(attachment.getMasterOrigin().asVector()) * attachment.getTransformation() *
         OdGeMatrix3d::scaling(effectiveScale) * OdGeMatrix3d::translation(t);
}

double odDgReferenceMergeScale(const OdDgModel& host, const OdDgModel& referenced,
                               const OdDgReferenceAttachment& attachment)
{
  const double s0 = getModelScaleFactor(&referenced);
  double s = 1.0;
  switch (attachment.getModelScaleMode())
  {
  case 0: s = getModelScaleFactor(&host); break;
  case 1: s = 1.0; break;
  case 2: s = getModelScaleFactor(&host) * s0; break;
  default: s = s0; break;
  }
  if (attachment.getFlag2Bit(3))
    s /= nonZero(attachment.getScale());
  return s;
}

namespace
{
bool hostShowsNewLevels(const OdDgDatabase& db)
{
  return db.appServices() && db.appServices()->getLevelDisplayDefault();
}
} // namespace

bool odDgReferenceLevelDisplayFollowsHost(const OdDgElement* attachment)
{
  if (!isAttachment(attachment) || !attachment->database())
    return false;
  return OdDgReferenceAttachment(*attachment).getLevelDisplayMode() == 0 && hostShowsNewLevels(*attachment->database());
}

bool odDgReferenceNewLevelsShown(const OdDgElement& attachment)
{
  const int mode = OdDgReferenceAttachment(attachment).getLevelDisplayMode();
  if (mode == 2)
    return false;
  // 1 and 3 show them; 0 asks the host, and an attachment of no database
  // has none to ask.
  if (mode == 0 && attachment.database())
    return hostShowsNewLevels(*attachment.database());
  return true;
}

OdUInt64 odDgReferenceFindCopyHandle(OdUInt64 h, const OdDgElementIdMap<OdDgElementId>& referenceCopies)
{
  for (const auto& pair : referenceCopies)
    if (!pair.second.isNull() && pair.second.getHandle() == h)
      return pair.first.isNull() ? h : pair.first.getHandle();
  return h;
}

OdDgElementPtr odDgReferenceFindChildLevelMask(const OdDgElement& attachment, OdUInt16 viewIndex)
{
  for (const OdDgElementId& id : attachment.childIds())
  {
    if (id.isNull() || id.isErased())
      continue;
    OdDgElementPtr child = id.openObject();
    OdDgLevelMask* mask = OdDgLevelMask::cast(child.get()).get();
    if (mask && mask->getViewIndex() == viewIndex)
      return child;
  }
  return OdDgElementPtr();
}

OdDgElementId OdDgReferenceAttachmentHeader::findLevelMaskForView(const OdDgElementId& viewId) const
{
  if (viewId.isNull())
    return OdDgElementId();
  OdDgViewPtr view = OdDgView::cast(viewId.openObject().get());
  if (view.isNull() || view->isNamedView())
    return OdDgElementId();
  const OdDgElement& attachment = *this;
  const OdDgElementId self = attachment.elementId();
  for (const OdDgElementId& id : view->childIds())
  {
    if (id.isNull() || id.isErased())
      continue;
    OdDgElementPtr child = id.openObject();
    OdDgLevelMask* mask = OdDgLevelMask::cast(child.get()).get();
    if (mask && !self.isNull() && mask->getReferenceAttachId() == self)
      return id;
  }
  for (const OdDgElementId& id : attachment.childIds())
  {
    if (id.isNull() || id.isErased())
      continue;
    OdDgElementPtr child = id.openObject();
    OdDgLevelMask* mask = OdDgLevelMask::cast(child.get()).get();
    if (mask && mask->getViewIndex() == view->getIndex())
      return id;
  }
  return OdDgElementId();
}

bool odDgReferenceIsAttachmentClipped(const OdDgElement& attachment)
{
  if (OdDgReferenceAttachment(attachment).getClipPointCount() != 0)
    return true;
  OdDgDatabase* db = attachment.database();
  const std::vector<const OdDgLinkageBytes*> deps = attachment.linkages().linkages(kDependencyLinkage);
  if (!db || deps.empty())
    return false;
  OdDgElementIdDependency dependency;
  if (!odDgReadElementIdDependency(*deps.front(), dependency))
    return false;
  for (OdUInt64 h : dependency.roots)
  {
    const OdDgElementId id = db->getElementId(h);
    if (!id.isNull() && !id.openObject().isNull())
      return true;
  }
  return false;
}

OdString odDgReferenceMergedModelName(OdDgDatabase* host, const OdString& modelName)
{
  const OdString base = odDgReferenceBaseName(host ? host->getFilename() : OdString());
  OdString candidate = base + OdString("|") + modelName;
  for (int n = 1; host && !odDgModelTableGetAt(host, candidate).isNull(); ++n)
  {
    char number[16];
    std::snprintf(number, sizeof number, "%d", n);
    candidate = base + OdString("|") + modelName + OdString(number);
  }
  return candidate;
}

void odDgAdaptNestedAttachmentCopy(const OdDgElementId& copyId, const OdDgElement& outer, bool selfReference)
{
  if (copyId.isNull())
    return;
  OdDgElementPtr copy = copyId.openObject();
  if (!isAttachment(copy.get()))
    return;
  const OdDgReferenceAttachment ref(*copy);
  OdDgModelPtr shownModel = odDgReferenceGetReferencedModel(*copy);
  const OdDgElementId shown = shownModel.isNull() ? OdDgElementId() : shownModel->elementId();
  const bool resolves = !shown.isNull();
  const bool ownModel = resolves && shown == copy->storedOwnerId();
  if (ref.getFlag2Bit(19) || (resolves && ref.getNestingDepth() == 0) || (selfReference && ownModel))
  {
    copy->erase(true);
    return;
  }
  if (resolves)
    odDgReferenceSetNestingDepth(*copy, static_cast<OdUInt16>(ref.getNestingDepth() - 1));
  odDgReferenceSetColorAdjustment(*copy, OdDgReferenceAttachment(outer).getColorAdjustment());
}

namespace
{
constexpr OdUInt16 kAttachPathLinkage = OdDgReferenceAttachmentLevelMaskGroup::kAttachPathLinkageId;

// The first attach path of an element, as its own linkage object; null
// when it carries none.
OdDgReferenceAttachPathLinkagePtr firstAttachPath(const OdDgElement& e)
{
  return OdDgReferenceAttachPathLinkage::cast(odDgLinkageAt(e, kAttachPathLinkage, 0).get());
}

bool isProxy(const OdDgElement& e)
{
  return dynamic_cast<const OdDgComplexProxyElement*>(&e) != nullptr;
}

// Whether a child stands for the nested masks of the attachment of
// `handle`: a level mask group of that attachment, or a complex proxy (a
// group kept as read) whose first attach path ends with that handle.
bool isGroupOf(const OdDgElement& child, OdUInt64 handle)
{
  if (handle == 0)
    return false;
  if (const OdDgReferenceAttachmentLevelMaskGroup* group =
          dynamic_cast<const OdDgReferenceAttachmentLevelMaskGroup*>(&child))
    return group->getReferenceAttachHandle() == handle;
  if (!isProxy(child))
    return false;
  OdDgReferenceAttachPathLinkagePtr path = firstAttachPath(child);
  return !path.isNull() && path->getCount() != 0 && path->getId(path->getCount() - 1) == handle;
}

// A proxy's first attach path made to end with `handle` (appended to an
// empty one); it becomes the proxy's only attach path.
void retargetProxy(OdDgElement& proxy, OdUInt64 handle)
{
  OdDgReferenceAttachPathLinkagePtr path = firstAttachPath(proxy);
  if (path.isNull())
    path = OdDgReferenceAttachPathLinkagePtr(OdDgReferenceAttachPathLinkageImpl::createObject().get());
  if (path->getCount() == 0)
    path->addId(handle);
  else
    path->setId(handle, path->getCount() - 1);
  proxy.removeLinkages(kAttachPathLinkage);
  if (odDgAppendLinkage(proxy, *path) != eOk)
    throw OdError(eInvalidInput);
}

// The handle of the attachment a mask group or proxy names.
OdUInt64 groupHandle(const OdDgElement& group)
{
  if (const OdDgReferenceAttachmentLevelMaskGroup* g = dynamic_cast<const OdDgReferenceAttachmentLevelMaskGroup*>(&group))
    return g->getReferenceAttachHandle();
  OdDgReferenceAttachPathLinkagePtr path = firstAttachPath(group);
  return path.isNull() || path->getCount() == 0 ? 0 : path->getId(path->getCount() - 1);
}

// Makes a mask group or proxy name the attachment of `handle`.
void retargetGroup(OdDgElement& group, OdUInt64 handle)
{
  if (OdDgReferenceAttachmentLevelMaskGroup* g = dynamic_cast<OdDgReferenceAttachmentLevelMaskGroup*>(&group))
    g->setReferenceAttachHandle(handle);
  else if (isProxy(group))
    retargetProxy(group, handle);
}

// A proxy copied with copies of its live components, in the proxy's
// database without an owner (a view's add places it).
OdDgElementPtr copyProxy(const OdDgElement& proxy)
{
  OdDgElementPtr copy = odDgCopyOfElement(proxy);
  if (copy.isNull() || !isProxy(*copy))
    throw OdError(eNotThatKindOfClass);
  if (!odDgFileOwnerCopy(proxy, *copy))
    return copy;
  OdDgDatabase* db = proxy.database();
  odDgForEachOwnedChild(proxy, [&](const OdDgElement& child) {
    OdDgElementPtr childCopy = odDgCopyOfElement(child);
    if (childCopy.isNull())
      return;
    db->addElement(childCopy.get(), 0, copy->elementId());
    copy->appendChildId(childCopy->elementId());
  });
  return copy;
}

// A copy of a group (with copies of its masks) or of a proxy (with copies
// of its components), added to the view for the attachment of `handle`.
OdDgElementPtr addGroupCopy(OdDgView& view, const OdDgElement& group, OdUInt64 handle)
{
  OdDgElementPtr copy;
  if (const OdDgReferenceAttachmentLevelMaskGroup* source =
          dynamic_cast<const OdDgReferenceAttachmentLevelMaskGroup*>(&group))
    copy = source->clone();
  else if (isProxy(group))
    copy = copyProxy(group);
  else
    throw OdError(eNotThatKindOfClass);
  view.add(copy.get());
  retargetGroup(*copy, handle);
  return copy;
}
} // namespace

void odDgReferenceTransferNestedViewLevelMask(OdDgView& view, const OdDgElementId& copyId,
                                              const OdDgElementId& sourceId, const OdDgElement& outer)
{
  const OdUInt64 outerHandle = outer.elementId().getHandle();
  const OdUInt64 sourceHandle = sourceId.getHandle();
  if (copyId.isNull() || sourceId.isNull())
    return;
  OdDgElementPtr outerGroup;
  for (const OdDgElementId& id : std::vector<OdDgElementId>(view.childIds()))
  {
    if (id.isNull() || id.isErased())
      continue;
    OdDgElementPtr child = id.openObject();
    if (!child.isNull() && isGroupOf(*child, outerHandle))
    {
      outerGroup = child;
      break;
    }
  }
  if (outerGroup.isNull())
    return;
  OdDgElementPtr keptMask, keptGroup;
  for (const OdDgElementId& id : std::vector<OdDgElementId>(outerGroup->childIds()))
  {
    if (id.isNull() || id.isErased())
      continue;
    OdDgElementPtr child = id.openObject();
    if (child.isNull())
      continue;
    const OdDgLevelMask* mask = OdDgLevelMask::cast(child.get()).get();
    if (keptMask.isNull() && mask && mask->getLevelTableHandle() == sourceHandle)
      keptMask = child;
    else if (keptGroup.isNull() && isGroupOf(*child, sourceHandle))
      keptGroup = child;
    if (!keptMask.isNull() && !keptGroup.isNull())
      break;
  }
  if (!keptMask.isNull())
  {
    OdDgElementPtr copy = odDgCopyOfElement(*keptMask);
    OdDgLevelMask* mask = OdDgLevelMask::cast(copy.get()).get();
    if (!mask)
      throw OdError(eNotThatKindOfClass);
    mask->setReferenceAttachId(copyId);
    view.add(mask);
  }
  if (!keptGroup.isNull())
    addGroupCopy(view, *keptGroup, copyId.getHandle());
}

namespace
{
// Whether `path` begins with the whole of `prefix`; an empty prefix
// always does.
bool beginsWith(const std::vector<OdUInt64>& path, const std::vector<OdUInt64>& prefix)
{
  // A prefix longer than the path names an attachment deeper down: another
  // override, not the same one.
  if (prefix.size() > path.size())
    return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (prefix[i] != path[i])
      return false;
  return true;
}

// The live children of `e` that are of class T, opened.
template <class T>
std::vector<OdDgElementPtr> childrenOf(const OdDgElement& e)
{
  std::vector<OdDgElementPtr> out;
  for (const OdDgElementId& id : std::vector<OdDgElementId>(e.childIds()))
  {
    if (id.isNull() || id.isErased())
      continue;
    OdDgElementPtr child = id.openObject();
    if (T::cast(child.get()).get())
      out.push_back(child);
  }
  return out;
}
} // namespace

void odDgReferencePushDownReferenceOverrides(const OdDgElement& outer, OdDgElement& copy, const OdDgElementId& sourceId)
{
  if (sourceId.isNull())
    return;
  OdDgReferenceAttachmentHeader* target = OdDgReferenceAttachmentHeader::cast(&copy).get();
  if (!target)
    throw OdError(eNotThatKindOfClass);
  const OdUInt64 sourceHandle = sourceId.getHandle();
  for (const OdDgElementPtr& child : childrenOf<OdDgReferenceOverride>(outer))
  {
    const OdDgReferenceOverride& override = static_cast<const OdDgReferenceOverride&>(*child);
    std::vector<OdUInt64> path;
    override.getPath(path);
    if (path.empty() || path.front() != sourceHandle)
      continue;
    if (path.size() == 1)
    {
      // What the outer attachment overrides of its nested one is now the
      // copy's own: its masks replace the copy's masks of the same views.
      for (const OdDgElementPtr& maskElement : childrenOf<OdDgLevelMask>(override))
      {
        const OdUInt16 viewIndex = static_cast<OdUInt16>(OdDgLevelMask::cast(maskElement.get())->getViewIndex());
        OdDgElementPtr made = odDgCopyOfElement(*maskElement);
        for (const OdDgElementPtr& old : childrenOf<OdDgLevelMask>(copy))
          if (static_cast<OdUInt16>(OdDgLevelMask::cast(old.get())->getViewIndex()) == viewIndex)
            old->erase(true);
        target->add(made.get());
      }
      continue;
    }
    // A deeper override moves one attachment down: seen from the copy its
    // path begins one entry later, and it replaces the copy's own override
    // of the same attachment.
    OdDgElementPtr made = override.clone();
    OdDgReferenceOverride* moved = OdDgReferenceOverride::cast(made.get()).get();
    const std::vector<OdUInt64> shortened(path.begin() + 1, path.end());
    if (!moved || moved->setPath(shortened) != eOk)
      throw OdError(eNotThatKindOfClass);
    for (const OdDgElementPtr& old : childrenOf<OdDgReferenceOverride>(copy))
    {
      std::vector<OdUInt64> oldPath;
      static_cast<const OdDgReferenceOverride&>(*old).getPath(oldPath);
      if (beginsWith(shortened, oldPath))
        old->erase(true);
    }
    target->add(moved);
  }
}

void odDgAdaptNestedAttachmentCopy(const OdDgElementId& copyId, const OdDgElementId& sourceId, const OdDgElement& outer,
                                   bool selfReference)
{
  odDgAdaptNestedAttachmentCopy(copyId, outer, selfReference);
  if (copyId.isNull() || copyId.isErased() || sourceId.isNull())
    return;
  // The views that show the outer attachment's model carry its nested masks
  // for the source: the copy takes them over.
  const OdDgElementId rootModel = outer.getRootModelId();
  OdDgDatabase* db = outer.database();
  for (const OdDgElementId& groupId : rootModel.isNull() || !db ? std::vector<OdDgElementId>() : odDgViewGroupIds(db))
  {
    OdDgElementPtr group = groupId.openObject();
    if (group.isNull())
      continue;
    for (const OdDgElementId& viewId : std::vector<OdDgElementId>(group->childIds()))
    {
      if (viewId.isNull() || viewId.isErased())
        continue;
      OdDgElementPtr viewElement = viewId.openObject();
      OdDgView* view = OdDgView::cast(viewElement.get()).get();
      if (view && view->getModelId() == rootModel)
        odDgReferenceTransferNestedViewLevelMask(*view, copyId, sourceId, outer);
    }
  }
  OdDgElementPtr copy = copyId.openObject();
  if (!copy.isNull())
    odDgReferencePushDownReferenceOverrides(outer, *copy, sourceId);
}

// ---------------------------------------------------------------------------
// The model's operations

bool OdDgModel::copyModelContent(const OdDgModel* sourceModel, const OdGeMatrix3d& placement, int cloneMode)
{
  return odDgModelCopyModelContent(*this, sourceModel, placement, cloneMode);
}

namespace
{
// An attachment whose model cannot be found leaves the pieces it draws.
void explodeInto(const OdDgElement& attachment, OdDgModel* model, OdDgCellHeaderElement* cell)
{
  OdDgObjectArray pieces;
  odDgExplodeThroughDrawing(attachment, pieces);
  for (const OdRxObjectPtr& piece : pieces)
  {
    OdDgElement* e = OdDgElement::cast(piece.get()).get();
    if (!e)
      continue;
    if (cell)
      cell->add(e);
    else
      model->addElement(e);
  }
}

void applyLevelMask(OdDgLevelTableRecord& copy, OdUInt32 v)
{
  if (v == 1)
  {
    copy.setFlagBit14(false);
    copy.setIsDisplayed(true);
  }
  else if (v == 2)
  {
    copy.setFlagBit14(true);
    copy.setIsDisplayed(false);
  }
}
} // namespace

namespace
{
// A cell of the host model named `name`, with the database's defaults.
OdSmartPtr<OdDgCellHeaderElement> newHostCell(OdDgModel& host, const OdString& name, bool onDefaultLevel)
{
  OdSmartPtr<OdDgCellHeaderElement> cell;
  if (host.getFlagBit0())
    cell = OdDgCellHeader3d::createObject();
  else
    cell = OdDgCellHeader2d::createObject();
  cell->setDatabaseDefaults(host.database(), false);
  if (onDefaultLevel)
    cell->setLevelEntryId(64);
  cell->setName(name);
  host.addElement(cell.get());
  return cell;
}

// Keeps the referenced file's clone switch off while a merge maps the
// colours itself, and gives it back however the copy ends.
class CloneColorSwitch
{
public:
  CloneColorSwitch(OdDgDatabase* referenced, bool off)
    : m_services(off && referenced ? referenced->appServices() : nullptr)
  {
    if (!m_services)
      return;
    m_was = m_services->getRemapColorIndexOnClone();
    m_services->setRemapColorIndexOnClone(false);
  }
  ~CloneColorSwitch()
  {
    if (m_services)
      m_services->setRemapColorIndexOnClone(m_was);
  }
  CloneColorSwitch(const CloneColorSwitch&) = delete;
  CloneColorSwitch& operator=(const CloneColorSwitch&) = delete;

private:
  OdDgHostAppServices* m_services;
  bool m_was = true;
};
} // namespace

OdSmartPtr<OdDgAttributeLinkage> odDgReferenceMergeClipLinkage(const OdGiClipBoundary& clip,
                                                                const OdGiComplexClipBoundary& loops,
                                                                const OdGeMatrix3d& cellFrame, double unitsPerWorking)
{
  if (!OdDgBoundaryClipLinkage::desc())
    throw OdError(eNotInitializedYet);
  OdSmartPtr<OdDgBoundaryClipLinkageImpl> linkage = OdDgBoundaryClipLinkageImpl::createObject();
  OdGeMatrix3d toCell = cellFrame;
  if (!toCell.isSingular())
    toCell.invert();
  toCell = toCell * clip.m_xInverseBlockRefXForm;
  std::size_t at = 0;
  for (std::size_t i = 0; i < loops.m_loopCounts.size(); ++i)
  {
    const std::size_t n = static_cast<std::size_t>(std::abs(loops.m_loopCounts[i]));
    if (n > 2)
      for (std::size_t k = 0; k < n && at + k < loops.m_loopPoints.size(); ++k)
      {
        const OdGePoint2d& p = loops.m_loopPoints[at + k];
        const OdGePoint3d q = OdGePoint3d(p.x, p.y, 0.0).transformBy(toCell);
        linkage->addPoint(OdGePoint2d(q.x * unitsPerWorking, q.y * unitsPerWorking));
      }
    at += n;
    if (i + 1 < loops.m_loopCounts.size())
      // The separator between loops of a boundary clip linkage.
      linkage->addPoint(maxPoint2d());
  }
  if (linkage->getPointsCount() <= 3)
    return OdSmartPtr<OdDgAttributeLinkage>();
  return OdSmartPtr<OdDgAttributeLinkage>(linkage.get());
}

namespace
{
// The level of the mask `v` gives a level of the new attachment: 0 (the
// mask leaves it open) is hidden or shown as the attachment decides.
void setMaskedLevel(OdDgLevelMask& mask, const OdDgElementId& newLevel, OdUInt32 v, bool hideUnlistedLevels)
{
  if (v == 0)
    v = hideUnlistedLevels ? 2 : 1;
  OdDgElementPtr e = newLevel.openObject();
  OdDgLevelTableRecord* level = OdDgLevelTableRecord::cast(e.get()).get();
  if (!level)
    throw OdError(eNotThatKindOfClass);
  mask.setLevelIsVisible(level->getEntryId(), level->getName(), v == 1);
}

// A view's mask of the old attachment, copied for the new one with the
// levels translated.
void transferViewLevelMask(OdDgView& view, const OdDgElement& oldAttachment, const OdDgElement& newAttachment,
                           const OdDgElementIdMap<OdDgElementId>& levelIdMap,
                           const OdDgElementIdMap<OdDgElementId>& referenceCopies, bool hideUnlistedLevels)
{
  const OdUInt64 oldHandle = oldAttachment.elementId().getHandle();
  OdDgElementPtr kept, keptGroup;
  for (OdSmartPtr<OdDgElementIterator> it = view.createIterator(); !it.isNull() && !it->done(); it->step())
  {
    OdDgElementPtr child = it->item().openObject();
    if (child.isNull())
      continue;
    OdDgLevelMask* mask = OdDgLevelMask::cast(child.get()).get();
    if (kept.isNull() && mask && mask->getLevelTableHandle() == oldHandle)
      kept = child;
    else if (keptGroup.isNull() && isGroupOf(*child, oldHandle))
      keptGroup = child;
    if (!kept.isNull() && !keptGroup.isNull())
      break;
  }
  if (!kept.isNull())
  {
    const OdDgLevelMask& old = static_cast<const OdDgLevelMask&>(*kept);
    OdDgElementPtr copy = odDgCopyOfElement(*kept);
    OdDgLevelMask* mask = OdDgLevelMask::cast(copy.get()).get();
    if (!mask)
      throw OdError(eNotThatKindOfClass);
    mask->setReferenceAttachId(newAttachment.elementId());
    for (const auto& pair : levelIdMap)
      setMaskedLevel(*mask, pair.second, old.getLevelIsVisible(pair.first, hideUnlistedLevels), hideUnlistedLevels);
    view.add(mask);
  }
  // The nested masks of the old attachment now belong to the new one; each
  // names the copy of its nested attachment.
  if (!keptGroup.isNull())
  {
    OdDgElementPtr made = addGroupCopy(view, *keptGroup, newAttachment.elementId().getHandle());
    for (const OdDgElementId& id : std::vector<OdDgElementId>(made->childIds()))
    {
      if (id.isNull() || id.isErased())
        continue;
      OdDgElementPtr child = id.openObject();
      if (child.isNull())
        continue;
      if (OdDgLevelMask* mask = OdDgLevelMask::cast(child.get()).get())
        mask->setLevelTableHandle(odDgReferenceFindCopyHandle(mask->getLevelTableHandle(), referenceCopies));
      else if ((dynamic_cast<OdDgReferenceAttachmentLevelMaskGroup*>(child.get()) || isProxy(*child)) &&
               groupHandle(*child) != 0)
        retargetGroup(*child, odDgReferenceFindCopyHandle(groupHandle(*child), referenceCopies));
    }
  }
}
} // namespace

void odDgReferenceTransferViewLevelMasks(const OdDgElement& oldAttachment, const OdDgElement& newAttachment,
                                         const OdDgElementId& hostModelId, OdDgDatabase* db,
                                         const OdDgElementIdMap<OdDgElementId>& levelIdMap,
                                         const OdDgElementIdMap<OdDgElementId>& referenceCopies,
                                         bool hideUnlistedLevels)
{
  if (hostModelId.isNull() || !db)
    return;
  for (const OdDgElementId& groupId : odDgViewGroupIds(db))
  {
    OdDgElementPtr groupElement = groupId.openObject();
    if (groupElement.isNull())
      continue;
    if (!OdDgViewGroup::cast(groupElement.get()).get())
      throw OdError(eNotThatKindOfClass);
    for (const OdDgElementId& viewId : std::vector<OdDgElementId>(groupElement->childIds()))
    {
      if (viewId.isNull() || viewId.isErased())
        continue;
      OdDgElementPtr viewElement = viewId.openObject();
      OdDgView* view = OdDgView::cast(viewElement.get()).get();
      if (!view)
        throw OdError(eNotThatKindOfClass);
      if (view->getModelId() == hostModelId)
        transferViewLevelMask(*view, oldAttachment, newAttachment, levelIdMap, referenceCopies, hideUnlistedLevels);
    }
  }
}

void odDgReferenceTransferAttachmentLevelMasks(const OdDgElement& oldAttachment, const OdDgElement& newAttachment,
                                               const OdDgElementIdMap<OdDgElementId>& levelIdMap,
                                               const OdDgElementIdMap<OdDgElementId>& referenceCopies,
                                               bool hideUnlistedLevels)
{
  for (const OdDgElementId& id : std::vector<OdDgElementId>(newAttachment.childIds()))
  {
    if (id.isNull() || id.isErased())
      continue;
    OdDgElementPtr child = id.openObject();
    if (OdDgReferenceOverride* override = OdDgReferenceOverride::cast(child.get()).get())
    {
      // The attachment right below now is the copy the merge made of it;
      // the deeper ones lie in other files and keep their handles.
      std::vector<OdUInt64> path;
      override->getPath(path);
      if (path.empty())
        continue;
      path.front() = odDgReferenceFindCopyHandle(path.front(), referenceCopies);
      if (override->setPath(path) != eOk)
        throw OdError(eInvalidInput);
      continue;
    }
    OdDgLevelMask* mask = OdDgLevelMask::cast(child.get()).get();
    if (!mask)
      continue;
    OdDgElementPtr oldMaskElement = odDgReferenceFindChildLevelMask(oldAttachment, mask->getViewIndex());
    const OdDgLevelMask* old = OdDgLevelMask::cast(oldMaskElement.get()).get();
    if (!old)
      continue;
    child->assertWriteEnabled();
    for (const auto& pair : levelIdMap)
      setMaskedLevel(*mask, pair.second, old->getLevelIsVisible(pair.first, hideUnlistedLevels), hideUnlistedLevels);
  }
}

namespace
{
double positiveOr1(double v)
{
  return v > 0.0 && std::isfinite(v) ? v : 1.0;
}
} // namespace

bool mergeReferenceAsCell(OdDgModel& host, const OdDgModel& refModel, const OdString& groupName,
                          const OdGeMatrix3d& placement, int cloneMode, double scale, OdDgModelContentCopies& copies,
                          bool clipComputed, const OdGiClipBoundary& clip, const OdGiComplexClipBoundary& loops)
{
  OdDgDatabase* db = host.database();
  OdDgDatabase* refDb = refModel.database();
  if (!db || !refDb)
    return false;
  // r: host master units in one referenced master unit (both through the
  // metre); u: one host UOR in host working units over one referenced UOR
  // in the referenced model's; w: host UORs in one working unit.
  const UnitDefinition hostMaster = host.getMasterUnit();
  const UnitDefinition refMaster = refModel.getMasterUnit();
  const double r = positiveOr1(refMaster.denominator / hostMaster.denominator * hostMaster.numerator /
                               refMaster.numerator);
  const double u = positiveOr1(host.convertUORsToWorkingUnits(1.0) / refModel.convertUORsToWorkingUnits(1.0));
  const double w = host.convertWorkingUnitsToUORs(1.0);

  OdSmartPtr<OdDgCellHeaderElement> cell = newHostCell(host, refModel.getName(), true);
  // The copies come in plain: the clone's own line-style ratio is kept at
  // one (the host's drawing scale over itself), and the definitions kept
  // in master units take the unit ratio 1/u.
  OdDgIdMappingPtr mapping = OdDgIdMapping::createObject(refDb == db ? 8 : 11);
  mapping->setOriginDatabase(refDb);
  const bool result = host.copyContentFrom(cell.get(), &refModel, groupName, OdGeMatrix3d::kIdentity, cloneMode,
                                           getModelScaleFactor(&host), true, true, *mapping, copies);
  // The cell's children keep model coordinates here, so the cell with its
  // content goes where the attachment shows it, as the plain copy does.
  cell->transformBy(placement);
  for (const OdDgElementId& id : copies.modelCopies)
  {
    if (id.isNull() || id.isErased())
      continue;
    OdDgElementPtr copy = id.openObject(kDgForWrite);
    if (copy.isNull())
      throw OdError(eNotThatKindOfClass);
    if (OdDgGraphicsElement::cast(copy.get()).get())
      odDgScaleLineStyleScale(copy.get(), u * scale / r);
  }
  if (clipComputed)
  {
    OdSmartPtr<OdDgAttributeLinkage> linkage = odDgReferenceMergeClipLinkage(clip, loops, OdGeMatrix3d::kIdentity, w);
    if (!linkage.isNull())
    {
      // The element takes a linkage whose header says its size.
      const OdDgLinkageBytes whole = odDgLinkageStoredForm(*linkage);
      const OdDgAttributeLinkagePtr stored = odDgCreateLinkage(whole.data(), whole.size());
      cell->addLinkage(linkage->getPrimaryId(), stored.get(), true);
    }
  }
  return result;
}

bool odDgMergeReferenceAsModel(OdDgModel& host, OdDgElement& attachment, const OdDgModel& refModel, int cloneMode)
{
  OdDgDatabase* db = host.database();
  OdDgDatabase* refDb = refModel.database();
  if (!db || !refDb || refDb == db)
    return false;
  // A model of the host file holds the referenced content.
  OdDgElementPtr modelCopy = odDgCopyOfElement(refModel);
  OdDgModelPtr newModel = OdDgModel::cast(modelCopy.get());
  if (newModel.isNull())
    throw OdError(eNotThatKindOfClass);
  newModel->graphicElementIds().clear();
  newModel->controlElementIds().clear();
  const OdString name = odDgReferenceMergedModelName(db, refModel.getName());
  newModel->setName(name);
  newModel->setLineStyleScale(getModelScaleFactor(&refModel));
  odDgModelTableAdd(db, newModel.get(), true);
  OdDgIdMappingPtr mapping = OdDgIdMapping::createObject(11);
  mapping->setOriginDatabase(refDb);
  OdDgModelContentCopies copies;
  if (!newModel->copyContentFrom(newModel.get(), &refModel, OdString(), OdGeMatrix3d::kIdentity, cloneMode,
                                 getModelScaleFactor(newModel.get()), false, false, *mapping, copies))
    return false;

  // An attachment of that model takes the old one's place in the view.
  OdDgElementPtr newAttachment = odDgCopyOfElement(attachment);
  OdDgReferenceAttachmentHeader* header = OdDgReferenceAttachmentHeader::cast(newAttachment.get()).get();
  if (!header)
    throw OdError(eNotThatKindOfClass);
  header->setFileName(OdString());
  header->setFullFileName(OdString());
  header->setModelName(name);
  header->setLogicalName(name);
  host.addElement(header);

  // Its level table: the host's levels, each with the symbology the old
  // attachment showed the level of the same name with.
  OdDgElementPtr none;
  OdDgLevelTablePtr newLevels = OdDgLevelTable::cast(db->getOrCreateReferenceLevelTable(header->elementId(), none).get());
  OdDgLevelTablePtr oldLevels = OdDgLevelTable::cast(db->getReferenceLevelTable(attachment.elementId()).get());
  if (oldLevels.isNull())
    oldLevels = refDb->getLevelTable();
  OdDgElementIdMap<OdDgElementId> levelIdMap;
  OdDgLevelTablePtr hostLevels = db->getLevelTable();
  if (!newLevels.isNull() && !hostLevels.isNull())
  {
    for (const OdDgElementId& id : std::vector<OdDgElementId>(newLevels->childIds()))
      if (!id.isNull() && !id.isErased())
        id.openObject()->erase(true);
    for (const OdDgElementId& hostId : std::vector<OdDgElementId>(hostLevels->childIds()))
    {
      if (hostId.isNull() || hostId.isErased())
        continue;
      OdDgElementPtr hostElement = hostId.openObject();
      OdDgLevelTableRecord* hostLevel = OdDgLevelTableRecord::cast(hostElement.get()).get();
      if (!hostLevel)
        continue;
      OdDgElementPtr copyElement = odDgCopyOfElement(*hostLevel);
      OdDgLevelTableRecordPtr copy = OdDgLevelTableRecord::cast(copyElement.get());
      if (copy.isNull())
        throw OdError(eNotThatKindOfClass);
      OdString levelName = hostLevel->getName();
      const auto source = copies.levelCopies.find(hostId);
      if (source != copies.levelCopies.end() && !source->second.isNull())
        if (OdDgLevelTableRecordPtr s = OdDgLevelTableRecord::cast(source->second.openObject().get()))
          levelName = s->getName();
      OdDgLevelTableRecordPtr old;
      if (!oldLevels.isNull())
        old = OdDgLevelTableRecord::cast(oldLevels->getAt(levelName).openObject().get());
      if (!old.isNull())
        odDgCopyLevelSymbology(*copy, *old, OdDgMergeColorMap(), false);
      OdDgElementId placed;
      const OdDgElementId existing = newLevels->getAt(copy->getEntryId(), true);
      if (copy->getEntryId() == 64 && !existing.isNull())
      {
        // The default level keeps the table's own id: the new record takes
        // it over from the one the table was emptied of.
        OdDgElementPtr target = existing.openObject();
        if (!target.isNull())
        {
          target->erase(false);
          target->handOverTo(copy.get());
          placed = existing;
        }
      }
      if (placed.isNull())
        placed = newLevels->add(copy.get());
      if (!old.isNull() && !placed.isNull())
        levelIdMap[old->elementId()] = placed;
    }
  }
  const bool hideUnlistedLevels = !odDgReferenceLevelDisplayFollowsHost(&attachment);
  odDgReferenceTransferViewLevelMasks(attachment, *header, host.elementId(), db, levelIdMap, copies.referenceCopies,
                                      hideUnlistedLevels);
  odDgReferenceTransferAttachmentLevelMasks(attachment, *header, levelIdMap, copies.referenceCopies, hideUnlistedLevels);
  return true;
}

bool OdDgModel::mergeReferenceAttachment(OdDgElement* attachment, const OdDgElementId& viewId, int cloneMode,
                                         bool mapColors, bool useClipBoundary, bool keepAsCell)
{
  OdDgDatabase* db = database();
  if (!isAttachment(attachment) || !db || attachment->storedOwnerId() != elementId())
    return false;
  assertWriteEnabled();

  const OdDgReferenceAttachment ref(*attachment);
  OdDgModelPtr refModel = odDgReferenceGetReferencedModel(*attachment);
  if (refModel.isNull())
  {
    if (!keepAsCell)
    {
      explodeInto(*attachment, this, nullptr);
      return true;
    }
    OdSmartPtr<OdDgCellHeaderElement> cell = newHostCell(*this, odDgReferenceBaseName(ref.getFileName()), false);
    explodeInto(*attachment, this, cell.get());
    return true;
  }
  OdDgDatabase* refDb = refModel->database();
  const bool selfReference = refDb == db && refModel->elementId() == elementId();

  // Colours: only when the host asks for the mapping and the attachment
  // takes the host's palette.
  OdDgMergeColorMap colorMap;
  bool remapNeeded = mapColors && ref.getColorTableUsage() <= 1;
  if (remapNeeded && db->appServices() && !db->appServices()->getMapReferenceColors())
    remapNeeded = false;
  if (remapNeeded)
  {
    OdDgPalette referenced;
    buildAdjustedColorTable(ref, refDb, referenced);
    remapNeeded = odDgBuildMergeColorMap(referenced, odDgCurrentPalette(db), colorMap);
  }

  const OdGeMatrix3d placement = odDgReferencePlacement(*refModel, ref, odDgReferenceEffectiveScale(*this, *refModel, ref));
  const double scale = odDgReferenceMergeScale(*this, *refModel, ref);
  // An attachment known by a logical name shows the whole model.
  const OdString groupName = ref.getLogicalName().isEmpty() ? ref.getNamedGroupName() : OdString();

  OdDgIdMappingPtr mapping = OdDgIdMapping::createObject(refDb == db ? 8 : 11);
  mapping->setOriginDatabase(refDb);
  OdDgModelContentCopies copies;

  bool result = false;
  bool asCell = false;
  {
    // The copies' colours go through the merge's own map, not the clone's.
    CloneColorSwitch colorSwitch(refDb, remapNeeded);
    OdGiClipBoundary clip;
    OdGiComplexClipBoundary loops;
    bool clipComputed = false;
    bool plainCopy = false;
    if (useClipBoundary)
    {
      // The clip as the model draws its attachments: no view, stroked at a
      // thousandth of the attachment's extents.
      odDgReferenceClipBoundaryPE(*attachment);
      clipComputed = odDgGetReferenceClipBoundary(*attachment, clip, loops, !ref.getFlag2Bit(7), nullptr, true, 1e-6,
                                                  placement);
      plainCopy = !keepAsCell && !clipComputed;
    }
    if (!plainCopy && odDgModelHasNoAttachments(*refModel))
    {
      // One cell holds the content, placed where the attachment shows it;
      // a computed clip becomes the cell's boundary clip.
      asCell = true;
      result = mergeReferenceAsCell(*this, *refModel, groupName, placement, cloneMode, scale, copies, clipComputed,
                                    clip, loops);
    }
    else
    {
      // A clipped model with attachments of its own becomes a model of the
      // host file shown through a new attachment, so that its nested
      // attachments and the clip keep working.
      if (!plainCopy && clipComputed && odDgMergeReferenceAsModel(*this, *attachment, *refModel, cloneMode))
        return true;
      result = copyContentFrom(this, refModel.get(), groupName, placement, cloneMode, scale, true, true,
                               *mapping, copies);
    }
  }
  if (!result)
    return false;
  // Levels: the copied levels take the symbology the attachment shows them
  // with, and the view's mask decides which stay displayed.
  // The level table the host keeps for the attachment, else the
  // referenced file's own.
  OdDgLevelTablePtr attachmentLevels = OdDgLevelTable::cast(db->getReferenceLevelTable(attachment->elementId()).get());
  if (attachmentLevels.isNull())
    attachmentLevels = refDb->getLevelTable();
  OdDgElementIdMap<OdDgElementId> levelPairs;
  if (!attachmentLevels.isNull())
    for (const auto& pair : copies.levelCopies)
    {
      if (pair.second.isNull())
        continue;
      OdDgLevelTableRecordPtr source = OdDgLevelTableRecord::cast(pair.second.openObject().get());
      if (source.isNull())
        continue;
      const OdDgElementId level = attachmentLevels->getAt(source->getEntryId());
      if (!level.isNull())
        levelPairs[pair.first] = level;
    }
  std::set<OdString> usedLevelNames;
  for (const auto& pair : levelPairs)
  {
    // The copies change: opened for write, as a reader holding one must not
    // see it change under it.
    OdDgLevelTableRecordPtr copy = OdDgLevelTableRecord::cast(pair.first.openObject(kDgForWrite).get());
    OdDgLevelTableRecordPtr level = OdDgLevelTableRecord::cast(pair.second.openObject().get());
    if (copy.isNull() || level.isNull())
      continue;
    usedLevelNames.insert(level->getName());
    odDgCopyLevelSymbology(*copy, *level, colorMap, remapNeeded);
  }
  const OdDgReferenceAttachmentHeader* header = OdDgReferenceAttachmentHeader::cast(attachment).get();
  const OdDgElementId maskId = header ? header->findLevelMaskForView(viewId) : OdDgElementId();
  OdDgLevelMaskPtr mask = OdDgLevelMask::cast(maskId.openObject().get());
  const bool followsHost = odDgReferenceLevelDisplayFollowsHost(attachment);
  if (!mask.isNull())
    for (const auto& pair : levelPairs)
    {
      OdDgLevelTableRecordPtr copy = OdDgLevelTableRecord::cast(pair.first.openObject(kDgForWrite).get());
      if (!copy.isNull())
        applyLevelMask(*copy, mask->getLevelIsVisible(pair.second, !followsHost));
    }

  // Host levels the referenced content lands on take over what the
  // attachment showed of the referenced level of the same name.
  OdDgLevelOverrideTable overrideTable;
  OdDgLevelTablePtr hostLevels = db->getLevelTable();
  if (!attachmentLevels.isNull() && !hostLevels.isNull())
    for (const OdDgElementId& levelId : attachmentLevels->childIds())
    {
      if (levelId.isNull() || levelId.isErased())
        continue;
      OdDgLevelTableRecordPtr level = OdDgLevelTableRecord::cast(levelId.openObject().get());
      if (level.isNull() || usedLevelNames.count(level->getName()))
        continue;
      const OdDgElementId hostId = hostLevels->getAt(level->getName());
      OdDgLevelTableRecordPtr hostLevel = OdDgLevelTableRecord::cast(hostId.openObject().get());
      if (hostLevel.isNull())
        continue;
      OdDgLevelOverride o;
      o.displayed = level->getFlagBit14() ? false : level->getIsDisplayed();
      if (!mask.isNull())
      {
        const OdUInt32 v = mask->getLevelIsVisible(level->elementId(), followsHost);
        if (v == 1)
          o.displayed = true;
        else if (v == 2)
          o.displayed = false;
      }
      o.colour = odDgRemapMergedColor(level->getElementColorIndex(), colorMap, db);
      o.lineStyle = level->getElementLineStyleEntryId();
      if (o.lineStyle > 7 && !asCell)
        o.lineStyle = OdDgDatabase::remapLineStyleEntryId(o.lineStyle, mapping.get());
      o.weight = level->getElementLineWeight();
      o.priorityDelta = level->getPriority() - hostLevel->getPriority();
      overrideTable[hostId] = o;
    }

  // Text styles copied along show their colour as the host maps it.
  for (const OdDgElementId& id : copies.styleCopies)
  {
    OdDgElementPtr e = id.openObject(kDgForWrite);
    OdDgTextStyleTableRecord* style = OdDgTextStyleTableRecord::cast(e.get()).get();
    if (style && style->getColorFlag())
      style->setColorIndex(odDgRemapMergedColor(style->getColorIndex(), colorMap, db));
  }

  const OdUInt32 transparency = ref.getColorAdjustment().transparency;
  for (const OdDgElementId& id : copies.modelCopies)
    odDgAdaptMergedElement(id, colorMap, overrideTable, transparency, remapNeeded);
  for (const OdDgElementId& id : copies.otherCopies)
    odDgAdaptMergedElement(id, colorMap, overrideTable, kOpaque, remapNeeded);
  for (const auto& pair : copies.referenceCopies)
    odDgAdaptNestedAttachmentCopy(pair.first, pair.second, *attachment, selfReference);
  return true;
}
