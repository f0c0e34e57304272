#include "cells/DgCellFill.h"
#include "references/DgReferenceCells.h"

#include <algorithm>
#include <cmath>

#include "cells/DgCellKinds.h"
#include "database/DgDatabase.h"
#include "elements/DgGraphicsElementPE.h"
#include "storage/DgIdMapping.h"
#include "storage/DgElementIterator.h"
#include "elements/DgUnitDefinition.h"
#include "OdError.h"
#include "cells/DgCellHeaderElements.h"
#include "cells/DgSharedCellElements.h"
#include "geometry/DgCurveElement.h"
#include "groups/DgNamedGroup.h"

namespace
{
constexpr int kMaxDepth = 64;

std::size_t liveChildren(const OdDgElement& e)
{
  std::size_t n = 0;
  for (const OdDgElementId& id : e.childIds())
    n += !id.isNull() && !id.isErased();
  return n;
}

// Puts a clone into the cell's dimension: the converted element takes the
// clone's id, and so its place among the cell's children. Null when the clone already
// has the cell's dimension or its kind has no other form.
OdDgElementPtr toCellDimension(OdDgCellHeaderElement& cell, OdDgElement& clone)
{
  const bool cell3d = cell.isKindOf(OdDgCellHeader3d::desc());
  if (!clone.isKindOf(OdDgGraphicsElement::desc()) || clone.is3d() == cell3d)
    return OdDgElementPtr();
  OdRxObjectPtr x = clone.isA()->getX(OdDg2d3dConversionGraphicsElementPE::desc());
  OdDg2d3dConversionGraphicsElementPE* pe = dynamic_cast<OdDg2d3dConversionGraphicsElementPE*>(x.get());
  if (!pe)
    return OdDgElementPtr();
  OdDgElementPtr converted = cell3d ? pe->convertTo3d(&clone) : pe->convertTo2d(&clone);
  if (converted.isNull())
    return OdDgElementPtr();
  // The converted element takes over the clone's identity, so that the
  // mapping of the copy and everything that names the clone reach it.
  clone.handOverTo(converted.get());
  return converted;
}

// A terrain model is copied as the elements it explodes into: they join
// its model first (a source of another database gets them taken back when
// the fill ends) and their ids stand in for the terrain's. A terrain that
// gives no pieces contributes nothing.
void appendTerrainPieces(const OdDgModel& model, const OdDgElement& terrain, std::vector<OdDgElementId>& ids)
{
  OdDgObjectArray pieces;
  if (terrain.explode(pieces) != eOk || pieces.empty())
    return;
  OdDgDatabase* db = model.database();
  OdDgModel& target = const_cast<OdDgModel&>(model);
  // The model's element list is part of what an aborted fill puts back.
  db->recordChange(model.elementId());
  for (const OdRxObjectPtr& piece : pieces)
  {
    OdDgElement* e = dynamic_cast<OdDgElement*>(piece.get());
    if (!e || e->elementId().database() || !e->isKindOf(OdDgGraphicsElement::desc()))
      continue;
    const OdDgElementId id = db->addElement(e, 0, model.elementId());
    if (id.isNull())
      continue;
    target.graphicElementIds().push_back(id);
    ids.push_back(id);
  }
}

void scaleLineStyles(OdDgElement& element, double factor, int depth)
{
  if (depth > kMaxDepth)
    throw OdError(eInvalidInput);
  // Curves keep their scale in their line-style modification linkage.
  OdDgCurveElement2d* c2 = dynamic_cast<OdDgCurveElement2d*>(&element);
  OdDgCurveElement3d* c3 = dynamic_cast<OdDgCurveElement3d*>(&element);
  const double old =
      c2 ? c2->getLineStyleScale() : (c3 ? c3->getLineStyleScale() : element.getLineStyleScale());
  const double scaled = old * factor;
  if (std::fabs(scaled - old) > 1e-10)
  {
    if (c2)
      c2->setLineStyleScale(scaled);
    else if (c3)
      c3->setLineStyleScale(scaled);
    else
      element.setLineStyleScale(scaled);
  }
  for (const OdDgElementId& id : element.childIds())
  {
    if (id.isNull() || id.isErased())
      continue;
    OdDgElementPtr child = id.database() ? id.database()->openForWrite(id) : OdDgElementPtr();
    if (child.isNull())
      throw OdError(eNotThatKindOfClass);
    if (child->isKindOf(OdDgGraphicsElement::desc()))
      scaleLineStyles(*child, factor, depth + 1);
  }
}
} // namespace

