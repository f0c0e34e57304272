#include "solids/DgSurfaceSolid.h"

#include <new>
#include <string>
#include <utility>

#include "cells/DgCellHeaderElements.h"
#include "database/DgDatabase.h"
#include "elements/DgGraphicsElementPE.h"
#include "OdByteReader.h"
#include "OdByteWriter.h"
#include "OdError.h"
#include "record/DgRecordView.h"
#include "storage/DgElementIterator.h"

bool OdDgSurfaceSolidFields::read(const OdDgByteArray& record, std::size_t at, std::size_t fieldsEnd)
{
  if (at > fieldsEnd || fieldsEnd > record.size() || fieldsEnd - at < kSize)
    return false;
  OdByteReader r(record.data() + at, kSize);
  boundaryElementCountMinusOne = r.readI32();
  bodyType = r.readU16();
  spareWord1 = r.readU16();
  spareWord2 = r.readU16();
  spareWord3 = r.readU16();
  return true;
}

void OdDgSurfaceSolidFields::write(std::vector<OdUInt8>& out, OdInt32 boundaryField) const
{
  out.assign(kSize, 0);
  OdByteWriter w(out.data(), out.size());
  w.u32At(0, static_cast<OdUInt32>(boundaryField));
  w.u16At(4, bodyType);
  w.u16At(6, spareWord1);
  w.u16At(8, spareWord2);
  w.u16At(10, spareWord3);
}

namespace
{
bool isBody(const OdDgElement& e) { return e.getElementType() == 18 || e.getElementType() == 19; }

// The children of a body in order, opened for read, erased ones and those
// that do not open passed over; the held ones of a body outside any
// database.
std::vector<OdDgElementPtr> childrenOf(const OdDg3dObject& body)
{
  body.adoptPendingChildren();
  if (!body.elementId().database())
    return body.heldChildren();
  std::vector<OdDgElementPtr> out;
  OdDgElementIteratorPtr it = body.newChildIterator(true, true);
  for (; !it.isNull() && !it->done(); it->step(true, true))
    if (OdDgElementPtr e = it->item().openObject())
      out.push_back(e);
  return out;
}

// Bodies nested past the cap are left out of a copy or conversion; the
// database hears of it once for the outermost body.
void reportNestingCap(const OdDgElement& body, const char* done)
{
  if (OdDgDatabase* db = body.database())
    db->warning(OdString((std::string("surface or solid bodies nested too deeply, the inner ones not ") + done).c_str()));
}
} // namespace

void OdDg3dObject::initBody(int type)
{
  initNewRecord(type, 0, true);
  // Bodies are 3D; a new record's element class is primary.
  m_threeD = true;
  m_disp.setPropertyBit(11, true);
  m_disp.setElementClass(0);
  syncHeaderBytes();
  m_record.clear();
}

std::size_t OdDg3dObject::fieldsAt() const
{
  // The display header knows whether the record carries a display block:
  // read from the record's flags, or made with one for a new body.
  return m_disp.size() + 4;
}

void OdDg3dObject::storeFields()
{
  std::vector<OdUInt8> bytes;
  m_fields.write(bytes, m_fields.boundaryElementCountMinusOne);
  // A record read from a file holds its fields in place; a new one gets
  // them when written.
  patchRecord(fieldsAt(), bytes.data(), bytes.size());
  setModified(true);
}

OdResult OdDg3dObject::setBoundaryElementCount(OdInt32 n)
{
  m_fields.boundaryElementCountMinusOne = static_cast<OdInt32>(static_cast<OdUInt32>(n) - 1u);
  storeFields();
  return eOk;
}

OdResult OdDg3dObject::setBodyType(OdUInt16 type)
{
  m_fields.bodyType = type;
  storeFields();
  return eOk;
}

void OdDg3dObject::readRecord(const OdDgRecordKey& key, const OdUInt8* record, OdUInt32 size)
{
  OdDgGraphicsElement::readRecord(key, record, size);
  m_fields = OdDgSurfaceSolidFields();
  m_fields.read(m_record, fieldsAt(), OdDgRecordView(m_record).fieldsEnd());
  m_childrenChanged = false;
}

void OdDg3dObject::copyRecordFrom(const OdDgElement& other)
{
  bool dropped = false;
  copyRecordAt(other, 0, dropped);
  if (dropped)
    reportNestingCap(other, "copied");
}

