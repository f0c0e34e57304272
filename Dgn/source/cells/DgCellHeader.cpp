#include "elements/DgElement.h"
#include "cells/DgCellRecord.h"
#include "cells/DgCellFill.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_set>

#include "database/DgDatabase.h"
#include "elements/DgGraphicsElementPE.h"
#include "cells/DgCellHeaderNesting.h"
#include "storage/DgElementIterator.h"
#include "elements/DgOwnFields.h"
#include "elements/DgPendingMembers.h"
#include "cells/DgAssocRegionElements.h"
#include "storage/DgUndoFiler.h"
#include "elements/DgPoolLock.h"
#include "OdError.h"
#include "cells/DgAnnotationCells.h"
#include "geometry/DgBSplineCurveElements.h"
#include "geometry/DgCurveElement.h"
#include "detailing/DgDetailingSymbol.h"
#include "lights/DgLightElements.h"
#include "ole/DgOle2Frame.h"
#include "cells/DgSharedCellElements.h"
#include "cells/DgCellKinds.h"
#include "cells/DgPolygonLoops.h"
#include "storage/DgIdMapping.h"
#include "text/DgTextElements.h"

using odDgOwnFields::changeFields;
using odDgOwnFields::freshFields;

namespace
{
// Nested cells deeper than any drawing holds are taken as a loop.
constexpr int kMaxNesting = 64;

// Opens an element for write for the life of the object, then puts the
// open mode back.
class WriteAccess
{
public:
  explicit WriteAccess(OdDgElement* e) : m_e(e), m_mode(e->openMode())
  {
    if (m_mode != kDgForWrite && m_mode != kDgForNotify)
      m_e->setOpenMode(kDgForWrite);
  }
  ~WriteAccess()
  {
    if (m_mode != kDgForWrite && m_mode != kDgForNotify)
      m_e->setOpenMode(m_mode == kDgNotOpen ? kDgForRead : m_mode);
  }
  WriteAccess(const WriteAccess&) = delete;
  WriteAccess& operator=(const WriteAccess&) = delete;

private:
  OdDgElement* m_e;
  OdDgOpenMode m_mode;
};

// Moves every member by `change`. When one refuses (or throws), those
// moved already are moved back, so a failed edit leaves the members where
// they were. Each member moves with the cell's line-style transform scale.
OdResult moveAllMembers(const OdDgElement& cell, const std::vector<OdDgElementPtr>& members, const OdGeMatrix3d& change)
{
  OdDgCellNesting nesting;
  if (!nesting.ok())
    return eInvalidInput;
  std::vector<OdDgElement*> moved;
  auto rollBack = [&]() {
    OdGeMatrix3d back;
    if (!change.inverse(back, 0.0))
      return;
    for (OdDgElement* e : moved)
    {
      WriteAccess open(e);
      try
      {
        odDgTransformComponent(cell, *e, back);
      }
      catch (const OdError&)
      {
      }
    }
  };
  for (const OdDgElementPtr& m : members)
  {
    OdResult r;
    try
    {
      WriteAccess open(m.get());
      r = odDgTransformComponent(cell, *m, change);
    }
    catch (const OdError&)
    {
      rollBack();
      throw;
    }
    if (r != eOk)
    {
      rollBack();
      return r;
    }
    moved.push_back(m.get());
  }
  return eOk;
}

bool isCell(const OdDgElement* e)
{
  // The shared cell header base is no run-time class of its own: its
  // descriptor is the graphic element's.
  return dynamic_cast<const OdDgCellHeaderElement*>(e) != nullptr;
}
} // namespace

OdDgCellHeader2d::OdDgCellHeader2d()
{
  initNewRecord(2, 0, true);
  initNewCell();
}
OdDgCellHeader3d::OdDgCellHeader3d()
{
  initNewRecord(2, 1, true);
  initNewCell();
}

void OdDgCellHeader3d::copyRecordFrom(const OdDgElement& other)
{
  OdDgCellHeaderElement::copyRecordFrom(other);
  if (const OdDgCellHeader3d* cell = dynamic_cast<const OdDgCellHeader3d*>(&other))
    m_faceMaterials = cell->m_faceMaterials;
}

namespace
{
// The top owner up the chain: a model or a shared cell definition ends it
// (models are themselves owned by their table, which holds no units), else
// the last owner (an element without owner is its own top). A chain that
// loops or runs deeper than any drawing ends where it stands.
OdDgElementPtr topOwnerOf(const OdDgElementId& id)
{
  OdDgElementPtr at = id.openObject();
  for (int depth = 0; !at.isNull() && depth < 64; ++depth)
  {
    if (at->isKindOf(OdDgModel::desc()) || at->isKindOf(OdDgSharedCellDefinition::desc()))
      break;
    const OdDgElementId owner = at->storedOwnerId();
    if (owner.isNull() || owner == at->elementId())
      break;
    OdDgElementPtr up = owner.openObject();
    if (up.isNull())
      break;
    at = up;
  }
  return at;
}
} // namespace