// The one-handle members of the model's first named group called `name`
// that are graphic elements, in member order. Longer paths lead into
// references and are not the model's own elements.
std::vector<OdDgElementId> odDgNamedGroupMembers(const OdDgModel& model, const OdString& name)
{
  std::vector<OdDgElementId> out;
  OdDgNamedGroupHeaderPtr group = odDgFindNamedGroup(model, name);
  if (group.isNull())
    return out;
  for (const OdDgElementId& member : odDgNamedGroupLocalMembers(*group))
  {
    OdDgElementPtr e = member.openObject();
    if (!e.isNull() && e->isKindOf(OdDgGraphicsElement::desc()))
      out.push_back(member);
  }
  return out;
}

void odDgScaleLineStyleScales(OdDgElement& element, double factor) { scaleLineStyles(element, factor, 0); }

void odDgRescaleBRepCells(OdDgElementIterator* it, double factor, double pendingUnitScale)
{
  if (!it)
    return;
  for (; !it->done(); it->step())
  {
    const OdDgElementId id = it->item();
    OdDgElementPtr element = id.isNull() ? OdDgElementPtr() : id.openObject();
    if (element.isNull())
      throw OdError_NotThatKindOfClass(nullptr, OdDgElement::desc());
    odDgRescaleBRepCell(element.get(), factor, pendingUnitScale);
  }
}

OdGeMatrix3d odDgCellFillPlacement(const OdDgCellHeaderElement& cell, double factor, const OdGePoint3d& globalOrigin)
{
  OdGeMatrix3d k = cell.getTransformation();
  if (!cell.isKindOf(OdDgCellHeader3d::desc()))
  {
    OdGeMatrix3d m;
    for (int r = 0; r < 2; ++r)
      for (int c = 0; c < 2; ++c)
        m(r, c) = k(r, c);
    const double a = std::hypot(k(0, 0), k(1, 0));
    const double b = std::hypot(k(0, 1), k(1, 1));
    m(2, 2) = std::max(a, b);
    k = m;
  }
  const OdGePoint3d o = cell.getOrigin();
  return OdGeMatrix3d::translation(o.asVector()) * k * OdGeMatrix3d::scaling(factor) *
         OdGeMatrix3d::translation(-globalOrigin.asVector());
}

double odDgModelSolidSize(const OdDgModel& model)
{
  const double v = model.getSolidSize();
  return std::fabs(v) <= 1e-10 ? 4294967295.0 : v;
}

double odDgDefaultSolidSize(const OdDgModel& model)
{
  OdDgDatabase* db = model.database();
  const OdDgElementId id = db ? db->getDefaultModelId() : OdDgElementId();
  if (!id.isNull() && !id.isErased())
  {
    OdDgElementPtr opened = id.openObject();
    if (const OdDgModel* m = dynamic_cast<const OdDgModel*>(opened.get()))
      return odDgModelSolidSize(*m);
  }
  return odDgModelSolidSize(model);
}

double odDgCellFillUnitRatio(const OdDgCellHeaderElement& cell, const OdDgModel& model)
{
  const OdDgElementId cellModelId = cell.getRootModelId();
  if (cellModelId.isNull())
    return model.convertWorkingUnitsToUORs(1.0);
  OdDgElementPtr opened = cellModelId.isErased() ? OdDgElementPtr() : cellModelId.openObject();
  const OdDgModel* cellModel = dynamic_cast<const OdDgModel*>(opened.get());
  if (!cellModel)
    return 1.0;
  const UnitDefinition c = cellModel->getMasterUnit();
  const UnitDefinition m = model.getMasterUnit();
  const double r = (c.numerator / c.denominator) / (m.numerator / m.denominator);
  // Unit definitions with a zero part give no usable ratio.
  return std::isfinite(r) && r > 0.0 ? r : 1.0;
}

