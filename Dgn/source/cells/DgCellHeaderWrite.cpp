// What a cell works out again before it is written, and its twin in the
// other dimension.
#include "elements/DgElement.h"
#include "cells/DgCellRecord.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "cells/DgCellHeaderNesting.h"
#include "elements/DgGraphicsElementPE.h"
#include "cells/DgSmartSolid.h"
#include "OdByteWriter.h"
#include "OdError.h"
#include "OdGiBaseVectorizer.h"
#include "OdRxObjectImpl.h"
#include "elements/DgGiContextForDgDatabase.h"
#include "database/DgDatabase.h"
#include "cells/DgAnnotationCells.h"
#include "cells/DgAssocRegionElements.h"
#include "geometry/DgBSplineSurfaceElements.h"
#include "cells/DgCellHeaderElements.h"
#include "ole/DgOle2Frame.h"

namespace
{
void patchU16(OdDgByteArray& record, std::size_t at, OdUInt16 v)
{
  OdByteWriter(record.data(), record.size()).u16At(at, v);
}

void patchDouble(OdDgByteArray& record, std::size_t at, double v)
{
  OdByteWriter(record.data(), record.size()).doubleAt(at, v);
}
} // namespace

namespace
{
bool isBRepCell(const OdDgElement& cell)
{
  try
  {
    return odDgBRepEntityPE(&cell)->getBRepType(&cell) != OdDgBRepEntityPE::eNotBRepEntity;
  }
  catch (const OdError&)
  {
    // No extension registered: the cell is read as it stands.
    return false;
  }
}
} // namespace

void odDgRenumberBRepStore(const OdDgCellHeaderElement& cell)
{
  if (!cell.elementId().database() || !cell.is3d() || !isBRepCell(cell))
    return;
  std::vector<OdSmartPtr<OdDgDgnStoreComponent>> parts;
  std::vector<OdUInt8> block;
  for (const OdDgElementId& id : cell.childIds())
  {
    if (id.isNull() || id.isErased())
      continue;
    OdDgElementPtr child = id.openObject();
    if (child.isNull() || child->getElementType() != 38)
      continue;
    OdDgDgnStoreComponent* part = dynamic_cast<OdDgDgnStoreComponent*>(child.get());
    if (!part)
      throw OdError(eNotThatKindOfClass);
    const std::vector<OdUInt8> data = part->getData();
    // The size and length words are 32 bits wide.
    if (block.size() + data.size() > 0xFFFFFFFFull)
      throw OdError(eInvalidInput);
    block.insert(block.end(), data.begin(), data.end());
    parts.push_back(OdSmartPtr<OdDgDgnStoreComponent>(part));
  }
  if (parts.empty())
    return;
  // Each word is stored only where it differs, so that components already
  // in order keep their bytes.
  auto put = [](OdDgDgnStoreComponent& c, OdUInt32 (OdDgDgnStoreComponent::*get)() const,
                OdResult (OdDgDgnStoreComponent::*set)(OdUInt32), OdUInt32 value) {
    if ((c.*get)() == value)
      return;
    const OdDgOpenMode mode = c.openMode();
    c.setOpenMode(kDgForWrite);
    const OdResult r = (c.*set)(value);
    c.setOpenMode(mode == kDgNotOpen ? kDgForRead : mode);
    if (r != eOk)
      throw OdError(r);
  };
  for (std::size_t i = 0; i < parts.size(); ++i)
    put(*parts[i], &OdDgDgnStoreComponent::getFormWord, &OdDgDgnStoreComponent::setFormWord, static_cast<OdUInt32>(i));
  OdDgDgnStoreComponent& first = *parts.front();
  put(first, &OdDgDgnStoreComponent::getSizeWord, &OdDgDgnStoreComponent::setSizeWord,
      static_cast<OdUInt32>(parts.size() - 1));
  put(first, &OdDgDgnStoreComponent::getExtWord1, &OdDgDgnStoreComponent::setExtWord1, kOdDgBRepTag1);
  put(first, &OdDgDgnStoreComponent::getExtWord2, &OdDgDgnStoreComponent::setExtWord2, kOdDgBRepTag2);
  put(first, &OdDgDgnStoreComponent::getExtWord3, &OdDgDgnStoreComponent::setExtWord3, odDgXorChecksum32(block));
  put(first, &OdDgDgnStoreComponent::getExtWord4, &OdDgDgnStoreComponent::setExtWord4,
      static_cast<OdUInt32>(block.size()));
}