void OdDg3dObject::copyRecordAt(const OdDgElement& other, int depth, bool& dropped)
{
  OdDgGraphicsElement::copyRecordFrom(other);
  freeOwnedStubs();
  m_pendingAreCopies = false;
  const OdDg3dObject* body = dynamic_cast<const OdDg3dObject*>(&other);
  if (!body)
  {
    m_fields = OdDgSurfaceSolidFields();
    m_fields.read(m_record, fieldsAt(), OdDgRecordView(m_record).fieldsEnd());
    return;
  }
  m_fields = body->m_fields;
  m_childrenChanged = body->m_childrenChanged;
  // A copy inside a database keeps the source's list of children as it
  // is; one outside any database holds copies of them instead (the listed
  // ones, then those the source holds itself): a child object shared with
  // the source would be edited, moved or erased through both.
  std::vector<OdDgElementPtr> sources;
  if (!elementId().database())
  {
    for (const OdDgElementId& id : childIds())
      if (!id.isNull() && !id.isErased())
        if (OdDgElementPtr c = id.openObject())
          sources.push_back(c);
    while (!childIds().empty())
      removeChildId(childIds().front());
  }
  const std::vector<OdDgElementPtr> held = body->heldChildren();
  sources.insert(sources.end(), held.begin(), held.end());
  for (const OdDgElementPtr& child : sources)
  {
    OdDgElementPtr twin;
    if (const OdDg3dObject* inner = dynamic_cast<const OdDg3dObject*>(child.get()))
    {
      // Nesting deeper than any file holds ends the copy there.
      if (depth + 1 >= kOdDgBodyMaxNestingDepth)
      {
        dropped = true;
        continue;
      }
      twin = inner->cloneAt(depth + 1, dropped);
    }
    else
      twin = odDgCopyOfElement(*child);
    if (!twin.isNull())
      holdPendingChild(twin.get());
  }
  m_pendingAreCopies = hasOwnedStubs();
}

void OdDg3dObject::childModified(const OdDgElement* child)
{
  OdDgGraphicsElement::childModified(child);
  m_childrenChanged = true;
}

bool OdDg3dObject::childrenChanged() const { return !m_fromFile || m_childrenChanged; }

OdInt32 OdDg3dObject::boundaryFieldToWrite() const
{
  if (!childrenChanged())
    return m_fields.boundaryElementCountMinusOne;
  OdUInt32 counter = 0;
  for (const OdDgElementPtr& child : childrenOf(*this))
  {
    const OdDgGraphicsElement* g = dynamic_cast<const OdDgGraphicsElement*>(child.get());
    // A child that is no graphic element holds no geometry of the body:
    // passed over rather than failing the whole write. A nested body
    // counts like any complex child, with its components.
    if (!g)
      continue;
    const OdUInt32 cls = g->getElementClass();
    if (cls != 0 && cls != 2)
      return static_cast<OdInt32>(counter / 2u - 1u);
    ++counter;
    if (g->keepsComponents() && g->getElementType() != 27)
      counter += g->countDescendants(true);
  }
  return m_fields.boundaryElementCountMinusOne;
}

void OdDg3dObject::writeRecord(OdDgByteArray& record) const
{
  OdDgGraphicsElement::writeRecord(record);
  std::vector<OdUInt8> fields;
  m_fields.write(fields, boundaryFieldToWrite());
  const OdDgRecordView view(record);
  if (!view.holdsHeader())
    return;
  const std::size_t at = fieldsAt();
  const std::size_t head = at - 4;
  const std::size_t end = view.fieldsEnd();
  if (at <= end && end - at >= OdDgSurfaceSolidFields::kSize)
  {
    std::copy(fields.begin(), fields.end(), record.begin() + static_cast<std::ptrdiff_t>(at));
    return;
  }
  // A record made here holds its head only: the child count (the writer
  // sets it from the children it writes) and the own fields go behind it,
  // before any linkages, and the record says it is complex.
  if (end != head || record.size() < head || head < OdDgRecord::kHeaderSize)
    return;
  std::vector<OdUInt8> insert(4, 0);
  insert.insert(insert.end(), fields.begin(), fields.end());
  const OdUInt32 words = static_cast<OdUInt32>(insert.size() / 2);
  const OdUInt32 wordsToFollow = view.wordsToFollow() + words;
  const OdUInt32 attributeOffset = view.attributeOffset() + words;
  const OdUInt16 flags = static_cast<OdUInt16>(view.flags() | OdDgRecord::kComplexFlag);
  record.insert(record.begin() + static_cast<std::ptrdiff_t>(head), insert.begin(), insert.end());
  OdDgRecordEditor edit(record);
  edit.setWordsToFollow(wordsToFollow);
  edit.setAttributeOffset(attributeOffset);
  edit.setFlags(flags);
}

void OdDg3dObject::adoptPendingChildren() const
{
  // The held children join with the element's own turn, in their order;
  // a nested body then takes in its own.
  const std::vector<OdDgElementPtr> held = elementId().database() ? heldChildren() : std::vector<OdDgElementPtr>();
  OdDgElement::adoptPendingChildren();
  if (held.empty())
    return;
  OdDg3dObject* self = const_cast<OdDg3dObject*>(this);
  for (const OdDgElementPtr& e : held)
    if (const OdDg3dObject* inner = dynamic_cast<const OdDg3dObject*>(e.get()))
      inner->adoptPendingChildren();
  // Copies of a source's children are the children the record was read
  // with: the source's changed state still holds. Others were added here.
  if (!m_pendingAreCopies)
    self->m_childrenChanged = true;
  self->m_pendingAreCopies = false;
}

