// Shared cell references as ordinary cells of the other dimension, their
// clone, and the B-rep rescale of cells copied into a definition from a
// database of other units.
#include "elements/DgElement.h"

#include <cmath>

#include "database/DgDatabase.h"
#include "storage/DgElementIterator.h"
#include "extensions/DgExtensionClasses.h"
#include "elements/DgGraphicsElementPE.h"
#include "cells/DgSharedCellRecord.h"
#include "cells/DgSmartSolid.h"
#include "OdError.h"
#include "cells/DgCellHeaderElements.h"
#include "cells/DgSharedCellElements.h"
#include "cells/DgSharedCellWalk.h"

namespace
{
constexpr OdUInt16 kBRepLinkage = OdDgBrepLinkage::kPrimaryId;

bool threeDFlag(const OdDgElement& e)
{
  return !e.displayHeader().hasDisplayBlock() || e.displayHeader().getPropertyBit(11);
}

// Whether a 3D cell keeps a body of its own (a smart solid, surface or
// feature solid, or a B-rep linkage).
bool carriesBRep(const OdDgElement& cell)
{
  OdDgBRepEntityPEPtr pe;
  try
  {
    pe = odDgBRepEntityPE(&cell);
  }
  catch (const OdError&)
  {
    return false;
  }
  if (pe.isNull())
    return false;
  if (pe->getBRepType(&cell) != OdDgBRepEntityPE::eNotBRepEntity)
    return true;
  try
  {
    return pe->getBRepDataKind(&cell) != 0;
  }
  catch (const OdError&)
  {
    // A B-rep linkage that does not read is still B-rep data.
    return cell.hasLinkage(kBRepLinkage);
  }
}

// The factor goes into the first B-rep linkage; later ones are dropped, as
// only the first one is ever read.
void rescaleBRepLinkages(OdDgElement& cell, double factor)
{
  if (std::fabs(factor - 1.0) <= 1e-10 || !std::isfinite(factor))
    return;
  OdDgBrepLinkagePtr first;
  for (const OdSmartPtr<OdDgAttributeLinkage>& l : cell.getLinkageObjects())
  {
    if (OdDgBrepLinkage* b = dynamic_cast<OdDgBrepLinkage*>(l.get()))
    {
      first = b;
      break;
    }
  }
  if (first.isNull())
  {
    first = OdDgBrepLinkage::createObject(4, 0, factor);
    if (first.isNull())
      throw OdError(eNotInitializedYet);
  }
  else
  {
    const double stored = first->getValue();
    first->setValue(std::fabs(stored) <= 1e-10 ? factor : stored * factor);
  }
  OdDgLinkageBytes data;
  first->getData(data);
  cell.removeLinkages(kBRepLinkage);
  const OdResult r = cell.addRawLinkage(kBRepLinkage, data.data(), data.size());
  if (r != eOk)
    throw OdError(r);
}

void rescaleWalk(OdDgElementIterator* it, double factor, std::size_t depth);

void rescaleCell(OdDgCellHeader3d& cell, double factor, std::size_t depth)
{
  if (!carriesBRep(cell))
  {
    // Cells nest; a chain deeper than any drawing holds is a loop.
    if (depth < 64)
    {
      OdDgElementIteratorPtr inner = cell.createIterator(true, true);
      rescaleWalk(inner.get(), factor, depth + 1);
    }
    return;
  }
  if (!cell.getRootModelId().isNull())
  {
    const double pending = cell.getUnitsFactor();
    if (std::isfinite(pending) && std::fabs(pending - 1.0) > 1e-10 && pending != 0.0)
      cell.scaleTransformation(pending);
    cell.setUnitsFactor(1.0);
  }
  rescaleBRepLinkages(cell, factor);
}

void rescaleWalk(OdDgElementIterator* it, double factor, std::size_t depth)
{
  if (!it)
    return;
  for (; !it->done(); it->step())
  {
    OdDgElementPtr e = it->item().openObject();
    OdDgCellHeader3d* cell = dynamic_cast<OdDgCellHeader3d*>(e.get());
    if (!cell)
      continue;
    cell->setOpenMode(kDgForWrite);
    rescaleCell(*cell, factor, depth);
  }
}

void rescaleData(OdDgElement* element, double factor, std::size_t depth)
{
  if (!element)
    return;
  element->storeModelId(OdDgElementId());
  element->setUnitsFactor(1.0);
  if (element->getElementType() == 2 && threeDFlag(*element) && std::fabs(factor - 1.0) > 1e-10)
  {
    OdDgCellHeader3d* cell = dynamic_cast<OdDgCellHeader3d*>(element);
    if (!cell)
      throw OdError(eNotThatKindOfClass);
    if (carriesBRep(*cell))
      rescaleBRepLinkages(*cell, factor);
  }
  if (depth >= 64)
    return;
  for (const OdDgElementId& id : element->childIds())
  {
    if (id.isNull() || id.isErased())
      continue;
    OdDgElementPtr child = id.openObject();
    if (child.isNull())
      continue;
    child->setOpenMode(kDgForWrite);
    rescaleData(child.get(), factor, depth + 1);
  }
}
} // namespace

