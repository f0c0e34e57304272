// The write gate of elements and the hooks the database's load passes run.
//
// Every change enters through assertWriteEnabled: it refuses an element
// not open for write, marks it modified, tells reactors of the first
// change, enters it in the open transaction and writes its undo image into
// the database's undo filer, once per transaction depth.
#include <atomic>
#include <cmath>

#include "elements/DgComplexTree.h"
#include "database/DgDatabase.h"
#include "database/DgDatabaseReactor.h"
#include "elements/DgElement.h"
#include "elements/DgElementHooks.h"
#include "elements/DgResidentChanges.h"
#include "storage/DgElementIterator.h"
#include "elements/DgItemTypes.h"
#include "elements/DgModelMove.h"
#include "storage/DgUndoFiler.h"
#include "OdError.h"

namespace
{
std::atomic<OdUInt64> g_residentChanges{0};

void clearPartialFlags(OdDgDatabase& db)
{
  db.setUndoFlags(db.undoFlags() & ~(OdDgDatabase::kUndoPartialAllowed | OdDgDatabase::kUndoForce));
}
} // namespace

void OdDgElement::assertReadEnabled() const
{
  if (isWriteEnabled() && !isReadEnabled())
    throw OdError_WithId(eNotOpenForRead, m_id.getHandle(), isA()->name());
}

void OdDgElement::assertWriteEnabled(bool autoUndo, bool recordModified)
{
  // Ids hand their elements out without an open mode: an element that was
  // never opened (a loaded one) may change; one opened for read only may
  // not, and the error names it.
  using namespace OdDgRecordFlags;
  if ((m_recordFlags & kOpenForRead) && !(m_recordFlags & kOpenForWrite))
    throw OdError_WithId(eNotOpenForWrite, m_id.getHandle(), isA()->name());
  // Only database-resident elements are marked, told and recorded: an
  // element outside a database has nobody to tell and nothing to undo.
  if (m_id.isNull() || m_id.getHandle() == 0 || !m_id.database())
    return;
  OdDgDatabase* db = m_id.database();
  // Counted before anything may return: whatever was derived from the
  // element is stale from here, told or not.
  odDgNoteResidentChange();
  // While the database suspends recording (a save preparing its records)
  // changes are neither marked, told nor recorded.
  if (db->isUndoRecordingSuspended())
    return;
  // From the first change recorded for an element, the database counts as
  // keeping undo data (an erase looks at this), whether or not a record is
  // open to take it.
  if (m_noUndo == 0)
    db->noteUndoFilerNeeded();
  const OdInt32 depth = static_cast<OdInt32>(db->activeTransactionCount());
  if (recordModified)
  {
    const bool wasModified = isModified();
    setModified(true);
    if (!wasModified)
    {
      db->notifyElementReactors([&](OdDgDatabaseReactor* r) { r->elementOpenedForModify(db, this); });
      notifyOpenedForModify();
    }
  }
  OdDgUndoFiler* undo = db->undoFiler(false);
  if (!(undo && depth == 0))
  {
    if (depth > 0 && recordModified && m_transactionDepth < depth && m_noUndo == 0)
    {
      // The transaction keeps the element's state before this change; a
      // partial record lets undo put the depth marks back as well.
      db->recordChange(m_id);
      if (undo)
        writeUndoMarks();
      m_transactionDepth = depth;
    }
    if (!undo)
    {
      clearPartialFlags(*db);
      return;
    }
  }
  else if (!undo->hasData())
  {
    clearPartialFlags(*db);
    return;
  }
  // Recorded at this depth already; outside transactions only within the
  // same top-level undo record.
  const bool recorded = depth <= m_undoDepth && (depth > 0 || undoRecordSerial() == db->undoRecordSerial());
  if (m_noUndo != 0 || (!(db->undoFlags() & OdDgDatabase::kUndoForce) && recorded))
  {
    clearPartialFlags(*db);
    return;
  }
  if (!recordModified)
  {
    db->setUndoFlags(db->undoFlags() | OdDgDatabase::kUndoPartialAllowed);
    return;
  }
  if (!autoUndo)
  {
    // The caller follows the head with its class, opcode and data.
    db->setUndoFlags((db->undoFlags() | OdDgDatabase::kUndoPartialAllowed) & ~OdDgDatabase::kUndoForce);
    undo->writeObjectRecord(this, false);
    return;
  }
  db->setUndoFlags(db->undoFlags() & ~OdDgDatabase::kUndoPartialAllowed);
  undo->writeObjectRecord(this, true);
  m_undoDepth = depth;
  setUndoRecordSerial(db->undoRecordSerial());
  db->setUndoFlags(db->undoFlags() & ~OdDgDatabase::kUndoForce);
}

void odDgNoteResidentChange()
{
  g_residentChanges.fetch_add(1, std::memory_order_relaxed);
}