void OdDgCellHeader3d::translateReferences(const OdDgIdMapping& mapping)
{
  if (elementId().isNull() || !odDgIsBRepEntityRecord(*this))
    return;
  // The source is the key whose copy this cell is.
  OdDgElementId sourceId;
  for (OdDgIdMappingIterPtr it = mapping.newIterator(); !it->done(); it->next())
  {
    OdDgIdPair pair;
    it->getPair(pair);
    if (pair.cloned && pair.value == elementId())
    {
      sourceId = pair.key;
      break;
    }
  }
  if (sourceId.isNull())
    return;
  OdDgElementPtr source = sourceId.openObject();
  if (source.isNull())
    return;
  const OdDgElementPtr a = topOwnerOf(elementId());
  const OdDgElementPtr b = topOwnerOf(sourceId);
  const OdDgModel* to = dynamic_cast<const OdDgModel*>(a.get());
  const OdDgModel* from = dynamic_cast<const OdDgModel*>(b.get());
  double f = 1.0;
  if (to && from)
  {
    const double fromUors = from->convertWorkingUnitsToUORs(1.0);
    if (fromUors != 0.0)
      f = to->convertWorkingUnitsToUORs(1.0) / fromUors;
    if (std::isfinite(f) && f != 0.0)
      setUnitsFactor(source->getUnitsFactor() / f);
  }
  else if (from && dynamic_cast<const OdDgSharedCellDefinition*>(a.get()))
  {
    const double fromUors = from->convertWorkingUnitsToUORs(1.0);
    if (fromUors != 0.0)
      f = 1.0 / fromUors;
  }
  if (std::isfinite(f) && std::fabs(f - 1.0) > 1e-10)
    setTransformation(getTransformation() * OdGeMatrix3d::scaling(f), false);
}

void OdDgCellHeaderElement::adoptClassDimension()
{
  // The kinds below the 3D cell take their slot of the type table as their
  // subtype, which leaves a new one with a 2D head: a cell that has no
  // fields yet takes the dimension of its class.
  const bool threeD = isKindOf(OdDgCellHeader3d::desc());
  if (threeD == m_threeD || recordBytes().size() > m_disp.size())
    return;
  m_threeD = threeD;
  m_disp.setPropertyBit(11, threeD);
  m_cell.reset();
  m_cellRead = false;
  syncHeaderBytes();
}

void OdDgCellHeaderElement::initNewCell()
{
  m_disp.setPropertyBit(9, true);
  m_disp.setPropertyBit(14, true);
  m_disp.setPropertyBit(15, true);
  m_disp.setElementClass(0);
  m_disp.levelEntryId = 0;
  storeCellFields(OdDgCellRecord::defaultBytes(is3d()));
}

OdResult OdDgCellHeaderElement::storeCellFields(const std::vector<OdUInt8>& fields)
{
  if (m_record.empty())
    syncHeaderBytes();
  const std::size_t at = m_disp.size();
  if (m_record.size() < at)
    return eInvalidInput;
  // The linkage area follows the new fields: as stored, or rebuilt from
  // the store when it changed.
  OdDgByteArray area;
  const OdUInt64 attrStart = 2ull * m_disp.attributeOffset + 4ull;
  const OdUInt64 recordEnd = std::min<OdUInt64>(m_record.size(), 2ull * m_disp.wordsToFollow + 4ull);
  if (m_linkagesChanged)
  {
    OdDgLinkageMultimap store = m_linkages;
    store.toRawArea(area, false);
  }
  else if (attrStart >= at && attrStart < recordEnd)
    area.assign(m_record.begin() + static_cast<std::ptrdiff_t>(attrStart),
                m_record.begin() + static_cast<std::ptrdiff_t>(recordEnd));
  std::size_t fixed = at + fields.size();
  fixed += fixed & 1;
  const std::size_t total = fixed + area.size() + (area.size() & 1);
  if (total > 0x1FFFE)
    return eInvalidInput;
  OdDgByteArray out(total, 0);
  std::copy(m_record.begin(), m_record.begin() + static_cast<std::ptrdiff_t>(at), out.begin());
  std::copy(fields.begin(), fields.end(), out.begin() + static_cast<std::ptrdiff_t>(at));
  std::copy(area.begin(), area.end(), out.begin() + static_cast<std::ptrdiff_t>(fixed));
  m_disp.attributeOffset = static_cast<OdUInt32>((fixed - 4) / 2);
  m_disp.wordsToFollow = static_cast<OdUInt32>((total - 4) / 2);
  m_header.attributeOffset = m_disp.attributeOffset;
  m_header.wordsToFollow = m_disp.wordsToFollow;
  m_record.swap(out);
  syncHeaderBytes();
  readLinkages();
  m_linkagesChanged = false;
  m_cellRead = false;
  return eOk;
}

void OdDgCellHeaderElement::storeCellFieldsOfClass()
{
  adoptClassDimension();
  storeCellFields(defaultFieldsOfClass());
}

std::vector<OdUInt8> OdDgCellHeaderElement::defaultFieldsOfClass() const
{
  // An annotation cell is told from other cells by the mark in its fields:
  // without it, it would come back from a file as a plain cell.
  const bool annotation =
      isKindOf(OdDgAnnotationCellHeader2d::desc()) || isKindOf(OdDgAnnotationCellHeader3d::desc());
  return OdDgCellRecord::defaultBytes(is3d(), annotation);
}

const OdDgCellRecord& OdDgCellHeaderElement::cellRecord() const { return freshFields(*this, m_cell, m_cellRead); }

OdResult OdDgCellHeaderElement::changeCell(const std::function<OdResult(OdDgCellRecord&)>& change)
{
  assertWriteEnabled();
  freshFields(*this, m_cell, m_cellRead);
  // A cell kind made new has its head only: it gets the fields of an
  // empty cell first.
  if (!m_cellRead && getElementType() == 2 && recordBytes().size() <= m_disp.size())
  {
    adoptClassDimension();
    freshFields(*this, m_cell, m_cellRead);
    const OdResult r = storeCellFields(defaultFieldsOfClass());
    if (r != eOk)
      return r;
  }
  return changeFields(*this, m_cell, m_cellRead, change);
}