void OdDgSharedCellDefinition::rescaleBRepCells(OdDgElementIterator* it, double factor)
{
  rescaleWalk(it, factor, 0);
}

void odDgRescaleBRepData(OdDgElement* element, double factor)
{
  rescaleData(element, factor, 0);
}

OdDgElementPtr OdDgSharedCellReference::clone() const
{
  OdDgElementPtr made = odDgCopyOfElement(*this);
  if (made.isNull() || !dynamic_cast<OdDgSharedCellReference*>(made.get()))
    throw OdError(eNotThatKindOfClass);
  odDgSetElementScaleFactor(made.get(), odDgGetElementScaleFactor(this));
  static_cast<OdDgSharedCellReference*>(made.get())->setDropStyleOverrides(m_dropStyleOverrides);
  return made;
}

OdDgElementPtr odDgConvertSharedCellReference(const OdDgElement* element, bool toThreeD)
{
  if (!element)
    throw OdError(eNullObjectPointer);
  const OdDgSharedCellReference* ref = dynamic_cast<const OdDgSharedCellReference*>(element);
  if (!ref)
    throw OdError(eWrongObjectType);
  if (threeDFlag(*ref) == toThreeD)
    return OdDgElementPtr(const_cast<OdDgSharedCellReference*>(ref));

  OdRxClass* target = toThreeD ? OdDgCellHeader3d::desc() : OdDgCellHeader2d::desc();
  if (!target)
    throw OdError(eNotInitializedYet);
  OdDgElementPtr made = OdDgElement::cast(target->create().get());
  OdDgCellHeaderElement* cell = dynamic_cast<OdDgCellHeaderElement*>(made.get());
  if (!cell)
    throw OdError(eNotInitializedYet);
  cell->setColorIndex(ref->getColorIndex(), false);
  cell->setLineWeight(ref->getLineWeight(), false);
  cell->setLineStyleEntryId(ref->getLineStyleEntryId(), false);
  cell->setElementClass(ref->getElementClass(), false);
  cell->setLevelEntryId(ref->getLevelEntryId());
  const double k = odDgGetElementScaleFactor(ref);
  odDgSetElementScaleFactor(cell, k);

  OdGeExtents3d box;
  if (ref->getGeomExtents(box) == eOk && box.isValidExtents())
  {
    const OdGePoint3d lo = box.minPoint();
    const OdGePoint3d hi = box.maxPoint();
    OdGePoint3d centre((hi.x - lo.x) * 0.5 + lo.x, (hi.y - lo.y) * 0.5 + lo.y, (hi.z - lo.z) * 0.5 + lo.z);
    if (!toThreeD)
      centre.z = 0.0;
    cell->setOrigin(centre);
  }

  OdDgObjectArray pieces;
  if (ref->explode(pieces) == eOk)
  {
    // The definition stays in the walk's chain while its pieces convert: a
    // nested reference to it again (a definition that contains itself) is
    // then refused as drawing refuses it, instead of exploding and
    // converting once more at every level down to the nesting limit, and
    // the nested explodes spend one budget.
    OdDgSharedCellDefinitionPtr def;
    try
    {
      def = ref->findDefinition();
    }
    catch (const OdError&)
    {
    }
    OdDgSharedCellWalk walk(def.get());
    for (const OdRxObjectPtr& p : pieces)
    {
      OdDgElement* piece = dynamic_cast<OdDgElement*>(p.get());
      if (!piece)
        throw OdError(eNotThatKindOfClass);
      OdDgElementPtr converted;
      if (const OdDgCellHeaderElement* inner = dynamic_cast<const OdDgCellHeaderElement*>(piece))
        converted = toThreeD ? inner->convertTo3d() : inner->convertTo2d();
      else if (OdDg2d3dConversionGraphicsElementPEPtr pe = OdDg2d3dConversionGraphicsElementPE::cast(piece))
        converted = toThreeD ? pe->convertTo3d(piece) : pe->convertTo2d(piece);
      if (converted.isNull())
        continue;
      odDgSetElementScaleFactor(converted.get(), k);
      cell->add(converted.get());
    }
  }
  return made;
}

OdDgElementPtr OdDgSharedCellReference::convertTo2d() const { return odDgConvertSharedCellReference(this, false); }
OdDgElementPtr OdDgSharedCellReference::convertTo3d() const { return odDgConvertSharedCellReference(this, true); }