OdUInt64 odDgResidentChangeCount()
{
  return g_residentChanges.load(std::memory_order_relaxed);
}

OdResult OdDgElement::applyPartialUndo(OdDgFiler*, OdInt16)
{
  // The element base keeps its own records under the class OdDgElement
  // (the class form); a class of its own it has none.
  return eInvalidInput;
}

void OdDgElement::notifyOpenedForModify()
{
  OdDgElementEventBroadcast(*this, kDgEventOpenedForModify);
}

OdDgElementId OdDgElement::storeModelId(const OdDgElementId& model, bool computeFactor)
{
  if (computeFactor && !model.isNull())
  {
    if (model.isErased())
      throw OdError(eWasErased);
    // A model already in memory is read where it lies, as the load's
    // workers find their model: opening it from several of them at once
    // would race on its open state. Its unit factors are kept for readers
    // on any thread.
    OdDgElementPtr opened;
    const OdDgElementStub* stub = model.stub();
    const OdRxObject* resident = stub ? stub->object.get() : nullptr;
    if (!resident)
    {
      opened = model.safeOpenObject();
      resident = opened.get();
    }
    const auto uorsPerWorkingUnit = odDgElementHooks().modelUorsPerWorkingUnit;
    if (const OdDgModel* m = dynamic_cast<const OdDgModel*>(resident))
      if (uorsPerWorkingUnit)
      {
        const double f = uorsPerWorkingUnit(*m);
        // A model without a usable unit definition leaves the sizes as read.
        if (std::isfinite(f) && f != 0.0)
          m_unitsFactor = 1.0 / f;
      }
  }
  m_modelId = model;
  return m_modelId;
}

void OdDgElement::setLevelFromModel(bool attach, bool children, const OdDgElementId* modelId)
{
  if (modelId)
    storeModelId(*modelId, true);
  // The level is looked up afresh: the cached one may have been looked up
  // before the level table was read.
  if (database())
  {
    m_levelId = OdDgElementId();
    m_levelId = getLevelId();
  }
  forgetBuiltXAttributeCaches();
  if (!children)
    return;
  // One walk from the top, each component doing its own step only: a call
  // per level of nesting would let a deep cell exhaust the stack.
  // Components still waiting for their record are finished when they load.
  odDgVisitDescendants(
      *this, true, [&](OdDgElement& child) { child.setLevelFromModel(attach, false, nullptr); }, true);
}

void odDgMoveRecordToModel(OdDgElement& element, const OdDgElementId& modelId, bool components)
{
  // Out of the old model first, so that nothing looked up there stays; the
  // owner is set aside meanwhile so that no lookup goes through it.
  const OdDgElementId owner = element.storedOwnerId();
  const bool moving = (element.recordFlags() & OdDgRecordFlags::kMovingToModel) != 0;
  element.setRecordFlags(OdDgRecordFlags::kMovingToModel, true);
  element.storeOwnerId(OdDgElementId());
  element.storeModelId(OdDgElementId());
  element.setUnitsFactor(1.0);
  // The components' sizes are measured as the element's are: they start
  // from the same factor, and the model's scaling reaches them with it.
  if (components)
    odDgVisitDescendants(
        element, true, [](OdDgElement& component) { component.setUnitsFactor(1.0); }, true);
  try
  {
    element.setLevelFromModel(false, false, nullptr);
  }
  catch (...)
  {
    element.storeOwnerId(owner);
    element.setRecordFlags(OdDgRecordFlags::kMovingToModel, moving);
    throw;
  }
  element.storeModelId(modelId);
  element.storeOwnerId(owner);
  element.setRecordFlags(OdDgRecordFlags::kMovingToModel, moving);
}

void OdDgElement::moveToModel(const OdDgElementId& modelId)
{
  odDgMoveToModelAdapting(
      *this, modelId, [this](double factor) { return applyUnitScale(factor, true); }, true);
}

