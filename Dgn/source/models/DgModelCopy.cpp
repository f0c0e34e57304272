#include "models/DgModelCopy.h"
#include "models/DgModelLists.h"

#include <algorithm>
#include <cmath>

#include "cells/DgCellFill.h"
#include "database/DgDatabase.h"
#include "elements/DgGraphicsElementPE.h"
#include "elements/DgElementUndo.h"
#include "geometry/DgCurveElement.h"
#include "levels/DgLevelClasses.h"
#include "models/DgMergedSymbology.h"
#include "geometry/DgMultilineElements.h"
#include "cells/DgSharedCellElements.h"
#include "models/DgModelRecord.h"
#include "linestyles/DgTableRecordClasses.h"
#include "tables/DgTables.h"
#include "OdError.h"
#include "dimensions/DgDimStyleRecord.h"
#include "elements/DgRecordOnlyElements.h"
#include "groups/DgNamedGroup.h"
#include "text/DgTextTableClasses.h"
#include "references/DgReferenceAttachment.h"
#include "references/DgReferenceRecord.h"
#include "linkages/DgDependencyKinds.h"
#include "symbology/DgDrawUtilities.h"

namespace
{
constexpr double kNoSize = 4294967295.0;

// The size value of the model's database: `infoDouble1` of its default
// model (of the model itself when it is the default one).
double sizeValue(const OdDgModel& model)
{
  double v = model.getInfoDouble1();
  OdDgDatabase* db = model.database();
  if (db)
  {
    const OdDgElementId def = db->getDefaultModelId();
    if (!def.isNull() && def != model.elementId() && !def.isErased())
      if (OdDgModelPtr m = OdDgModel::cast(def.openObject().get()))
        v = m->getInfoDouble1();
  }
  return v > 0.0 && std::isfinite(v) ? v : kNoSize;
}

// One design resolution unit in the model's working units.
double uorInWorkingUnits(const OdDgModel& model)
{
  const double f = model.convertUORsToWorkingUnits(1.0);
  return f > 0.0 && std::isfinite(f) ? f : 1.0;
}

// Whether the element lies in a model: a model owns it, directly or
// through its owners.
bool liesInModel(const OdDgElement& element)
{
  return !element.getRootModelId().isNull();
}

// The copy in the other dimension, or the copy itself when it keeps its
// form. The converted element takes over the copy's identity.
OdDgElementPtr convertDimension(const OdDgElementPtr& copy, bool to3d)
{
  if (!OdDgGraphicsElement::cast(copy.get()).get() || copy->is3d() == to3d)
    return copy;
  OdDg2d3dConversionGraphicsElementPEPtr pe = OdDg2d3dConversionGraphicsElementPE::cast(copy.get());
  if (pe.isNull())
    return copy;
  OdDgElementPtr converted = to3d ? pe->convertTo3d(copy.get()) : pe->convertTo2d(copy.get());
  if (converted.isNull() || converted.get() == copy.get())
    return copy;
  odDgHandOver(*copy, *converted, nullptr);
  // The converted dimension keeps the copy's parts.
  odDgMoveChildrenTo(*copy, *converted);
  return converted;
}
// A line style whose definition is kept in master units (units type 1,
// flag bit 0) is drawn at the size of the model's units: its definition
// takes the unit ratio so that the copies draw as the originals did.
void rescaleLineStyle(const OdDgElement& copy, double unitRatio)
{
  const OdDgLineStyleTableRecord* style = dynamic_cast<const OdDgLineStyleTableRecord*>(&copy);
  if (!style || !style->getFlagBit0() || style->getUnitsType() != 1)
    return;
  const OdDgElementId definitionId = style->getDefinitionId();
  if (!definitionId.isErased())
    rescaleLineStyleDefinition(definitionId, unitRatio);
}

// A copied attachment keeps showing its model at the same size: its scale
// takes the ratio of the two models' factors from the kind of units it is
// given in to their working units. Within one database the element its
// first dependency names (its clip element) is the copy of that element
// when one was made.
void adaptAttachmentCopy(OdDgElement& copy, const OdDgModel& source, const OdDgModel& destination,
                         bool sameDatabase, OdDgIdMapping& mapping)
{
  const OdDgReferenceAttachment ref(copy);
  const int kind = ref.getScaleUnitKind();
  const double from = source.getUnitConversionFactor(kind, source.getWorkingUnitKind());
  const double to = destination.getUnitConversionFactor(kind, destination.getWorkingUnitKind());
  if (std::fabs(from - to) > 1e-10 && std::fabs(to) > 1e-300)
  {
    const double scale = std::fabs(ref.getScale()) <= 1e-10 ? 1.0 : ref.getScale();
    odDgReferenceSetScale(copy, scale * from / to);
  }
  OdDgDatabase* db = copy.database();
  if (!sameDatabase || !db)
    return;
  for (const OdSmartPtr<OdDgAttributeLinkage>& linkage : copy.getLinkageObjects())
  {
    if (linkage.isNull() || linkage->getPrimaryId() != 0x56D0)
      continue;
    // Only the first dependency linkage is looked at.
    OdSmartPtr<OdDgDepLinkageElementIdImpl> dependency = OdDgDepLinkageElementIdImpl::cast(linkage.get());
    if (dependency.isNull() || dependency->getCount() == 0)
      return;
    OdDgIdPair pair(db->getElementId(dependency->getItemAt(0)));
    if (pair.key.isNull() || !mapping.lookup(pair) || !pair.cloned || pair.value.isNull())
      return;
    dependency->setAt(0, pair.value.getHandle());
    copy.assertWriteEnabled();
    copy.replaceRawLinkage(0x56D0, 0, dependency->toRawData());
    return;
  }
}
} // namespace