OdGePoint3d OdDgCellHeaderElement::getOrigin() const { return cellRecord().getOrigin(); }
OdResult OdDgCellHeaderElement::setOrigin(const OdGePoint3d& origin) { return setCellOrigin(origin); }
OdResult OdDgCellHeaderElement::setCellOrigin(const OdGePoint3d& origin)
{
  return changeCell([&origin](OdDgCellRecord& r) { r.setOrigin(origin); return eOk; });
}
OdGePoint2d OdDgCellHeaderElement::getOrigin2d() const
{
  const OdGePoint3d o = getOrigin();
  return OdGePoint2d(o.x, o.y);
}
OdGePoint3d OdDgCellHeaderElement::getRangeLow() const { return cellRecord().getRangeLow(); }
OdResult OdDgCellHeaderElement::setRangeLow(const OdGePoint3d& p)
{
  return changeCell([&p](OdDgCellRecord& r) { return r.setRangeLow(p); });
}
OdGePoint3d OdDgCellHeaderElement::getRangeHigh() const { return cellRecord().getRangeHigh(); }
OdResult OdDgCellHeaderElement::setRangeHigh(const OdGePoint3d& p)
{
  return changeCell([&p](OdDgCellRecord& r) { return r.setRangeHigh(p); });
}
OdGeMatrix3d OdDgCellHeaderElement::getTransformation() const { return cellRecord().getTransformation(); }
OdGeMatrix2d OdDgCellHeaderElement::getTransformation2d() const { return cellRecord().getTransformation2d(); }

OdResult OdDgCellHeaderElement::setTransformation(const OdGeMatrix3d& m) { return setCellTransformation(m, true); }

OdResult OdDgCellHeaderElement::setTransformation(const OdGeMatrix3d& m, bool moveMembers)
{
  return setCellTransformation(m, moveMembers);
}

OdResult OdDgCellHeaderElement::setCellTransformation(const OdGeMatrix3d& m, bool moveMembers)
{
  assertWriteEnabled();
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col)
      if (!std::isfinite(m(row, col)))
        return eInvalidInput;
  OdGeMatrix3d stored = m;
  for (int row = 0; row < 3; ++row)
    stored(row, 3) = 0.0;
  if (!is3d())
  {
    // A 2D cell keeps the x-y block; z stays untouched.
    for (int i = 0; i < 4; ++i)
    {
      stored(2, i) = i == 2 ? 1.0 : 0.0;
      stored(i, 2) = i == 2 ? 1.0 : 0.0;
    }
  }
  const OdDgCellRecord before = cellRecord();
  if (moveMembers)
  {
    // The members move by the change of placement only, so storing the
    // same transformation again leaves them where they are.
    const OdGeMatrix3d change =
        OdDgCellRecord::memberChange(before.getTransformation(), stored, before.getOrigin(), is3d());
    if (!change.isEqualTo(OdGeMatrix3d::kIdentity))
    {
      const OdResult r = moveAllMembers(*this, members(true), change);
      if (r != eOk)
        return r;
    }
  }
  return changeCell([&stored](OdDgCellRecord& r) { r.setTransformation(stored); return eOk; });
}

OdResult OdDgCellHeaderElement::scaleTransformation(double factor)
{
  if (!std::isfinite(factor))
    return eInvalidInput;
  return changeCell([factor](OdDgCellRecord& r) {
    r.setTransformation(r.getTransformation() * OdGeMatrix3d::scaling(factor));
    return eOk;
  });
}

OdString OdDgCellHeaderElement::getName() const { return OdDgCellRecord::getName(*this); }
OdResult OdDgCellHeaderElement::setName(const OdString& name) { return OdDgCellRecord::setName(*this, name); }
bool OdDgCellHeaderElement::isPlainCell() const { return OdDgCellRecord::isPlainCell(*this); }

bool OdDgCellHeaderElement::isNormalCell() const
{
  // The kinds that are not ordinary cells say so by their class.
  return !(isKindOf(OdDgAnnotationCellHeader2d::desc()) || isKindOf(OdDgAnnotationCellHeader3d::desc()) ||
           isKindOf(OdDgOle2Frame2d::desc()) || isKindOf(OdDgOle2Frame3d::desc()) ||
           isKindOf(OdDgDetailingSymbolCellHeader2d::desc()) || isKindOf(OdDgDetailingSymbolCellHeader3d::desc()) ||
           isKindOf(OdDgLightDistant::desc()) || isKindOf(OdDgLightPoint::desc()) ||
           isKindOf(OdDgLightSpot::desc()) || isKindOf(OdDgLightArea::desc()) ||
           isKindOf(OdDgLightOpenSky::desc()));
}

// ---------------------------------------------------------------------------
// Members

void OdDgCellHeaderElement::adoptPendingMembers() const
{
  if (!elementId().database() || !hasOwnedStubs())
    return;
  OdDgCellNesting nesting;
  if (!nesting.ok())
    return;
  OdDgCellHeaderElement& self = const_cast<OdDgCellHeaderElement&>(*this);
  // The held members leave their stubs first; ids a hand-over left stay
  // pending for the element's own turn.
  std::vector<OdDgElementPtr> held;
  const std::vector<OdDgElementId> pending = pendingChildren();
  for (const OdDgElementId& id : pending)
    if (OdDgElement* member = heldPendingChild(id))
    {
      held.push_back(OdDgElementPtr(member));
      self.freeOwnedStub(id);
    }
  odDgAdoptPendingMembers(self, held, [](OdDgElement& e) {
    // A nested cell brings its own pending members along.
    if (const OdDgCellHeaderElement* inner = dynamic_cast<const OdDgCellHeaderElement*>(&e))
      inner->adoptPendingMembers();
  });
}

