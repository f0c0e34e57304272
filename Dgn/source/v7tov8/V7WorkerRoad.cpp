// The worker road of the conversion. Four phases: on the calling thread a
// walk in file order converts what changes the database's models and
// tables and queues one resolver per other record; worker threads create
// the queued elements, touching nothing of the database; the calling
// thread attaches and records them in file order; last the cells and text
// nodes are finished. The queue keeps parents before their components, so that each
// owner is attached before its children, and the database comes out as on
// the sequential road.
#include <algorithm>
#include <atomic>

#include "OdError.h"
#include "cells/DgSharedCellElements.h"
#include "database/DgDatabase.h"
#include "OdRxThreadPoolService.h"
#include "storage/DgLoadingWorkers.h"
#include "v7io/IsffComplexity.h"
#include "v7tov8/V7ConversionTable.h"
#include "v7tov8/V7ToV8Converter.h"
#include "v7tov8/V7WorkerRoad.h"

namespace
{
constexpr int kTypeCellLibraryHeader = 1;
constexpr int kTypeRasterReference = 90;
constexpr int kTypeReferenceAttachment = 100;
// Records queued at once (each run's queue is a few megabytes).
constexpr std::size_t kResolversPerRun = 16384;

bool isDatabaseResident(const OdDgElement* element)
{
  return element && element->elementId().database() && element->elementId().getHandle() != 0;
}

OdString describe(const OdError& error)
{
  const OdString text = error.description();
  return text.isEmpty() ? OdString(L"error") : text;
}
} // namespace

void OdDgDgnV7ToV8Resolver::init(CRecHeader* record, const OdDgV7ToV8ConversionElementOrResolver& ownerItem,
                                 int type, bool referenceOrder, bool is3d, OdUInt32 position,
                                 OdUInt32 associationId)
{
  m_call.associationId = associationId;
  m_position = position;
  m_record = record;
  m_owner = ownerItem;
  m_type = type;
  m_referenceOrder = referenceOrder;
  m_is3d = is3d;
}

void OdDgDgnV7ToV8Resolver::convert(OdDgDatabase* database, OdDgDgnV7ToV8Converter* converter)
{
  if (!m_record || m_onCallingThread)
    return;
  // Only the element is made here, off the database; everything that
  // reads or writes the database follows in the attach pass, in file
  // order, exactly as on the sequential road.
  try
  {
    m_call.record = m_record;
    m_call.database = database;
    m_call.converter = converter;
    m_call.is3d = m_is3d;
    m_element = converter->conversionFunction()(m_type, m_call);
    m_madeHere = !m_element.isNull();
  }
  catch (const OdError& e)
  {
    dropElement(describe(e));
  }
  catch (const std::exception& e)
  {
    dropElement(OdString(e.what()));
  }
  catch (...)
  {
    dropElement(OdString(L"unexpected failure"));
  }
}

void OdDgDgnV7ToV8Resolver::releaseGeometry()
{
  // The attach pass has read the record's header and linkages, all it
  // needs of it. Freed here, on the calling thread that read the records
  // and whose heap holds them, not by the worker that made the element:
  // workers freeing into that one heap at once all wait on its lock.
  if (m_releasesGeometry && m_madeHere && m_record)
  {
    // Deleted as soon as its element is made, the records of a large file
    // are not all held beside their elements until the walk ends.
    if (m_list && odDgV7RecordGoesOnceMade(m_record) && m_list->deleteRecordAt(m_position, m_record))
      m_record = nullptr;
    else
      odDgV7ReleaseRecordGeometry(m_record);
  }
  m_madeHere = false;
}

void OdDgDgnV7ToV8Resolver::dropElement(const OdString& cause)
{
  m_element.release();
  m_failure = cause.isEmpty() ? OdString(L"error") : cause;
}

OdDgElementPtr OdDgDgnV7ToV8Resolver::ownerElement(OdDgDatabase* database,
                                                   const std::vector<OdDgDgnV7ToV8Resolver>& resolvers) const
{
  if (m_owner.hasElementId())
    return database ? database->openForWrite(m_owner.elementId()) : m_owner.elementId().openObject();
  if (m_owner.resolverIndex() < 0)
    return OdDgElementPtr();
  if (static_cast<std::size_t>(m_owner.resolverIndex()) >= resolvers.size())
    throw OdError_InvalidIndex();
  return resolvers[static_cast<std::size_t>(m_owner.resolverIndex())].element();
}

