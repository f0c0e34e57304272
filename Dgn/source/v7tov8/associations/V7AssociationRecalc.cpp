// The key point of a V7 element and the pass after the element walk that
// rewrites the associated points of the converted dimensions, shared cell
// references, multilines and tags.
#include <memory>
#include <set>

#include "cells/DgSharedCellElements.h"
#include "dimensions/DgDimension.h"
#include "tags/DgTagElements.h"
#include "geometry/DgMultilineElements.h"
#include "OdError.h"
#include "OdRxDictionary.h"
#include "OdRxObjectImpl.h"
#include "OdRxSystemServices.h"
#include "text/DgTextElements.h"
#include "v7io/Dgn7IOModule.h"
#include "v7io/cells/IsffCells.h"
#include "v7io/dimensions/IsffDimension.h"
#include "v7io/linear/IsffLinear.h"
#include "v7io/multilines/IsffMultiLine.h"
#include "v7io/rasters/IsffRaster.h"
#include "v7io/tags/IsffTags.h"
#include "v7io/text/IsffText.h"
#include "v7tov8/V7ToV8Converter.h"
#include "v7tov8/associations/V7Associations.h"

namespace
{
// The answer when no key point can be had; callers cannot tell it from an element that lies at the
// origin.
const OdGePoint3d kZero(0.0, 0.0, 0.0);

// The association id a record carries for itself (0 for none).
OdUInt32 ownAssociationId(CRecHeader* record)
{
  // A missing record, element header, display header or id all come out as 0, which callers read
  // as "cannot be named by an association".
  I_dgElemHeader* e = record ? record->getElemHeader() : nullptr;
  I_dgDispElemHeader* d = e ? e->getDispElemHeader() : nullptr;
  OdUInt32 id = 0;
  if (!d || !d->getAssocId(id))
    return 0;
  return id;
}

// Decides from the stored kinds alone, without looking up the targets, so a record may pass here
// and still fail to resolve later. One associated point is enough. The record must not be null.
bool hasAssociatedPoint(CRecHeader* record)
{
  switch (record->getType())
  {
  case 33:
    if (const I_dgDimension* d = odIsffInterface<I_dgDimension>(record))
      for (OdUInt32 i = 0; i < d->getPointCount(); ++i)
      {
        OdUInt32 flags = 0;
        if (d->getPoint(i, flags)->kind != IsffAssocPoint::kNone)
          return true;
      }
    return false;
  case 35:
    if (I_dgSharedCellInst* s = odIsffInterface<I_dgSharedCellInst>(record))
    {
      int associated = 0;
      return s->getOrigin(associated).kind != IsffAssocPoint::kNone;
    }
    return false;
  case 36:
    if (I_dgMultiLine* m = odIsffInterface<I_dgMultiLine>(record))
      for (OdUInt32 i = 0; i < m->getNumPoints(); ++i)
      {
        OdUInt32 mode = 0;
        if (m->getPoint(i, mode).point.kind != IsffAssocPoint::kNone)
          return true;
      }
    return false;
  case 37:
    if (const I_dgTag* t = odIsffInterface<I_dgTag>(record))
    {
      IsffAssocPoint p;
      OdGePoint3d offset;
      t->getTagAssociation(p, offset);
      // A tag counts only with an origin association, the one kind that recalcTag acts on.
      return p.kind == IsffAssocPoint::kOrigin;
    }
    return false;
  default:
    return false;
  }
}

// Depth first, with a container ahead of its components: a list of A, a cell holding B and C, then
// D comes out as A, cell, B, C, D. The depth limit bounds the recursion; lists nested deeper than
// kMaxNesting are left out. Null entries are dropped, so positions in the output are not positions
// in the source list.
void flatten(I_dgRecordsList* list, OdArray<CRecHeader*>& out, int depth)
{
  if (!list || depth > CIsffInStream::kMaxNesting)
    return;
  for (OdUInt32 i = 0; i < list->getCount(); ++i)
  {
    CRecHeader* r = list->getAt(i);
    if (!r)
      continue;
    out.push_back(r);
    flatten(r->getRecordsList(), out, depth + 1);
  }
}

// The lock of the pass, taken only when workers share it.
class PassLock
{
public:
  // On the serial run the pointer stays null, and both the constructor and the destructor do
  // nothing. On a threaded run the mutex is held to the end of the enclosing scope, so the scope
  // of the object decides how much work is serialised.
  PassLock(OdMutex& mutex, bool threaded)
    : m_mutex(threaded ? &mutex : nullptr)
  {
    if (m_mutex)
      m_mutex->lock();
  }
  ~PassLock()
  {
    if (m_mutex)
      m_mutex->unlock();
  }
  PassLock(const PassLock&) = delete;
  PassLock& operator=(const PassLock&) = delete;

private:
  OdMutex* m_mutex;
};

// Null when nothing opens, which callers pass over in silence; an element of another class throws,
// which recalcRecord turns into a warning.
template <class T>
OdSmartPtr<T> openAs(const OdDgElementId& id)
{
  OdDgElementPtr e = id.openObject();
  if (e.isNull())
    return OdSmartPtr<T>();
  T* typed = dynamic_cast<T*>(e.get());
  if (!typed)
    throw OdError(eNotThatKindOfClass);
  return OdSmartPtr<T>(typed);
}
} // namespace