OdResult OdDg3dObject::subClose()
{
  adoptPendingChildren();
  return OdDgGraphicsElement::subClose();
}

OdDgElementPtr OdDg3dObject::clone() const
{
  bool dropped = false;
  OdDgElementPtr made = cloneAt(0, dropped);
  if (dropped)
    reportNestingCap(*this, "copied");
  return made;
}

OdDgElementPtr OdDg3dObject::cloneAt(int depth, bool& dropped) const
{
  OdDgElementPtr made = OdDgElement::cast(isA()->create().get());
  OdDg3dObject* copy = dynamic_cast<OdDg3dObject*>(made.get());
  if (!copy)
    throw OdError(eNotThatKindOfClass);
  // The new object is outside any database: the record copy gives it
  // copies of the children.
  copy->copyRecordAt(*this, depth, dropped);
  copy->setElementId(OdDgElementId());
  copy->storeOwnerId(OdDgElementId());
  copy->setOpenMode(kDgForWrite);
  return made;
}

OdResult OdDg3dObject::subExplode(OdDgObjectArray& pieces) const
{
  const OdUInt32 cls = getElementClass();
  OdDgObjectArray made;
  for (const OdDgElementPtr& child : childrenOf(*this))
  {
    if (!child->isKindOf(OdDgGraphicsElement::desc()))
      continue;
    OdDgElementPtr twin;
    if (const OdDg3dObject* inner = dynamic_cast<const OdDg3dObject*>(child.get()))
      twin = inner->clone();
    else
      twin = odDgCopyOfElement(*child);
    if (OdDgGraphicsElement* g = dynamic_cast<OdDgGraphicsElement*>(twin.get()))
    {
      g->setElementClass(cls, false);
      made.push_back(OdRxObjectPtr(twin.get()));
    }
  }
  try
  {
    pieces.insert(pieces.end(), made.begin(), made.end());
  }
  catch (const std::bad_alloc&)
  {
    throw OdError(eOutOfMemory);
  }
  return eOk;
}

OdDgElementPtr OdDg3dObject::convertTo2d() const
{
  bool dropped = false;
  OdDgElementPtr made = convertTo2dAt(0, dropped);
  if (dropped)
    reportNestingCap(*this, "converted");
  return made;
}

OdDgElementPtr OdDg3dObject::convertTo2dAt(int depth, bool& dropped) const
{
  OdRxClass* cellClass = OdDgCellHeader2d::desc();
  if (!cellClass)
    throw OdError(eNotInitializedYet);
  OdSmartPtr<OdDgCellHeader2d> cell = OdDgCellHeader2d::cast(cellClass->create().get());
  if (cell.isNull())
    throw OdError(eNotInitializedYet);
  const OdUInt32 cls = getElementClass();
  cell->setElementClass(cls, false);
  cell->setColorIndex(getColorIndex(), false);
  cell->setLineWeight(getLineWeight(), false);
  cell->setLineStyleEntryId(getLineStyleEntryId(), false);
  cell->setLevelEntryId(getLevelEntryId());
  for (const OdDgElementPtr& child : childrenOf(*this))
  {
    if (!child->isKindOf(OdDgGraphicsElement::desc()))
      continue;
    OdDgElementPtr twin;
    if (const OdDg3dObject* inner = dynamic_cast<const OdDg3dObject*>(child.get()))
    {
      if (depth + 1 >= kOdDgBodyMaxNestingDepth)
      {
        dropped = true;
        continue;
      }
      twin = inner->convertTo2dAt(depth + 1, dropped);
    }
    else if (OdDg2d3dConversionGraphicsElementPEPtr pe = OdDg2d3dConversionGraphicsElementPE::cast(child.get()))
      twin = pe->convertTo2d(child.get());
    OdDgGraphicsElement* g = dynamic_cast<OdDgGraphicsElement*>(twin.get());
    if (!g)
      continue;
    g->setElementClass(cls, false);
    cell->add(g);
  }
  return OdDgElementPtr(cell.get());
}

OdDgSurface::OdDgSurface() { initBody(18); }
OdDgSolid::OdDgSolid() { initBody(19); }

OdResult OdDgSurface::setSurfaceType(OdUInt32 type)
{
  assertWriteEnabled();
  setBodyType(static_cast<OdUInt16>(type));
  return eOk;
}

OdResult OdDgSolid::setSolidType(OdUInt32 type)
{
  assertWriteEnabled();
  setBodyType(static_cast<OdUInt16>(type));
  return eOk;
}