bool OdDgDgnV7ToV8Resolver::attachToOwner(OdDgn7IOModuleImpl*, OdDgDatabase* database,
                                          OdDgDgnV7ToV8Converter* converter,
                                          const std::vector<OdDgDgnV7ToV8Resolver>& resolvers)
{
  m_ownerElement.release();
  if (!m_record)
    return false;
  if (!m_failure.isEmpty())
  {
    OdDgDgnV7ToV8Converter::warning(database, odDgV7DroppedText(m_position, m_type, m_failure));
    return false;
  }
  if (!m_onCallingThread && m_element.isNull())
    return false;
  OdDgElementPtr owner = ownerElement(database, resolvers);
  // An owner that gave nothing, or takes no components, gets none: the
  // element goes with it, as on the sequential road.
  if (owner.isNull() || !isDatabaseResident(owner.get()) || !odIsffComplexityOf(owner.get()))
  {
    m_element.release();
    return false;
  }
  try
  {
    // The kinds that place themselves (the design header, shared cell
    // definitions, reference attachments) change the database: made here.
    if (m_onCallingThread)
    {
      m_call.record = m_record;
      m_call.database = database;
      m_call.converter = converter;
      m_call.owner = owner.get();
      m_call.is3d = m_is3d;
      m_element = converter->conversionFunction()(m_type, m_call);
    }
    m_ownerElement = owner;
  }
  catch (const OdError& e)
  {
    m_element.release();
    OdDgDgnV7ToV8Converter::warning(database, odDgV7DroppedText(m_position, m_type, describe(e)));
    return false;
  }
  return true;
}

bool OdDgDgnV7ToV8Resolver::registerElement(OdDgn7IOModuleImpl* module, OdDgDatabase* database,
                                            OdDgDgnV7ToV8Converter* converter)
{
  OdDgElementPtr owner = m_ownerElement;
  m_ownerElement.release();
  if (owner.isNull())
    return false;
  try
  {
    m_element = odDgV7FinishElement(module, converter, m_record, m_type, m_referenceOrder, m_element, owner.get(),
                                    m_call);
  }
  catch (const OdError& e)
  {
    m_element.release();
    OdDgDgnV7ToV8Converter::warning(database, odDgV7DroppedText(m_position, m_type, describe(e)));
    return false;
  }
  return odDgV7HasComponentsToFinish(m_element.get());
}

OdDgDgnV7ToV8MtConversionContext::OdDgDgnV7ToV8MtConversionContext(OdDgDatabase* database,
                                                                   OdDgDgnV7ToV8Converter* converter)
  : m_database(database), m_converter(converter)
{
}

OdDgDgnV7ToV8MtConversionContext::~OdDgDgnV7ToV8MtConversionContext() { clear(); }

int OdDgDgnV7ToV8MtConversionContext::addResolver(const OdDgDgnV7ToV8Resolver& resolver)
{
  m_resolvers.push_back(resolver);
  return static_cast<int>(m_resolvers.size()) - 1;
}

OdDgDgnV7ToV8Resolver* OdDgDgnV7ToV8MtConversionContext::resolverAt(int index)
{
  if (index < 0 || static_cast<std::size_t>(index) >= m_resolvers.size())
    return nullptr;
  return &m_resolvers[static_cast<std::size_t>(index)];
}

OdDgDgnV7ToV8Resolver* OdDgDgnV7ToV8MtConversionContext::nextResolver()
{
  const std::size_t index = m_next.fetch_add(1);
  return index < m_resolvers.size() ? &m_resolvers[index] : nullptr;
}

void OdDgDgnV7ToV8MtConversionContext::clear()
{
  m_next.store(0);
  m_resolvers.clear();
  m_toFinish.clear();
}

void OdDgDgnV7ToV8MtConversionContext::runOnThisThread()
{
  while (OdDgDgnV7ToV8Resolver* resolver = nextResolver())
    resolver->convert(m_database, m_converter);
}