OdDgModelCopyRatios odDgModelCopyRatios(const OdDgModel& destination, const OdDgModel& source, double scale)
{
  OdDgModelCopyRatios r;
  r.unitRatio = uorInWorkingUnits(source) / uorInWorkingUnits(destination);
  r.scaleRatio = scale / getModelScaleFactor(&destination);
  r.sizeRatio = sizeValue(source) / sizeValue(destination) * r.unitRatio;
  r.threeToTwo = source.getFlagBit0() && !destination.getFlagBit0();
  r.twoToThree = !source.getFlagBit0() && destination.getFlagBit0();
  return r;
}

bool OdDgModel::copyContentFrom(OdDgElement* destinationOwner, const OdDgModel* source, const OdString& groupName,
                                const OdGeMatrix3d& placement, int cloneMode, double scale, bool rescaleLineStyles,
                                bool adaptAll, OdDgIdMapping& mapping, OdDgModelContentCopies& copies)
{
  OdDgDatabase* sourceDb = source ? source->database() : nullptr;
  OdDgDatabase* db = database();
  if (!sourceDb || !db || !destinationOwner)
    return false;
  // The ratios are those of the owner's model when the owner is one.
  const OdDgModel* destinationModel = OdDgModel::cast(destinationOwner).get();
  const OdDgModelCopyRatios r = odDgModelCopyRatios(destinationModel ? *destinationModel : *this, *source, scale);

  // A named group of the source selects what is copied, nothing when it
  // has no members; a name that no group of it carries selects everything.
  std::vector<OdDgElementId> ids;
  const OdDgNamedGroupHeaderPtr group =
    groupName.isEmpty() ? OdDgNamedGroupHeaderPtr() : odDgFindNamedGroup(*source, groupName);
  if (!group.isNull())
    ids = odDgNamedGroupLocalMembers(*group);
  else
    for (const std::vector<OdDgElementId>* list : {&source->graphicElementIds(), &source->controlElementIds()})
      for (const OdDgElementId& id : *list)
        if (!id.isNull() && !id.isErased())
          ids.push_back(id);
  if (ids.empty())
    return true;

  mapping.setDestinationDatabase(db);
  if (sourceDb == db)
    db->deepCloneObjects(ids, destinationOwner->elementId(), &mapping);
  else
    db->wblockCloneObjects(sourceDb, ids, destinationOwner, &mapping, cloneMode);

  const OdDgElementId levelTable = db->getLevelTableId();
  const OdDgElementId self = elementId();
  std::vector<OdDgIdPair> pairs;
  for (OdDgIdMappingIterPtr it = mapping.newIterator(); !it->done(); it->next())
  {
    OdDgIdPair pair;
    it->getPair(pair);
    if (pair.cloned && !pair.value.isNull() && !pair.value.isErased())
      pairs.push_back(pair);
  }
  for (const OdDgIdPair& pair : pairs)
  {
    OdDgElementPtr copy = pair.value.openObject();
    if (copy.isNull())
      continue;
    const bool inModel = liesInModel(*copy);
    if (OdDgLevelTableRecord::cast(copy.get()).get() && copy->storedOwnerId() == levelTable)
      copies.levelCopies[pair.value] = pair.key;
    else if (OdDgTextStyleTableRecord::cast(copy.get()).get() || OdDgDimStyleTableRecord::cast(copy.get()).get() ||
             OdDgMultilineStyleTableRecord::cast(copy.get()).get())
      copies.styleCopies.insert(pair.value);
    else if (inModel)
    {
      copies.modelCopies.insert(pair.value);
      if (OdDgReferenceAttachmentHeader::cast(copy.get()).get())
        copies.referenceCopies[pair.value] = pair.key;
    }
    else if (OdDgGraphicsElement::cast(copy.get()).get())
      copies.otherCopies.insert(pair.value);

    if (rescaleLineStyles)
      rescaleLineStyle(*copy, r.unitRatio);
    if (inModel || adaptAll)
    {
      // A shared cell reference is one element of the model: its scale
      // takes the ratio once, like every other element's.
      if (inModel && std::fabs(r.scaleRatio - 1.0) > 1e-10)
        odDgScaleLineStyleScale(copy.get(), r.scaleRatio);
      // Solids keep their size through the change of units.
      if (inModel)
        applyBRepCellScale(copy.get(), r.sizeRatio, uorInWorkingUnits(destinationModel ? *destinationModel : *this));
      else
        applyBRepCellScale(copy.get(), r.sizeRatio / r.unitRatio, 1.0);
      if (OdDgReferenceAttachmentHeader::cast(copy.get()).get())
        adaptAttachmentCopy(*copy, *source, destinationModel ? *destinationModel : *this, sourceDb == db, mapping);
      if (r.threeToTwo)
        copy = convertDimension(copy, false);
      else if (r.twoToThree)
        copy = convertDimension(copy, true);
    }
    if (!self.isNull() && copy->storedOwnerId() == self && !placement.isEqualTo(OdGeMatrix3d::kIdentity))
      copy->transformBy(placement);
  }
  // The clone files every copy a model owns as a graphic element: a copy
  // of a control element goes back to the control list, where the drawing
  // and the walks of the model look for it.
  if (destinationModel)
  {
    OdDgModel* owner = const_cast<OdDgModel*>(destinationModel);
    std::vector<OdDgElementId>& graphic = owner->graphicElementIds();
    std::vector<OdDgElementId>& control = owner->controlElementIds();
    const std::vector<OdDgElementId>& sourceControl = source->controlElementIds();
    for (const OdDgIdPair& pair : pairs)
    {
      if (std::find(sourceControl.begin(), sourceControl.end(), pair.key) == sourceControl.end())
        continue;
      const auto at = std::find(graphic.begin(), graphic.end(), pair.value);
      if (at == graphic.end())
        continue;
      graphic.erase(at);
      if (std::find(control.begin(), control.end(), pair.value) == control.end())
        control.push_back(pair.value);
    }
  }
  return true;
}

bool odDgModelCopyModelContent(OdDgModel& model, const OdDgModel* source, const OdGeMatrix3d& placement,
                               int cloneMode)
{
  if (!source || !source->database())
    return false;
  model.assertWriteEnabled();
  OdDgIdMappingPtr mapping = OdDgIdMapping::createObject(source->database() == model.database() ? 8 : 11);
  mapping->setOriginDatabase(source->database());
  OdDgModelContentCopies copies;
  return model.copyContentFrom(&model, source, OdString(), placement, cloneMode, getModelScaleFactor(source), true,
                               true, *mapping, copies);
}