void OdDgCellHeaderElement::measureOwnFrame(const OdDgCellRecord& r, bool threeD, OdGePoint3d& lo,
                                             OdGePoint3d& hi) const
{
  OdGeMatrix3d m = r.getTransformation();
  m(0, 3) = m(1, 3) = m(2, 3) = 0.0;
  if (!threeD)
  {
    // A 2D matrix lives in rows and columns 0, 1 and 3: z stays as it is.
    m(0, 2) = m(1, 2) = m(2, 0) = m(2, 1) = 0.0;
    m(2, 2) = 1.0;
  }
  const double det = threeD ? m.det() : m(0, 0) * m(1, 1) - m(0, 1) * m(1, 0);
  OdGeVector3d o = r.getOrigin().asVector();
  if (!threeD)
    o.z = 0.0;
  OdDgDatabase* db = elementId().database();
  if (!elementId().isNull() && db && std::fabs(det) > 1e-6)
  {
    // The members drawn under the inverse of the placement: a turned
    // member gives its own box in the cell's frame, not the box of its
    // world box turned back.
    OdSmartPtr<OdGiContextForDgDatabase> context = OdRxObjectImpl<OdGiContextForDgDatabase>::createObject();
    context->setDatabase(db, false);
    OdGiExtCalc calc;
    calc.setDrawContext(context.get());
    calc.setRegenType(kOdGiForExtents);
    calc.pushModelTransform((OdGeMatrix3d::translation(o) * m).inverse());
    calc.draw(this);
    calc.popModelTransform();
    OdGeExtents3d drawn;
    if (calc.getExtents(drawn))
    {
      lo = drawn.minPoint();
      hi = drawn.maxPoint();
      return;
    }
    // A cell or members made here and never given a range draw nothing:
    // they are measured as below, so that the cell does not go out
    // without a range.
  }
  // Without a usable placement: the members' extents taken back through
  // the origin and, where it has one, the inverse of the transformation.
  OdGeExtents3d ext;
  subGetGeomExtents(ext);
  const OdGePoint3d& mn = ext.minPoint();
  const OdGePoint3d& mx = ext.maxPoint();
  if (!(mx.x >= mn.x && mx.y >= mn.y && mx.z >= mn.z))
    return;
  OdGeMatrix3d back;
  const bool invertible = m.inverse(back, 0.001);
  bool first = true;
  for (int i = 0; i < 8; ++i)
  {
    OdGePoint3d p((i & 1) ? mx.x : mn.x, (i & 2) ? mx.y : mn.y, (i & 4) ? mx.z : mn.z);
    p -= o;
    if (invertible)
      p = back * p;
    if (first)
    {
      lo = hi = p;
      first = false;
    }
    else
    {
      lo.x = std::min(lo.x, p.x), lo.y = std::min(lo.y, p.y), lo.z = std::min(lo.z, p.z);
      hi.x = std::max(hi.x, p.x), hi.y = std::max(hi.y, p.y), hi.z = std::max(hi.z, p.z);
    }
  }
}

void OdDgCellHeaderElement::refreshDerivedFields(OdDgByteArray& record) const
{
  // A cell read and left alone is written as it was read.
  if (!isChangedSinceLoad() || getElementType() != 2)
    return;
  // While the file loads on several threads the members cannot be drawn
  // or rewritten safely: the store and the range are written as stored.
  const OdDgDatabase* db = elementId().database();
  const bool threadedLoad = db && db->isLoading() && db->multiThreadedLoad();
  // A changed solid's store components are numbered and summed again
  // before they follow the header out.
  if (!threadedLoad)
    odDgRenumberBRepStore(*this);
  // Renumbered components may join in another order.
  m_brep.keyed = false;
  const bool threeD = is3d();
  const std::size_t at = OdDgCellRecord::kFieldsAt;
  const std::size_t need = threeD ? OdDgCellRecord::k3dSize : OdDgCellRecord::k2dSize;
  if (record.size() < at + need || cellRecord().is3d() != threeD)
    return;
  const OdDgCellRecord& r = cellRecord();
  patchU16(record, at + 4, computeClassMap());

  if (threadedLoad)
    return;
  // The range in the cell's own frame.
  OdGePoint3d lo(1e20, 1e20, 1e20), hi(-1e20, -1e20, -1e20);
  measureOwnFrame(r, threeD, lo, hi);
  std::size_t pos = at + 8;
  for (const OdGePoint3d* p : {&lo, &hi})
  {
    patchDouble(record, pos, p->x);
    patchDouble(record, pos + 8, p->y);
    pos += 16;
    if (threeD)
    {
      patchDouble(record, pos, p->z);
      pos += 8;
    }
  }
}

void OdDgCellHeaderElement::writeRecord(OdDgByteArray& record) const
{
  OdDgGraphicsElement::writeRecord(record);
  refreshDerivedFields(record);
}

OdDgElementPtr OdDgCellHeaderElement::convertTo3d() const { return convertTo(true); }
OdDgElementPtr OdDgCellHeaderElement::convertTo2d() const { return convertTo(false); }