namespace
{
class OdDgConvertV7ToV8Thread : public OdApcAtom
{
public:
  explicit OdDgConvertV7ToV8Thread(OdDgDgnV7ToV8MtConversionContext* context)
    : m_context(context)
  {
  }
  void execute(OdApcParameter) override { m_context->runOnThisThread(); }
  void addRef() override { m_refs.fetch_add(1); }
  void release() override
  {
    if (m_refs.fetch_sub(1) == 1)
      delete this;
  }
  long numRefs() const override { return m_refs.load(); }

private:
  OdDgDgnV7ToV8MtConversionContext* m_context;
  std::atomic<long> m_refs{1};
};
} // namespace

bool OdDgDgnV7ToV8MtConversionContext::runOnThreadPool()
{
  // One queue serves every run of the walk: a queue of its own per run
  // started and joined a new set of threads each time.
  if (m_queue.isNull())
  {
    const OdRxThreadPoolServicePtr service = odDgLoadThreadPool();
    if (service.isNull())
      return false;
    m_queueThreads = m_threadCount > 0 ? m_threadCount : service->numCPUs();
    m_queue = service->newQueue(1, m_queueThreads, 1);
    if (m_queue.isNull())
      return false;
  }
  OdDgConvertV7ToV8Thread* worker = new OdDgConvertV7ToV8Thread(this);
  for (int i = 0; i < m_queueThreads; ++i)
    m_queue->post(worker, 1);
  try
  {
    m_queue->wait();
  }
  catch (...)
  {
    worker->release();
    throw;
  }
  worker->release();
  return true;
}

void OdDgDgnV7ToV8MtConversionContext::attachAndRegister(OdDgn7IOModuleImpl* module)
{
  for (std::size_t i = 0; i < m_resolvers.size(); ++i)
  {
    OdDgDgnV7ToV8Resolver& resolver = m_resolvers[i];
    const bool toFinish = resolver.attachToOwner(module, m_database, m_converter, m_resolvers) &&
                          resolver.registerElement(module, m_database, m_converter);
    resolver.releaseGeometry();
    if (toFinish)
      m_toFinish.push_back(resolver.element()->elementId());
  }
}

void OdDgDgnV7ToV8MtConversionContext::finishCells()
{
  for (const OdDgElementId& id : m_toFinish)
  {
    OdDgElementPtr element = m_database ? m_database->openForWrite(id) : id.openObject();
    if (!element.isNull())
      odDgV7FinishComponents(m_converter, element.get());
  }
}

