// Filling a shared cell definition with copies of a model's graphic
// elements, of the definition's own database or of another one.
// Definitions hold their children in their own coordinates, always 3D: the
// model's global origin goes to the definition's origin and the model's
// units are scaled to those of the definition database's model.
#include "elements/DgElement.h"

#include <cmath>

#include "cells/DgCellFill.h"
#include "database/DgDatabase.h"
#include "storage/DgElementIterator.h"
#include "elements/DgGraphicsElementPE.h"
#include "storage/DgIdMapping.h"
#include "elements/DgUnitDefinition.h"
#include "OdError.h"
#include "cells/DgSharedCellElements.h"
#include "references/DgReferenceCells.h"
#include "terrain/DgTerrain.h"

namespace
{
std::size_t liveChildren(const OdDgElement& e)
{
  std::size_t n = 0;
  for (const OdDgElementId& id : e.childIds())
    n += !id.isNull() && !id.isErased();
  return n;
}

// The model whose units the definition's children are in: the default
// model of its database, else the active one, else the first.
const OdDgModel* targetModel(OdDgDatabase& db, OdDgElementPtr& keep)
{
  for (const OdDgElementId& id : {db.getDefaultModelId(), db.getActiveModelId()})
  {
    if (id.isNull() || id.isErased())
      continue;
    keep = id.openObject();
    if (const OdDgModel* m = dynamic_cast<const OdDgModel*>(keep.get()))
      return m;
  }
  return db.modelAt(0);
}

// The scale from the source model's units to the target's: the ratio of
// their master units; the source's UORs per working unit without a target.
double unitFactor(const OdDgModel* target, const OdDgModel& source)
{
  double r = 1.0;
  if (!target)
    r = source.convertWorkingUnitsToUORs(1.0);
  else
  {
    const UnitDefinition t = target->getMasterUnit();
    const UnitDefinition s = source.getMasterUnit();
    r = (t.numerator / t.denominator) / (s.numerator / s.denominator);
  }
  // Unit definitions with a zero part give no usable ratio.
  return std::isfinite(r) && r > 0.0 ? r : 1.0;
}

// A 2D copy becomes 3D in the copy's place among the definition's
// children; the copy itself goes. Null when nothing was converted.
OdDgElementPtr to3d(OdDgSharedCellDefinition& def, OdDgElement& clone)
{
  if (!clone.isKindOf(OdDgGraphicsElement::desc()) || clone.is3d())
    return OdDgElementPtr();
  OdDg2d3dConversionGraphicsElementPEPtr pe = OdDg2d3dConversionGraphicsElementPE::cast(&clone);
  if (pe.isNull())
    return OdDgElementPtr();
  OdDgElementPtr converted = pe->convertTo3d(&clone);
  if (converted.isNull() || converted.get() == &clone)
    return OdDgElementPtr();
  OdDgDatabase* db = def.database();
  const int index = def.indexOfChild(clone.elementId(), false);
  const OdDgElementId id = db->addElement(converted.get(), 0, def.elementId());
  if (index < 0 || !def.replaceChildAt(index, id, false))
    def.appendChildId(id);
  db->eraseElement(clone.elementId(), true);
  odDgAttachDefinitionReactor(id, def.elementId());
  return converted;
}
} // namespace