std::vector<OdDgElementPtr> OdDgCellHeaderElement::members(bool skipErased) const
{
  adoptPendingMembers();
  std::vector<OdDgElementPtr> out;
  // A cell outside a database holds the members given to it; one whose
  // record was copied from a stored cell also lists that cell's members.
  // The ones a hand-over left wait among them as ids.
  auto addListed = [&](const OdDgElementId& id) {
    if (id.isNull() || (skipErased && id.isErased()))
      return;
    OdDgElementPtr e = id.openObject();
    if (!e.isNull())
      out.push_back(e);
  };
  if (!elementId().database())
    for (const OdDgElementId& id : pendingChildren())
    {
      if (OdDgElement* e = heldPendingChild(id))
      {
        if (!skipErased || !(e->recordFlags() & OdDgRecordFlags::kErased))
          out.push_back(OdDgElementPtr(e));
      }
      else
        addListed(id);
    }
  for (const OdDgElementId& id : childIds())
    addListed(id);
  return out;
}

OdSmartPtr<OdDgElementIterator> OdDgCellHeaderElement::createIterator(bool atBeginning, bool skipErased) const
{
  adoptPendingMembers();
  return odDgCreateElementIterator(&getChildIdArray(), atBeginning, skipErased);
}

void OdDgCellHeaderElement::forwardToChildren(const std::function<void(OdDgElement*)>& operation)
{
  if (!operation)
    return;
  for (const OdDgElementId& id : childIds())
  {
    if (id.isNull() || !id.isLoaded())
      continue;
    OdDgElementPtr e = id.openObject();
    if (!e.isNull())
    {
      operation(e.get());
      e->forwardToChildren(operation);
    }
  }
}

bool OdDgCellHeaderElement::holdsElement(const OdDgElement* element, int depth) const
{
  if (element == this)
    return true;
  const OdDgCellHeaderElement* cell = dynamic_cast<const OdDgCellHeaderElement*>(element);
  if (!cell || depth > kMaxNesting)
    return depth > kMaxNesting;
  for (const OdDgElementPtr& m : cell->members(false))
    if (holdsElement(m.get(), depth + 1))
      return true;
  return false;
}

void OdDgCellHeaderElement::add(OdDgElement* element) { appendMember(element); }

void OdDgCellHeaderElement::appendMember(OdDgElement* element)
{
  assertWriteEnabled(false, true);
  if (!element)
    throw OdError(eNullObjectPointer);
  if (getElementType() == 2 && recordBytes().size() <= m_disp.size())
    storeCellFieldsOfClass();
  OdDgDatabase* db = elementId().database();
  OdDgDatabase* other = element->elementId().database();
  if (other && other != db)
    throw OdError(eWrongDatabase);
  // A cell never becomes its own member, however deep.
  if (holdsElement(element, 0))
    throw OdError(eInvalidInput);
  // A member of another cell stays that cell's: listed in two cells it
  // would be drawn, moved and erased twice.
  if (!element->storedOwnerId().isNull() && element->storedOwnerId() != elementId())
  {
    OdDgElementPtr owner = element->storedOwnerId().openObject();
    if (dynamic_cast<const OdDgCellHeaderElement*>(owner.get()))
      throw OdError(eAlreadyInDb);
  }
  markGraphicsChanged(true);
  if (!db)
  {
    // Kept until the cell joins a database; listed once.
    holdPendingChild(element);
  }
  else if (other)
  {
    // Already resident: it becomes one of ours, listed once.
    if (!hasChild(element->elementId()))
      appendChildId(element->elementId());
    element->storeOwnerId(elementId());
  }
  else
  {
    adoptPendingMembers();
    const OdDgElementId id = db->addElement(element, 0, elementId());
    if (id.isNull())
      throw OdError(eInvalidInput);
    appendChildId(id);
    if (const OdDgCellHeaderElement* inner = dynamic_cast<const OdDgCellHeaderElement*>(element))
      inner->adoptPendingMembers();
  }
  // The member belongs to the cell's model, and so does everything below
  // it: a cell brought in from elsewhere must not keep naming the model it
  // came from further down.
  const OdDgElementId model = getRootModelId();
  if (!model.isNull())
    OdDgElement::setModelIdRecursive(element, model);
  m_groupedHoleKnown = false;
  m_closedAreaKnown = 0;
  setModified(true);
  // A member of a grouped-hole cell tells the cell when it changes, so
  // that the cell's cached area goes. The member that makes the cell a
  // grouped hole (its first hole) also makes the members before it count:
  // every member gets the reactor it lacks, the solid one included.
  if (db && !elementId().isNull() && isGroupedHole())
    bookGroupedHoleReactors(true);
}

void OdDgCellHeaderElement::setGraphicsChangedFlag(bool changed)
{
  // A copy: arming may make the reactor's owner change the list.
  const std::vector<OdDgElementReactorPtr> reactors = getReactors();
  for (const OdDgElementReactorPtr& r : reactors)
    if (OdDgAssocRegionItemReactor* region = dynamic_cast<OdDgAssocRegionItemReactor*>(r.get()))
    {
      region->setArmed(true);
      break;
    }
  OdDgGraphicsElement::setGraphicsChangedFlag(changed);
}

void OdDgCellHeaderElement::markGraphicsChanged(bool changed)
{
  setGraphicsChangedFlag(changed);
  setRecordFlags(OdDgRecordFlags::kGraphicsChanged, changed);
}