namespace
{
OdDgV7ToV8ConversionElementOrResolver prepareRecord(OdDgn7IOModuleImpl* module,
                                                    OdDgDgnV7ToV8MtConversionContext& context, CRecHeader* record,
                                                    const OdDgV7ToV8ConversionElementOrResolver& ownerItem,
                                                    CIsffRecordsList* list, OdUInt32 position, bool keepsGeometry,
                                                    OdUInt32 associationId)
{
  (void)module;
  OdDgV7ToV8ConversionElementOrResolver item;
  bool referenceOrder = false;
  const int type = odDgV7EffectiveType(record, referenceOrder);
  if (type == 0)
    return item;
  OdDgDgnV7ToV8Resolver resolver;
  resolver.init(record, ownerItem, type, referenceOrder, context.is3d(), position, associationId);
  if (type != kTypeCellLibraryHeader)
  {
    // The other kinds that place themselves wait for the attach pass, and
    // so does a raster attachment, which takes its colours from the
    // database's colour table.
    if (odDgV7PlacesItself(type) || type == kTypeRasterReference)
      resolver.setOnCallingThread();
    resolver.setReleasesGeometry(!keepsGeometry);
    resolver.setSourceList(list);
    item.setResolverIndex(context.addResolver(resolver));
    return item;
  }
  // A cell library header makes the model its cells go into, and the
  // records after it are converted with that model's 3D flag: made here,
  // before any element exists.
  OdDgDatabase* database = context.database();
  OdDgDgnV7ToV8Converter* converter = context.converter();
  OdDgV7ConversionCall call;
  call.record = record;
  call.database = database;
  call.converter = converter;
  call.is3d = context.is3d();
  OdDgElementPtr element;
  try
  {
    element = converter->conversionFunction()(type, call);
  }
  catch (const OdError& e)
  {
    OdDgDgnV7ToV8Converter::warning(database, odDgV7DroppedText(position, type, describe(e)));
    return item;
  }
  OdDgModel* model = OdDgModel::cast(element).get();
  if (!model)
    return item;
  context.setIs3d(model->getFlagBit0());
  item.setElementId(model->elementId());
  return item;
}

std::size_t countRecords(I_dgRecordsList* records)
{
  std::size_t count = 0;
  const OdUInt32 n = records ? records->getCount() : 0;
  for (OdUInt32 i = 0; i < n; ++i)
    if (CRecHeader* record = records->getAt(i))
      count += 1 + countRecords(record->getRecordsList());
  return count;
}

// Queues the records [begin, end) of `records` (all of them when `end` is
// past the count) and everything below them.
void collectRecordList(OdDgn7IOModuleImpl* module, OdDgDgnV7ToV8MtConversionContext& context,
                       I_dgRecordsList* records, const OdDgV7ToV8ConversionElementOrResolver& ownerItem,
                       bool ownerKeepsGeometry, OdUInt32 begin = 0, OdUInt32 end = ~OdUInt32(0))
{
  if (!records)
    throw OdError(eInvalidInput);
  const OdUInt32 count = std::min(records->getCount(), end);
  CIsffRecordsList* list =
    context.converter()->recordsGoOnceMade() ? dynamic_cast<CIsffRecordsList*>(records) : nullptr;
  for (OdUInt32 i = begin; i < count; ++i)
  {
    CRecHeader* record = records->getAt(i);
    if (!record)
      continue;
    const OdUInt32 associationId = odDgV7AssociationId(record);
    const bool keepsGeometry = odDgV7KeepsGeometry(associationId, ownerKeepsGeometry);
    const OdDgV7ToV8ConversionElementOrResolver item =
      prepareRecord(module, context, record, ownerItem, list, i, keepsGeometry, associationId);
    if (!item.hasElementId() && item.resolverIndex() < 0)
      continue;
    if (item.resolverIndex() >= 0)
    {
      const OdDgDgnV7ToV8Resolver* resolver = context.resolverAt(item.resolverIndex());
      // Nothing below a reference attachment or a raster attachment is an
      // element of this file's models (the sequential road stops there too).
      if (resolver->type() == kTypeReferenceAttachment || resolver->type() == kTypeRasterReference)
        continue;
    }
    if (I_dgRecordsList* children = record->getRecordsList())
      collectRecordList(module, context, children, item, keepsGeometry);
  }
}
} // namespace

void OdDgDgnV7ToV8Converter::convertRecordListMt(OdDgn7IOModuleImpl* module, OdDgDatabase* database,
                                                 OdDgDgnV7ToV8Converter* converter, I_dgRecordsList* records,
                                                 OdDgModel* model)
{
  if (!records || !model || !converter || !module)
    throw OdError(eInvalidInput);
  OdDgDgnV7ToV8MtConversionContext context(database, converter);
  context.setIs3d(model->getFlagBit0());
  context.setThreadCount(module->getConversionThreads());
  OdDgV7ToV8ConversionElementOrResolver root;
  root.setElementId(model->elementId());
  // The file's records go through in runs of whole top-level records, so
  // that a large file's queue is never held whole beside its elements; a
  // record's components are in the run of their owner.
  const OdDgDatabase::LevelIndexScope levels(database);
  const OdUInt32 count = records->getCount();
  for (OdUInt32 begin = 0; begin < count;)
  {
    OdUInt32 end = begin;
    std::size_t queued = 0;
    while (end < count && queued < kResolversPerRun)
    {
      if (CRecHeader* record = records->getAt(end))
        queued += 1 + countRecords(record->getRecordsList());
      ++end;
    }
    context.reserveResolvers(queued);
    collectRecordList(module, context, records, root, false, begin, end);
    if (!context.runOnThreadPool())
      context.runOnThisThread();
    // Each definition takes its range once, from all its components, as on
    // the sequential road.
    OdDgSharedCellDefinition::addComponents([&] {
      context.attachAndRegister(module);
      context.finishCells();
    });
    context.clear();
    begin = end;
  }
}