// Gives the point an origin association attaches to, chosen by record type. An unlisted type, a
// record without the expected interface and a record with too few points all answer kZero. For
// dimensions and shared cell references the point may itself be associated, so the call can go on
// through odDgV7AssociatedPoint to another record and its key point.
OdGePoint3d odDgV7ElementKeyPoint(OdDgDgnV7ToV8Converter* converter, I_dgRecHeader* record)
{
  if (!record)
    return kZero;
  switch (record->getType())
  {
  case 2:
    if (I_dgCellInst* c = odIsffInterface<I_dgCellInst>(record))
      return c->getOrigin();
    return kZero;
  case 4:
  case 6:
    if (const I_dgShape* s = odIsffInterface<I_dgShape>(record))
      if (s->getNumPoints() > 0)
        return s->getPoint(0);
    return kZero;
  case 7:
    if (const I_dgTextNode* t = odIsffInterface<I_dgTextNode>(record))
      return t->getOrigin();
    return kZero;
  case 15:
  case 16:
    if (const I_dgArc* a = odIsffInterface<I_dgArc>(record))
      return a->getOrigin();
    return kZero;
  case 11:
    // The third stored vertex stands for the whole element, so at least three are required;
    // odDgV7ComplexExtents takes the same vertex for this type.
    if (const I_dgShape* s = odIsffInterface<I_dgShape>(record))
      if (s->getNumPoints() > 2)
        return s->getPoint(2);
    return kZero;
  case 12:
  case 14:
  {
    I_dgRecordsList* components = record->getRecordsList();
    // Without components there is nothing to measure.
    if (!components || components->getCount() == 0)
      return kZero;
    // An extents box that nothing widened keeps its starting corner.
    return odDgV7ComplexExtents(converter, components).min;
  }
  case 17:
    if (const I_dgText* t = odIsffInterface<I_dgText>(record))
      return t->getOrigin();
    return kZero;
  case 33:
    if (const I_dgDimension* d = odIsffInterface<I_dgDimension>(record))
      if (d->getPointCount() > 0)
        try
        {
          // The low two bits of the flags are the association mode. Resolving throws when the
          // target record cannot be found; the catch turns that into kZero, so the element that
          // asked for this key point is not abandoned because of it.
          OdUInt32 flags = 0;
          const IsffDimPoint* p = d->getPoint(0, flags);
          return odDgV7AssociatedPoint(converter, *p, static_cast<int>(flags & 3u));
        }
        catch (const OdError&)
        {
          return kZero;
        }
    return kZero;
  case 34:
    if (I_dgSharedCellDef* s = odIsffInterface<I_dgSharedCellDef>(record))
      return s->getOrigin();
    return kZero;
  case 35:
    if (I_dgSharedCellInst* s = odIsffInterface<I_dgSharedCellInst>(record))
      try
      {
        int associated = 0;
        const IsffAssocPoint& origin = s->getOrigin(associated);
        return odDgV7AssociatedPoint(converter, origin, associated);
      }
      catch (const OdError&)
      {
        return kZero;
      }
    return kZero;
  case 87:
    if (const I_dgRasterHeader* r = odIsffInterface<I_dgRasterHeader>(record))
      return r->getOrigin();
    return kZero;
  default:
    return kZero;
  }
}

// --- collection ----------------------------------------------------------------