OdResult OdDgCellHeaderElement::setPropertyBit15(bool on)
{
  const bool was = getPropertyBit15();
  const OdResult r = OdDgGraphicsElement::setPropertyBit15(on);
  if (r != eOk)
    return r;
  // The bit is half of the answer: a cached answer from before would keep a
  // cell that is no longer a grouped hole drawing as one.
  if (was != on)
    m_groupedHoleKnown = false;
  // Clearing the bit leaves the members' reactors as they are.
  if (!on || elementId().isNull() || !elementId().database())
    return r;
  bookGroupedHoleReactors(isGroupedHole());
  return r;
}

namespace
{
// Whether every live member is in memory: deciding the grouped hole reads
// them all, and members still in the file stay there until someone needs
// them (their cell then decides when asked).
bool membersLoaded(const OdDgElement& cell)
{
  for (const OdDgElementId& id : cell.childIds())
    if (!id.isNull() && !id.isErased() && !id.isLoaded())
      return false;
  return true;
}
} // namespace

void OdDgCellHeaderElement::afterLoad()
{
  OdDgGraphicsElement::afterLoad();
  if (!elementId().isNull() && elementId().database() && membersLoaded(*this) && isGroupedHole())
    bookGroupedHoleReactors(true);
}

void OdDgCellHeaderElement::setLevelFromModel(bool attach, bool children, const OdDgElementId* modelId)
{
  OdDgGraphicsElement::setLevelFromModel(attach, children, modelId);
  if (attach)
    return;
  if (!elementId().isNull() && elementId().database() && membersLoaded(*this) && isGroupedHole())
    bookGroupedHoleReactors(true);
}

void OdDgCellHeaderElement::bookGroupedHoleReactors(bool attach) const
{
  adoptPendingMembers();
  for (const OdDgElementId& child : std::vector<OdDgElementId>(childIds()))
  {
    if (child.isNull() || child.isErased())
      continue;
    if (attach)
      odDgAttachGroupedHoleItemReactor(child, elementId());
    else
      odDgDetachGroupedHoleItemReactor(child, elementId());
  }
}

void OdDgCellHeaderElement::setDatabaseDefaults(OdDgDatabase* database, bool children)
{
  // The element's own checks and database; the header takes no level,
  // colour, style or weight of its own: its members draw.
  OdDgElement::setDatabaseDefaults(database, children);
}

void OdDgCellHeaderElement::setDatabaseDefaultsHook(OdDgDatabase* db, bool children)
{
  // The defaults are a new cell's: the members of a resident one took
  // theirs when they joined the database.
  if (isDBRO() || !children)
    return;
  for (const OdDgElementPtr& m : members(true))
  {
    if (m->elementId().database() || !m->isKindOf(OdDgGraphicsElement::desc()))
      continue;
    WriteAccess open(m.get());
    static_cast<OdDgGraphicsElement*>(m.get())->setDatabaseDefaults(db, true);
  }
}

void OdDgCellHeaderElement::writeChildListUndo() const
{
  OdDgDatabase* db = elementId().database();
  if (!db || elementId().isNull() || db->isUndoRecordingSuspended() || undoSuppressionCount() != 0)
    return;
  OdDgUndoFiler* undo = db->undoFiler(false);
  if (!undo || !undo->hasData())
    return;
  const std::vector<OdDgElementId>& list = childIds();
  if (list.size() > static_cast<std::size_t>(std::numeric_limits<OdInt32>::max()))
    return;
  undo->writeObjectRecord(this, false);
  undo->writeClass(isA());
  undo->writeInt16(kUndoChildList);
  undo->writeInt32(static_cast<OdInt32>(list.size()));
  for (const OdDgElementId& id : list)
    undo->writeId(id);
}

OdResult OdDgCellHeaderElement::applyPartialUndo(OdDgFiler* filer, OdInt16 opcode)
{
  if (!filer || opcode != kUndoChildList)
    return OdDgGraphicsElement::applyPartialUndo(filer, opcode);
  const OdInt32 count = filer->readInt32();
  // Every id is eight bytes: a count the rest of the record cannot hold is
  // damage, and nothing changes.
  const OdUInt64 left = filer->length() - filer->tell();
  if (count < 0 || static_cast<OdUInt64>(count) * 8u > left)
    return eInvalidInput;
  std::vector<OdDgElementId> list;
  list.reserve(static_cast<std::size_t>(count));
  for (OdInt32 i = 0; i < count; ++i)
  {
    // A child list never holds a null id: one that reads back as null was
    // not written by this filer, and the record is not ours to apply.
    const OdDgElementId id = filer->readId();
    if (id.isNull())
      return eInvalidInput;
    list.push_back(id);
  }
  for (const OdDgElementId& c : std::vector<OdDgElementId>(childIds()))
    removeChildId(c);
  for (const OdDgElementId& c : list)
    appendChildId(c);
  setModified(true);
  return eOk;
}

