#include "cells/DgCellKinds.h"

#include "cells/DgCellHeaderNesting.h"
#include "registry/DgModuleNames.h"
#include "cells/DgAssocRegionElements.h"
#include "cells/DgCellHeaderElements.h"
#include "elements/DgRecordOnlyElements.h"
#include "terrain/DgTerrainElements.h"

bool odDgIsTerrainElement(const OdDgElement* element)
{
  return element && OdDgTerrain::desc() && element->isKindOf(OdDgTerrain::desc());
}

OdInt32 odDgLightCellKind(const OdDgElement* cell)
{
  const OdDgCellHeaderElement* c = dynamic_cast<const OdDgCellHeaderElement*>(cell);
  return c ? odDgLightKindOfName(c->getName()) : 0;
}

namespace
{
// `name` is `prefix` followed by one or more blanks only.
bool paddedName(const OdString& name, const OdString& prefix)
{
  if (name.getLength() <= prefix.getLength() || name.left(prefix.getLength()) != prefix)
    return false;
  for (int i = prefix.getLength(); i < name.getLength(); ++i)
    if (name[i] != L' ')
      return false;
  return true;
}
} // namespace

bool odDgIsBRepEntityRecord(const OdDgElement& element)
{
  if (element.hasLinkage(0x522E))
    return true;
  const OdDgCellHeaderElement* cell = dynamic_cast<const OdDgCellHeaderElement*>(&element);
  if (!cell)
    return false;
  const OdString name = cell->getName();
  for (const OdString* known : {&OdDgNames::kSmartSurface, &OdDgNames::kSmartSurfaceShort, &OdDgNames::kSmartSolid,
                                &OdDgNames::kSmartSolidShort, &OdDgNames::kFeatureSolid})
    if (name.iCompare(*known) == 0)
      return true;
  return paddedName(name, OdDgNames::kSmartSurfaceShort) || paddedName(name, OdDgNames::kSmartSolidShort);
}

// ---------------------------------------------------------------------------
// The cell's own kind tests

#include "geometry/DgComplexChainSupport.h"
#include "linkages/DgGeometryUtils.h"
#include "linkages/DgAreaLinkages.h"
#include "OdError.h"

namespace
{
bool firstLinkageIsPattern(const OdDgElement& e)
{
  try
  {
    for (const OdSmartPtr<OdDgAttributeLinkage>& l : e.getLinkageObjects())
      if (!l.isNull() && l->getPrimaryId() == 0x7D28)
        return !OdDgPatternLinkageImpl::cast(l.get()).isNull();
  }
  catch (const OdError&)
  {
    // Without the linkage classes no linkage reads as a pattern.
  }
  return false;
}
} // namespace

bool OdDgCellHeaderElement::isAssocRegion() const
{
  if (isKindOf(OdDgAssocRegion2d::desc()) || isKindOf(OdDgAssocRegion3d::desc()))
    return true;
  if (hasLinkage(0x56D8))
    return true;
  // Older regions are known by their exact upper-case name, beside a
  // pattern or a pattern name. A linkage of the pattern's id that does not
  // read as a pattern is no pattern.
  if (hasLinkage(0x7D28) && firstLinkageIsPattern(*this))
    return getName() == OdDgNames::kAssocRegionUpper;
  if (!getStringLinkageText(38).isEmpty())
    return getName() == OdDgNames::kAssocRegionUpper;
  return false;
}

bool OdDgCellHeaderElement::isSimpleCell() const
{
  // A simple cell is a bare group: any linkage (a name, a clip boundary,
  // a pattern, the 0x0041 value) makes it more than that.
  if (!isNormalCell() || !linkages().empty())
    return false;
  if (m_groupedHoleKnown && m_groupedHole)
    return false;
  return !(is3d() && odDgIsBRepEntityRecord(*this));
}