void odDgV7FlattenRecords(CIsffRecordsList* records, OdArray<CRecHeader*>& out)
{
  out.clear();
  flatten(records, out, 0);
}

// Fills `list` with indexes into `records`, not with pointers, so the indexes hold only as long as
// that same flattened array is kept unchanged.
void OdDgDgnV7ToV8Converter::collectAssociatedRecords(OdDgDgnV7ToV8Converter* converter,
                                                      const OdArray<CRecHeader*>& records,
                                                      OdArray<OdUInt32>& list)
{
  list.clear();
  for (OdUInt32 i = 0; i < records.size(); ++i)
  {
    CRecHeader* r = records[i];
    if (!r || !hasAssociatedPoint(r))
      continue;
    // The element an association id maps to is the one made from the first
    // record carrying it: a later record with the same id is not that
    // element and stays as it is.
    if (r->getType() != 37)
    {
      // Tags skip this test because they are found by their record (findTag) and not by an
      // association id of their own. The other kinds can be reached only through their id, so a
      // record without one is left out.
      const OdUInt32 id = ownAssociationId(r);
      if (id == 0 || odDgV7FindAssociatedRecord(converter, id) != r)
        continue;
    }
    list.push_back(i);
  }
}

// --- the context -------------------------------------------------------------------

void OdDgDgnV7ToV8AssocRecalcContext::init(const OdArray<OdUInt32>* indexes, OdDgDatabase* database,
                                           OdDgDgnV7ToV8Converter* converter, const OdArray<CRecHeader*>* records)
{
  // Only the pointers are kept: the index list and the record array must outlive the context.
  // Resetting m_next makes the list start from its beginning again.
  m_indexes = indexes;
  m_database = database;
  m_converter = converter;
  m_records = records;
  m_next = 0;
}

OdInt32 OdDgDgnV7ToV8AssocRecalcContext::nextRecordIndex()
{
  if (!m_indexes)
    return -1;
  // The atomic step hands each position to exactly one worker, with no lock. Each worker that
  // finds the list used up still advances the counter, so it can end above the list's size; the
  // comparison therefore has to be >= and not ==.
  const OdUInt32 at = m_next.fetch_add(1);
  if (at >= m_indexes->size())
    return -1;
  return static_cast<OdInt32>((*m_indexes)[at]);
}

void OdDgDgnV7ToV8AssocRecalcContext::runSerial()
{
  if (!m_indexes)
    return;
  // Walks the list directly and leaves m_next alone, so the outcome does not depend on what was
  // handed out before.
  for (OdUInt32 i = 0; i < m_indexes->size(); ++i)
    recalcRecord((*m_indexes)[i], false);
}

bool OdDgDgnV7ToV8AssocRecalcContext::runThreaded()
{
  // A missing registry, service or queue answers false before any record has been touched, so the
  // caller can run the whole list serially without doing a record twice.
  OdRxObjectPtr found = odrxSysRegistry() ? odrxSysRegistry()->getAt(OD_THREAD_POOL_SERVICE_NAME) : OdRxObjectPtr();
  if (found.isNull())
    return false;
  OdRxThreadPoolService* pool = dynamic_cast<OdRxThreadPoolService*>(found.get());
  if (!pool)
    throw OdError(eNotThatKindOfClass);
  // A thread count of 0 means one worker per processor the pool reports.
  const int n = m_threads ? static_cast<int>(m_threads) : pool->numCPUs();
  OdApcQueuePtr queue = pool->newQueue(1, n, 1);
  if (queue.isNull())
    return false;
  OdSmartPtr<OdDgV7ToV8AssocRecalcThread> atom = OdRxObjectImpl<OdDgV7ToV8AssocRecalcThread>::createObject();
  // The same atom is posted n times. That works because it holds nothing of its own beyond the
  // context pointer: the executions share out the records through nextRecordIndex, not through the
  // atom.
  atom->setContext(this);
  for (int i = 0; i < n; ++i)
    queue->post(atom.get(), 1);
  // The workers use this context and the caller's arrays, which live on the caller's stack, so
  // nothing may return before the queue has drained.
  queue->wait();
  return true;
}