bool OdDgCellHeaderElement::reorderChildren(std::vector<OdDgElementId>& ids, const std::vector<OdDgElementId>& refs,
                                            int mode)
{
  if (ids.empty())
    return false;
  assertWriteEnabled();
  if (mode < 0 || mode > 3)
    return false;
  adoptPendingMembers();
  std::vector<OdDgElementId> list = childIds();
  // The named children in child order, each once.
  std::vector<OdDgElementId> moved;
  for (const OdDgElementId& c : list)
    if (std::find(ids.begin(), ids.end(), c) != ids.end() && std::find(moved.begin(), moved.end(), c) == moved.end())
      moved.push_back(c);
  ids = moved;
  if (moved.empty())
    return false;
  std::vector<OdDgElementId> rest;
  for (const OdDgElementId& c : list)
    if (std::find(moved.begin(), moved.end(), c) == moved.end())
      rest.push_back(c);
  // Where they go in what is left: reference children that are moved
  // themselves do not count.
  std::size_t at = 0;
  if (mode == 3)
    at = rest.size();
  else if (mode == 1 || mode == 2)
  {
    int first = -1, last = -1;
    for (std::size_t i = 0; i < rest.size(); ++i)
      if (std::find(refs.begin(), refs.end(), rest[i]) != refs.end())
      {
        if (first < 0)
          first = static_cast<int>(i);
        last = static_cast<int>(i);
      }
    if (mode == 1)
      at = last < 0 ? std::min<std::size_t>(1, rest.size()) : static_cast<std::size_t>(last) + 1;
    else
      at = first < 0 ? 0 : static_cast<std::size_t>(first);
  }
  std::vector<OdDgElementId> result(rest.begin(), rest.begin() + static_cast<std::ptrdiff_t>(at));
  result.insert(result.end(), moved.begin(), moved.end());
  result.insert(result.end(), rest.begin() + static_cast<std::ptrdiff_t>(at), rest.end());
  if (result == list)
    return true;
  // From now on the cell's state blocks for undo carry the order too.
  m_childListInUndo = true;
  writeChildListUndo();
  for (const OdDgElementId& c : list)
    removeChildId(c);
  for (const OdDgElementId& c : result)
    appendChildId(c);
  setModified(true);
  return true;
}

void OdDgCellHeaderElement::preWriteFields(OdDgFiler* filer) const
{
  OdDgGraphicsElement::preWriteFields(filer);
  if (!filer || filer->filerType() != OdDgFiler::kUndoFiler)
    return;
  filer->writeInt32(m_childListInUndo ? 1 : 0);
  if (!m_childListInUndo)
    return;
  const std::vector<OdDgElementId>& list = childIds();
  filer->writeInt32(static_cast<OdInt32>(list.size()));
  for (const OdDgElementId& id : list)
    filer->writeInt64(static_cast<OdInt64>(id.getHandle()));
}

void OdDgCellHeaderElement::postReadFields(OdDgFiler* filer)
{
  OdDgGraphicsElement::postReadFields(filer);
  if (!filer || filer->filerType() != OdDgFiler::kUndoFiler)
    return;
  OdDgDatabase* db = elementId().database();
  if (filer->readInt32() != 1 || !db)
    return;
  const OdInt32 count = filer->readInt32();
  // Every handle takes eight bytes: a count the rest cannot hold is damage.
  const OdUInt64 left = filer->length() - filer->tell();
  if (count < 0 || static_cast<OdUInt64>(count) * 8u > left)
    throw OdError(eInvalidInput);
  std::vector<OdDgElementId> list;
  for (OdInt32 i = 0; i < count; ++i)
  {
    const OdDgElementId id = db->getElementId(static_cast<OdUInt64>(filer->readInt64()));
    if (!id.isNull())
      list.push_back(id);
  }
  for (const OdDgElementId& c : std::vector<OdDgElementId>(childIds()))
    removeChildId(c);
  for (const OdDgElementId& c : list)
    appendChildId(c);
}

OdDgElementPtr odDgCopyOfCellMember(const OdDgElement& member)
{
  if (const OdDgCellHeaderElement* inner = dynamic_cast<const OdDgCellHeaderElement*>(&member))
    return inner->clone();
  // A node's texts are its own: the copy holds copies of them, never the
  // ids of the source's.
  if (const OdDgTextNodeElement* node = dynamic_cast<const OdDgTextNodeElement*>(&member))
    return node->clone();
  return odDgCopyOfElement(member);
}

OdDgElementPtr OdDgCellHeaderElement::clone() const
{
  OdDgCellNesting nesting;
  if (!nesting.ok())
    throw OdError(eInvalidInput);
  OdDgElementPtr made = OdDgElement::cast(isA()->create().get());
  OdDgCellHeaderElement* cell = dynamic_cast<OdDgCellHeaderElement*>(made.get());
  if (!cell)
    throw OdError(eNotThatKindOfClass);
  cell->copyRecordFrom(*this);
  cell->m_children.clear();
  cell->freeOwnedStubs();
  cell->setElementId(OdDgElementId());
  cell->storeOwnerId(OdDgElementId());
  cell->setOpenMode(kDgForWrite);
  const double scale = odDgGetElementScaleFactor(this);
  odDgSetElementScaleFactor(cell, scale);
  for (const OdDgElementPtr& m : members(true))
  {
    OdDgElementPtr copy = odDgCopyOfCellMember(*m);
    if (copy.isNull())
      continue;
    odDgSetElementScaleFactor(copy.get(), scale);
    cell->appendMember(copy.get());
  }
  return made;
}

void OdDgCellHeaderElement::copyRecordFrom(const OdDgElement& other)
{
  OdDgGraphicsElement::copyRecordFrom(other);
  m_cellRead = false;
  m_groupedHoleKnown = false;
  m_closedAreaKnown = 0;
  if (const OdDgCellHeaderElement* cell = dynamic_cast<const OdDgCellHeaderElement*>(&other))
  {
    m_groupedHoleDrawOption = cell->m_groupedHoleDrawOption;
    // The members a cell outside a database holds go with it when it
    // moves into a more specific class.
    if (other.elementId().database() == nullptr && elementId().database() == nullptr && !hasOwnedStubs())
      for (const OdDgElementPtr& member : cell->heldChildren())
        holdPendingChild(member.get());
  }
}

OdResult OdDgCellHeaderElement::subErase(bool erasing)
{
  const OdResult r = applyErasedState(erasing);
  if (r != eOk || !erasing)
    return r;
  for (const OdDgElementPtr& m : members(true))
  {
    WriteAccess open(m.get());
    m->erase(true);
  }
  return r;
}

// ---------------------------------------------------------------------------
// Grouped holes and kinds