OdDgElementPtr OdDgCellHeaderElement::convertTo(bool threeD) const
{
  if (threeD && getPropertyBit11())
    return OdDgElementPtr(const_cast<OdDgCellHeaderElement*>(this));
  // Only a cell of the other dimension converts: a copy of the same
  // dimension would pass for a conversion that never happened.
  if (!isKindOf(threeD ? OdDgCellHeader2d::desc() : OdDgCellHeader3d::desc()))
    throw OdError(eWrongObjectType);
  OdDgCellNesting nesting;
  if (!nesting.ok())
    throw OdError(eInvalidInput);
  OdRxClass* target = nullptr;
  if (isKindOf(OdDgAssocRegion2d::desc()) || isKindOf(OdDgAssocRegion3d::desc()))
    target = threeD ? OdDgAssocRegion3d::desc() : OdDgAssocRegion2d::desc();
  else if (isKindOf(OdDgAnnotationCellHeader2d::desc()) || isKindOf(OdDgAnnotationCellHeader3d::desc()))
    target = threeD ? OdDgAnnotationCellHeader3d::desc() : OdDgAnnotationCellHeader2d::desc();
  else if (isKindOf(OdDgOle2Frame2d::desc()) || isKindOf(OdDgOle2Frame3d::desc()))
    target = threeD ? OdDgOle2Frame3d::desc() : OdDgOle2Frame2d::desc();
  else
    target = threeD ? OdDgCellHeader3d::desc() : OdDgCellHeader2d::desc();
  if (!target)
    throw OdError(eNotInitializedYet);
  OdDgElementPtr made = OdDgElement::cast(target->create().get());
  OdDgCellHeaderElement* cell = dynamic_cast<OdDgCellHeaderElement*>(made.get());
  if (!cell)
    throw OdError(eNotThatKindOfClass);
  if (!cell->elementId().isNull() && cell->elementId().getHandle() != 0)
    throw OdError(eAlreadyInDb);

  // The members first: one that fails ends the conversion before the new
  // cell is filled.
  const bool ole = isKindOf(OdDgOle2Frame2d::desc()) || isKindOf(OdDgOle2Frame3d::desc());
  const double scale = odDgGetElementScaleFactor(this);
  std::vector<OdDgElementPtr> converted;
  for (const OdDgElementPtr& m : members(true))
  {
    if (!threeD && !ole && !m->isKindOf(OdDgGraphicsElement::desc()))
      continue;
    OdDgElementPtr twin;
    if (const OdDgCellHeaderElement* inner = dynamic_cast<const OdDgCellHeaderElement*>(m.get()))
    {
      twin = inner->convertTo(threeD);
      if (twin.get() == inner)
        twin = inner->clone();
    }
    else if (OdDg2d3dConversionGraphicsElementPEPtr pe = OdDg2d3dConversionGraphicsElementPE::cast(m.get()))
      twin = threeD ? pe->convertTo3d(m.get()) : pe->convertTo2d(m.get());
    if (twin.isNull())
      twin = odDgCopyOfElement(*m);
    if (twin.isNull())
      continue;
    odDgSetElementScaleFactor(twin.get(), scale);
    converted.push_back(twin);
  }

  // The header: its fields in the other dimension. A 3D cell keeps only
  // the rotation of its x axis in the plane: tilt and scale have no 2D form.
  OdDgCellRecord fields = cellRecord();
  if (!threeD)
  {
    const OdGeMatrix3d m = fields.getTransformation();
    OdGeVector3d x(m(0, 0), m(1, 0), 0.0), y(m(0, 1), m(1, 1), 0.0);
    double angle = 0.0;
    if (x.length() > 1e-10)
      angle = std::atan2(x.y, x.x);
    else if (y.length() > 1e-10)
      angle = std::atan2(-y.x, y.y);
    fields.setTransformation(OdGeMatrix3d::rotation(angle, OdGeVector3d::kZAxis));
  }
  cell->copyRecordFrom(*this);
  cell->freeOwnedStubs();
  cell->m_children.clear();
  cell->setElementId(OdDgElementId());
  cell->storeOwnerId(OdDgElementId());
  cell->m_threeD = threeD;
  cell->m_disp.setPropertyBit(11, threeD);
  const OdResult r = cell->storeCellFields(fields.toBytesAs(threeD));
  if (r != eOk)
    throw OdError(r);
  cell->setOpenMode(kDgForWrite);
  if (!threeD)
  {
    // A 2D cell is never a smart solid.
    cell->removeLinkages(0x522E);
    cell->removeLinkages(0x5229);
  }
  for (const OdDgElementPtr& e : converted)
    cell->add(e.get());
  return made;
}
