#include "models/DgReferenceMerge.h"

#include <cmath>
#include <cstdio>
#include <set>
#include <unordered_map>

#include "cells/DgCellHeaderElements.h"
#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "geometry/DgExplodeThroughDrawing.h"
#include "elements/DgHatchPatterns.h"
#include "storage/DgIdMapping.h"
#include "levels/DgLevelClasses.h"
#include "models/DgModelCopy.h"
#include "models/DgModelLists.h"
#include "models/DgModelOperations.h"
#include "references/DgReferencedFiles.h"
#include "models/DgViewClasses.h"
#include "OdError.h"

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

OdDgPalette odDgReferenceAdjustedPalette(const OdDgReferenceAttachment& attachment, const OdDgDatabase* referenced)
{
  OdDgPalette palette = odDgCurrentPalette(referenced);
  palette.resize(256, 0);
  const OdDgReferenceAttachment::ColorAdjustment a = attachment.getColorAdjustment();
  odDgAdjustPalette(palette, a.brightness, a.saturation, a.absolute ? 1 : 0, a.hueOn, a.hue);
  return palette;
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
  const double s0 = odDgModelDrawingScale(referenced);
  double s = 1.0;
  switch (attachment.getModelScaleMode())
  {
  case 0: s = odDgModelDrawingScale(host); break;
  case 1: s = 1.0; break;
  case 2: s = odDgModelDrawingScale(host) * s0; break;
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

OdUInt64 odDgReferenceFindCopyHandle(OdUInt64 h, const std::map<OdDgElementId, OdDgElementId>& referenceCopies)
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

OdDgElementId odDgReferenceFindLevelMaskForView(const OdDgElement& attachment, const OdDgElementId& viewId)
{
  if (viewId.isNull())
    return OdDgElementId();
  OdDgViewPtr view = OdDgView::cast(viewId.openObject().get());
  if (view.isNull() || view->isNamedView())
    return OdDgElementId();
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
  const bool ownModel = resolves && shown == copy->ownerId();
  if (ref.getFlag2Bit(19) || (resolves && ref.getNestingDepth() == 0) || (selfReference && ownModel))
  {
    copy->erase(true);
    return;
  }
  if (resolves)
    odDgReferenceSetNestingDepth(*copy, static_cast<OdUInt16>(ref.getNestingDepth() - 1));
  odDgReferenceSetColorAdjustment(*copy, OdDgReferenceAttachment(outer).getColorAdjustment());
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

bool OdDgModel::mergeReferenceAttachment(OdDgElement* attachment, const OdDgElementId& viewId, int cloneMode,
                                         bool mapColors, bool useClipBoundary, bool keepAsCell)
{
  OdDgDatabase* db = database();
  if (!isAttachment(attachment) || !db || attachment->ownerId() != elementId())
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
    OdSmartPtr<OdDgCellHeaderElement> cell;
    if (getFlagBit0())
      cell = OdDgCellHeader3d::createObject();
    else
      cell = OdDgCellHeader2d::createObject();
    cell->setDatabaseDefaults(db, false);
    cell->setName(odDgReferenceBaseName(ref.getFileName()));
    addElement(cell.get());
    explodeInto(*attachment, this, cell.get());
    return true;
  }
  OdDgDatabase* refDb = refModel->database();
  const bool selfReference = refDb == db && refModel->elementId() == elementId();

  // Colours: only when the attachment takes the host's palette.
  OdDgMergeColorMap colorMap;
  bool remapNeeded = mapColors && ref.getColorTableUsage() <= 1;
  if (remapNeeded)
    remapNeeded = odDgBuildMergeColorMap(odDgReferenceAdjustedPalette(ref, refDb), odDgCurrentPalette(db), colorMap);

  const OdGeMatrix3d placement = odDgReferencePlacement(*refModel, ref, odDgReferenceEffectiveScale(*this, *refModel, ref));
  const double scale = odDgReferenceMergeScale(*this, *refModel, ref);
  const OdString groupName = ref.getHostModelName().isEmpty() ? ref.getNamedGroupName() : OdString();

  OdDgIdMappingPtr mapping = OdDgIdMapping::createObject(refDb == db ? 8 : 11);
  mapping->setOriginDatabase(refDb);
  OdDgModelContentCopies copies;

  // No attachment here offers a clip boundary computation.
  if (useClipBoundary)
    throw OdError(eNotThatKindOfClass);

  bool result = false;
  bool asCell = false;
  if (odDgModelHasNoAttachments(*refModel))
  {
    // One cell holds the content, placed where the attachment shows it.
    asCell = true;
    OdSmartPtr<OdDgCellHeaderElement> cell;
    if (getFlagBit0())
      cell = OdDgCellHeader3d::createObject();
    else
      cell = OdDgCellHeader2d::createObject();
    cell->setDatabaseDefaults(db, false);
    cell->setLevelEntryId(64);
    cell->setName(refModel->getName());
    addElement(cell.get());
    result = odDgModelCopyContentFrom(*this, cell.get(), refModel.get(), groupName, OdGeMatrix3d::kIdentity,
                                      cloneMode, scale, true, *mapping, copies);
    if (result)
      cell->transformBy(placement);
  }
  else
    result = odDgModelCopyContentFrom(*this, this, refModel.get(), groupName, placement, cloneMode, scale, true,
                                      *mapping, copies);
  if (!result)
    return false;

  // Levels: the copied levels take the symbology the attachment shows them
  // with, and the view's mask decides which stay displayed.
  // The level table the host keeps for the attachment, else the
  // referenced file's own.
  OdDgLevelTablePtr attachmentLevels = OdDgLevelTable::cast(db->getReferenceLevelTable(attachment->elementId()).get());
  if (attachmentLevels.isNull())
    attachmentLevels = refDb->getLevelTable();
  std::map<OdDgElementId, OdDgElementId> levelPairs;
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
    OdDgLevelTableRecordPtr copy = OdDgLevelTableRecord::cast(pair.first.openObject().get());
    OdDgLevelTableRecordPtr level = OdDgLevelTableRecord::cast(pair.second.openObject().get());
    if (copy.isNull() || level.isNull())
      continue;
    usedLevelNames.insert(level->getName());
    odDgCopyLevelSymbology(*copy, *level, colorMap, remapNeeded);
  }
  const OdDgElementId maskId = odDgReferenceFindLevelMaskForView(*attachment, viewId);
  OdDgLevelMaskPtr mask = OdDgLevelMask::cast(maskId.openObject().get());
  const bool followsHost = odDgReferenceLevelDisplayFollowsHost(attachment);
  if (!mask.isNull())
    for (const auto& pair : levelPairs)
    {
      OdDgLevelTableRecordPtr copy = OdDgLevelTableRecord::cast(pair.first.openObject().get());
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

  const OdUInt32 transparency = ref.getColorAdjustment().transparency;
  for (const OdDgElementId& id : copies.modelCopies)
    odDgAdaptMergedElement(id, colorMap, overrideTable, transparency, remapNeeded);
  for (const OdDgElementId& id : copies.otherCopies)
    odDgAdaptMergedElement(id, colorMap, overrideTable, kOpaque, remapNeeded);
  for (const auto& pair : copies.referenceCopies)
    odDgAdaptNestedAttachmentCopy(pair.first, *attachment, selfReference);
  return true;
}