namespace
{
// Whether the element bounds an area: shapes, complex shapes, ellipses,
// closed B-spline curves, and cells all of whose members do.
bool boundsArea(const OdDgElement* e, int depth)
{
  if (!e || depth > kMaxNesting)
    return false;
  if (const OdDgCellHeaderElement* cell = dynamic_cast<const OdDgCellHeaderElement*>(e))
  {
    const std::vector<OdDgElementPtr> ms = cell->members(true);
    if (ms.empty())
      return false;
    for (const OdDgElementPtr& m : ms)
      if (!boundsArea(m.get(), depth + 1))
        return false;
    return true;
  }
  switch (e->getElementType())
  {
  case 6:    // shape
  case 14:   // complex shape
  case 15:   // ellipse
    return true;
  default:
    break;
  }
  if (e->isKindOf(OdDgBSplineCurve2d::desc()) || e->isKindOf(OdDgBSplineCurve3d::desc()))
  {
    if (const OdDgCurveElement2d* c = dynamic_cast<const OdDgCurveElement2d*>(e))
      return c->isClosed();
    if (const OdDgCurveElement3d* c = dynamic_cast<const OdDgCurveElement3d*>(e))
      return c->isClosed();
  }
  return false;
}
} // namespace

bool OdDgCellHeaderElement::boundsArea() const
{
  return ::boundsArea(this, 0);
}

bool OdDgCellHeaderElement::closedAreaAnswer(unsigned optionSet, bool& answer) const
{
  if (optionSet >= 8 || !(m_closedAreaKnown & (1u << optionSet)))
    return false;
  answer = (m_closedAreaValue & (1u << optionSet)) != 0;
  return true;
}

void OdDgCellHeaderElement::keepClosedAreaAnswer(unsigned optionSet, bool answer) const
{
  if (optionSet >= 8)
    return;
  const OdUInt8 bit = static_cast<OdUInt8>(1u << optionSet);
  m_closedAreaKnown = static_cast<OdUInt8>(m_closedAreaKnown | bit);
  m_closedAreaValue = static_cast<OdUInt8>(answer ? (m_closedAreaValue | bit) : (m_closedAreaValue & ~bit));
}

bool OdDgCellHeaderElement::isGroupedHole() const
{
  // A 2D associative region is drawn by its own rules.
  if (isKindOf(OdDgAssocRegion2d::desc()))
    return false;
  if (m_groupedHoleKnown.load(std::memory_order_acquire))
    return m_groupedHole.load(std::memory_order_relaxed);
  // Decided once under the element's pool lock: a thread that waited
  // finds the answer the other one kept.
  OdDgElementPoolLock lock(elementId(), database());
  if (m_groupedHoleKnown.load(std::memory_order_acquire))
    return m_groupedHole.load(std::memory_order_relaxed);
  // A solid member followed by at least one hole member, as the strict
  // closed-area test sees it: closed members alone make no grouped hole.
  const bool answer = getPropertyBit15() && OdDgElementHelpers::isClosedAreaElement(*this, true, false, false);
  m_groupedHole.store(answer, std::memory_order_relaxed);
  m_groupedHoleKnown.store(true, std::memory_order_release);
  return answer;
}

OdUInt16 OdDgCellHeaderElement::computeClassMap() const
{
  struct Walk
  {
    static OdUInt16 of(const OdDgElement* e, int depth)
    {
      OdUInt16 map = static_cast<OdUInt16>(1u << (e->getElementClass() & 15));
      if (depth > kMaxNesting)
        return map;
      if (const OdDgCellHeaderElement* cell = dynamic_cast<const OdDgCellHeaderElement*>(e))
        for (const OdDgElementPtr& m : cell->members(true))
          map = static_cast<OdUInt16>(map | of(m.get(), depth + 1));
      // A shared cell instance brings the classes of its definition.
      else if (const OdDgSharedCellReference* ref = dynamic_cast<const OdDgSharedCellReference*>(e))
        map = static_cast<OdUInt16>(map | ref->getClassMap());
      return map;
    }
  };
  return Walk::of(this, 0);
}

OdUInt32 OdDgCellHeaderElement::getFirstChildColorIndex() const
{
  for (const OdDgElementPtr& m : members(true))
    if (m->isKindOf(OdDgGraphicsElement::desc()))
      return m->getColorIndex();
  return 0;
}

bool OdDgCellHeaderElement::getEmbeddedBRep(OdDgCellEmbeddedBRep& brep) const
{
  return OdDgCellEmbeddedBRep::read(*this, brep) == 2;
}

OdUInt32 OdDgCellHeaderElement::getEmbeddedBRepKind() const
{
  OdDgCellEmbeddedBRep b;
  if (OdDgCellEmbeddedBRep::read(*this, b) != 2 || b.mode > 2)
    return 0x7FFFFFFFu;
  return b.mode == 2 ? 1u : 0u;
}

bool OdDgCellHeaderElement::hasAnnotationScale() const
{
  double s = 1.0;
  return OdDgCellAnnotation::getScale(*this, s);
}

double OdDgCellHeaderElement::getAnnotationScale() const
{
  double s = 1.0;
  OdDgCellAnnotation::getScale(*this, s);
  return s;
}

OdResult OdDgCellHeaderElement::setAnnotationScale(bool has, double scale)
{
  assertWriteEnabled();
  return OdDgCellAnnotation::setScale(*this, has, scale);
}