void odDgMoveToModelAdapting(OdDgElement& element, const OdDgElementId& modelId,
                             const std::function<OdResult(double)>& unitScale, bool components)
{
  if (!modelId.isNull())
  {
    // Checked before anything changes: an id that is no model leaves the
    // element where it was.
    OdDgElementPtr opened = modelId.isErased() ? OdDgElementPtr() : modelId.openObject();
    if (!opened.isNull() && !dynamic_cast<const OdDgModel*>(opened.get()))
      throw OdError(eNotThatKindOfClass);
  }
  odDgMoveRecordToModel(element, modelId, components);
  if (modelId.isNull() || modelId.isErased())
    return;
  OdDgElementPtr opened = modelId.openObject();
  const OdDgModel* model = dynamic_cast<const OdDgModel*>(opened.get());
  if (!model)
    return;
  // The units and origin are the model record's (models/).
  const auto placement = odDgElementHooks().modelUnitsAndOrigin;
  double factor = 1.0;
  OdGePoint3d origin;
  if (!placement)
    return;
  placement(*model, factor, origin);
  // Sizes kept beside the geometry (patterns, widths, thickness) follow the
  // model's working units, as the geometry a caller gives in them does.
  const OdResult scaled = unitScale(factor);
  if (scaled != eOk)
    throw OdError(scaled);
  if (!model->getMoveContentWithOrigin() || model->getWorkingUnitKind() != 3 || origin.isEqualTo(OdGePoint3d::kOrigin))
    return;
  // The model's content sits at minus its origin: the element follows it as
  // part of the move, not as a change of its own to be undone.
  OdDgDatabase* db = element.database();
  const bool wasSuspended = db && db->isUndoRecordingSuspended();
  if (db)
    db->setUndoRecordingSuspended(true);
  try
  {
    element.transformBy(OdGeMatrix3d::translation(-origin.asVector()));
  }
  catch (...)
  {
    if (db)
      db->setUndoRecordingSuspended(wasSuspended);
    throw;
  }
  if (db)
    db->setUndoRecordingSuspended(wasSuspended);
}

namespace
{
// Kinds whose finishing after a load reads other elements: cells (2), text
// nodes (7), dimensions (33), shared cell instances (35), multilines (36)
// and tags (37).
bool finishesWithOthers(int type)
{
  switch (type)
  {
  case 2: case 7: case 33: case 35: case 36: case 37:
    return true;
  default:
    return false;
  }
}
} // namespace

bool OdDgElement::canInitInThread() const
{
  return !finishesWithOthers(recordType());
}

bool OdDgElement::isIndependentAfterLoad() const
{
  // Besides those: complex chains and shapes (12, 14), shared cell
  // definitions (34), raster references (90) and reference attachments
  // (100) name other elements.
  switch (recordType())
  {
  case 12: case 14: case 34: case 90: case 100:
    return false;
  default:
    return !finishesWithOthers(recordType());
  }
}

void OdDgElement::setHeaderFlag0800(bool on)
{
  m_disp.flags = static_cast<OdUInt16>(on ? (m_disp.flags | 0x0800) : (m_disp.flags & ~0x0800));
  m_header.flags = m_disp.flags;
  if (!m_record.empty())
    syncHeaderBytes();
}

bool OdDgElement::setPropertyBit11(int value)
{
  if (!m_disp.hasDisplayBlock())
    return false;
  m_disp.setPropertyBit(11, value == 1);
  if (!m_record.empty())
    syncHeaderBytes();
  return true;
}

void OdDgElement::set3dFlag(bool on)
{
  if (!m_disp.hasDisplayBlock())
    return;
  m_disp.setPropertyBit(11, on);
  // An element whose form was open takes the one it is given; an element
  // that has its form keeps its record's layout whatever the bit says.
  if (m_formUndecided)
    m_threeD = on;
  m_formUndecided = false;
  if (!m_record.empty())
    syncHeaderBytes();
}

bool odDgRecordKeepsComponents(OdInt32 type, bool complexFlag)
{
  if (complexFlag)
    return true;
  switch (type)
  {
  case 2: case 7: case 12: case 14: case 18: case 19: case 24: case 27: case 34: case 87: case 105:
    return true;
  default:
    return false;
  }
}

bool OdDgElement::keepsComponents() const
{
  return odDgRecordKeepsComponents(recordType(), m_header.isComplex());
}

OdDgElementIteratorPtr OdDgElement::newChildIterator(bool atBeginning, bool skipErased) const
{
  if (!keepsComponents())
    return OdDgElementIteratorPtr();
  // Outside a database the members wait in the pending list (a hand-over
  // leaves them there); a free copy of a stored element lists that one's.
  if (&getChildIdArray() == &m_pendingChildren)
    return newSecondListIterator(atBeginning, skipErased);
  return newFirstListIterator(atBeginning, skipErased);
}

OdDgElementIteratorPtr OdDgElement::newFirstListIterator(bool atBeginning, bool skipErased) const
{
  return odDgCreateElementIterator(&m_children, atBeginning, skipErased);
}

OdDgElementPtr OdDgElement::addNewChild(OdRxClass* cls)
{
  OdDgDatabase* db = m_id.database();
  if (!db || !cls || !keepsComponents() || !cls->isDerivedFrom(OdDgElement::desc()) || !acceptsChildClass(cls))
    return OdDgElementPtr();
  assertWriteEnabled();
  beforeChildAdded();
  OdDgElementPtr child = OdDgElement::cast(cls->create().get());
  if (child.isNull())
    return child;
  m_children.push_back(db->addElement(child.get(), 0, m_id));
  ++m_childGeneration;
  ++m_childAppends;
  return child;
}