bool OdDgCellHeaderElement::getPlaneNormal(OdGeVector3d& normal) const
{
  if (!is3d())
  {
    normal = OdGeVector3d::kZAxis;
    return true;
  }
  OdDgCellNesting nesting;
  if (!nesting.ok())
    return false;
  // The first member with a plane of its own gives it; otherwise the
  // plane through the points of all members (two lines crossing at an
  // angle span one, though neither has a plane alone).
  std::vector<OdGePoint3d> pooled;
  for (const OdDgElementPtr& m : members(true))
  {
    if (const OdDgCellHeaderElement* inner = dynamic_cast<const OdDgCellHeaderElement*>(m.get()))
    {
      if (inner != this && inner->getPlaneNormal(normal))
        return true;
      continue;
    }
    if (OdDgChainSupport::planeNormalOf(m.get(), normal))
      return true;
    OdDgChainSupport::planePointsOf(m.get(), 1e-4, pooled);
  }
  if (pooled.size() < 2)
    return false;
  normal = computePointListNormal(pooled, true, 1e-5, 0.01);
  return true;
}

bool OdDgCellHeaderElement::isBRepEntity() const { return odDgIsBRepEntityRecord(*this); }

#include <cmath>
#include <cstring>

#include "cells/DgCellRecord.h"
#include "elements/DgRecordFields.h"

namespace
{
// The B-rep linkage of a 3D smart solid with its scale multiplied by
// `factor` (a scale of 0 becomes the factor); a cell without one gets a
// linkage of kind 4, mode 0 and that scale.
void scaleBRepLinkage(OdDgCellHeaderElement& cell, double factor)
{
  OdDgCellEmbeddedBRep brep;
  std::vector<OdUInt8> data;
  if (OdDgCellEmbeddedBRep::read(cell, brep) == 2)
  {
    // The linkage as it is, with the scale at data offset 4 replaced.
    const OdDgLinkageBytes& raw = *cell.linkages().linkages(0x522E).front();
    data.assign(raw.begin() + 4, raw.end());
    const double scale = std::fabs(brep.scale) <= 1e-10 ? factor : brep.scale * factor;
    std::vector<OdUInt8> bytes;
    OdDgRecordFields::putDouble(bytes, scale);
    std::copy(bytes.begin(), bytes.end(), data.begin() + 4);
  }
  else
  {
    OdDgRecordFields::putU16(data, 4);
    OdDgRecordFields::putU16(data, 0);
    OdDgRecordFields::putDouble(data, factor);
  }
  OdDgOpenMode mode = cell.openMode();
  cell.setOpenMode(kDgForWrite);
  cell.removeLinkages(0x522E);
  cell.addRawLinkage(0x522E, data.data(), data.size());
  cell.setOpenMode(mode == kDgNotOpen ? kDgForRead : mode);
}

bool changesScale(double factor) { return std::isfinite(factor) && std::fabs(factor - 1.0) > 1e-10; }

bool isSolid3d(const OdDgCellHeaderElement& cell)
{
  return cell.getElementType() == 2 && cell.getPropertyBit11() && cell.isBRepEntity();
}

void setModelAndFactor(OdDgElement* element, const OdDgElementId& modelId, double factor, int depth)
{
  if (!element || depth > OdDgCellNesting::kMaxDepth)
    return;
  element->storeModelId(modelId);
  OdDgCellHeaderElement* cell = dynamic_cast<OdDgCellHeaderElement*>(element);
  if (!cell)
    return;
  if (changesScale(factor) && isSolid3d(*cell))
    scaleBRepLinkage(*cell, factor);
  for (const OdDgElementPtr& m : cell->members(true))
    setModelAndFactor(m.get(), modelId, factor, depth + 1);
}

void rescaleBRep(OdDgElement* element, double factor, double pendingUnitScale, int depth)
{
  OdDgCellHeaderElement* cell = dynamic_cast<OdDgCellHeaderElement*>(element);
  if (!cell || depth > OdDgCellNesting::kMaxDepth || cell->getElementType() != 2 || !cell->getPropertyBit11())
    return;
  if (cell->isBRepEntity())
  {
    cell->setUnitsFactor(pendingUnitScale);
    if (changesScale(factor))
      scaleBRepLinkage(*cell, factor);
    return;
  }
  for (const OdDgElementPtr& m : cell->members(true))
    rescaleBRep(m.get(), factor, pendingUnitScale, depth + 1);
}
} // namespace

void odDgSetModelIdAndBRepFactor(OdDgElement* element, const OdDgElementId& modelId, double factor)
{
  setModelAndFactor(element, modelId, factor, 0);
}

void odDgRescaleBRepCell(OdDgElement* element, double factor, double pendingUnitScale)
{
  rescaleBRep(element, factor, pendingUnitScale, 0);
}