double odDgCellFillUnitFactor(const OdDgCellHeaderElement& cell, const OdDgModel& model)
{
  const OdDgElementId cellModelId = cell.getRootModelId();
  // A nested reference cell is placed by its attachment, units included.
  if (!cellModelId.isNull() && !odDgModelContentsExpanded(model.database()))
  {
    OdDgElementPtr opened = cellModelId.isErased() ? OdDgElementPtr() : cellModelId.openObject();
    if (dynamic_cast<const OdDgModel*>(opened.get()))
      return 1.0;
  }
  return odDgCellFillUnitRatio(cell, model);
}

bool odDgAddModelContents(OdDgCellHeaderElement& cell, const OdDgModel* model, int cloningOption,
                          const OdString& namedGroup)
{
  cell.assertWriteEnabled(true, true);
  OdDgDatabase* cellDb = cell.database();
  OdDgDatabase* modelDb = model ? model->database() : nullptr;
  if (!cellDb || !modelDb)
    throw OdError(eNotInDatabase);
  const std::size_t before = liveChildren(cell);

  // Both databases are edited inside a transaction of their own: a failure
  // takes back every change (the cell's children, clones already made),
  // and the source database always gets back what the fill did to it.
  cellDb->startTransaction();
  const bool otherSource = modelDb != cellDb;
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
  try
  {
    std::vector<OdDgElementId> ids;
    // The members of the named group when one is named and has any, else
    // every graphic element of the model (a copy: exploded terrain pieces
    // join the model's list as it is walked).
    std::vector<OdDgElementId> candidates;
    if (!namedGroup.isEmpty())
      candidates = odDgNamedGroupMembers(*model, namedGroup);
    if (candidates.empty())
      candidates = model->graphicElementIds();
    for (const OdDgElementId& id : candidates)
    {
      if (id.isNull() || id.isErased())
        continue;
      OdDgElementPtr e = id.openObject();
      if (e.isNull() || e->elementId().isNull())
        continue;
      // A cell of the model it is filled from would hold a copy of itself.
      if (id == cell.elementId())
        continue;
      if (e->getElementType() == 94)
        continue; // raster frames stay with their model
      if (e->isKindOf(OdDgGraphicsElement::desc()) && e->displayHeader().hasDisplayBlock() &&
          e->displayHeader().getPropertyBit(7))
        continue;
      if (odDgIsTerrainElement(e.get()))
      {
        appendTerrainPieces(*model, *e, ids);
        continue;
      }
      ids.push_back(id);
    }
    const double factor = odDgCellFillUnitFactor(cell, *model);
    const double ratio = odDgCellFillUnitRatio(cell, *model);
    const OdGeMatrix3d placement = odDgCellFillPlacement(cell, factor, model->getGlobalOrigin());
    const bool identity = placement.isEqualTo(OdGeMatrix3d(), OdGeTol(1e-12));

    OdSmartPtr<OdDgIdMapping> mapping = OdDgIdMapping::createObject();
    if (mapping.isNull())
      throw OdError(eNotInitializedYet);
    mapping->setDestinationDatabase(cellDb);
    if (!ids.empty())
      modelDb->deepCloneObjects(ids, &cell, mapping.get(), cloningOption);
    else if (cloningOption < 1 || cloningOption > 5)
      throw OdError(eInvalidInput);

    std::vector<OdDgElementId> placed;
    for (OdDgIdMappingIterPtr it = mapping->newIterator(); !it->done(); it->next())
    {
      OdDgIdPair pair;
      it->getPair(pair);
      if (pair.cloned && pair.primary && !pair.value.isNull() && !pair.value.isErased())
        placed.push_back(pair.value);
    }
    for (const OdDgElementId& id : placed)
    {
      OdDgElementPtr clone = cellDb->openForWrite(id);
      if (clone.isNull() || clone->storedOwnerId() != cell.elementId())
        continue;
      OdDgElementPtr converted = toCellDimension(cell, *clone);
      OdDgElement* target = converted.isNull() ? clone.get() : converted.get();
      // An element kind that cannot be transformed fails the fill, which
      // then takes everything back; where nothing moves, nothing is asked.
      if (identity)
        continue;
      const OdResult r = target->transformBy(placement);
      if (r != eOk)
        throw OdError(r);
    }
    // Bodies of solids take the unit change as a factor of their own: the
    // ratio of the two default models' solid sizes (the source's, the
    // cell database's, else the source's again) over the unit ratio. The
    // ratio, not the placement scale: a nested reference cell is placed
    // without units, yet its bodies still change units.
    const bool solids = cell.isKindOf(OdDgCellHeader3d::desc()) && ratio > 0.0;
    double brepFactor = 1.0;
    // The copied bodies are measured in the cell's model's working units.
    double pendingUnitScale = 1.0;
    if (solids)
    {
      const OdDgElementId cellModelId = cell.getRootModelId();
      OdDgElementPtr owning =
          cellModelId.isNull() || cellModelId.isErased() ? OdDgElementPtr() : cellModelId.openObject();
      if (const OdDgModel* owningModel = dynamic_cast<const OdDgModel*>(owning.get()))
        pendingUnitScale = owningModel->convertUORsToWorkingUnits(1.0);
      const double sourceSize = odDgDefaultSolidSize(*model);
      OdDgElementPtr cellDefault =
          cellDb->getDefaultModelId().isNull() ? OdDgElementPtr() : cellDb->getDefaultModelId().openObject();
      const OdDgModel* cellModel = dynamic_cast<const OdDgModel*>(cellDefault.get());
      const double cellSize = cellModel ? odDgModelSolidSize(*cellModel) : sourceSize;
      brepFactor = sourceSize / cellSize / ratio;
    }
    // Only the new copies are rescaled: members the cell had before were
    // placed by whoever added them.
    if (solids)
    {
      std::vector<OdDgElementId> owned;
      for (const OdDgElementId& id : placed)
      {
        if (id.isNull() || id.isErased())
          continue;
        OdDgElementPtr copy = id.openObject();
        if (copy.isNull())
          continue;
        // A definition cloned in with the copies is placed by no transform:
        // its solids take the unit ratio along with the solid sizes'.
        if (const OdDgSharedCellDefinition* definition = dynamic_cast<const OdDgSharedCellDefinition*>(copy.get()))
        {
          const std::vector<OdDgElementId> members(definition->childIds());
          OdDgElementIteratorPtr it = odDgCreateElementIterator(&members);
          odDgRescaleBRepCells(it.get(), ratio * brepFactor, 1.0);
        }
        else if (copy->storedOwnerId() == cell.elementId())
          owned.push_back(id);
      }
      OdDgElementIteratorPtr it = odDgCreateElementIterator(&owned);
      odDgRescaleBRepCells(it.get(), brepFactor, pendingUnitScale);
    }
    // What the model's attachments show becomes nested cells, placed like
    // the copies; their bodies take this fill's unit change on top of
    // their own fill's.
    odDgAddReferenceCells(cell, *model, [&](OdDgElement& nested, const OdDgElementId& ownersModel) {
      odDgSetModelIdAndBRepFactor(&nested, ownersModel, brepFactor);
      OdDgElementPtr converted = toCellDimension(cell, nested);
      OdDgElement* target = converted.isNull() ? &nested : converted.get();
      const OdResult r = identity ? eOk : target->transformBy(placement);
      if (r != eOk)
        throw OdError(r);
    });
    rollBackSource();
    cellDb->endTransaction();
  }
  catch (const OdError&)
  {
    try
    {
      rollBackSource();
    }
    catch (...)
    {
      cellDb->abortTransaction();
      throw;
    }
    cellDb->abortTransaction();
    return false;
  }
  return liveChildren(cell) > before;
}