bool OdDgSharedCellDefinition::addModelContents(const OdDgModel* model, int cloningOption)
{
  assertWriteEnabled();
  OdDgDatabase* db = database();
  if (!db)
    throw OdError(eNotInDatabase);
  OdDgDatabase* modelDb = model ? model->database() : nullptr;
  if (!modelDb)
    return false;
  const std::size_t before = liveChildren(*this);

  // Both databases are edited inside a transaction of their own: a failure
  // takes back every change, and the source database always gets back what
  // the fill did to it.
  db->startTransaction();
  const bool otherSource = modelDb != db;
  if (otherSource)
    modelDb->startTransaction();
  bool sourceOpen = otherSource;
  auto rollBackSource = [&] {
    if (sourceOpen)
    {
      sourceOpen = false;
      modelDb->abortTransaction();
    }
  };
  // The pieces of exploded terrain models: another source database gets
  // rid of them with its roll back, this one erases them.
  std::vector<OdDgElementId> exploded;
  auto eraseExploded = [&] {
    if (otherSource)
      return;
    for (const OdDgElementId& id : exploded)
      if (!id.isNull() && !id.isErased())
        modelDb->eraseElement(id, true);
    exploded.clear();
  };
  try
  {
    std::vector<OdDgElementId> ids;
    for (const OdDgElementId& id : model->graphicElementIds())
    {
      if (id.isNull() || id.isErased())
        continue;
      OdDgElementPtr e = id.openObject();
      if (e.isNull() || e->elementId().isNull())
        continue;
      if (e->getElementType() == 94)
        continue; // raster frames stay with their model
      if (e->isKindOf(OdDgGraphicsElement::desc()) && e->displayHeader().hasDisplayBlock() &&
          e->displayHeader().getPropertyBit(7))
        continue;
      // A terrain model is copied as the elements it shows: exploded into
      // its model for the copy, and taken out of it again afterwards.
      if (const OdDgTerrain* terrain = dynamic_cast<const OdDgTerrain*>(e.get()))
      {
        OdDgElementPtr owner = modelDb->openForWrite(model->elementId());
        std::vector<OdDgElementId> pieces;
        if (owner.isNull() || terrain->explodeToOwner(owner.get(), &pieces) != eOk)
          continue;
        exploded.insert(exploded.end(), pieces.begin(), pieces.end());
        ids.insert(ids.end(), pieces.begin(), pieces.end());
        continue;
      }
      ids.push_back(id);
    }
    OdDgElementPtr keep;
    const OdDgModel* target = targetModel(*db, keep);
    const double factor = unitFactor(target, *model);
    // Bodies keep their size in the definition: besides the units they
    // take the ratio of the two models' solid sizes into their B-rep scale.
    const double sourceSize = odDgDefaultSolidSize(*model);
    const double brepFactor = factor * sourceSize / (target ? odDgModelSolidSize(*target) : sourceSize);
    const OdGeMatrix3d placement =
        OdGeMatrix3d::scaling(factor) * OdGeMatrix3d::translation(-model->getGlobalOrigin().asVector());
    const bool identity = placement.isEqualTo(OdGeMatrix3d(), OdGeTol(1e-12));

    OdSmartPtr<OdDgIdMapping> mapping = OdDgIdMapping::createObject();
    if (mapping.isNull())
      throw OdError(eNotInitializedYet);
    mapping->setDestinationDatabase(db);
    if (!ids.empty())
      modelDb->deepCloneObjects(ids, this, mapping.get(), cloningOption);
    else if (cloningOption < 1 || cloningOption > 5)
      throw OdError(eInvalidInput);

    std::vector<OdDgElementId> made;
    for (OdDgIdMappingIterPtr it = mapping->newIterator(); !it->done(); it->next())
    {
      OdDgIdPair pair;
      it->getPair(pair);
      if (pair.cloned && pair.primary && !pair.value.isNull() && !pair.value.isErased())
        made.push_back(pair.value);
    }
    for (const OdDgElementId& id : made)
    {
      OdDgElementPtr clone = db->openForWrite(id);
      if (clone.isNull())
        continue;
      // A definition that came along with a reference: its children are in
      // the source's units too.
      if (OdDgSharedCellDefinition* nested = dynamic_cast<OdDgSharedCellDefinition*>(clone.get()))
      {
        if (nested != this && std::fabs(factor - 1.0) > 1e-10)
        {
          const OdResult r = nested->transformByWithLineStyleScale(OdGeMatrix3d::scaling(factor), factor);
          if (r != eOk)
            throw OdError(r);
        }
        if (nested != this && std::fabs(brepFactor - 1.0) > 1e-10)
        {
          OdDgElementIteratorPtr inner = nested->createIterator();
          rescaleBRepCells(inner.get(), brepFactor);
        }
        continue;
      }
      if (clone->storedOwnerId() != elementId())
        continue;
      odDgAttachDefinitionReactor(id, elementId());
      OdDgElementPtr converted = to3d(*this, *clone);
      OdDgElement* target = converted.isNull() ? clone.get() : converted.get();
      // An element kind that cannot be transformed fails the fill, which
      // then takes everything back; where nothing moves, nothing is asked.
      if (identity)
        continue;
      const OdResult r = target->transformBy(placement);
      if (r != eOk)
        throw OdError(r);
    }
    if (std::fabs(brepFactor - 1.0) > 1e-10)
    {
      OdDgElementIteratorPtr children = createIterator();
      rescaleBRepCells(children.get(), brepFactor);
    }
    // What the model's attachments show becomes nested 3D cells of the
    // definition, their bodies and places brought over like the copies.
    odDgAddReferenceCells([this](OdDgElement& nested) { add(&nested); }, *model, [&](OdDgElement& nested, const OdDgElementId&) {
      nested.storeModelId(model->elementId());
      odDgRescaleBRepData(&nested, brepFactor);
      const OdResult r = identity ? eOk : nested.transformBy(placement);
      if (r != eOk)
        throw OdError(r);
    });
    eraseExploded();
    rollBackSource();
    db->endTransaction();
  }
  catch (const OdError&)
  {
    try
    {
      rollBackSource();
    }
    catch (...)
    {
      db->abortTransaction();
      throw;
    }
    db->abortTransaction();
    return false;
  }
  m_displayArrayStale = true;
  setExtentsStale(true);
  setRecordFlags(OdDgRecordFlags::kGraphicsChanged, true);
  refreshStoredRange();
  return liveChildren(*this) > before;
}