void OdDgDgnV7ToV8AssocRecalcContext::recalcRecord(OdUInt32 index, bool threaded)
{
  if (!m_records || index >= m_records->size())
    return;
  CRecHeader* record = (*m_records)[index];
  if (!record)
    return;
  // One element whose associations cannot be rebuilt keeps its stored
  // points; the others still get theirs.
  try
  {
    if (record->getType() == 37)
      recalcTag(record, threaded);
    else
      recalcElement(record, threaded);
  }
  catch (const OdError& e)
  {
    // Locks taken inside the try block were released while the stack unwound, so taking the mutex
    // here cannot block on this thread's own lock. It keeps warnings from several workers apart.
    PassLock lock(m_mutex, threaded);
    OdString text;
    text.format(L"V7-V8 converter: the associations of element %u (type %u) were not recalculated: %ls",
                static_cast<unsigned>(index), static_cast<unsigned>(record->getType()),
                e.description().c_str());
    OdDgDgnV7ToV8Converter::warning(m_database, text);
  }
}

void OdDgDgnV7ToV8AssocRecalcContext::recalcElement(CRecHeader* record, bool threaded)
{
  // The way from record to converted element goes through the record's own association id. A
  // record without an id, or whose id maps to no element, is left as it was converted.
  const OdUInt32 ownId = ownAssociationId(record);
  if (ownId == 0)
    return;
  const OdDgElementId elementId = m_converter->findAssociation(ownId);
  if (elementId.isNull())
    return;

  switch (record->getType())
  {
  case 33:
  {
    const I_dgDimension* d = odIsffInterface<I_dgDimension>(record);
    if (!d)
      return;
    OdSmartPtr<OdDgDimension> dim;
    {
      // The lock covers the opening only. Points are worked out without it and it is taken again
      // for the write; holding it across the loop would make the lock in the loop a second one on
      // the same thread.
      PassLock lock(m_mutex, threaded);
      dim = openAs<OdDgDimension>(elementId);
    }
    if (dim.isNull())
      return;
    for (OdUInt32 i = 0; i < d->getPointCount(); ++i)
    {
      OdUInt32 flags = 0;
      const IsffDimPoint* p = d->getPoint(i, flags);
      if (p->kind == IsffAssocPoint::kNone)
        continue;
      // Dimensions choose by the two-bit association kind of the point.
      const int mode = static_cast<int>(flags & 3u);
      // The point is read whole and written back with only its position and association replaced,
      // so its other settings survive.
      OdDgDimPoint v8 = dim->getPoint(i);
      v8.setPoint(odDgV7AssociatedPoint(m_converter, *p, mode));
      v8.setDimAssociation(odDgV7ConvertAssociation(m_converter, *p, mode));
      PassLock lock(m_mutex, threaded);
      dim->setPoint(i, v8);
    }
    break;
  }
  case 35:
  {
    I_dgSharedCellInst* s = odIsffInterface<I_dgSharedCellInst>(record);
    if (!s)
      return;
    OdSmartPtr<OdDgSharedCellReference> ref = openAs<OdDgSharedCellReference>(elementId);
    if (ref.isNull())
      return;
    int associated = 0;
    const IsffAssocPoint& origin = s->getOrigin(associated);
    // Only the position is refreshed here; unlike dimensions and multilines, the reference is
    // given no V8 association object.
    if (origin.kind == IsffAssocPoint::kNone)
      return;
    const OdGePoint3d at = odDgV7AssociatedPoint(m_converter, origin, associated);
    PassLock lock(m_mutex, threaded);
    ref->setOrigin(at);
    break;
  }
  case 36:
  {
    I_dgMultiLine* m = odIsffInterface<I_dgMultiLine>(record);
    if (!m)
      return;
    OdSmartPtr<OdDgMultiline> ml;
    {
      PassLock lock(m_mutex, threaded);
      ml = openAs<OdDgMultiline>(elementId);
    }
    if (ml.isNull())
      return;
    // Every point of the V8 multiline is kept; those of associated V7
    // points are recomputed.
    std::vector<OdDgMultilinePoint> points(ml->getPointsCount());
    // A full copy is needed because the rewrite below removes all points before adding them back.
    for (OdUInt32 i = 0; i < points.size(); ++i)
      ml->getPoint(i, points[i]);
    bool changed = false;
    for (OdUInt32 i = 0; i < m->getNumPoints(); ++i)
    {
      OdUInt32 mode = 0;
      const IsffAssocPoint& p = m->getPoint(i, mode).point;
      if (p.kind == IsffAssocPoint::kNone)
        continue;
      // More V7 points than V8 points means the indexes no longer match. Throwing here, before
      // anything is written, leaves the multiline as it was.
      if (i >= points.size())
        throw OdError(eInvalidIndex);
      points[i].point = odDgV7AssociatedPoint(m_converter, p, static_cast<int>(mode));
      points[i].association = odDgV7ConvertAssociation(m_converter, p, static_cast<int>(mode));
      changed = true;
    }
    if (changed)
    {
      PassLock lock(m_mutex, threaded);
      // Removal and refill happen under one lock, so another worker that takes the lock never sees
      // the multiline half filled. The order of the points is kept, since associations name them
      // by index.
      ml->removeAllPoints();
      for (const OdDgMultilinePoint& p : points)
        ml->addPoint(p);
    }
    break;
  }
  default:
    break;
  }
}