OdResult OdDgCellHeaderElement::transformRecord(const OdGeMatrix3d& xform)
{
  for (int row = 0; row < 4; ++row)
    for (int col = 0; col < 4; ++col)
      if (!std::isfinite(xform(row, col)))
        return eInvalidInput;
  // The members first: they are stored in world coordinates.
  const std::vector<OdDgElementPtr> ms = members(true);
  const OdResult r = moveAllMembers(*this, ms, xform);
  if (r != eOk)
    return r;
  const OdResult own = changeCell([&xform](OdDgCellRecord& rec) { rec.transformBy(xform); return eOk; });
  if (own != eOk)
  {
    OdGeMatrix3d back;
    if (xform.inverse(back, 0.0))
      moveAllMembers(*this, ms, back);
    return own;
  }
  // The area shell kept for a grouped hole stands where the members stood;
  // the change is announced only when the cell closes, and a drawing before
  // that must not show the old place.
  odDgDropGroupedHoleShell(*this);
  return own;
}

namespace
{
// The elements one change of units has reached below the cell it started
// at. A damaged file whose cells hold themselves, each other or one member
// twice would otherwise scale an element more than once, or without end.
class UnitChangeWalk
{
public:
  UnitChangeWalk() : m_outer(t_reached == nullptr)
  {
    if (m_outer)
      t_reached = &m_reached;
  }
  ~UnitChangeWalk()
  {
    if (m_outer)
      t_reached = nullptr;
  }
  UnitChangeWalk(const UnitChangeWalk&) = delete;
  UnitChangeWalk& operator=(const UnitChangeWalk&) = delete;
  // Whether this walk started the change (its cell is the first reached).
  bool isOuter() const { return m_outer; }
  // True the first time the change reaches `e`.
  bool reachFirst(const OdDgElement* e) { return t_reached->insert(e).second; }

private:
  static thread_local std::unordered_set<const OdDgElement*>* t_reached;
  const bool m_outer;
  std::unordered_set<const OdDgElement*> m_reached;
};
thread_local std::unordered_set<const OdDgElement*>* UnitChangeWalk::t_reached = nullptr;
} // namespace

OdResult OdDgCellHeaderElement::applyModelUnitScale(double factor)
{
  if (factor == 0.0 || !std::isfinite(factor))
    return eInvalidInput;
  // Kinds with values of their own that follow the cell's placement (OLE
  // frames, lights, detailing symbols, regions, annotation cells) take the
  // change as a transform of the cell, as they always have.
  if (isA() != OdDgCellHeader2d::desc() && isA() != OdDgCellHeader3d::desc())
    return OdDgGraphicsElement::applyModelUnitScale(factor);
  // A nested cell is marked reached by the cell that holds it.
  UnitChangeWalk walk;
  if (walk.isOuter())
    walk.reachFirst(this);
  OdDgCellNesting nesting;
  if (!nesting.ok())
    return eInvalidInput;
  OdResult refused = eOk;
  const OdResult r = scaleOwnFields(factor, [&]() {
    for (const OdDgElementPtr& m : members(true))
    {
      if (!walk.reachFirst(m.get()))
        continue;
      WriteAccess open(m.get());
      // A member without geometry of its own (the store components of a
      // body) answers that it has nothing to scale.
      const OdResult own = m->applyModelUnitScale(factor);
      if (own != eOk && own != eNotApplicable && refused == eOk)
        refused = own;
    }
    // The origin and the transformation move as a transform of the cell by
    // the scaling moves them: the range in the cell's own frame stays, the
    // transformation taking the factor instead (a body kept in the cell's
    // frame grows or shrinks with it).
    const OdGeMatrix3d scaling = OdGeMatrix3d::scaling(factor);
    return changeCell([&scaling](OdDgCellRecord& rec) {
      rec.transformBy(scaling);
      return eOk;
    });
  });
  if (r != eOk)
    return r;
  // The area shell kept for a grouped hole stands where the members stood.
  odDgDropGroupedHoleShell(*this);
  return refused;
}

OdDgElementPtr odDgFindFirstLeafElement(const OdDgElement* element)
{
  struct Walk
  {
    static OdDgElementPtr leaf(const OdDgElement* e, int depth)
    {
      const OdDgCellHeaderElement* cell = dynamic_cast<const OdDgCellHeaderElement*>(e);
      if (!cell)
        return e && e->isKindOf(OdDgGraphicsElement::desc()) ? OdDgElementPtr(const_cast<OdDgElement*>(e))
                                                             : OdDgElementPtr();
      if (depth > kMaxNesting)
        return OdDgElementPtr();
      for (const OdDgElementPtr& m : cell->members(true))
      {
        OdDgElementPtr found = leaf(m.get(), depth + 1);
        if (!found.isNull())
          return found;
      }
      return OdDgElementPtr();
    }
  };
  if (!element)
    return OdDgElementPtr();
  if (!isCell(element))
    return OdDgElementPtr(const_cast<OdDgElement*>(element));
  return Walk::leaf(element, 0);
}

bool OdDgCellHeaderElement::addModelContents(const OdDgModel* model, int cloningOption)
{
  return odDgAddModelContents(*this, model, cloningOption);
}

bool OdDgCellHeaderElement::buildPlanarFaceData(OdDgPlanarFaceData& data) const
{
  // Cells nest only as deep as a file holds them; the bound keeps a
  // damaged file whose cells contain themselves from recursing forever.
  if (data.nesting >= 8)
    return false;
  planarFaceDeviation(data);
  bool found = false;
  ++data.nesting;
  for (OdSmartPtr<OdDgElementIterator> it = createIterator(); !it.isNull() && !it->done(); it->step())
  {
    OdDgElementPtr member = it->item().openObject();
    if (const OdDgGraphicsElement* graphics = OdDgGraphicsElement::cast(member.get()).get())
      found = graphics->buildPlanarFaceData(data) || found;
  }
  --data.nesting;
  return found;
}