void OdDgDgnV7ToV8AssocRecalcContext::recalcTag(CRecHeader* record, bool threaded)
{
  const I_dgTag* t = odIsffInterface<I_dgTag>(record);
  if (!t)
    return;
  IsffAssocPoint p;
  OdGePoint3d offset;
  t->getTagAssociation(p, offset);
  if (p.kind != IsffAssocPoint::kOrigin)
    return;
  const OdDgElementId tagId = m_converter->findTag(record);
  // Id 0 names nothing and is not looked up. The tag is found by its record and its target by
  // association id; both must exist for the tag to move.
  const OdDgElementId targetId = p.associationId ? m_converter->findAssociation(p.associationId) : OdDgElementId();
  if (tagId.isNull() || targetId.isNull())
    return;
  OdSmartPtr<OdDgTagElement> tag = openAs<OdDgTagElement>(tagId);
  OdDgElementPtr target = targetId.openObject();
  if (tag.isNull() || target.isNull())
    return;
  // The tag takes the origin of the text it belongs to, with z = 0 for a 2D text. A target of any
  // other class leaves the tag where it is.
  PassLock lock(m_mutex, threaded);
  if (const OdDgText2d* text = dynamic_cast<const OdDgText2d*>(target.get()))
  {
    const OdGePoint3d o = text->getOrigin();
    tag->setOrigin(OdGePoint3d(o.x, o.y, 0.0));
  }
  else if (const OdDgText3d* text = dynamic_cast<const OdDgText3d*>(target.get()))
    tag->setOrigin(text->getOrigin());
}

// --- the worker ----------------------------------------------------------------------

void OdDgV7ToV8AssocRecalcThread::execute(OdApcParameter)
{
  run();
}

void OdDgV7ToV8AssocRecalcThread::run()
{
  if (!m_context)
    return;
  // Runs until the shared list is used up, so a worker with quick records simply takes more of
  // them. Passing true makes recalcRecord lock around its writes.
  for (OdInt32 index = m_context->nextRecordIndex(); index >= 0; index = m_context->nextRecordIndex())
    m_context->recalcRecord(static_cast<OdUInt32>(index), true);
}

// --- the pass ----------------------------------------------------------------------

void OdDgDgnV7ToV8Converter::recalculateAssociations(OdDgn7IOModuleImpl* module,
                                                     OdDgDgnV7ToV8Converter* converter, CIsffRecordsList* records,
                                                     OdDgDatabase* database)
{
  if (!module || !converter || !records)
    throw OdError(eInvalidInput);
  OdArray<CRecHeader*> flat;
  // The array stays alive and unchanged to the end of the pass: the list and the context both
  // refer to it by index.
  odDgV7FlattenRecords(records, flat);
  // The list belongs to the module and is only borrowed; it is emptied and refilled here and keeps
  // its contents after the pass.
  OdArray<OdUInt32>& list = module->recalculationList();
  collectAssociatedRecords(converter, flat, list);

  OdDgDgnV7ToV8AssocRecalcContext context;
  context.init(&list, database, converter, &flat);
  // Zero or a negative setting becomes 0, which runThreaded reads as "one per processor"; a plain
  // cast would turn -1 into a huge count.
  context.setThreadCount(module->getConversionThreads() > 0 ? static_cast<OdUInt32>(module->getConversionThreads())
                                                            : 0u);
  // The threaded run is tried only when the module asks for it, and the serial one steps in when
  // no pool can be had.
  if (!module->getMtConversion() || !context.runThreaded())
    context.runSerial();
}
